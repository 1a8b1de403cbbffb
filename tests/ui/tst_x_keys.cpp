// Real keys through a real X server: every command's key reaches its command while the focus is in the
// index list, in the search field or in the note editor (line and text edits claim Ctrl+E, Ctrl+D and
// Ctrl+Up/Down under X11); inside a sheet the field keeps Ctrl+E as "end of line".
#include "RealKeys.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindowFrame.h"
#include "ui/shell/SheetHost.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using ViewTestSupport::ViewFixture;
using namespace ShellTestSupport;

namespace {

// Stand-ins shaped like the real views where keys matter: the index column with its search field above
// a list, the reading pane with a note editor, an editor sheet with a line edit.
ShellViews keyViews()
{
    ShellViews views = ShellViews::standard();
    views.index = [](AppModel&) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* search = new QLineEdit(column);
        search->setObjectName(QStringLiteral("search"));
        search->setText(QStringLiteral("abc def"));
        auto* list = new QListWidget(column);
        list->setObjectName(QStringLiteral("list"));
        list->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
        layout->addWidget(search);
        layout->addWidget(list);
        return column;
    };
    views.entryPane = [](AppModel&, const Entry& entry, const QString&) {
        auto* pane = new QWidget;
        auto* layout = new QVBoxLayout(pane);
        auto* note = new QTextEdit(pane);
        note->setObjectName(QStringLiteral("note"));
        note->setPlainText(entry.content.title + QStringLiteral("\n第二行"));
        layout->addWidget(note);
        return pane;
    };
    views.updateEntryPane = [](QWidget*, const Entry&, const QString&) {};
    views.editorSheet = [](AppModel&, const std::optional<Entry>&, QWidget* parent) {
        auto* sheet = new QDialog(parent);
        sheet->resize(500, 300);
        auto* field = new QLineEdit(sheet);
        field->setObjectName(QStringLiteral("sheetField"));
        field->setText(QStringLiteral("abc def"));
        return sheet;
    };
    return views;
}

// Focuses the named widget of the window (the reading pane's is new after every change of entry).
bool focus(MainWindow& window, const QString& name)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    auto* target = window.findChild<QWidget*>(name);
    if (!target || !target->isVisible())
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return ViewFixture::waitUntil([target] { return target->hasFocus(); });
}

bool press(QKeyCombination key)
{
    return RealKeys::type(key);
}

}

class RealKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(RealKeys::available(), "needs an X server with XTest (run under xvfb-run)");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void everyCommandKey_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("index list") << QStringLiteral("list");
        QTest::newRow("search field") << QStringLiteral("search");
        QTest::newRow("note editor") << QStringLiteral("note");
    }

    void everyCommandKey()
    {
        QFETCH(QString, target);
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model, keyViews());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model) && model.selectedEntry());
        SheetHost* sheets = window.workspace()->sheets();
        const auto closeSheet = [&] {
            QDialog* sheet = sheets->current();
            if (sheet)
                sheet->reject();
            return sheet != nullptr;
        };

        // Ctrl+N: a new entry.
        model.setEditingEntry(model.selectedEntry());
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_N));
        QTRY_VERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), std::nullopt);
        QVERIFY(closeSheet());

        // Ctrl+Shift+I: the import sheet.
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
        QTRY_VERIFY(model.importPresented());
        QVERIFY(closeSheet());

        // Ctrl+E: the editor for the selected entry; the search field's cursor stays where it was.
        QVERIFY(focus(window, target));
        if (auto* search = window.findChild<QLineEdit*>(QStringLiteral("search")))
            search->setCursorPosition(0);
        QVERIFY(press(Qt::CTRL | Qt::Key_E));
        QTRY_VERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), model.selectedEntry());
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("search"))->cursorPosition(), 0);
        QVERIFY(closeSheet());

        // Ctrl+D: the favourite, and back.
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_D));
        QTRY_VERIFY(model.selectedEntry()->favorite);
        QTRY_VERIFY(!model.isSaving());
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_D));
        QTRY_VERIFY(!model.selectedEntry()->favorite);
        QTRY_VERIFY(!model.isSaving());

        // Ctrl+Down and Ctrl+Up: the next and the previous entry.
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_Down));
        QTRY_COMPARE(model.selectedID(), ids[1]);
        QTRY_VERIFY(model.selectedEntry() && model.selectedEntry()->id == ids[1]);
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_Up));
        QTRY_COMPARE(model.selectedID(), ids[0]);
        QTRY_VERIFY(model.selectedEntry() && model.selectedEntry()->id == ids[0]);

        // Ctrl+Shift+L: reading mode, and out again (from wherever the focus went).
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        QTRY_VERIFY(model.isReadingMode());
        QVERIFY(press(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        QTRY_VERIFY(!model.isReadingMode());

        // Ctrl+F: asks the index column to focus its search field.
        const qint64 focusRequests = model.focusSearch();
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_F));
        QTRY_COMPARE(model.focusSearch(), focusRequests + 1);

        // Ctrl+R: the library is read again.
        QVERIFY(focus(window, target));
        QVERIFY(afterReload(model, [] { press(Qt::CTRL | Qt::Key_R); }));

        // Ctrl+,: the settings window.
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::Key_Comma));
        QTRY_VERIFY(window.settingsWindow() && window.settingsWindow()->isVisible());
        window.settingsWindow()->close();

        // Ctrl+Shift+R: the review section.
        QVERIFY(focus(window, target));
        QVERIFY(press(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        QTRY_COMPARE(model.section(), LibrarySection::review());
    }

    // In a sheet the field's own meaning of Ctrl+E stays: the cursor goes to the end of the line and
    // the main window's "编辑当前词条" does not run.
    void keysInsideASheet()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        MainWindow window(model, keyViews());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model) && model.selectedEntry());
        model.setEditingEntry(std::nullopt);
        model.setEditorPresented(true);
        QDialog* sheet = window.workspace()->sheets()->current();
        QVERIFY(sheet);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("sheetField"));
        field->setFocus(Qt::OtherFocusReason);
        field->setCursorPosition(0);
        QTRY_VERIFY(field->hasFocus());

        QVERIFY(press(Qt::CTRL | Qt::Key_E));
        QTRY_COMPARE(field->cursorPosition(), field->text().size());
        QCOMPARE(model.editingEntry(), std::nullopt);
        QCOMPARE(window.workspace()->sheets()->current(), sheet);
        // A key that only the main window knows does nothing here either.
        QVERIFY(press(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
        AppTestSupport::idle(100);
        QVERIFY(!model.importPresented());
    }
};

QTEST_MAIN(RealKeysTest)
#include "tst_x_keys.moc"
