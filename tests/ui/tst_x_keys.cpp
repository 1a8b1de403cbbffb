// Real keys through a real X server: every command's key reaches its command while the focus is in the
// index list, in the search field or in the note editor (line and text edits claim Ctrl+E, Ctrl+D and
// Ctrl+Up/Down under X11); inside a sheet the field keeps Ctrl+E as "end of line". The title bar's close
// button, as the window manager sends it, asks about unsaved notes also after a cancelled logout.
#include "RealKeys.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/common/SearchField.h"
#include "ui/list/EntryListView.h"
#include "ui/list/IndexListView.h"
#include "ui/common/NoteEditor.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/UnsavedNotesQuestion.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ViewTestSupport::ViewFixture;
using namespace ShellTestSupport;

namespace {

enum class Target { List, Search, Note };

// The widget of the window's own views that takes the keys (the note editor is new after every change
// of entry, so it is looked up each time).
QWidget* targetWidget(MainWindow& window, Target target)
{
    auto* column = qobject_cast<EntryListView*>(window.pane(MainWindow::Pane::Index));
    switch (target) {
    case Target::List:
        return column ? column->list() : nullptr;
    case Target::Search:
        return column ? column->searchBox()->lineEdit() : nullptr;
    case Target::Note:
        for (NoteEditor* note : window.findChildren<NoteEditor*>()) {
            if (note->isVisible())
                return note;
        }
        return nullptr;
    }
    return nullptr;
}

QLineEdit* searchField(MainWindow& window)
{
    return qobject_cast<QLineEdit*>(targetWidget(window, Target::Search));
}

// Activates the window and focuses the target.
bool focus(MainWindow& window, Target target)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QWidget* widget = nullptr;
    if (!ViewFixture::waitUntil([&] { return (widget = targetWidget(window, target)) != nullptr; }))
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return ViewFixture::waitUntil([widget] { return widget->hasFocus(); });
}

bool press(QKeyCombination key)
{
    return RealKeys::type(key);
}

}

Q_DECLARE_METATYPE(Target)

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
        QTest::addColumn<Target>("target");
        QTest::newRow("index list") << Target::List;
        QTest::newRow("search field") << Target::Search;
        QTest::newRow("note editor") << Target::Note;
    }

    void everyCommandKey()
    {
        QFETCH(Target, target);
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model) && model.selectedEntry());
        // A search that every entry matches, so that the search field holds text to move in.
        QVERIFY(searchFor(model, QStringLiteral("词e0")));
        QCOMPARE(AppTestSupport::loadedIDs(model), ids);
        QTRY_COMPARE(searchField(window)->text(), QStringLiteral("词e0"));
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
        searchField(window)->setCursorPosition(0);
        QVERIFY(press(Qt::CTRL | Qt::Key_E));
        QTRY_VERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), model.selectedEntry());
        QCOMPARE(searchField(window)->cursorPosition(), 0);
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
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model) && model.selectedEntry());
        model.setEditingEntry(std::nullopt);
        model.setEditorPresented(true);
        QDialog* sheet = window.workspace()->sheets()->current();
        QVERIFY(sheet);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // The editor's title field.
        QLineEdit* field = nullptr;
        for (QLineEdit* candidate : sheet->findChildren<QLineEdit*>()) {
            if (candidate->accessibleName() == QStringLiteral("概念名称"))
                field = candidate;
        }
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("abc def"));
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

    // A logout asked for our data and was then cancelled; the user closes the window with the title
    // bar's button while a note is unsaved: the question comes, and keeping editing keeps the window.
    void closeButtonAfterACancelledLogoutAsks()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model));
        model.noteDrafts().cache().insert(QStringLiteral("e0"), NoteDraft{QStringLiteral("草稿"), 1, {}});
        window.sessionEnding();

        QVERIFY(RealKeys::requestClose(window.winId()));
        QTRY_VERIFY(window.unsavedNotesQuestion() && window.unsavedNotesQuestion()->isVisible());
        window.unsavedNotesQuestion()->keepEditingButton()->click();
        QTRY_VERIFY(!window.unsavedNotesQuestion());
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(RealKeysTest)
#include "tst_x_keys.moc"
