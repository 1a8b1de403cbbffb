// What a screen reader gets of the main window and its sheets: the toast, announced as an alert, the items
// of the popup menus, the menu buttons named by what they do, the headings to move between, and the window
// in the order it is seen.
#include "ReadingPaneTestTools.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/MossButton.h"
#include "ui/common/PlainText.h"
#include "ui/list/EntryListView.h"
#include "ui/reading/ConceptChip.h"
#include "ui/reading/EntryHeaderBar.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/review/ReviewCard.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/ToastOverlay.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/common/QuietIconButton.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using ViewTestSupport::ViewFixture;

namespace {

// The names of the shown headings under `root`, in the order of the accessible tree.
void collectHeadings(QAccessibleInterface* root, QStringList& names)
{
    if (!root || !root->isValid() || root->state().invisible)
        return;
    if (root->role() == QAccessible::Heading)
        names.append(root->text(QAccessible::Name));
    for (int i = 0; i < root->childCount(); ++i)
        collectHeadings(root->child(i), names);
}

QStringList shownHeadings(QWidget* root)
{
    QStringList names;
    collectHeadings(QAccessible::queryAccessibleInterface(root), names);
    return names;
}

// The objects of the shown accessible tree under `root`, in the order a screen reader meets them.
void readInOrder(QAccessibleInterface* root, QList<QObject*>& objects)
{
    if (!root || !root->isValid() || root->state().invisible)
        return;
    objects.append(root->object());
    for (int i = 0; i < root->childCount(); ++i)
        readInOrder(root->child(i), objects);
}

// Whether `next` comes after `previous` as the eye reads: on a later line, or on the same line further
// right.
bool readsAfter(const QRect& previous, const QRect& next)
{
    const bool sameLine = next.top() <= previous.bottom() && previous.top() <= next.bottom();
    return sameLine ? next.left() >= previous.left() : next.top() > previous.bottom();
}

// Whether `column` shows `count` chips, all laid out.
bool chipsShown(ReadingColumn* column, qsizetype count)
{
    const QList<ConceptChip*>& chips = column->chips();
    return chips.size() == count
        && std::all_of(chips.cbegin(), chips.cend(), [](ConceptChip* chip) { return chip->isVisible(); });
}

// The first shown child of `row` (a row of controls) that a screen reader meets left of the one before;
// empty when they all come left to right.
QString outOfLine(QAccessibleInterface* row)
{
    QRect previous;
    for (int i = 0; i < row->childCount(); ++i) {
        QAccessibleInterface* child = row->child(i);
        if (!child || child->state().invisible || child->rect().isEmpty())
            continue;
        if (!previous.isNull() && child->rect().left() < previous.left())
            return QDebug::toString(child->object()) + QDebug::toString(child->rect());
        previous = child->rect();
    }
    return {};
}

// The controls Tab stops at in `window`, up to the first that comes out of order: in a pane before the one
// before it (`panes` in their order, the first not in the focus chain), or in the same pane before it as
// the eye reads; empty when none does.
QString outOfTabOrder(QWidget& window, const QList<QWidget*>& panes)
{
    int previousPane = 1;
    QRect previous;
    QStringList stops;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled())
            continue;
        int pane = 1;
        while (pane < panes.size() && !panes.at(pane)->isAncestorOf(widget))
            ++pane;
        const QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        stops.append(QDebug::toString(widget) + QDebug::toString(rect));
        if (pane == panes.size() || pane < previousPane
            || (pane == previousPane && !previous.isNull() && !readsAfter(previous, rect)))
            return stops.join(u'\n');
        previousPane = pane;
        previous = rect;
    }
    return {};
}

QAction* menuAction(QToolButton* button, const QString& text)
{
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// What the window shows when its headings are read.
enum class Screen { Entry, Comparison, Review, ReviewFinished, EmptyLibrary, NewEntry, Editor, Import, History, Agent };

EntryHeaderBar* shownHeader(const MainWindow& window)
{
    for (EntryHeaderBar* header : window.findChildren<EntryHeaderBar*>()) {
        if (header->isVisible())
            return header;
    }
    return nullptr;
}

enum class PopupMenu { MoreActions, MoreActionsInTrash, LibraryActions, Mastery, CollectionOrder };

}

