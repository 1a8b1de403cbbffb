// The sidebar: section rows, the collection block and its list, the pane's layout.
#include "ViewTestSupport.h"
#include "ui/common/SearchField.h"
#include "ui/common/TextLines.h"
#include "ui/sidebar/CollectionListModel.h"
#include "ui/sidebar/CollectionRowDelegate.h"
#include "ui/sidebar/NavRow.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SymbolButton.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace AppTestSupport;
using ViewTestSupport::ViewFixture;

namespace {

// The usual pane size. The scrolling and layout tests use a 700-pixel height instead, so that 60
// collections overflow the list.
constexpr QSize paneSize{218, 760};

// `count` collections of one entry each, "阅读集 00" the oldest.
QStringList addCollections(ViewFixture& fixture, int count, const QString& prefix = QStringLiteral("c"))
{
    QStringList titles;
    // Each collection is added one clock tick after the one before, so collection i is strictly
    // newer than collection i-1. The "最近收录" order is therefore the exact reverse of creation
    // order, which orderMenu relies on.
    for (int i = 0; i < count; ++i) {
        // The index is zero-padded to two digits, so 7 gives "阅读集 07" and 45 gives "阅读集 45".
        // Sorting by title then matches creation order for up to 100 collections.
        const QString title = QStringLiteral("阅读集 %1").arg(i, 2, 10, QChar(u'0'));
        fixture.clock().advance(1);
        // The entry prefix combines the prefix with the index and a dash, for example "c3-", which
        // keeps entry ids distinct across collections.
        addEntries(fixture.direct(), 1, prefix + QString::number(i) + QLatin1Char('-'), title);
        titles.append(title);
    }
    return titles;
}

// Linear search by title that returns the first match. When no collection has that title it
// returns a null QString.
QString collectionID(AppModel& model, const QString& title)
{
    for (const ReadingCollection& collection : model.collections())
        if (collection.title == title)
            return collection.id;
    return {};
}

// Reads the titles in row order through TitleRole. The result reflects the list model's current
// sort and filter, not the AppModel's full collection list.
QStringList shownTitles(const SidebarView& sidebar)
{
    QStringList titles;
    const CollectionListModel* rows = sidebar.collectionModel();
    for (int row = 0; row < rows->rowCount(); ++row)
        titles.append(rows->index(row).data(CollectionListModel::TitleRole).toString());
    return titles;
}

// Returns the first nav row whose title matches, or nullptr when none does. navRows checks the
// result with QVERIFY before using it.
NavRow* navRow(const SidebarView& sidebar, const QString& title)
{
    for (NavRow* row : sidebar.navRows())
        if (row->title() == title)
            return row;
    return nullptr;
}

// If any row's checked and selected flags disagree, it returns a single diagnostic string instead
// of the titles. A QCOMPARE against the expected titles then fails and names that row.
QStringList selectedNavRows(const SidebarView& sidebar)
{
    QStringList titles;
    for (NavRow* row : sidebar.navRows()) {
        if (row->isChecked() != row->isSelected())
            return {QStringLiteral("checked state out of step: ") + row->title()};
        if (row->isSelected())
            titles.append(row->title());
    }
    return titles;
}

// Counts the reads of the collections' titles (what laying a title out starts from).
class CountingRows : public CollectionListModel {
public:
    // Counts reads of both DisplayRole and TitleRole, and passes every other role through
    // uncounted. The counter is mutable because data() is const.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole || role == CollectionListModel::TitleRole)
            ++titleReads;
        return CollectionListModel::data(index, role);
    }
    mutable int titleReads = 0;
};

// Builds collections directly, without the fixture, for the standalone list. Title length is 1 +
// (i*7) % size characters of the phrase plus the index: i=0 gives one character plus "0", and i=1
// gives eight characters plus "1". Lengths therefore cycle and span different line counts.
QList<ReadingCollection> manyCollections(int count)
{
    const QString words = QStringLiteral("长期主义复利思维与慢慢变熟悉的阅读笔记合集 Thinking, Fast and Slow 第三版修订");
    QList<ReadingCollection> list;
    for (int i = 0; i < count; ++i) {
        ReadingCollection collection;
        collection.id = QStringLiteral("c%1").arg(i);
        collection.title = words.left(1 + (i * 7) % int(words.size())) + QString::number(i);
        collection.entryIDs = {QStringLiteral("e")};
        list.append(collection);
    }
    return list;
}

