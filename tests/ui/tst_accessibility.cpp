// What a screen reader gets of the main window: the toast, announced as an alert, and the items of the
// popup menus.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/list/EntryListView.h"
#include "ui/reading/EntryHeaderBar.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ToastOverlay.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/common/QuietIconButton.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using ViewTestSupport::ViewFixture;

namespace {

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

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The toast is an alert named by its text, in the tree beneath the window's content.
    void toastIsAnnounced()
    {
        ViewFixture fixture;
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
        QTest::newRow("mastery") << PopupMenu::Mastery << u"全部状态"_qs
                                 << QStringList{u"全部学习状态"_qs, u"还没学过"_qs, u"正在理解"_qs, u"能讲明白"_qs};
        QTest::newRow("collection order") << PopupMenu::CollectionOrder << u"阅读集排序"_qs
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
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
