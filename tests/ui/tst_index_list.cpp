// The index list: how states become items and view changes, the rows' geometry and look, the page
// buttons and the scrolling that brings the selection into view.
#include "ViewTestSupport.h"
#include "ui/common/PointingHand.h"
#include "ui/list/ConceptRowDelegate.h"
#include "ui/list/EntryListModel.h"
#include "ui/list/IndexListView.h"
#include "ui/theme/Palette.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using ViewTestSupport::ViewFixture;
using Kind = IndexItem::Kind;

// Registering both types lets QTest data columns and QFETCH carry an IndexListState and an
// EntryListModel::Change by value. Without it, addColumn and QFETCH do not compile for these
// types.
Q_DECLARE_METATYPE(IndexListState)
Q_DECLARE_METATYPE(EntryListModel::Change)

namespace {

// The title and summary are built from the id, so rows with different ids look different. Every
// row gets the same default category unless one is given, so with showsCategories a run of default
// rows falls under one header.
EntrySummary row(const QString& id, const QString& category = QStringLiteral("物理"))
{
    EntrySummary entry;
    entry.id = id;
    entry.title = QStringLiteral("概念 ") + id;
    entry.summary = QStringLiteral("一句话解释 ") + id;
    entry.category = category;
    return entry;
}

// Ids are the prefix followed by the index from 0: rows(3) gives e0, e1, e2. Another prefix makes
// rows that share no id with the default ones.
QList<EntrySummary> rows(int count, const QString& prefix = QStringLiteral("e"))
{
    QList<EntrySummary> list;
    for (int i = 0; i < count; ++i)
        list.append(row(prefix + QString::number(i)));
    return list;
}

// Only the rows and the selection are set. Every other field keeps IndexListState's defaults, and
// each test changes the fields it needs.
IndexListState state(QList<EntrySummary> list, std::optional<QString> selected = std::nullopt)
{
    IndexListState s;
    s.rows = std::move(list);
    s.selectedID = std::move(selected);
    return s;
}

// The same rows as new strings, as a reload from the library gives them.
QList<EntrySummary> reloaded(const QList<EntrySummary>& list)
{
    // Building each QString from constData and size gives new strings with equal contents. The
    // model must therefore find "nothing changed" by comparing values, as the "same rows reloaded"
    // case expects.
    QList<EntrySummary> copy;
    for (const EntrySummary& entry : list) {
        EntrySummary fresh = entry;
        fresh.id = QString(entry.id.constData(), entry.id.size());
        fresh.title = QString(entry.title.constData(), entry.title.size());
        fresh.summary = QString(entry.summary.constData(), entry.summary.size());
        copy.append(fresh);
    }
    return copy;
}

// What an item shows, in one text.
QString look(const EntryListModel& model, int index)
{
    // Joins the kind, the entry id, the display text, the selected, enabled and gapAbove flags and
    // the medium title advance into one string. Rows also add summary, mastery, favourite and
    // concealsSummary. Two items then compare equal only when all of these agree.
    const IndexItem& item = model.item(index);
    const QModelIndex at = model.index(index);
    QString text = QString::number(int(item.kind)) + u'|' + at.data(EntryListModel::EntryIDRole).toString() + u'|'
        + at.data().toString() + u'|' + QString::number(item.selected) + QString::number(item.enabled)
        + QString::number(item.gapAbove) + u'|' + QString::number(item.advance.medium);
    // Only row items stand for an entry, so model.entry is asked just for Kind::Row.
    if (item.kind == Kind::Row) {
        const EntrySummary& entry = model.entry(item);
        text += u'|' + entry.summary + QString::number(int(entry.mastery)) + QString::number(entry.favorite)
            + QString::number(model.state().concealsSummary);
    }
    return text;
}

// One look per item in model order, so two lists compare item by item, place by place.
QStringList looks(const EntryListModel& model)
{
    QStringList all;
    for (int i = 0; i < model.rowCount(); ++i)
        all.append(look(model, i));
    return all;
}

// Collects the row field of each header, which indexes the state's rows rather than the items. For
// categories A A B A the headers stand before rows 0, 2 and 3.
QList<int> headerRows(const EntryListModel& model)
{
    QList<int> found;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.item(i).kind == Kind::Header)
            found.append(int(model.item(i).row));
    }
    return found;
}

// Sends a hover move and a plain mouse move at the same viewport point. Code that reacts to either
// event then sees the pointer there without a real cursor.
void hover(QWidget* viewport, QPoint at)
{
    QHoverEvent event(QEvent::HoverMove, at, viewport->mapToGlobal(at), at);
    QCoreApplication::sendEvent(viewport, &event);
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

}