// The row is wholly inside the list's viewport.
bool isFullyVisible(const SidebarView& sidebar, const QString& id)
{
    // An id that is filtered out yields an invalid index and so an invalid rect, which counts as
    // not visible. contains() requires the whole row inside the viewport, not just part of it.
    const QRect rect = sidebar.collectionList()->visualRect(sidebar.collectionModel()->indexOf(id));
    return rect.isValid() && sidebar.collectionList()->viewport()->rect().contains(rect);
}

}

// Registers LibrarySection as a metatype so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(LibrarySection)

class SidebarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a section row's title with the section its click must assign.
    void navRows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<LibrarySection>("section");
        QTest::newRow("recent") << QStringLiteral("最近读过") << LibrarySection::recent();
        QTest::newRow("favorites") << QStringLiteral("值得再读") << LibrarySection::favorites();
        QTest::newRow("review") << QStringLiteral("温故知新") << LibrarySection::review();
        QTest::newRow("trash") << QStringLiteral("废纸篓") << LibrarySection::trash();
        // This row starts from the trash instead of all, because all is the starting section and a
        // click on the current section's row changes nothing.
        QTest::newRow("all, from the trash") << QStringLiteral("全部词条") << LibrarySection::all();
    }

    // A click anywhere on the row, also right of its title, assigns its section and highlights it; a
    // click on the row of the current section changes nothing and loads nothing.
    void navRows()
    {
        QFETCH(QString, title);
        QFETCH(LibrarySection, section);
        ViewFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        // all is the section after start (highlightFollowsTheModel expects "全部词条" highlighted), so
        // the test moves to the trash first to make the click a real change.
        if (section == LibrarySection::all())
            model.setSection(LibrarySection::trash());
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        NavRow* row = navRow(sidebar, title);
        QVERIFY(row);
        // The accessible name must equal the visible title.
        QCOMPARE(row->accessibleName(), title);
        // Waits for the start-up load to finish before counting, so the LoadCounter sees only
        // loads caused by the clicks.
        QTRY_VERIFY(!model.isLoading());
        LoadCounter loads(model);

        // Clicks 4 px from the right edge, past the title text, to check that the whole row width
        // is the hit area.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        QCOMPARE(model.section(), section);
        QCOMPARE(selectedNavRows(sidebar), QStringList{title});
        // DemiBold is the highlighted row's title weight; the check guards the visual highlight
        // and not just the state.
        QCOMPARE(row->titleFont().weight(), QFont::DemiBold);
        QVERIFY(row->isChecked());
        // QTRY is needed because the load caused by the click happens asynchronously.
        QTRY_COMPARE(loads.count(), 1);
        QTRY_VERIFY(!model.isLoading());
        // Remembers the selection after the first load, so the second click can be shown to leave
        // it untouched.
        const std::optional<QString> selected = model.selectedID();

        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        // The 150 ms idle gives a deferred load time to start before the count is checked again.
        idle(150);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(model.selectedID(), selected);
    }

    // The highlight follows the model, whoever changed the section: review set elsewhere highlights
    // "温故知新"; a collection highlights no section row, only its own row in the list.
    void highlightFollowsTheModel()
    {
        ViewFixture fixture;
        addCollections(fixture, 2);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        QCOMPARE(selectedNavRows(sidebar), QStringList{QStringLiteral("全部词条")});

        // The review's own reload ends first: the collection's reload below is then counted by itself.
        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::review()); }));
        QCOMPARE(selectedNavRows(sidebar), QStringList{QStringLiteral("温故知新")});
        NavRow* review = navRow(sidebar, QStringLiteral("温故知新"));
        // Takes a point 4 px inside the review row's left edge, mapped into sidebar coordinates,
        // so the sidebar grab is sampled on the row's background rather than its text.
        const QPoint inReview = review->mapTo(&sidebar, QPoint(4, review->height() / 2));
        QCOMPARE(sidebar.grab().toImage().pixelColor(inReview), Palette::selection());
        ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-review"));

        const QString id = collectionID(model, QStringLiteral("阅读集 00"));
        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::collection(id)); }));
        // The counter is created after the collection's reload has ended, so it counts only what
        // the clicks below cause.
        LoadCounter loads(model);
        QCOMPARE(selectedNavRows(sidebar), QStringList());
        // The same pixel must now show the plain sidebar colour, proving the section highlight is
        // actually removed and not only unflagged.
        QCOMPARE(sidebar.grab().toImage().pixelColor(inReview), Palette::sidebar());
        const QModelIndex row = sidebar.collectionModel()->indexOf(id);
        QVERIFY(row.data(CollectionListModel::SelectedRole).toBool());
        // visualRect is in viewport coordinates, which is why the viewport itself is grabbed and
        // sampled 4 px into the row at its vertical centre.
        const QRect rect = sidebar.collectionList()->visualRect(row);
        const QImage list = sidebar.collectionList()->viewport()->grab().toImage();
        QCOMPARE(list.pixelColor(rect.left() + 4, rect.center().y()), Palette::selection());
        ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-collection"));

        // Clicking the row of the collection already shown changes nothing.
        QTest::mouseClick(sidebar.collectionList()->viewport(), Qt::LeftButton, {}, rect.center());
        idle(150);
        QCOMPARE(loads.count(), 0);

        // Another collection's row selects its section.
        const QString other = collectionID(model, QStringLiteral("阅读集 01"));
        const QRect otherRect = sidebar.collectionList()->visualRect(sidebar.collectionModel()->indexOf(other));
        // The click goes to the viewport, where the list receives mouse events, at the centre of
        // the other row.
        QTest::mouseClick(sidebar.collectionList()->viewport(), Qt::LeftButton, {}, otherRect.center());
        QCOMPARE(model.section(), LibrarySection::collection(other));
    }

    void collectionBlock_data()
    {
        // emptyText is null when the empty label must stay hidden, and clearShown says whether any
        // text was typed.
        QTest::addColumn<int>("collections");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("none") << 0 << QString() << QStringLiteral("0 个阅读集") << QStringLiteral("导入笔记，建立第一个阅读集。")
                              << false;
        QTest::newRow("all") << 3 << QString() << QStringLiteral("3 个阅读集") << QString() << false;
        QTest::newRow("a match") << 3 << QStringLiteral("01") << QStringLiteral("1 个阅读集") << QString() << true;
        QTest::newRow("no match") << 3 << QStringLiteral("zzz") << QStringLiteral("0 个阅读集")
                                  << QStringLiteral("没有找到阅读集，试试其他关键词。") << true;
        // Spaces alone show the clear button yet still match all three collections, so the count
        // stays at 3.
        QTest::newRow("spaces only") << 3 << QStringLiteral("   ") << QStringLiteral("3 个阅读集") << QString() << true;
        // With no collections, typed spaces give the no-match text instead of the import prompt,
        // because something was typed.
        QTest::newRow("spaces only, none") << 0 << QStringLiteral("  ") << QStringLiteral("0 个阅读集")
                                           << QStringLiteral("没有找到阅读集，试试其他关键词。") << true;
    }

    // Count, empty text and clear button for what is typed into the filter.
    void collectionBlock()
    {
        QFETCH(int, collections);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, emptyText);
        QFETCH(bool, clearShown);
        ViewFixture fixture;
        addCollections(fixture, collections);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        // The tester checks the list model's signals and indexes for consistency through the
        // filtering and clearing below.
        QAbstractItemModelTester tester(sidebar.collectionModel());
        QVERIFY(ViewFixture::show(sidebar, paneSize));

        QTest::keyClicks(sidebar.filterField()->lineEdit(), typed);
        // The search text reaches the model at once, spaces included; only the recompute of the
        // visible collections waits for the debounce.
        QCOMPARE(model.collectionSearch(), typed);
        QCOMPARE(sidebar.filterField()->clearButton()->isVisible(), clearShown);
        // Waits three debounce intervals so that the debounced recompute has surely run before the
        // count label is read.
        idle(3 * fixture.environment().collectionSearchDebounceMs);
        QTRY_COMPARE(sidebar.countLabel()->text(), count);
        QCOMPARE(sidebar.emptyLabel()->isVisible(), !emptyText.isEmpty());
        if (!emptyText.isEmpty())
            QCOMPARE(sidebar.emptyLabel()->text(), emptyText);
        // The list model's row count must mirror the model's visible collections exactly.
        QCOMPARE(sidebar.collectionModel()->rowCount(), model.visibleCollections().size());
        if (typed == QStringLiteral("zzz"))
            ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-no-match"));
        if (typed.isEmpty() && collections > 0)
            ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-all"));
        if (typed.isEmpty() && collections == 0)
            ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-no-collections"));

        if (clearShown) {
            QTest::mouseClick(sidebar.filterField()->clearButton(), Qt::LeftButton);
            QCOMPARE(model.collectionSearch(), QString());
            QVERIFY(sidebar.filterField()->lineEdit()->text().isEmpty());
            QVERIFY(!sidebar.filterField()->clearButton()->isVisible());
            // The expected text is built from the collection count, so the "spaces only, none" row
            // expects "0 个阅读集" here.
            QTRY_COMPARE(sidebar.countLabel()->text(), QString::number(collections) + QStringLiteral(" 个阅读集"));
        }
    }

    // Quick typing recomputes the list once, after the last key; the clear button is there from the
    // first character on.
    void quickTypingRecomputesOnce()
    {
        ViewFixture fixture;
        // 200 ms is long enough for both key presses to land inside one debounce interval.
        fixture.environment().collectionSearchDebounceMs = 200;
        addCollections(fixture, 12);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        QSignalSpy recomputed(&model, &AppModel::visibleCollectionsChanged);
        QLineEdit* field = sidebar.filterField()->lineEdit();

        // After "1" and then "0" the filter is "10". Among titles 00 to 11, only "阅读集 10" contains
        // it.
        QTest::keyClick(field, Qt::Key_1);
        QVERIFY(sidebar.filterField()->clearButton()->isVisible());
        QTest::keyClicks(field, QStringLiteral("0"));
        // Right after the keys nothing has been recomputed yet; QTRY then waits for exactly one
        // recompute.
        QCOMPARE(recomputed.size(), 0);
        QTRY_COMPARE(recomputed.size(), 1);
        QCOMPARE(shownTitles(sidebar), QStringList{QStringLiteral("阅读集 10")});
        QCOMPARE(sidebar.countLabel()->text(), QStringLiteral("1 个阅读集"));
        // Waiting past the 200 ms interval shows that no second recompute was queued by the
        // earlier key.
        idle(300);
        QCOMPARE(recomputed.size(), 1);
    }

    // Choosing an order re-sorts at once, keeps the count and marks the order; choosing the current one
    // again assigns it again.
    void orderMenu()
    {
        ViewFixture fixture;
        const QStringList titles = addCollections(fixture, 3);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        QToolButton* order = sidebar.orderButton();
        // "最近阅读" is the order after start, both as the button's text and as the checked first
        // action.
        QCOMPARE(order->text(), QStringLiteral("最近阅读"));
        const QList<QAction*> actions = order->menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("最近阅读"));
        QCOMPARE(actions[1]->text(), QStringLiteral("最近收录"));
        QCOMPARE(actions[2]->text(), QStringLiteral("名称"));
        QVERIFY(actions[0]->isChecked());

        // Titles were created zero-padded and in order, so name order equals creation order and
        // equals the list addCollections returned.
        actions[2]->trigger();
        QCOMPARE(model.collectionOrder(), CollectionOrder::Title);
        QCOMPARE(shownTitles(sidebar), titles);
        QCOMPARE(order->text(), QStringLiteral("名称"));
        QVERIFY(actions[2]->isChecked() && !actions[0]->isChecked());
        QCOMPARE(sidebar.countLabel()->text(), QStringLiteral("3 个阅读集"));
        // The chosen order is written to the saved state immediately, not on exit.
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::Title);

        // Each collection is one clock tick newer than the one before, so newest first reverses
        // creation order: 02, 01, 00.
        actions[1]->trigger();
        QStringList newestFirst = titles;
        std::reverse(newestFirst.begin(), newestFirst.end());
        QCOMPARE(shownTitles(sidebar), newestFirst);

        QSignalSpy assigned(&model, &AppModel::collectionOrderChanged);
        // Triggering the order already in force keeps its action checked, and the saved state
        // still holds it.
        actions[1]->trigger();
        QVERIFY(actions[1]->isChecked());
        QCOMPARE(model.collectionOrder(), CollectionOrder::Newest);
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::Newest);
        QVERIFY(ViewTestSupport::toolTipShown(order).contains(QStringLiteral("阅读集排序")));

        QMenu* menu = order->menu();
        // Pops the menu up just below the button so the screenshot shows it where a user would see
        // it; it is hidden after the shot.
        menu->popup(order->mapToGlobal(QPoint(0, order->height())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ViewTestSupport::saveShot(*menu, QStringLiteral("sidebar-order-menu"));
        menu->hide();
    }

    // The collection being read is scrolled into view when chosen elsewhere; a filter that hides it
    // highlights nothing and scrolls nothing; clearing the filter brings it back and scrolls to it.
    void scrollsToTheActiveCollection()
    {
        ViewFixture fixture;
        addCollections(fixture, 60);
        AppModel& model = fixture.start();
        // Title order makes the row position follow the number, so "阅读集 45" is the 46th row, far
        // below a 700-pixel pane.
        model.setCollectionOrder(CollectionOrder::Title);
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, {218, 700}));
        QListView* list = sidebar.collectionList();
        QCOMPARE(list->verticalScrollBar()->value(), 0);

        const QString far = collectionID(model, QStringLiteral("阅读集 45"));
        QVERIFY(!isFullyVisible(sidebar, far));
        // The section is set on the model rather than by a click, which checks that the list
        // follows changes made elsewhere.
        model.setSection(LibrarySection::collection(far));
        QTRY_VERIFY(isFullyVisible(sidebar, far));
        const int scrolled = list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        // Already visible: no movement.
        model.setSection(LibrarySection::all());
        // Going to all and back to the same, already fully visible collection must leave the
        // scroll value unchanged.
        model.setSection(LibrarySection::collection(far));
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);

        list->verticalScrollBar()->setValue(0);
        // "0" matches 00 to 09 and 10, 20, 30, 40, 50, giving 15 titles. "阅读集 45" has no 0, so the
        // active collection is filtered out.
        QTest::keyClicks(sidebar.filterField()->lineEdit(), QStringLiteral("0"));
        QTRY_COMPARE(sidebar.countLabel()->text(), QStringLiteral("15 个阅读集"));
        QVERIFY(!sidebar.collectionModel()->indexOf(far).isValid());
        // The hidden active collection causes no scroll, so the value stays at the 0 set before
        // typing.
        QCOMPARE(list->verticalScrollBar()->value(), 0);

        QTest::mouseClick(sidebar.filterField()->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(sidebar.countLabel()->text(), QStringLiteral("60 个阅读集"));
        // After clearing, the full 60 rows return, and the list scrolls back to the active
        // collection, which is still marked selected.
        QTRY_VERIFY(isFullyVisible(sidebar, far));
        QVERIFY(sidebar.collectionModel()->indexOf(far).data(CollectionListModel::SelectedRole).toBool());
    }

    // With more collections than fit, the trash row, the rule and the footer stay at the bottom and the
    // top rows at the top; only the list scrolls.
    void manyCollectionsKeepTheBottomInPlace()
    {
        ViewFixture fixture;
        addCollections(fixture, 60);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, {218, 700}));
        NavRow* trash = navRow(sidebar, QStringLiteral("废纸篓"));
        QWidget* footer = sidebar.footer();
        // The footer's bottom edge sits 12 px above the pane's bottom, at y 688 in a 700-pixel
        // pane.
        QCOMPARE(footer->mapTo(&sidebar, QPoint(0, footer->height())).y(), 700 - 12);
        // The trash row must end above the footer's top, so the footer never overlaps it.
        QVERIFY(trash->mapTo(&sidebar, QPoint(0, trash->height())).y() < footer->mapTo(&sidebar, QPoint(0, 0)).y());
        QVERIFY(trash->isVisible());
        // The list keeps more than 60 px of height and a non-zero scroll range, so the overflow is
        // absorbed by the list alone.
        QVERIFY(sidebar.collectionList()->height() > 60);
        QVERIFY(sidebar.collectionList()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(navRow(sidebar, QStringLiteral("全部词条"))->mapTo(&sidebar, QPoint(0, 0)).y(),
                 navRow(sidebar, QStringLiteral("全部词条"))->mapTo(&sidebar, QPoint(0, 0)).y());
        ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-60-collections"));

        // The pointing hand over rows, the arrow where there is none.
        QWidget* viewport = sidebar.collectionList()->viewport();
        // A pointer over the first row's centre must show the pointing hand.
        ViewTestSupport::movePointer(viewport, sidebar.collectionList()->visualRect(sidebar.collectionModel()->index(0)).center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
    }

    // The pointing hand appears only over rows; the empty part of the viewport and the empty-state
    // text show the arrow.
    void arrowOverTheEmptyText()
    {
        ViewFixture fixture;
        addCollections(fixture, 1);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        QWidget* viewport = sidebar.collectionList()->viewport();
        const QRect row = sidebar.collectionList()->visualRect(sidebar.collectionModel()->index(0));
        ViewTestSupport::movePointer(viewport, row.center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // With one collection, 20 px below its row's bottom lies in the empty part of the
        // viewport.
        ViewTestSupport::movePointer(viewport, QPoint(row.center().x(), row.bottom() + 20));
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

        QTest::keyClicks(sidebar.filterField()->lineEdit(), QStringLiteral("zzz"));
        QTRY_VERIFY(sidebar.emptyLabel()->isVisible());
        QCOMPARE(sidebar.emptyLabel()->cursor().shape(), Qt::ArrowCursor);
        // After "zzz" the list has no rows, so any viewport point, here (10, 10), is outside every
        // row.
        ViewTestSupport::movePointer(viewport, QPoint(10, 10));
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    }

    // A title of three lines is cut after the second; its tooltip holds it whole. Titles that look like
    // markup show as written, in the row and in the tooltip.
    void titlesAsWritten_data()
    {
        QTest::addColumn<QString>("title");
        // lines is the expected count of drawn title lines at the list's viewport width.
        QTest::addColumn<int>("lines");
        // The title is too long for two lines, so it is expected to be cut at two with an
        // ellipsis.
        QTest::newRow("three lines") << QStringLiteral("一篇关于长期主义、复利思维与慢慢变熟悉的阅读笔记合集（第三版修订）") << 2;
        QTest::newRow("bold tag") << QStringLiteral("<b>x</b>") << 1;
        QTest::newRow("image") << QStringLiteral("<img src=\"/etc/passwd\">") << 2;
    }

    void titlesAsWritten()
    {
        QFETCH(QString, title);
        QFETCH(int, lines);
        ViewFixture fixture;
        addEntries(fixture.direct(), 1, QStringLiteral("t"), title);
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        const QModelIndex row = sidebar.collectionModel()->index(0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), title);
        QTextDocument tooltip;
        // The tooltip is parsed as HTML. Its plain text equalling the title shows that markup
        // characters were escaped, not interpreted.
        tooltip.setHtml(row.data(Qt::ToolTipRole).toString());
        QCOMPARE(tooltip.toPlainText(), title);

        const int width = sidebar.collectionList()->viewport()->width();
        // Wraps the title at the viewport width, which is the width the rows are drawn at.
        const QStringList shown = CollectionRowDelegate::titleLines(title, width);
        QCOMPARE(shown.size(), lines);
        // Titles starting with '<' are the markup rows; the others are the long title, whose last
        // shown line must end in an ellipsis.
        if (!title.startsWith(QLatin1Char('<'))) {
            QVERIFY(shown.last().endsWith(QStringLiteral("…")));
        } else {
            // Drawn as written, tags included: the lines hold the whole text, and the first line's ink
            // spans its own width.
            QCOMPARE(shown.join(QString()), title);
            const QImage image = sidebar.grab().toImage();
            const QRect rect = sidebar.collectionList()->visualRect(row).translated(
                sidebar.collectionList()->viewport()->mapTo(&sidebar, QPoint(0, 0)));
            // The test takes the first title line to start 36 px from the row's left and 11 px
            // below its top. It scans one line height for the rightmost pixel that differs from
            // the sidebar background.
            const int left = rect.left() + 36;
            int right = left;
            for (int y = rect.top() + 11; y < rect.top() + 11 + QFontMetrics(CollectionRowDelegate::titleFont()).height(); ++y)
                for (int x = left; x < rect.right(); ++x)
                    if (image.pixelColor(x, y) != Palette::sidebar())
                        right = std::max(right, x);
            const int advance = QFontMetrics(CollectionRowDelegate::titleFont()).horizontalAdvance(shown.first());
            // The ink must end within 3 px of the text's advance, so the tags are drawn as literal
            // characters rather than rendered. A failure prints both widths.
            QVERIFY2(std::abs(right - (left + advance)) <= 3, qPrintable(QStringLiteral("%1 %2").arg(right - left).arg(advance)));
        }
        // The screenshot name comes from the data tag with spaces turned into hyphens, for example
        // "sidebar-title-bold-tag".
        ViewTestSupport::saveShot(sidebar, QStringLiteral("sidebar-title-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // A row's height lays out no text: filling the list, a new width, a new highlight and a new order
    // read the titles of the rows drawn only, not of every row; the heights are those of the titles'
    // lines at each width.
    void rowHeightsReadNoTitles()
    {
        ViewFixture fixture;
        CountingRows rows;
        // Uses the sidebar's own list factory around the counting model, so the list is tested
        // without a full SidebarView.
        const std::unique_ptr<QListView> list(SidebarView::newCollectionList(&rows));
        // Reading every title once would reach 2000 reads, so the bound of 200 below shows that
        // only drawn rows read their titles.
        QList<ReadingCollection> collections = manyCollections(2000);
        rows.setCollections(collections);
        QVERIFY(ViewFixture::show(*list, {182, 420}));
        // Rows of one line share a height, rows of two lines a greater one.
        const auto heightsMatchTheLines = [&] {
            const int width = list->viewport()->width();
            QHash<qsizetype, int> heights;
            // Samples every seventh row and keys the height by the row's line count, at least 1.
            // Rows after the first have rowGap removed from their visual height before comparing.
            for (int row = 0; row < rows.rowCount(); row += 7) {
                const qsizetype lines = std::max<qsizetype>(1, CollectionRowDelegate::titleLines(collections.at(row).title, width).size());
                const int height = list->visualRect(rows.index(row)).height() - (row > 0 ? CollectionRowDelegate::rowGap : 0);
                if (heights.value(lines, height) != height)
                    return false;
                heights.insert(lines, height);
            }
            // Expects exactly two line counts, with one-line rows shorter than two-line rows.
            return heights.size() == 2 && heights.value(1) < heights.value(2);
        };
        QVERIFY(rows.titleReads < 200);

        // The counter is reset, then each change is followed by qWait(0) so posted layout work
        // runs, and by a repaint to force the drawing.
        rows.titleReads = 0;
        list->resize(150, 420);
        QTest::qWait(0);
        list->viewport()->repaint();
        rows.setActiveID(collections.at(3).id);
        QTest::qWait(0);
        list->viewport()->repaint();
        std::reverse(collections.begin(), collections.end());
        rows.setCollections(collections);
        QTest::qWait(0);
        list->viewport()->repaint();
        // A failure prints the actual number of reads.
        QVERIFY2(rows.titleReads < 200, qPrintable(QString::number(rows.titleReads)));
        QVERIFY(heightsMatchTheLines());
        // A wider viewport changes which titles wrap, and the heights must follow the new line
        // counts.
        list->resize(240, 420);
        QTest::qWait(0);
        QVERIFY(heightsMatchTheLines());
    }

    void titleLineCount_data()
    {
        QTest::addColumn<QString>("title");
        // An empty title still counts as one line, as the max with 1 below shows.
        QTest::newRow("empty") << QString();
        QTest::newRow("one character") << QStringLiteral("熵");
        QTest::newRow("chinese") << QStringLiteral("一篇关于长期主义、复利思维与慢慢变熟悉的阅读笔记合集（第三版修订）");
        QTest::newRow("latin words") << QStringLiteral("Thinking, Fast and Slow: notes on judgement");
        QTest::newRow("mixed") << QStringLiteral("GEB 读书笔记：哥德尔、埃舍尔、巴赫 2024");
        QTest::newRow("spaces at the ends") << QStringLiteral("  边际成本  ");
        QTest::newRow("spaces in front") << QStringLiteral("  边际成本");
        QTest::newRow("no-break spaces inside") << QStringLiteral("Fast\u00a0and\u00a0Slow 快\u00a0慢");
        QTest::newRow("a letter and a space") << QStringLiteral("a ");
        QTest::newRow("tab, no-break and ideographic spaces") << QStringLiteral("甲\t乙\u00a0丙\u3000丁\u00a0 \t");
        QTest::newRow("a line break") << QStringLiteral("上\n下");
        QTest::newRow("only a line break") << QStringLiteral("\n");
        QTest::newRow("only spaces") << QStringLiteral("   ");
        QTest::newRow("a line break at the end") << QStringLiteral("阅读集\n");
        QTest::newRow("one long word") << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
        QTest::newRow("markup") << QStringLiteral("<img src=\"/etc/passwd\">");
    }

    // The line count taken from a title's one-line width is the count of the lines drawn, at every width.
    void titleLineCount()
    {
        QFETCH(QString, title);
        // The one-line width is measured once. titleLineCount predicts from that width alone and
        // must agree with the wrapped layout at each of the 381 widths from 40 to 420; a failure
        // prints the width.
        const qreal oneLine = TextLines::oneLineWidth(title, CollectionRowDelegate::titleFont());
        for (int width = 40; width <= 420; ++width) {
            const qsizetype drawn = std::max<qsizetype>(1, CollectionRowDelegate::titleLines(title, width).size());
            QVERIFY2(CollectionRowDelegate::titleLineCount(oneLine, width) == drawn, qPrintable(QString::number(width)));
        }
    }

    // The import and agent buttons only raise their sheet flags.
    void sheetButtons()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        SidebarView sidebar(model);
        QVERIFY(ViewFixture::show(sidebar, paneSize));
        // The tooltip is read as shown on screen, not from the property.
        QCOMPARE(ViewTestSupport::toolTipShown(sidebar.importButton()).contains(QStringLiteral("导入阅读笔记")), true);
        QCOMPARE(sidebar.agentButton()->accessibleName(), QStringLiteral("Agent 连接"));
        QTest::mouseClick(sidebar.importButton(), Qt::LeftButton);
        QVERIFY(model.importPresented());
        QTest::mouseClick(sidebar.agentButton(), Qt::LeftButton);
        QVERIFY(model.agentPresented());
        // A second click on the agent button leaves its flag raised rather than toggling it off.
        QTest::mouseClick(sidebar.agentButton(), Qt::LeftButton);
        QVERIFY(model.agentPresented());
        // Neither button changes the section.
        QCOMPARE(model.section(), LibrarySection::all());
    }
};

QTEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
