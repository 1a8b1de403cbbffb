// The menus: their items and keys, their states and titles as the model changes, what each command
// does, showing the library file, the settings window, and the keys that win over a text field.
#include "AppModelProbe.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/shell/CommandKeyFilter.h"
#include "ui/shell/CommandMenus.h"
#include "ui/shell/FileRevealer.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SheetHost.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using ViewTestSupport::ViewFixture;
using namespace ShellTestSupport;
using Id = Commands::Id;

namespace {

class FakeRevealer : public FileRevealer {
public:
    void reveal(const QString& path) override { paths.append(path); }
    QStringList paths;
};

// "title key" for each item, "|" for a divider.
QStringList layout(QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            items.append(QStringLiteral("|"));
        else
            items.append((action->text() + QLatin1Char(' ') + action->shortcut().toString()).trimmed());
    }
    return items;
}

// A text field that claims every key offered to it before shortcuts, as line edits do with Ctrl+E under
// X11 (the offscreen platform's key bindings claim fewer).
class ClaimingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
};

enum class Situation { Loading, First, Middle, Last, Empty, ReadingModeEmpty, Trashed, Review };

}
Q_DECLARE_METATYPE(Situation)

class MenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "文件", "编辑" and "学习", in the command table's order, with their keys; "文件" also holds
    // "设置…" and "退出".
    void menus()
    {
        ViewFixture fixture;
        MainWindow window(fixture.start());
        QList<QMenu*> menus;
        for (QAction* action : window.menuBar()->actions())
            menus.append(action->menu());
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->title(), QStringLiteral("文件"));
        QCOMPARE(menus[1]->title(), QStringLiteral("编辑"));
        QCOMPARE(menus[2]->title(), QStringLiteral("学习"));
        QCOMPARE(layout(menus[0]), (QStringList{QStringLiteral("新建词条 Ctrl+N"), QStringLiteral("导入阅读笔记 Ctrl+Shift+I"),
                                                QStringLiteral("|"), QStringLiteral("设置… Ctrl+,"), QStringLiteral("|"),
                                                QStringLiteral("退出 Ctrl+Q")}));
        QCOMPARE(layout(menus[1]), (QStringList{QStringLiteral("搜索词条 Ctrl+F"), QStringLiteral("编辑当前词条 Ctrl+E"),
                                                QStringLiteral("收藏当前词条 Ctrl+D")}));
        QCOMPARE(layout(menus[2]),
                 (QStringList{QStringLiteral("专注阅读 Ctrl+Shift+L"), QStringLiteral("|"), QStringLiteral("上一条 Ctrl+Up"),
                              QStringLiteral("下一条 Ctrl+Down"), QStringLiteral("|"), QStringLiteral("温故知新 Ctrl+Shift+R"),
                              QStringLiteral("刷新词库 Ctrl+R"), QStringLiteral("|"), QStringLiteral("Agent 连接"),
                              QStringLiteral("在文件管理器中显示词库")}));
    }

    void states_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("readingTitle");
        QTest::addColumn<bool>("readingEnabled");
        QTest::addColumn<bool>("previousEnabled");
        QTest::addColumn<bool>("nextEnabled");
        const QString enter = QStringLiteral("专注阅读");
        const QString leave = QStringLiteral("退出专注阅读");
        QTest::newRow("a list load runs") << Situation::Loading << enter << true << false << false;
        QTest::newRow("first of three") << Situation::First << enter << true << false << true;
        QTest::newRow("second of three") << Situation::Middle << enter << true << true << true;
        QTest::newRow("last of three") << Situation::Last << enter << true << true << false;
        QTest::newRow("empty library") << Situation::Empty << enter << false << false << false;
        QTest::newRow("reading mode, nothing selected") << Situation::ReadingModeEmpty << leave << true << false << false;
        QTest::newRow("an entry in the trash") << Situation::Trashed << enter << false << false << false;
        QTest::newRow("review") << Situation::Review << enter << false << false << true;
    }

    // The reading-mode item's title and the three restricted items follow the model.
    void states()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, readingTitle);
        QFETCH(bool, readingEnabled);
        QFETCH(bool, previousEnabled);
        QFETCH(bool, nextEnabled);
        ViewFixture fixture;
        const int count = situation == Situation::Empty || situation == Situation::ReadingModeEmpty ? 0 : 3;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), count);
        if (situation == Situation::Trashed)
            fixture.direct().trash(ids[1], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        MainWindow window(model);
        QTRY_VERIFY(settled(model));
        std::optional<AppModelProbe> probe;
        switch (situation) {
        case Situation::Loading:
            probe.emplace(model, AppModelProbe::Flag::Loading);
            break;
        case Situation::Middle:
            model.select(ids[1]);
            break;
        case Situation::Last:
            model.select(ids[2]);
            break;
        case Situation::ReadingModeEmpty:
            model.setReadingMode(true);
            break;
        case Situation::Trashed:
            QVERIFY(switchSection(model, LibrarySection::trash()));
            break;
        case Situation::Review:
            QVERIFY(switchSection(model, LibrarySection::review()));
            break;
        case Situation::First:
        case Situation::Empty:
            break;
        }
        QTRY_VERIFY(situation == Situation::Loading || settled(model));
        CommandMenus* menus = window.menus();
        QTRY_COMPARE(menus->action(Id::ToggleReadingMode)->text(), readingTitle);
        QCOMPARE(menus->action(Id::ToggleReadingMode)->isEnabled(), readingEnabled);
        QCOMPARE(menus->action(Id::SelectPrevious)->isEnabled(), previousEnabled);
        QCOMPARE(menus->action(Id::SelectNext)->isEnabled(), nextEnabled);
        for (Id always : {Id::NewEntry, Id::ImportNotes, Id::SearchEntries, Id::EditEntry, Id::FavoriteEntry, Id::Review,
                          Id::Refresh, Id::AgentConnection, Id::RevealLibrary})
            QVERIFY(menus->action(always)->isEnabled());
    }

    // What each command does to the model.
    void commands()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(settled(model));
        CommandMenus* menus = window.menus();
        const auto trigger = [menus](Id id) { menus->action(id)->trigger(); };
        const auto closeSheet = [&window] { window.workspace()->sheets()->current()->reject(); };

        model.setEditingEntry(model.selectedEntry());
        trigger(Id::NewEntry);
        QVERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), std::nullopt);
        closeSheet();

        trigger(Id::ImportNotes);
        QVERIFY(model.importPresented());
        closeSheet();

        trigger(Id::AgentConnection);
        QVERIFY(model.agentPresented());
        closeSheet();

        trigger(Id::EditEntry);
        QVERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), model.selectedEntry());
        closeSheet();

        QVERIFY(afterReload(model, [&] { trigger(Id::FavoriteEntry); }));
        QVERIFY(model.selectedEntry()->favorite);

        trigger(Id::SelectNext);
        QTRY_COMPARE(model.selectedID(), ids[1]);
        trigger(Id::SelectPrevious);
        QTRY_COMPARE(model.selectedID(), ids[0]);

        trigger(Id::ToggleReadingMode);
        QVERIFY(model.isReadingMode());
        const qint64 focus = model.focusSearch();
        trigger(Id::SearchEntries);
        QVERIFY(!model.isReadingMode());
        QTRY_COMPARE(model.focusSearch(), focus + 1);

        QVERIFY(afterReload(model, [&] { trigger(Id::Refresh); }));
        QCOMPARE(model.selectedID(), ids[0]);

        QVERIFY(afterReload(model, [&] { trigger(Id::Review); }));
        QCOMPARE(model.section(), LibrarySection::review());
        QVERIFY(model.selectedEntry());
        // "温故知新" in the review section reloads nothing and keeps the selection.
        model.select(ids[2]);
        QTRY_COMPARE(model.selectedEntry()->id, ids[2]);
        AppTestSupport::LoadCounter loads(model);
        trigger(Id::Review);
        AppTestSupport::idle(150);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(model.selectedID(), ids[2]);
    }

    // Commands that have nothing to act on do nothing: editing without a selection or with an entry
    // in the trash, the favourite without a selection, and a reading-mode key that reaches a stale item.
    void commandsWithNothingToActOn()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 1);
        fixture.direct().trash(ids[0], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        MainWindow window(model);
        QTRY_VERIFY(settled(model));
        CommandMenus* menus = window.menus();

        menus->perform(Id::EditEntry);
        menus->perform(Id::FavoriteEntry);
        menus->perform(Id::ToggleReadingMode);
        QVERIFY(!model.editorPresented());
        QVERIFY(!model.isReadingMode());
        QVERIFY(menus->action(Id::FavoriteEntry)->isEnabled());

        QVERIFY(switchSection(model, LibrarySection::trash()));
        QVERIFY(model.selectedEntry()->deletedAt);
        menus->perform(Id::EditEntry);
        menus->perform(Id::ToggleReadingMode);
        QVERIFY(!model.editorPresented());
        QVERIFY(!model.isReadingMode());
    }

    // "在文件管理器中显示词库" hands the open library's absolute path to the revealer; nothing before the
    // library is open.
    void revealingTheLibrary()
    {
        ViewFixture fixture;
        AppModel& model = fixture.model();
        auto revealer = std::make_shared<FakeRevealer>();
        ShellViews views = ShellViews::standard();
        views.revealer = revealer;
        MainWindow window(model, views);
        window.menus()->action(Id::RevealLibrary)->trigger();
        QVERIFY(revealer->paths.isEmpty());
        fixture.start();
        window.menus()->action(Id::RevealLibrary)->trigger();
        QCOMPARE(revealer->paths, QStringList{fixture.library().path()});
        QVERIFY(QFileInfo(revealer->paths[0]).isAbsolute());
    }

    // The file to reveal: absolute (a relative library path is taken from the working folder), none for
    // no store and for an in-memory library.
    void libraryFile()
    {
        QCOMPARE(FileRevealer::libraryFile(nullptr), std::nullopt);
        auto memory = std::make_shared<DictionaryStore>(QStringLiteral(":memory:"), false);
        QCOMPARE(FileRevealer::libraryFile(memory), std::nullopt);

        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        auto relative = std::make_shared<DictionaryStore>(QStringLiteral("lib.sqlite"), false);
        const std::optional<QString> file = FileRevealer::libraryFile(relative);
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(file, QFileInfo(QDir(folder.path()).filePath(QStringLiteral("lib.sqlite"))).absoluteFilePath());
    }

    // Without a file manager on the bus (or without a bus) the revealer opens the file's folder.
    void revealingWithoutAFileManager()
    {
        ViewTestSupport::OpenedUrls catcher({QStringLiteral("file")});
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath(QStringLiteral("library.sqlite"));
        DesktopFileRevealer revealer(QStringLiteral("org.varnoly.test.NoSuchFileManager"));
        QSignalSpy finished(&revealer, &DesktopFileRevealer::finished);
        revealer.reveal(file);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    }

    // "设置…" opens the settings window, one window however often it is asked; closing the main window
    // closes it too.
    void settingsWindow()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QVERIFY(!window.settingsWindow());
        window.menus()->settingsAction()->trigger();
        QPointer<SettingsWindow> settings = window.settingsWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(settings->windowTitle(), QStringLiteral("设置"));
        QVERIFY(settings->isWindow());
        QVERIFY(!settings->parentWidget());
        QVERIFY(settings->content());
        ViewTestSupport::saveShot(*settings, QStringLiteral("settings-window"));
        settings->close();
        window.menus()->settingsAction()->trigger();
        QCOMPARE(window.settingsWindow(), settings.data());
        QVERIFY(settings->isVisible());

        window.close();
        QVERIFY(!settings->isVisible());
    }

    // Before a text field may claim a key (ShortcutOverride), an enabled command's key is refused in
    // the main window, so the command runs; in another window (a sheet) the field keeps it, and a
    // disabled command's key is left to the field.
    void commandKeysWinOverTextFields()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        auto* field = new ClaimingField;
        window.setPane(MainWindow::Pane::Index, field);
        QDialog sheet(&window);
        auto* sheetField = new ClaimingField(&sheet);

        const auto claimed = [](QWidget* target, QKeyCombination key) {
            QKeyEvent event(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
            event.ignore();
            QCoreApplication::sendEvent(target, &event);
            return event.isAccepted();
        };
        const QKeyCombination edit = Qt::CTRL | Qt::Key_E;
        QVERIFY(window.menus()->action(Id::EditEntry)->isEnabled());
        QVERIFY(claimed(sheetField, edit));
        QVERIFY(!claimed(field, edit));
        QVERIFY(!claimed(field, Qt::CTRL | Qt::SHIFT | Qt::Key_I));
        // "上一条" is disabled in an empty library: the field keeps Ctrl+Up.
        QVERIFY(!window.menus()->action(Id::SelectPrevious)->isEnabled());
        QVERIFY(claimed(field, Qt::CTRL | Qt::Key_Up));
        // Keys that are no command stay the field's.
        QVERIFY(claimed(field, Qt::CTRL | Qt::Key_A));
    }
};

QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
