// What screen readers get as the description of a control, and the tooltips the pointer finds: a
// description is plain text that says more than the control's name, or there is none (the name is read
// once); a tooltip shows its text literally, markup in data included.
#include "ReadingPaneTestTools.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/MossButton.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SearchField.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/TextBlock.h"
#include "ui/common/TextButton.h"
#include "ui/editor/RelationChip.h"
#include "ui/list/EntryListView.h"
#include "ui/list/PathStrip.h"
#include "ui/reading/EntryHeaderBar.h"
#include "ui/reading/NoteCard.h"
#include "ui/reading/ReadingButtons.h"
#include "ui/review/ReviewCard.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/sidebar/SidebarView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

using ViewTestSupport::ViewFixture;
using namespace ReadingPaneTestTools;

namespace {

// What is on screen when the tree is read.
enum class Screen {
    Entry,
    NamesChanged,
    ReadingMode,
    Trash,
    Review,
    EmptyLibrary,
    NewEntry,
    Editor,
    History,
    Import,
    Agent,
    Settings
};

// The controls with a tooltip.
enum class Control {
    Import,
    CollectionOrder,
    Agent,
    NewEntry,
    ReadingMode,
    Previous,
    Next,
    Favorite,
    Edit,
    History,
    More,
    ClearSearch,
    Return,
    KeepMine,
    LibraryActions,
    MasteryFilter,
    RemoveRelation,
    PathBar,
    HistoryTitle,
    CollectionRow
};

// Where the pointer rests in the tooltip fixture.
enum class Hovered { Panel, LabelInPanel, ButtonInPanel, ClearedInPanel, QtToolTip };

// A tag, a closing tag, a comment or a doctype: what a screen reader would read out as markup.
const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!]"));

// Names the kind by the wrapped object's class, or by role number for items such as list rows that
// have no object, giving text like QPushButton "name": "description".
QString describe(QAccessibleInterface* object)
{
    const QString kind = object->object() ? QString::fromLatin1(object->object()->metaObject()->className())
                                          : QStringLiteral("item, role %1").arg(int(object->role()));
    return QStringLiteral("%1 \"%2\": \"%3\"")
        .arg(kind, object->text(QAccessible::Name), object->text(QAccessible::Description));
}

// Reads the name and description of every object under `object` once, shown or not: those whose
// description holds markup or says nothing the name does not go to `faults`.
void readDescriptions(QAccessibleInterface* object, QSet<QAccessibleInterface*>& met, QStringList& faults)
{
    // Qt hands out one cached interface per object, so `met` stops a menu reached both from the
    // window's tree and from findChildren being read twice; unlike the search in the actions test,
    // hidden objects are read too.
    if (!object || !object->isValid() || met.contains(object))
        return;
    met.insert(object);
    const QString description = object->text(QAccessible::Description);
    // contains() also flags a description that is only part of the name: the tooltip "筛选学习状态"
    // under the name "筛选学习状态：全部状态" would be read twice.
    if (!description.isEmpty()
        && (description.contains(markup) || object->text(QAccessible::Name).contains(description)))
        faults.append(describe(object));
    for (int i = 0; i < object->childCount(); ++i)
        readDescriptions(object->child(i), met, faults);
}

// The faults of the tree of the window `root` and of its popup menus, which are windows of their own;
// empty when there are none. A button of `root` that the walk never came to is a fault too.
QStringList misdescribed(QWidget* root)
{
    QSet<QAccessibleInterface*> met;
    QStringList faults;
    readDescriptions(QAccessible::queryAccessibleInterface(root), met, faults);
    // Popup menus are windows of their own and may be missing from the window's tree, so each is
    // read from its own root.
    for (QMenu* menu : root->findChildren<QMenu*>())
        readDescriptions(QAccessible::queryAccessibleInterface(menu), met, faults);
    // The set of objects the walk met lets each button be checked against the tree.
    QSet<QObject*> objects;
    for (QAccessibleInterface* object : std::as_const(met))
        objects.insert(object->object());
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // A sheet over the window is read as a tree of its own; Qt's own parts, such as the menu bar's
        // extension button, are not ours.
        if (button->window() == root && !objects.contains(button) && !button->objectName().startsWith(u"qt_"_qs))
            faults.append(QStringLiteral("never read: ") + QDebug::toString(button));
    }
    return faults;
}