Q_DECLARE_METATYPE(PopupMenu)
Q_DECLARE_METATYPE(Screen)

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The toast is an alert named by its text, in the tree beneath the window's content.
    void toastIsAnnounced()
    {
        ViewFixture fixture;
        // The toast stays while the test reads it, however long that takes.
        fixture.environment().toastMs = 60000;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());
        ToastOverlay* toast = window.workspace()->toast();

        model.trashSelected();
        QTRY_VERIFY(toast->isVisible());
        const QString text = QStringLiteral("已移入废纸篓，可随时恢复");
        QCOMPARE(toast->text(), text);
        QAccessibleInterface* toastInterface = QAccessible::queryAccessibleInterface(toast);
        QVERIFY(toastInterface);
        QCOMPARE(toastInterface->role(), QAccessible::AlertMessage);
        QCOMPARE(toastInterface->text(QAccessible::Name), text);
        QVERIFY(!toastInterface->state().invisible);
        QAccessibleInterface* parent = toastInterface->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(toastInterface) >= 0);

        // A second toast while the first is shown.
        model.notify(QStringLiteral("已复制解释"));
        QTRY_COMPARE(toast->text(), QStringLiteral("已复制解释"));
        QCOMPARE(toastInterface->text(QAccessible::Name), QStringLiteral("已复制解释"));
        ViewTestSupport::saveShot(window, QStringLiteral("accessibility-toast"));
    }

    void menuItems_data()
    {
        QTest::addColumn<PopupMenu>("popup");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QStringList>("names");
        // "" is a divider.
        QTest::newRow("more actions") << PopupMenu::MoreActions << u"更多词条操作"_qs
                                      << QStringList{u"复制解释"_qs, QString(), u"移入废纸篓"_qs};
        QTest::newRow("more actions in the trash") << PopupMenu::MoreActionsInTrash << u"更多词条操作"_qs
                                                   << QStringList{u"复制解释"_qs, QString(), u"恢复词条"_qs};
        QTest::newRow("library actions")
            << PopupMenu::LibraryActions << u"词库操作"_qs
            << QStringList{u"导入笔记"_qs, u"导出 JSON 备份"_qs, u"导出 Markdown"_qs, QString(), u"刷新词库"_qs};
        QTest::newRow("mastery") << PopupMenu::Mastery << u"筛选学习状态：全部状态"_qs
                                 << QStringList{u"全部学习状态"_qs, u"还没学过"_qs, u"正在理解"_qs, u"能讲明白"_qs};
        QTest::newRow("collection order") << PopupMenu::CollectionOrder << u"阅读集排序：最近阅读"_qs
                                          << QStringList{u"最近阅读"_qs, u"最近收录"_qs, u"名称"_qs};
    }
    // Every item of the popup menus is read by its text, as is the button that opens the menu.
    void menuItems()
    {
        QFETCH(PopupMenu, popup);
        QFETCH(QString, buttonName);
        QFETCH(QStringList, names);
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());
        if (popup == PopupMenu::MoreActionsInTrash) {
            const QString id = model.selectedEntry()->id;
            ShellTestSupport::trash(fixture.direct(), {id});
            QVERIFY(ShellTestSupport::switchSection(model, LibrarySection::trash()));
            model.select(id);
            QTRY_VERIFY(model.selectedEntry() && model.selectedEntry()->deletedAt);
        }

        QToolButton* button = nullptr;
        QMenu* menu = nullptr;
        switch (popup) {
        case PopupMenu::MoreActions:
        case PopupMenu::MoreActionsInTrash: {
            // In the trash the bar has no favourite button.
            const bool inTrash = popup == PopupMenu::MoreActionsInTrash;
            EntryHeaderBar* header = nullptr;
            QTRY_VERIFY((header = shownHeader(window)) != nullptr && header->favoriteButton()->isVisible() != inTrash);
            button = header->moreButton();
            menu = header->moreMenu();
            break;
        }
        case PopupMenu::LibraryActions:
            button = window.findChild<EntryListView*>()->actionsButton();
            break;
        case PopupMenu::Mastery:
            button = window.findChild<EntryListView*>()->filterButton();
            break;
        case PopupMenu::CollectionOrder:
            button = window.findChild<SidebarView*>()->orderButton();
            break;
        }
        QVERIFY(button);
        if (!menu)
            menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), buttonName);

        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAccessibleInterface* menuInterface = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(menuInterface);
        QCOMPARE(menuInterface->role(), QAccessible::PopupMenu);
        QCOMPARE(menuInterface->childCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QAccessibleInterface* item = menuInterface->child(i);
            QVERIFY(item);
            QCOMPARE(item->role(), names.at(i).isEmpty() ? QAccessible::Separator : QAccessible::MenuItem);
            QCOMPARE(item->text(QAccessible::Name), names.at(i));
        }
        // The item under the keyboard is the focused one, which screen readers speak as it moves.
        menu->setActiveAction(menu->actions().constLast());
        QVERIFY(menuInterface->child(names.size() - 1)->state().focused);
        QVERIFY(!menuInterface->child(0)->state().focused);
        menu->hide();
    }

    void menuNamedByItsValue_data()
    {
        QTest::addColumn<PopupMenu>("popup");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("name");
        // The items chosen in turn, each with the name it gives the button.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("mastery filter") << PopupMenu::Mastery << u"筛选学习状态"_qs << u"筛选学习状态：全部状态"_qs
                                        << QStringList{u"还没学过"_qs, u"正在理解"_qs, u"能讲明白"_qs, u"全部学习状态"_qs}
                                        << QStringList{u"筛选学习状态：还没学过"_qs, u"筛选学习状态：正在理解"_qs,
                                                       u"筛选学习状态：能讲明白"_qs, u"筛选学习状态：全部状态"_qs};
        QTest::newRow("collection order") << PopupMenu::CollectionOrder << u"阅读集排序"_qs
                                          << u"阅读集排序：最近阅读"_qs
                                          << QStringList{u"名称"_qs, u"最近收录"_qs, u"最近阅读"_qs}
                                          << QStringList{u"阅读集排序：名称"_qs, u"阅读集排序：最近收录"_qs,
                                                         u"阅读集排序：最近阅读"_qs};
    }

    // The mastery filter and the collection order are named by what they do with the value they show,
    // and follow the value; the tooltip says what they do.
    void menuNamedByItsValue()
    {
        QFETCH(PopupMenu, popup);
        QFETCH(QString, toolTip);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        QFETCH(QStringList, names);
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        QToolButton* button = popup == PopupMenu::Mastery ? static_cast<QToolButton*>(window.findChild<EntryListView*>()->filterButton())
                                                          : window.findChild<SidebarView*>()->orderButton();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(ViewTestSupport::toolTipShown(button), PlainText::toolTip(toolTip));
        // The name says what the tooltip says: it is not read a second time as the description.
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        for (int i = 0; i < items.size(); ++i) {
            QAction* action = menuAction(button, items.at(i));
            QVERIFY2(action, qPrintable(items.at(i)));
            action->trigger();
            QTRY_COMPARE(accessible->text(QAccessible::Name), names.at(i));
            QCOMPARE(accessible->text(QAccessible::Description), QString());
        }
    }

    // Screen readers meet the main window as the eye does, top to bottom and left to right: the menu bar,
    // then the sidebar, the index column and the reading pane, and the reading pane's header bar from its
    // left end. Tab goes through the panes in that order, and through each pane's controls as they are
    // seen: the related concepts' chips, made once they are read, take their place also when the agent
    // changes them and in reading mode.
    void windowInVisualOrder()
    {
        ViewFixture fixture(true);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());
        ReadingColumn* column = nullptr;
        QTRY_VERIFY((column = window.findChild<ReadingColumn*>()) && chipsShown(column, 1));

        const QList<QWidget*> panes{window.menuBar(), window.workspace()->pane(Workspace::Pane::Sidebar),
                                    window.workspace()->pane(Workspace::Pane::Index),
                                    window.workspace()->pane(Workspace::Pane::Reading)};
        QList<QObject*> read;
        readInOrder(QAccessible::queryAccessibleInterface(&window), read);
        QList<qsizetype> places;
        for (QWidget* pane : panes) {
            places.append(read.indexOf(pane));
            QVERIFY2(places.last() >= 0, pane->metaObject()->className());
        }
        QVERIFY2(std::is_sorted(places.cbegin(), places.cend()), qPrintable(QDebug::toString(places)));
        EntryHeaderBar* header = shownHeader(window);
        QVERIFY(header);
        QCOMPARE(outOfLine(QAccessible::queryAccessibleInterface(header)), QString());
        QCOMPARE(outOfTabOrder(window, panes), QString());

        const QString selected = model.selectedEntry()->id;
        QStringList others;
        for (const EntrySummary& entry : model.entries()) {
            if (entry.id != selected)
                others.append(entry.id);
        }
        for (int related : {3, 1, 0, 4}) {
            EntryPatch patch;
            patch.relatedIDs = others.mid(0, related);
            ReadingPaneTestTools::agentUpdate(fixture.direct(), selected, patch);
            QTRY_VERIFY(chipsShown(column, related));
            QVERIFY(window.findChild<ReadingColumn*>() == column);
            QCOMPARE(outOfTabOrder(window, panes), QString());
        }
        model.setReadingMode(true);
        QTRY_VERIFY(!panes.at(1)->isVisible() && chipsShown(column, 4));
        QCOMPARE(outOfTabOrder(window, panes), QString());
    }

    void headings_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QStringList>("expected");
        using enum Screen;
        // The main window's tree holds the sidebar, the index column, then the reading pane.
        const QStringList columns{u"文章阅读集"_qs, u"我的概念词典"_qs};
        const QStringList review{u"文章阅读集"_qs, u"温故知新"_qs};
        QTest::newRow("an entry") << Entry
                                  << columns + QStringList{u"打个比方"_qs, u"比喻的边界"_qs, u"把概念连起来"_qs, u"换我来说"_qs};
        QTest::newRow("a comparison") << Comparison
                                      << columns + QStringList{u"打个比方"_qs, u"拆开来看，更容易懂"_qs, u"换我来说"_qs};
        QTest::newRow("review") << Review << review + QStringList{u"温故知新"_qs, u"你上次的理解"_qs};
        QTest::newRow("review finished") << ReviewFinished
                                         << review + QStringList{u"温故知新"_qs, u"现在没有待温习的概念。"_qs};
        QTest::newRow("empty library") << EmptyLibrary << columns + QStringList{u"给新概念留一个位置"_qs};
        QTest::newRow("new entry sheet") << NewEntry << QStringList{u"收录一个新概念"_qs};
        QTest::newRow("editor sheet") << Editor << QStringList{u"给理解一个新版本"_qs};
        QTest::newRow("import sheet") << Import << QStringList{u"把读过的，留下来。"_qs};
        QTest::newRow("history sheet") << History
                                       << QStringList{u"理解，是一层层长出来的。"_qs, u"版本 2"_qs, u"版本 1"_qs};
        QTest::newRow("agent sheet") << Agent
                                     << QStringList{u"你的词典，Agent 也能读写。"_qs, u"在终端运行一次，连接 Codex"_qs,
                                                    u"然后，直接这样说"_qs, u"当前本地词库"_qs};
    }

    // Screen-reader users move through a window by its headings: the titles of the column, the panes and
    // the sheets, and the captions of their sections, each with the heading role and named by its text,
    // in the order shown; nothing else is a heading.
    void headings()
    {
        QFETCH(Screen, screen);
        QFETCH(QStringList, expected);
        using enum Screen;
        ViewFixture fixture;
        DictionaryStore& store = fixture.direct();
        QString shown;
        if (screen != EmptyLibrary && screen != ReviewFinished) {
            using namespace ReadingPaneTestTools;
            const QString a = addFullEntry(store, u"a"_qs, u"热力学"_qs);
            shown = addFullEntry(store, u"c"_qs, u"熵"_qs, {a});
            for (const QString& id : {a, shown})
                agentUpdate(store, id, notePatch(u"我的理解。"_qs));
            if (screen == Comparison) {
                EntryPatch comparison;
                comparison.kind = EntryKind::Comparison;
                agentUpdate(store, shown, comparison);
            }
        }
        AppModel& model = fixture.start();
        if (screen == Review || screen == ReviewFinished)
            model.setSection(LibrarySection::review());
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        if (!shown.isEmpty() && screen != Review)
            QVERIFY(ReadingPaneTestTools::selectAndWait(model, shown));

        QWidget* root = &window;
        QPointer<QDialog> sheet;
        switch (screen) {
        case Entry: {
            ClickableDisclosure* deeper = nullptr;
            QTRY_VERIFY((deeper = window.findChild<ReadingColumn*>()->deeperDisclosure()) && deeper->isVisible());
            deeper->setExpanded(true);
            break;
        }
        case Review: {
            ReviewCard* card = nullptr;
            QTRY_VERIFY((card = window.findChild<ReviewCard*>()) && card->revealButton()->isVisible());
            card->revealButton()->click();
            break;
        }
        case NewEntry:
            model.editNewEntry();
            break;
        case Editor:
            model.editSelected();
            break;
        case Import:
            model.setImportPresented(true);
            break;
        case History:
            model.setHistoryPresented(true);
            break;
        case Agent:
            model.setAgentPresented(true);
            break;
        default:
            break;
        }
        if ((sheet = window.workspace()->sheets()->current())) {
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            root = sheet;
        }
        QTRY_COMPARE(shownHeadings(root), expected);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
