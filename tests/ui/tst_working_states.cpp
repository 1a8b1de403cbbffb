// Long work says that it is working: emptying the trash, an import and an export that run longer than
// a moment show the turning ring with "正在…" where the user started them, and tell screen readers when
// the work starts and when it ends. The store is held at one statement of the work until the test lets
// it go.
#include "StatementHook.h"
#include "ViewTestSupport.h"
#include "app/OpenPathChooser.h"
#include "app/SavePathChooser.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/WorkingIndicator.h"
#include "ui/list/EntryListView.h"
#include "ui/common/MossButton.h"
#include "ui/tools/ImportEditor.h"
#include "ui/tools/ImportView.h"

#include <QAccessible>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using AppTestSupport::addEntries;
using TestSupport::Gate;
using TestSupport::StatementHook;
using ViewTestSupport::ViewFixture;

namespace {

enum class Work { EmptyTrash, Import, Export };

class SaveChooser : public SavePathChooser {
public:
    std::optional<QString> answer;
    void chooseSavePath(const QString&, const QString&, const QStringList&,
                        std::function<void(std::optional<QString>)> done) override
    {
        done(answer);
    }
};

class OpenChooser : public OpenPathChooser {
public:
    void chooseOpenPath(const QStringList&, std::function<void(std::optional<QString>)> done) override { done({}); }
};

}

Q_DECLARE_METATYPE(Work)

class WorkingStatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        StatementHook::install();
    }

    void working_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shot");
        QTest::newRow("emptying the trash") << Work::EmptyTrash << QByteArray("SELECT id FROM entries WHERE deleted_at IS NOT NULL")
                                            << QStringLiteral("正在清空废纸篓…") << "working-empty-trash";
        QTest::newRow("import") << Work::Import << QByteArray("SELECT title_key,id FROM entries") << QStringLiteral("正在导入…")
                                << "working-import";
        QTest::newRow("export") << Work::Export << QByteArray("SELECT payload FROM entries ORDER BY rowid")
                                << QStringLiteral("正在导出…") << "working-export";
    }

    // Nothing shows for the first moment; then the ring and the text, read by screen readers as a busy
    // progress bar named by the text; at the end it hides and is busy no more. (The alert and the busy
    // state's changes that go with it reach screen readers only: offscreen, Qt has no accessibility to
    // pass them to.)
    void working()
    {
        QFETCH(Work, work);
        QFETCH(QByteArray, statement);
        QFETCH(QString, text);
        QFETCH(QString, shot);

        ViewFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 12);
        if (work == Work::EmptyTrash) {
            for (const QString& id : ids.mid(0, 8))
                fixture.direct().trash(id, 1, QStringLiteral("mcp"));
        }
        AppModel& model = fixture.start();
        if (work == Work::EmptyTrash)
            model.setSection(LibrarySection::trash());
        SaveChooser saveChooser;
        QTemporaryDir folder;
        saveChooser.answer = folder.filePath(QStringLiteral("备份.json"));
        OpenChooser openChooser;
        EntryListView column(model, saveChooser);
        ImportView sheet(model, openChooser);
        QWidget* place = &column;
        WorkingIndicator* indicator = column.emptyingIndicator();
        if (work == Work::Import) {
            place = &sheet;
            indicator = sheet.importingIndicator();
            QVERIFY(ViewFixture::show(sheet, ImportView::fixedSize));
            sheet.editor()->insertPlainText(QStringLiteral("## 新概念\n它的解释。\n## 另一个概念\n另一个解释。\n"));
            QTest::mouseClick(sheet.footerButton(), Qt::LeftButton);
            QTRY_VERIFY(sheet.hasPreview());
        } else {
            if (work == Work::Export)
                indicator = column.exportingIndicator();
            QVERIFY(ViewFixture::show(column, {314, 800}));
        }
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(indicator->text(), text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(indicator);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QCOMPARE(accessible->text(QAccessible::Name), text);

        Gate gate;
        StatementHook hook(statement, [&gate] { gate.wait(); });
        switch (work) {
        case Work::EmptyTrash:
            model.emptyTrash();
            break;
        case Work::Import:
            QTest::mouseClick(sheet.footerButton(), Qt::LeftButton);
            break;
        case Work::Export:
            for (QAction* action : column.actionsButton()->menu()->actions()) {
                if (action->text() == QStringLiteral("导出 JSON 备份"))
                    action->trigger();
            }
            break;
        }
        QVERIFY(indicator->isWorking());
        QVERIFY(!indicator->isVisible());
        QTRY_VERIFY(hook.fired());
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(indicator->isVisibleTo(place));
        QVERIFY(accessible->state().busy);
        QVERIFY(!accessible->state().invisible);
        ViewTestSupport::saveShot(*place, shot);
        QVERIFY(hook.fired() && !gate.opened);

        gate.open();
        QTRY_VERIFY(!indicator->isWorking());
        QVERIFY(!indicator->isVisible());
        QVERIFY(!accessible->state().busy);
        QVERIFY(accessible->state().invisible);
        QTRY_VERIFY(!model.isSaving());
    }
};

QTEST_MAIN(WorkingStatesTest)
#include "tst_working_states.moc"