// Returns the first visible header among all that exist, or null while none is shown.
EntryHeaderBar* shownHeader(const MainWindow& window)
{
    for (EntryHeaderBar* header : window.findChildren<EntryHeaderBar*>()) {
        if (header->isVisible())
            return header;
    }
    return nullptr;
}

EntryListView* indexColumn(const MainWindow& window)
{
    // Null if the pane is not an EntryListView.
    return qobject_cast<EntryListView*>(window.pane(MainWindow::Pane::Index));
}

SidebarView* sidebar(const MainWindow& window)
{
    return qobject_cast<SidebarView*>(window.pane(MainWindow::Pane::Sidebar));
}

// A library of two whole entries, the second related to the first and named with markup, each with a
// note, and a collection of two more whose title is markup too.
struct Library {
    // With `empty` the store stays empty and the three ids stay empty strings.
    explicit Library(bool empty = false)
    {
        if (empty)
            return;
        DictionaryStore& store = fixture.direct();
        first = addFullEntry(store, u"a"_qs, u"热力学"_qs);
        // The second entry relates to the first, which gives the editor sheet a relation chip to
        // remove.
        second = addFullEntry(store, u"c"_qs, secondTitle, {first});
        for (const QString& id : {first, second})
            agentUpdate(store, id, notePatch(u"我的理解。"_qs));
        AppTestSupport::addEntries(store, 2, u"r"_qs, collectionTitle);
        // The library has one collection, so the first one returned is the one the two added
        // entries formed.
        collection = store.collections(false).first().id;
    }

    // Static, so the data functions can build expected names and tooltips from the same markup
    // titles.
    static inline const QString secondTitle = u"<b>熵</b>"_qs;
    static inline const QString collectionTitle = u"<b>读集</b>"_qs;
    ViewFixture fixture;
    QString first;
    QString second;
    QString collection;
};

// The sheet open over `window`, once it is on screen.
QDialog* shownSheet(const MainWindow& window)
{
    // QPointer goes null if the sheet is deleted while the wait runs, so it never points at a
    // freed dialog.
    QPointer<QDialog> sheet;
    const bool shown = ViewFixture::waitUntil([&] {
        sheet = window.workspace()->sheets()->current();
        return sheet && sheet->isVisible();
    });
    // Null when no sheet became visible in time or its window was never exposed.
    return shown && QTest::qWaitForWindowExposed(sheet) ? sheet.data() : nullptr;
}

}

Q_DECLARE_METATYPE(Hovered)
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Control)

class AccessibleDescriptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row sets a name and a tooltip, then checks the description at once and again after a
    // rename to `renamed`.
    void descriptionFollowsName_data()
    {
        QTest::addColumn<bool>("nameFirst");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("description");
        // A later name, and the description it leaves.
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("redescribed");
        QTest::newRow("repeats the name, named first") << true << u"收藏词条"_qs << u"收藏词条"_qs << QString()
                                                       << u"取消收藏"_qs << u"收藏词条"_qs;
        QTest::newRow("repeats the name, named after") << false << u"收藏词条"_qs << u"收藏词条"_qs << QString()
                                                       << u"取消收藏"_qs << u"收藏词条"_qs;
        // The tooltip says more than "返回词库", so it becomes the description; once the new name
        // contains the tooltip's text, the description goes.
        QTest::newRow("says more, then said by the name")
            << true << u"返回词库"_qs << u"退出专注阅读（Ctrl+Shift+L）"_qs << u"退出专注阅读（Ctrl+Shift+L）"_qs
            << u"返回词库，退出专注阅读（Ctrl+Shift+L）"_qs << QString();
        // The tooltip is part of both names, so neither leaves a description.
        QTest::newRow("part of a name that follows a value")
            << false << u"筛选学习状态：全部状态"_qs << u"筛选学习状态"_qs << QString() << u"筛选学习状态：正在理解"_qs
            << QString();
    }

    // Screen readers get the tooltip as the description only while the name does not say it, whichever
    // was set first and whenever the name changes; an empty tooltip leaves no description.
    void descriptionFollowsName()
    {
        QFETCH(bool, nameFirst);
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        QFETCH(QString, description);
        QFETCH(QString, renamed);
        QFETCH(QString, redescribed);
        QWidget window;
        auto* button = new QPushButton(&window);
        // The order of name and tooltip varies by nameFirst; rows that differ only in that must
        // end with the same name and description.
        if (nameFirst)
            PlainToolTip::setAccessibleName(button, name);
        PlainToolTip::set(button, toolTip);
        if (!nameFirst)
            PlainToolTip::setAccessibleName(button, name);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);

        PlainToolTip::setAccessibleName(button, renamed);
        QCOMPARE(accessible->text(QAccessible::Name), renamed);
        QCOMPARE(accessible->text(QAccessible::Description), redescribed);
        // Going back to the first name brings the first description back, so the tooltip is kept
        // while the name covers it.
        PlainToolTip::setAccessibleName(button, name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
        // Clearing the tooltip removes both the description and the stored text.
        PlainToolTip::set(button, QString());
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        QCOMPARE(PlainToolTip::text(button), QString());
    }

    void hover_data()
    {
        QTest::addColumn<Hovered>("hovered");
        QTest::addColumn<QString>("shown");
        using enum Hovered;
        // The tooltip is shown as rich text inside a paragraph with its own markup escaped, so
        // "<b>" shows as the characters and not as bold.
        const QString panel = u"<p>面板 &lt;b&gt;说明&lt;/b&gt;</p>"_qs;
        QTest::newRow("a widget with a tooltip, markup in its text") << Panel << panel;
        QTest::newRow("a child without one: the panel's") << LabelInPanel << panel;
        QTest::newRow("a child with its own: its own, not the panel's") << ButtonInPanel << u"<p>按钮说明</p>"_qs;
        QTest::newRow("a child whose tooltip was taken away: the panel's") << ClearedInPanel << panel;
        QTest::newRow("a widget with Qt's own tooltip: as before") << QtToolTip << u"Qt 自己的提示"_qs;
    }

    // The tooltip that shows where the pointer rests: the widget's own, shown literally, or else that of
    // the nearest parent with one, as Qt shows tooltips.
    void hover()
    {
        QFETCH(Hovered, hovered);
        QFETCH(QString, shown);
        ViewFixture fixture;
        QWidget window;
        // Label and buttons lie inside the panel's 300 by 100 area, so a child with no tooltip
        // falls back to the panel's.
        auto* panel = new QWidget(&window);
        panel->setGeometry(0, 0, 300, 100);
        PlainToolTip::set(panel, u"面板 <b>说明</b>"_qs);
        auto* label = new QLabel(u"没有提示"_qs, panel);
        label->setGeometry(10, 10, 80, 20);
        auto* button = new QPushButton(u"按钮"_qs, panel);
        button->setGeometry(100, 10, 80, 20);
        PlainToolTip::set(button, u"按钮说明"_qs);
        auto* cleared = new QPushButton(u"清除"_qs, panel);
        cleared->setGeometry(190, 10, 80, 20);
        // Set then cleared: the button must behave as if it had never had one and show the panel's
        // tooltip.
        PlainToolTip::set(cleared, u"已清除"_qs);
        PlainToolTip::set(cleared, QString());
        // A sibling of the panel with a plain QWidget::setToolTip, whose text must show unchanged,
        // without the paragraph wrapping.
        auto* qtOwn = new QPushButton(u"自带"_qs, &window);
        qtOwn->setGeometry(0, 110, 80, 20);
        qtOwn->setToolTip(u"Qt 自己的提示"_qs);
        QVERIFY(ViewFixture::show(window, {300, 140}));

        const QHash<Hovered, QWidget*> widgets{{Hovered::Panel, panel},
                                               {Hovered::LabelInPanel, label},
                                               {Hovered::ButtonInPanel, button},
                                               {Hovered::ClearedInPanel, cleared},
                                               {Hovered::QtToolTip, qtOwn}};
        QCOMPARE(ViewTestSupport::toolTipShown(widgets.value(hovered)), shown);
    }

    void noDescriptionRepeatsOrMarksUp_data()
    {
        QTest::addColumn<Screen>("screen");
        using enum Screen;
        QTest::newRow("an entry") << Entry;
        QTest::newRow("names changed: filter, order, favourite, collection, search") << NamesChanged;
        QTest::newRow("reading mode") << ReadingMode;
        QTest::newRow("an entry in the trash") << Trash;
        QTest::newRow("review, answer shown") << Review;
        QTest::newRow("empty library") << EmptyLibrary;
        QTest::newRow("new entry sheet") << NewEntry;
        QTest::newRow("editor sheet with a relation") << Editor;
        QTest::newRow("history sheet") << History;
        QTest::newRow("import sheet") << Import;
        QTest::newRow("agent connection sheet") << Agent;
        QTest::newRow("settings window") << Settings;
    }

    // Every object of the window's accessible tree, of its popup menus and of the sheet or window open
    // over it, shown or not, has a description without markup that says more than its name, or none.
    void noDescriptionRepeatsOrMarksUp()
    {
        QFETCH(Screen, screen);
        using enum Screen;
        // Only the EmptyLibrary screen builds an empty library.
        Library library(screen == EmptyLibrary);
        AppModel& model = library.fixture.start();
        // The section is chosen before the window is built, as the review screen needs.
        if (screen == Review)
            model.setSection(LibrarySection::review());
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        // The empty library has nothing to select and the review screen shows its own card, so
        // only the others select the second entry.
        if (screen != EmptyLibrary && screen != Review)
            QVERIFY(selectAndWait(model, library.second));

        // The tree read is the main window's unless the settings window replaces it below.
        QWidget* root = &window;
        switch (screen) {
        // Each step changes a control's accessible name, so descriptions are checked after names
        // change, not only as first set; the last two checks confirm that filter and order names
        // did change.
        case NamesChanged:
            QVERIFY(ShellTestSupport::switchSection(model, LibrarySection::collection(library.collection)));
            QTRY_VERIFY(!indexColumn(window)->pathStrip()->bars().isEmpty());
            // afterReload runs the filter change and waits for the reload it starts.
            QVERIFY(ShellTestSupport::afterReload(model, [&] { model.setMasteryFilter(Mastery::New); }));
            model.setCollectionOrder(CollectionOrder::Title);
            model.toggleFavorite();
            QTRY_VERIFY(model.selectedEntry() && model.selectedEntry()->favorite);
            QVERIFY(ShellTestSupport::searchFor(model, u"词"_qs));
            QTRY_VERIFY(indexColumn(window)->searchBox()->clearButton()->isVisible());
            QCOMPARE(indexColumn(window)->filterButton()->accessibleName(), u"筛选学习状态：还没学过"_qs);
            QCOMPARE(sidebar(window)->orderButton()->accessibleName(), u"阅读集排序：名称"_qs);
            break;
        case ReadingMode:
            model.setReadingMode(true);
            QTRY_VERIFY(shownHeader(window) && shownHeader(window)->returnButton()->isVisible());
            break;
        case Trash:
            // The entry is trashed through the store at its current revision; in the trash the
            // favourite button is hidden, which the wait confirms.
            library.fixture.direct().trash(library.first, library.fixture.direct().entry(library.first).revision,
                                           u"mcp"_qs);
            QVERIFY(ShellTestSupport::switchSection(model, LibrarySection::trash()));
            QVERIFY(selectAndWait(model, library.first));
            QTRY_VERIFY(shownHeader(window) && !shownHeader(window)->favoriteButton()->isVisible());
            break;
        case Review: {
            ReviewCard* card = nullptr;
            // The reveal button is clicked so the answer and the rating buttons are in the tree.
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
        case History:
            model.setHistoryPresented(true);
            break;
        case Import:
            model.setImportPresented(true);
            break;
        case Agent:
            model.setAgentPresented(true);
            break;
        case Settings:
            window.showSettings();
            QVERIFY(QTest::qWaitForWindowExposed(window.settingsWindow()));
            root = window.settingsWindow();
            break;
        default:
            break;
        }
        // A sheet is read as a tree of its own, as misdescribed skips buttons of other windows,
        // then the main window is read too.
        if (screen == NewEntry || screen == Editor || screen == History || screen == Import || screen == Agent) {
            QDialog* sheet = shownSheet(window);
            QVERIFY(sheet);
            // The relation chip is waited for so the tree read includes its remove button.
            if (screen == Editor)
                QTRY_VERIFY(sheet->findChild<RelationChip*>());
            const QStringList faults = misdescribed(sheet);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        QStringList faults = misdescribed(root);
        // With the settings window as root, the main window is read as well, so both must pass.
        if (root != &window)
            faults += misdescribed(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // `shown` is the rich text QToolTip displays, a paragraph with data markup escaped; the
    // description is empty wherever the name already contains the tooltip.
    void toolTips_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // What QToolTip shows when the pointer rests on the control.
        QTest::addColumn<QString>("shown");
        using enum Control;
        QTest::newRow("import") << Import << u"导入阅读笔记"_qs << QString() << u"<p>导入阅读笔记</p>"_qs;
        QTest::newRow("collection order") << CollectionOrder << u"阅读集排序：最近阅读"_qs << QString()
                                          << u"<p>阅读集排序</p>"_qs;
        QTest::newRow("agent") << Agent << u"Agent 连接"_qs << QString() << u"<p>Agent 连接</p>"_qs;
        QTest::newRow("new entry") << NewEntry << u"新建词条"_qs << QString() << u"<p>新建词条</p>"_qs;
        QTest::newRow("reading mode") << ReadingMode << u"专注阅读（Ctrl+Shift+L）"_qs << QString()
                                      << u"<p>专注阅读（Ctrl+Shift+L）</p>"_qs;
        QTest::newRow("previous") << Previous << u"上一条（Ctrl+Up）"_qs << QString() << u"<p>上一条（Ctrl+Up）</p>"_qs;
        QTest::newRow("next") << Next << u"下一条（Ctrl+Down）"_qs << QString() << u"<p>下一条（Ctrl+Down）</p>"_qs;
        QTest::newRow("favourite") << Favorite << u"收藏词条"_qs << QString() << u"<p>收藏词条</p>"_qs;
        QTest::newRow("edit") << Edit << u"编辑词条"_qs << QString() << u"<p>编辑词条</p>"_qs;
        QTest::newRow("history") << History << u"变更历史"_qs << QString() << u"<p>变更历史</p>"_qs;
        QTest::newRow("more") << More << u"更多词条操作"_qs << QString() << u"<p>更多词条操作</p>"_qs;
        QTest::newRow("clear search") << ClearSearch << u"清空搜索"_qs << QString() << u"<p>清空搜索</p>"_qs;
        QTest::newRow("return, says the shortcut") << Return << u"返回词库"_qs << u"退出专注阅读（Ctrl+Shift+L）"_qs
                                                   << u"<p>退出专注阅读（Ctrl+Shift+L）</p>"_qs;
        QTest::newRow("keep mine, says more")
            << KeepMine << u"保留我的草稿"_qs << u"核对后再次保存，将把你的草稿写入最新版本"_qs
            << u"<p>核对后再次保存，将把你的草稿写入最新版本</p>"_qs;
        QTest::newRow("library actions") << LibraryActions << u"词库操作"_qs << QString() << u"<p>词库操作</p>"_qs;
        QTest::newRow("mastery filter") << MasteryFilter << u"筛选学习状态：全部状态"_qs << QString()
                                        << u"<p>筛选学习状态</p>"_qs;
        QTest::newRow("remove relation") << RemoveRelation << u"移除关联"_qs << QString() << u"<p>移除关联</p>"_qs;
        // The name "前往学习单元 1" contains the tooltip's text "学习单元 1", so no description is left.
        QTest::newRow("path bar") << PathBar << u"前往学习单元 1"_qs << QString() << u"<p>学习单元 1</p>"_qs;
        // The name is the raw title, markup included, while the tooltip shows it escaped.
        QTest::newRow("history title, markup in data")
            << HistoryTitle << Library::secondTitle << QString() << u"<p>&lt;b&gt;熵&lt;/b&gt;</p>"_qs;
        // The row's name is the raw title with its unit count, while the tooltip shows only the
        // escaped title.
        QTest::newRow("collection row, markup in data")
            << CollectionRow << Library::collectionTitle + u"，2 个学习单元"_qs << QString()
            << u"<p>&lt;b&gt;读集&lt;/b&gt;</p>"_qs;
    }

    // Each control's name and description as screen readers read them, and the tooltip that shows when
    // the pointer rests on it: rich text that shows its text literally.
    void toolTips()
    {
        QFETCH(Control, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, shown);
        using enum Control;
        Library library;
        AppModel& model = library.fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        QVERIFY(selectAndWait(model, library.second));
        EntryHeaderBar* header = nullptr;
        QTRY_VERIFY((header = shownHeader(window)) != nullptr);

        // `at` stays null for every control but the collection row, and a null point passes
        // nullopt to toolTipShown.
        QWidget* widget = nullptr;
        QPoint at;
        QAccessibleInterface* accessible = nullptr;
        switch (control) {
        case Import:
            widget = sidebar(window)->importButton();
            break;
        case CollectionOrder:
            widget = sidebar(window)->orderButton();
            break;
        case Agent:
            widget = sidebar(window)->agentButton();
            break;
        case NewEntry:
            widget = indexColumn(window)->newEntryButton();
            break;
        case ReadingMode:
            widget = header->readingModeButton();
            break;
        case Previous:
            widget = header->previousButton();
            break;
        case Next:
            widget = header->nextButton();
            break;
        case Favorite:
            widget = header->favoriteButton();
            break;
        case Edit:
            widget = header->editButton();
            break;
        case History:
            widget = header->historyButton();
            break;
        case More:
            widget = header->moreButton();
            break;
        case ClearSearch:
            QVERIFY(ShellTestSupport::searchFor(model, u"熵"_qs));
            widget = indexColumn(window)->searchBox()->clearButton();
            QTRY_VERIFY(widget->isVisible());
            break;
        case Return:
            model.setReadingMode(true);
            QTRY_VERIFY(header->returnButton()->isVisible());
            widget = header->returnButton();
            break;
        case KeepMine:
            // The note card exists because the library gave the second entry a note.
            widget = window.findChild<NoteCard*>()->keepMineButton();
            break;
        case LibraryActions:
            widget = indexColumn(window)->actionsButton();
            break;
        case MasteryFilter:
            widget = indexColumn(window)->filterButton();
            break;
        // The editor sheet for the second entry shows its relation to the first as a chip.
        case RemoveRelation: {
            model.editSelected();
            QDialog* sheet = shownSheet(window);
            QVERIFY(sheet);
            RelationChip* chip = nullptr;
            QTRY_VERIFY((chip = sheet->findChild<RelationChip*>()) != nullptr);
            widget = chip->removeButton();
            break;
        }
        case PathBar:
            QVERIFY(ShellTestSupport::switchSection(model, LibrarySection::collection(library.collection)));
            QTRY_VERIFY(!indexColumn(window)->pathStrip()->bars().isEmpty());
            widget = indexColumn(window)->pathStrip()->bars().first();
            break;
        case HistoryTitle: {
            model.setHistoryPresented(true);
            QDialog* sheet = shownSheet(window);
            QVERIFY(sheet);
            // The last TextBlock whose text equals the raw title is used; with none, widget stays
            // null and QVERIFY fails.
            for (TextBlock* text : sheet->findChildren<TextBlock*>()) {
                if (text->text() == name)
                    widget = text;
            }
            break;
        }
        // The tooltip is shown over the viewport at the centre of row 0, while the name and
        // description come from the list's first accessible child, the row itself.
        case CollectionRow: {
            QListView* list = sidebar(window)->collectionList();
            QTRY_COMPARE(list->model()->rowCount(), 1);
            widget = list->viewport();
            at = list->visualRect(list->model()->index(0, 0)).center();
            accessible = QAccessible::queryAccessibleInterface(list)->child(0);
            break;
        }
        }
        QVERIFY(widget);
        // For every control but the collection row, the name and description are read from the
        // widget's own interface.
        if (!accessible)
            accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(ViewTestSupport::toolTipShown(widget, at.isNull() ? std::nullopt : std::optional(at)), shown);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }
};

QTEST_MAIN(AccessibleDescriptionsTest)
#include "tst_accessible_descriptions.moc"