// Each private slot is one QTest test; a slot ending in _data supplies the rows for the test of
// the same name.
class IndexListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cases fall into three groups by expected change. In Data and None the items stay and
    // only contents may differ. In Insert, items are only added after the existing ones. In Reset,
    // items move, vanish or are regrouped.
    void transitions_data()
    {
        QTest::addColumn<IndexListState>("before");
        QTest::addColumn<IndexListState>("after");
        QTest::addColumn<EntryListModel::Change>("expected");
        using C = EntryListModel::Change;
        // Ten rows, e0 to e9, shared by most cases so that before and after differ only in what
        // each case sets.
        const QList<EntrySummary> ten = rows(10);

        QTest::newRow("selection moves") << state(ten, QStringLiteral("e1")) << state(ten, QStringLiteral("e7")) << C::Data;
        // Equal values in new strings must give None: no signal and no change at all.
        QTest::newRow("same rows reloaded") << state(ten, QStringLiteral("e1")) << state(reloaded(ten), QStringLiteral("e1")) << C::None;
        QList<EntrySummary> edited = reloaded(ten);
        edited[4].title = QStringLiteral("改过的标题");
        edited[6].favorite = true;
        QTest::newRow("two rows edited") << state(ten) << state(edited) << C::Data;
        IndexListState loading = state(ten);
        loading.hasMore = true;
        loading.isLoading = true;
        IndexListState loaded = loading;
        loaded.isLoading = false;
        // Only isLoading differs between the two states, so the item count stays and the case
        // expects a Data change.
        QTest::newRow("a load ends") << loading << loaded << C::Data;
        IndexListState searching = state({});
        IndexListState searched = searching;
        searched.search = QStringLiteral("量子");
        // With no rows, the empty-list item depends on the search text, so a new search changes
        // data without changing the count.
        QTest::newRow("search text of an empty list") << searching << searched << C::Data;

        IndexListState more = state(ten, QStringLiteral("e2"));
        more.hasMore = true;
        IndexListState appended = state(ten + rows(5, QStringLiteral("f")), QStringLiteral("e2"));
        appended.hasMore = true;
        QTest::newRow("a page appended") << more << appended << C::Insert;
        IndexListState last = appended;
        last.hasMore = false;
        // Appending and clearing hasMore in one step is still expected as an Insert.
        QTest::newRow("the last page appended") << more << last << C::Insert;
        QTest::newRow("first rows of an empty list") << state({}) << state(ten, QStringLiteral("e0")) << C::Insert;
        IndexListState collection = state(ten);
        collection.showsCategories = true;
        IndexListState grown = state(ten + QList<EntrySummary>{row(QStringLiteral("g1")), row(QStringLiteral("g2"), QStringLiteral("化学"))});
        grown.showsCategories = true;
        // g1 continues the default category's run and g2 starts a new one. The appended items
        // include a header, yet every earlier item keeps its place.
        QTest::newRow("appended rows continue and change category") << collection << grown << C::Insert;

        IndexListState moved = state(rows(10, QStringLiteral("h")));
        moved.pageOffset = 60;
        // A new pageOffset with other ids is a different window of rows, so a reset is expected.
        QTest::newRow("the window moves") << state(ten) << moved << C::Reset;
        QList<EntrySummary> reordered = ten;
        reordered.swapItemsAt(2, 3);
        // The same ids at other places count as a Reset, and so does dropping the last two rows in
        // the next case.
        QTest::newRow("rows reordered") << state(ten) << state(reordered) << C::Reset;
        QTest::newRow("rows removed") << state(ten) << state(ten.mid(0, 8)) << C::Reset;
        QList<EntrySummary> recategorised = ten;
        recategorised[5].category = QStringLiteral("化学");
        IndexListState split = state(recategorised);
        split.showsCategories = true;
        // Moving e5 to another category splits a run in the middle. Headers are inserted there and
        // the later items shift, so a Reset is expected.
        QTest::newRow("a category changes in a collection") << collection << split << C::Reset;
    }

    // Every state gives the items a fresh model would make of it, through the change that keeps the
    // most of the view: the announced rows are exactly those that look different.
    void transitions()
    {
        QFETCH(IndexListState, before);
        QFETCH(IndexListState, after);
        QFETCH(EntryListModel::Change, expected);
        ViewFixture fixture;
        const ConceptRowMetrics metrics;
        EntryListModel model(metrics);
        // The tester checks the model's signals and indexes against QAbstractItemModel's rules
        // during every later setState, and it fails the test through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setState(before);
        // The looks before the transition are kept so the test can find which items differ after
        // it.
        const QStringList looksBefore = looks(model);
        // The spy is attached after the first setState, so it records only the dataChanged signals
        // of the transition under test.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.setState(after), expected);

        EntryListModel fresh(metrics);
        fresh.setState(after);
        // Whatever the change kind, the final items must equal those of a model that got `after`
        // directly.
        QCOMPARE(looks(model), looks(fresh));
        // Only Data and None keep every item at its index, so only then can before and after be
        // compared place by place.
        if (expected == EntryListModel::Change::Data || expected == EntryListModel::Change::None) {
            QSet<int> announced;
            for (const QList<QVariant>& signal : std::as_const(changed)) {
                // Each dataChanged signal carries top-left and bottom-right indexes, and every row
                // between them counts as announced; a signal for rows 2 to 4 announces 2, 3 and 4.
                for (int i = signal.at(0).toModelIndex().row(); i <= signal.at(1).toModelIndex().row(); ++i)
                    announced.insert(i);
            }
            QSet<int> different;
            for (int i = 0; i < looksBefore.size(); ++i) {
                if (looksBefore.at(i) != look(model, i))
                    different.insert(i);
            }
            // The sets must be equal both ways: no changed item goes unannounced and no unchanged
            // item is announced. For None, both sets are empty.
            QCOMPARE(announced, different);
        }
    }

    // Inside a collection, runs of rows that share a category get a header, 5 pixels above the first
    // row's and 18 above the others; outside collections there are none.
    void categoryHeaders()
    {
        ViewFixture fixture;
        IndexListView view;
        // A B B A order matters: the return to A after B starts a new run, so there are three
        // headers for two categories. The items become header A, a, b, header B, c, header A, d.
        QList<EntrySummary> list{row(QStringLiteral("a"), QStringLiteral("A")), row(QStringLiteral("b"), QStringLiteral("A")),
                                 row(QStringLiteral("c"), QStringLiteral("B")), row(QStringLiteral("d"), QStringLiteral("A"))};
        IndexListState inCollection = state(list);
        inCollection.showsCategories = true;
        view.setState(inCollection);
        QVERIFY(ViewFixture::show(view, {274, 500}));
        // The view owns the model, so items and visual rects refer to the same rows.
        EntryListModel& model = *view.listModel();
        QCOMPARE(headerRows(model), (QList<int>{0, 2, 3}));
        // A header's display text is its category name; item 3 is the header for B.
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("A"));
        QCOMPARE(model.index(3).data().toString(), QStringLiteral("B"));
        // Headers are not enabled, so they cannot be selected or activated.
        QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsEnabled));

        const QRect first = view.visualRect(model.index(0));
        const QRect second = view.visualRect(model.index(3));
        const QRect rowAbove = view.visualRect(model.index(2));
        // With the scroll bar at 0, the first header starts at the viewport's top.
        QCOMPARE(first.top(), 0);
        // Rects follow one another with no space between them, so any gap lies inside the header's
        // own rect.
        QCOMPARE(second.top(), rowAbove.bottom() + 1);
        // Same text, 13 more pixels above, and the 4-pixel gap to the row above.
        QCOMPARE(second.height() - first.height(), 13 + ConceptRowMetrics::gap);
        // Item 5, the second A header, is a later header like item 3, so both have the same
        // height.
        QCOMPARE(view.visualRect(model.index(5)).height(), second.height());

        IndexListState outside = inCollection;
        outside.showsCategories = false;
        view.setState(outside);
        QVERIFY(headerRows(model).isEmpty());
        // Without categories the three headers are gone: four rows and one other item remain, none
        // of them a header.
        QCOMPARE(model.rowCount(), 5);
    }

    // A row: the position number, the title at the padding without one, the symbols in order, no
    // summary line in review, and a second title line only for a title that does not fit.
    void rowGeometry()
    {
        ViewFixture fixture;
        IndexListView view;
        QList<EntrySummary> list{row(QStringLiteral("a")), row(QStringLiteral("b")), row(QStringLiteral("c")), row(QStringLiteral("d"))};
        // The number shown is the position plus one, padded to two digits: 4 gives "05" and 99
        // gives "100".
        list[0].position = 4;
        list[1].position = 99;
        // Row c has no position, so it has no number. It sets both symbols so their order can be
        // checked.
        list[2].favorite = true;
        list[2].mastery = Mastery::Understood;
        list[3].title = QStringLiteral("一个很长很长的概念标题，需要两行才能放下，再长一点就会被截断在第二行的末尾");
        view.setState(state(list));
        QVERIFY(ViewFixture::show(view, {274, 500}));
        EntryListModel& model = *view.listModel();
        const ConceptRowDelegate& delegate = *view.rowDelegate();
        // Computes the delegate's layout for item i in its current rect, so every call follows the
        // latest setState.
        const auto geometry = [&](int i) { return delegate.rowGeometry(model.item(i), view.visualRect(model.index(i))); };

        QCOMPARE(model.index(0).data(EntryListModel::NumberRole).toString(), QStringLiteral("05"));
        QCOMPARE(model.index(1).data(EntryListModel::NumberRole).toString(), QStringLiteral("100"));
        QVERIFY(!model.index(2).data(EntryListModel::NumberRole).isValid());
        // With a number, the title starts after 10 pixels of padding, 19 for the number and
        // another 10, that is 39 from the background's left. Without a number it starts at 10.
        QCOMPARE(geometry(0).title.left(), geometry(0).background.left() + 10 + 19 + 10.0);
        QCOMPARE(geometry(2).title.left(), geometry(2).background.left() + 10.0);
        QVERIFY(geometry(2).bookmark.right() < geometry(2).checkmark.left());
        QVERIFY(geometry(2).title.right() < geometry(2).bookmark.left());
        // Row a sets neither favourite nor mastery, so both symbol rects are empty.
        QVERIFY(geometry(0).bookmark.isEmpty() && geometry(0).checkmark.isEmpty());

        QCOMPARE(geometry(2).titleLines, 1);
        QCOMPARE(geometry(3).titleLines, 2);
        // The one-line height includes the summary line, and the two-line title must add more than
        // 10 pixels to it.
        const int oneLine = view.visualRect(model.index(2)).height();
        QVERIFY(view.visualRect(model.index(3)).height() > oneLine + 10);
        QVERIFY(!geometry(2).summary.isEmpty());
        ViewTestSupport::saveShot(view, QStringLiteral("index-rows"));

        IndexListState review = state(list);
        review.concealsSummary = true;
        view.setState(review);
        QVERIFY(geometry(2).summary.isEmpty());
        // QTRY polls while processing events, as the view may apply new row heights only later;
        // hiding the summary must shrink a row by more than 10 pixels.
        QTRY_VERIFY(view.visualRect(model.index(2)).height() < oneLine - 10);
        // Rows span the viewport's full width.
        QCOMPARE(view.visualRect(model.index(2)).width(), view.viewport()->width());
    }

    // A title that fits in the medium weight but not in the semibold one takes a second line once
    // selected, and the list makes room for it.
    void selectionCanChangeAHeight()
    {
        ViewFixture fixture;
        IndexListView view;
        QVERIFY(ViewFixture::show(view, {274, 500}));
        const ConceptRowMetrics& metrics = view.metrics();
        EntrySummary probe = row(QStringLiteral("w"));
        // room is the width a title may take in a row of this viewport, for an entry with no
        // number and no symbols.
        const qreal room = metrics.titleWidth(probe, view.viewport()->width());
        QString title;
        // Candidates are the first i characters of a repeated word, for lengths 1 to 199; i / 10 +
        // 1 copies always hold i characters (i = 25 takes 3 copies, 33 characters). The first
        // candidate whose medium width fits and whose semibold width does not is taken.
        for (int i = 1; i < 200 && title.isEmpty(); ++i) {
            const QString candidate = QStringLiteral("Wavelength ").repeated(i / 10 + 1).left(i);
            const ConceptRowMetrics::TitleAdvance advance = metrics.measureTitle(candidate);
            if (advance.medium <= room && advance.semibold > room)
                title = candidate;
        }
        // Some fonts give both weights the same widths; then no such title exists and the test is
        // skipped.
        if (title.isEmpty())
            QSKIP("the medium and the semibold fonts have the same widths here");
        probe.title = title;
        QList<EntrySummary> list{probe, row(QStringLiteral("x"))};
        view.setState(state(list));
        const QModelIndex index = view.listModel()->index(0);
        const int unselected = view.visualRect(index).height();
        view.setState(state(list, QStringLiteral("w")));
        // Selecting the row sets its title in semibold, which needs two lines, so its rect must
        // grow.
        QTRY_VERIFY(view.visualRect(index).height() > unselected);
        // The next row is pushed down to start right below the grown row, with no overlap.
        QCOMPARE(view.visualRect(view.listModel()->index(1)).top(), view.visualRect(index).bottom() + 1);
    }

    // The selected background wins over the hover background; rows show the hand, headers the arrow.
    void selectedHoverAndCursor()
    {
        ViewFixture fixture;
        IndexListView view;
        // With categories the first item is a header, so e0 is item 1 and e1 is item 2.
        IndexListState s = state(rows(3), QStringLiteral("e0"));
        s.showsCategories = true;
        view.setState(s);
        QVERIFY(ViewFixture::show(view, {274, 400}));
        EntryListModel& model = *view.listModel();
        QWidget* viewport = view.viewport();
        const QModelIndex header = model.index(0);
        const QModelIndex selected = model.index(1);
        const QModelIndex other = model.index(2);
        QCOMPARE(model.item(1).kind, Kind::Row);
        // Samples one pixel of the rendered viewport, 4 pixels inside the right edge of the item's
        // background rect, at its vertical centre.
        const auto backgroundPixel = [&](const QModelIndex& index) {
            const QRect background = view.rowDelegate()->rowGeometry(model.item(index.row()), view.visualRect(index)).background;
            return viewport->grab().toImage().pixelColor(background.right() - 4, background.center().y());
        };

        hover(viewport, view.visualRect(selected).center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // Hovering the selected row still shows the selection colour.
        QCOMPARE(backgroundPixel(selected), Palette::selection());
        hover(viewport, view.visualRect(other).center());
        // The hovered plain row shows paper, while the selection keeps its own colour.
        QCOMPARE(backgroundPixel(other), Palette::paper());
        QCOMPARE(backgroundPixel(selected), Palette::selection());
        hover(viewport, view.visualRect(header).center());
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        // Once the pointer is on the header, row e1 falls back to the index colour, the plain
        // background.
        QCOMPARE(backgroundPixel(other), Palette::index());
    }

    // Screen readers read each row by its title (data shown as it is), the buttons by their titles,
    // and the selected row as selected.
    void accessibleRows()
    {
        ViewFixture fixture;
        IndexListView view;
        QList<EntrySummary> list = rows(3);
        list[1].title = QStringLiteral("<b>粗体</b> & 符号");
        IndexListState s = state(list, QStringLiteral("e1"));
        s.hasMore = true;
        view.setState(s);
        QVERIFY(ViewFixture::show(view, {274, 400}));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(accessible);
        // There is one accessible child per model item, button items included.
        QCOMPARE(accessible->childCount(), view.listModel()->rowCount());
        // The name is the raw title: markup and the ampersand are not interpreted.
        QCOMPARE(accessible->child(1)->text(QAccessible::Name), QStringLiteral("<b>粗体</b> & 符号"));
        QVERIFY(accessible->child(1)->state().selected);
        QVERIFY(!accessible->child(0)->state().selected);
        // Without headers, child 3 is the more button after the three rows, named by its title.
        QCOMPARE(accessible->child(3)->text(QAccessible::Name), QStringLiteral("再加载 60 个"));

        // When the selection moves, the new row reports selected and the old one no longer does.
        view.setState(state(list, QStringLiteral("e2")));
        QVERIFY(accessible->child(2)->state().selected);
        QVERIFY(!accessible->child(1)->state().selected);
    }

    void accessibleItemsGoWithTheirRows_data()
    {
        QTest::addColumn<IndexListState>("after");
        QTest::newRow("fewer rows") << state(rows(2), QStringLiteral("e1"));
        QTest::newRow("other rows") << state(rows(5, QStringLiteral("f")), QStringLiteral("f0"));
        IndexListState appended = state(rows(9), QStringLiteral("e1"));
        appended.hasMore = true;
        QTest::newRow("a page appended") << appended;
        QTest::newRow("no rows") << state({});
    }
    // A screen reader holds items by their ids: once the rows change, an id still registered is one
    // whose item shows the row at its place, and the list's children are the new rows.
    void accessibleItemsGoWithTheirRows()
    {
        QFETCH(IndexListState, after);
        ViewFixture fixture;
        IndexListView view;
        // Six rows plus the more button, so seven accessible children are held.
        IndexListState before = state(rows(6), QStringLiteral("e1"));
        before.hasMore = true;
        view.setState(before);
        QVERIFY(ViewFixture::show(view, {274, 400}));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QList<QAccessible::Id> held;
        // The unique ids of all children are recorded before the change.
        for (int i = 0; i < list->childCount(); ++i)
            held.append(QAccessible::uniqueId(list->child(i)));

        view.setState(after);
        for (QAccessible::Id id : std::as_const(held)) {
            QAccessibleInterface* item = QAccessible::accessibleInterface(id);
            // An id whose item was removed returns null and is allowed. A registered id must still
            // be valid and must sit at a current place showing that row.
            if (!item)
                continue;
            QVERIFY2(item->isValid(), "an item of a row that went is still registered");
            const int place = list->indexOfChild(item);
            QVERIFY(place >= 0);
            QCOMPARE(item->text(QAccessible::Name), view.listModel()->index(place).data().toString());
        }
        // After the change, the children must be rebuilt to match the new items one for one, each
        // at its own index.
        QCOMPARE(list->childCount(), view.listModel()->rowCount());
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            QVERIFY(item && item->isValid());
            QCOMPARE(list->indexOfChild(item), i);
            QCOMPARE(item->text(QAccessible::Name), view.listModel()->index(i).data().toString());
        }
    }

    // Clicks: a row asks for its entry; the buttons ask for their page unless a load runs; a header,
    // the gap between rows and the space beside the more button do nothing.
    void clicks()
    {
        ViewFixture fixture;
        IndexListView view;
        IndexListState s = state(rows(3));
        // pageOffset 60 adds a previous button, hasMore a more button and showsCategories a
        // header, so every item kind can be clicked.
        s.pageOffset = 60;
        s.hasMore = true;
        s.showsCategories = true;
        view.setState(s);
        QVERIFY(ViewFixture::show(view, {274, 600}));
        QSignalSpy activated(&view, &IndexListView::rowActivated);
        QSignalSpy previous(&view, &IndexListView::previousRequested);
        QSignalSpy more(&view, &IndexListView::moreRequested);
        EntryListModel& model = *view.listModel();
        const auto click = [&](QPoint at) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at); };
        // Returns the rect of the nth item of a kind; nth counts down, so nth = 1 returns the
        // second match. If there is no match, the rect is empty.
        const auto rectOf = [&](Kind kind, int nth = 0) {
            for (int i = 0; i < model.rowCount(); ++i) {
                if (model.item(i).kind == kind && nth-- == 0)
                    return view.visualRect(model.index(i));
            }
            return QRect();
        };

        click(rectOf(Kind::Row, 1).center());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("e1"));
        // A click 2 pixels inside the row's right edge still activates it.
        click(QPoint(rectOf(Kind::Row, 2).right() - 2, rectOf(Kind::Row, 2).center().y()));
        QCOMPARE(activated.last().first().toString(), QStringLiteral("e2"));
        click(QPoint(20, rectOf(Kind::Row, 2).top() + 1));  // the gap above the row
        click(rectOf(Kind::Header).center());
        // Neither the click in the gap nor the click on the header adds an activation: the count
        // stays 2.
        QCOMPARE(activated.size(), 2);

        click(rectOf(Kind::Previous).center());
        QCOMPARE(previous.size(), 1);
        click(rectOf(Kind::More).center());
        QCOMPARE(more.size(), 1);
        // Three pixels inside the more item's left edge lies beside its button, so no new request
        // is made.
        click(QPoint(rectOf(Kind::More).left() + 3, rectOf(Kind::More).center().y()));
        QCOMPARE(more.size(), 1);

        // While a load runs, both buttons ignore clicks.
        s.isLoading = true;
        view.setState(s);
        // While loading, the item second from the end shows the loading text.
        QCOMPARE(model.index(model.rowCount() - 2).data().toString(), QStringLiteral("正在加载…"));
        click(rectOf(Kind::Previous).center());
        click(rectOf(Kind::More).center());
        QCOMPARE(previous.size(), 1);
        QCOMPARE(more.size(), 1);
        ViewTestSupport::saveShot(view, QStringLiteral("index-loading-buttons"));
    }

    void emptyText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("expected");
        // An empty search gives the no-entries text, and any other search text, even spaces or
        // markup, is quoted literally in the no-match text. Loading or the trash leaves no text:
        // shown stays empty.
        QTest::newRow("no entries") << QString() << false << false << QStringLiteral("这里还没有词条");
        QTest::newRow("no match, shown literally")
            << QStringLiteral("<b>x</b>") << false << false
            << QStringLiteral("没有找到“<b>x</b>”\n试试中文名、英文名或解释里的词。");
        QTest::newRow("spaces are a search") << QStringLiteral("  ") << false << false
                                             << QStringLiteral("没有找到“  ”\n试试中文名、英文名或解释里的词。");
        QTest::newRow("while loading") << QString() << true << false << QString();
        QTest::newRow("in the trash") << QStringLiteral("x") << false << true << QString();
    }

    void emptyText()
    {
        QFETCH(QString, search);
        QFETCH(bool, loading);
        QFETCH(bool, trash);
        QFETCH(QString, expected);
        ViewFixture fixture;
        IndexListView view;
        IndexListState s = state({});
        s.search = search;
        s.isLoading = loading;
        s.inTrash = trash;
        view.setState(s);
        QVERIFY(ViewFixture::show(view, {274, 300}));
        EntryListModel& model = *view.listModel();
        // shown stays empty when no item is of kind EmptyText.
        QString shown;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.item(i).kind == Kind::EmptyText)
                shown = model.index(i).data().toString();
        }
        QCOMPARE(shown, expected);
        if (!expected.isEmpty()) {
            // Two lines for a search, each on its own line of the item.
            const int height = view.visualRect(model.index(0)).height();
            // With no rows, item 0 is the empty text. Over 80 pixels tall means two lines, which
            // happens exactly when there is a search.
            QCOMPARE(height > 80, !search.isEmpty());
            ViewTestSupport::saveShot(view, search.isEmpty() ? QStringLiteral("index-no-entries") : QStringLiteral("index-no-match"));
        }
    }

    // The selection is brought into view with the least movement: a row below the viewport ends just
    // inside it, a visible one does not move, an entry that is not loaded scrolls nothing, a reload of
    // the same rows keeps the offset.
    void scrollsTheSelectionIntoView()
    {
        ViewFixture fixture;
        IndexListView view;
        const QList<EntrySummary> list = rows(60);
        view.setState(state(list, QStringLiteral("e0")));
        QVERIFY(ViewFixture::show(view, {274, 400}));
        QScrollBar* bar = view.verticalScrollBar();
        EntryListModel& model = *view.listModel();
        // itemOfEntry gives an optional item index and is dereferenced here, so it is used only
        // for loaded ids.
        const auto rectOf = [&](const QString& id) { return view.visualRect(model.index(int(*model.itemOfEntry(id)))); };
        QCOMPARE(bar->value(), 0);

        view.setState(state(list, QStringLiteral("e30")));
        // e30 lies below the viewport, so the list scrolls just enough for its last pixel row to
        // meet the viewport's last one.
        QCOMPARE(rectOf(QStringLiteral("e30")).bottom(), view.viewport()->height() - 1);
        const int offset = bar->value();
        QVERIFY(offset > 0);

        view.setState(state(list, QStringLiteral("e29")));
        // e29 is already visible, so the offset stays.
        QCOMPARE(bar->value(), offset);
        // An id that is not loaded scrolls nothing, even when the rows are reloaded in new
        // strings.
        view.setState(state(list, QStringLiteral("elsewhere")));
        QCOMPARE(bar->value(), offset);
        view.setState(state(reloaded(list), QStringLiteral("elsewhere")));
        QCOMPARE(bar->value(), offset);

        view.setState(state(list, QStringLiteral("e10")));
        // e10 lies above the viewport, so it is brought in with its top at 0.
        QCOMPARE(rectOf(QStringLiteral("e10")).top(), 0);
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        // Reloading the same rows with the same selection keeps the offset, even though e10 is out
        // of view.
        view.setState(state(reloaded(list), QStringLiteral("e10")));
        QCOMPARE(bar->value(), bottom);
    }

    void otherRowsAndTheSelection_data()
    {
        const QList<EntrySummary> list = rows(60);
        QTest::addColumn<IndexListState>("next");
        QTest::addColumn<bool>("scrolls");
        // 120 rows with the first 60 unchanged: only rows below are added.
        IndexListState appended = state(list + rows(60, QStringLiteral("f")), QStringLiteral("e10"));
        appended.hasMore = true;
        QTest::newRow("a page appended below") << appended << false;
        // The window moves by 5: e5 to e59 followed by f0 to f4, so e10 sits 5 items higher.
        IndexListState moved = state(list.mid(5) + rows(5, QStringLiteral("f")), QStringLiteral("e10"));
        moved.pageOffset = 5;
        QTest::newRow("a moved window") << moved << true;
        QTest::newRow("a row added above") << state(rows(1, QStringLiteral("n")) + list, QStringLiteral("e10")) << true;
        // e30 is removed, so the rows below it shift up.
        QTest::newRow("a row gone") << state(list.mid(0, 30) + list.mid(31), QStringLiteral("e10")) << true;
        QTest::newRow("a fresh load") << state(reloaded(list.mid(0, 20)), QStringLiteral("e10")) << true;
    }

    // When the loaded rows change, a selection that was scrolled away is brought back, unless a page
    // was appended below the rows: then the list stays where the user is, at the new rows.
    void otherRowsAndTheSelection()
    {
        QFETCH(IndexListState, next);
        QFETCH(bool, scrolls);
        ViewFixture fixture;
        IndexListView view;
        IndexListState first = state(rows(60), QStringLiteral("e10"));
        first.hasMore = true;
        view.setState(first);
        QVERIFY(ViewFixture::show(view, {274, 400}));
        QScrollBar* bar = view.verticalScrollBar();
        // Scrolling to the bottom moves e10 out of view before the change.
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        QVERIFY(bottom > 0);

        view.setState(next);
        EntryListModel& model = *view.listModel();
        const QRect selected = view.visualRect(model.index(int(*model.itemOfEntry(QStringLiteral("e10")))));
        if (scrolls) {
            // The selection must lie wholly inside the viewport.
            QVERIFY(view.viewport()->rect().contains(selected));
        } else {
            QCOMPARE(bar->value(), bottom);
            // For an appended page the offset stays and e10 stays out of view.
            QVERIFY(!view.viewport()->rect().intersects(selected));
            ViewTestSupport::saveShot(view, QStringLiteral("index-appended-page"));
        }
    }

    // From the keyboard: a click gives the list the focus; Up and Down select the next row (and step
    // onto the page buttons), Page Up and Page Down a screenful of rows away, Home and End the first
    // and the last loaded row. The list follows the selection.
    void keyboard()
    {
        ViewFixture fixture;
        QWidget window;
        // The line edit holds the focus first, so the click's change of focus can be checked.
        auto* field = new QLineEdit(&window);
        auto* view = new IndexListView(&window);
        view->setGeometry(0, 30, 274, 400);
        IndexListState s = state(rows(60), QStringLiteral("e3"));
        // pageOffset 60 puts a previous button above e0, and hasMore puts a more button below e59.
        s.pageOffset = 60;
        s.hasMore = true;
        view->setState(s);
        QStringList asked;
        // The model's part: the entry asked for becomes the selection.
        connect(view, &IndexListView::rowActivated, view, [&](const QString& id) {
            asked.append(id);
            s.selectedID = id;
            view->setState(s);
        });
        QSignalSpy previous(view, &IndexListView::previousRequested);
        QVERIFY(ViewFixture::show(window, {274, 430}));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        EntryListModel& model = *view->listModel();
        const auto itemOf = [&](const QString& id) { return model.index(int(*model.itemOfEntry(id))); };
        const auto selectedIsShown = [&] {
            return view->viewport()->rect().contains(view->visualRect(itemOf(*view->state().selectedID)));
        };

        // Clicking e1 selects it through rowActivated and the handler above.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(itemOf(QStringLiteral("e1"))).center());
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(asked, QStringList{QStringLiteral("e1")});

        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        // Two Downs from e1 reach e3; Up returns to e2.
        QCOMPARE(view->state().selectedID, QStringLiteral("e3"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->state().selectedID, QStringLiteral("e2"));

        // A screenful: the farthest row whose centre is at most the viewport's height away.
        const int page = view->viewport()->height();
        const int from = view->visualRect(itemOf(QStringLiteral("e2"))).center().y();
        int expected = 2;
        // Starting from e2, expected grows while the next row's centre is at most a viewport
        // height below e2's centre.
        while (view->visualRect(itemOf(QStringLiteral("e%1").arg(expected + 1))).center().y() - from <= page)
            ++expected;
        // The step must skip several rows, or PageDown would not differ from Down.
        QVERIFY(expected > 5);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(view->state().selectedID, QStringLiteral("e%1").arg(expected));
        QVERIFY(selectedIsShown());
        ViewTestSupport::saveShot(window, QStringLiteral("index-page-down"));
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(view->state().selectedID, QStringLiteral("e2"));

        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->state().selectedID, QStringLiteral("e59"));
        QVERIFY(selectedIsShown());
        // PageDown on the last loaded row keeps e59.
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(view->state().selectedID, QStringLiteral("e59"));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->state().selectedID, QStringLiteral("e0"));
        QVERIFY(selectedIsShown());
        // Home on the first row and PageUp there ask for nothing, so asked does not grow.
        const qsizetype asks = asked.size();
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(asked.size(), asks);

        // Above the first row, the previous-window button: reached, not pressed until Return.
        QTest::keyClick(view, Qt::Key_Up);
        // Up from e0 moves onto the previous button without changing the selection or emitting
        // previousRequested.
        QCOMPARE(view->state().selectedID, QStringLiteral("e0"));
        QCOMPARE(previous.size(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(previous.size(), 1);
        // Pressing the button with Return leaves the focus on the list.
        QVERIFY(view->hasFocus());
    }
};

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(IndexListTest)
#include "tst_index_list.moc"
