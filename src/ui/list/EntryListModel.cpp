/*
 * Turns each IndexListState into a flat list of items and applies it to the views as the smallest
 * change it can prove. setState first tries applySelectionOnly when the row list is the very same
 * shared data, then builds every item with buildItems, comparing each row with the row at its
 * place in the shown state. Identical shapes give dataChanged over changedRanges, a longer list
 * with every old row kept gives applyAppend's insert, and anything else a reset. m_items, m_state,
 * m_rowItems and m_selectedItem must change together, since items reach their entries through row
 * indices into m_state.rows.
 */
#include "ui/list/EntryListModel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using Kind = IndexItem::Kind;

bool isEntryItem(const IndexItem& item)
{
    // Headers and rows are the only items whose row field indexes an entry; the edge items keep
    // row at -1.
    return item.kind == Kind::Row || item.kind == Kind::Header;
}

QString emptyTextFor(const IndexListState& state)
{
    // An empty search gives the fixed text for a list with no entries; any other search is quoted
    // back in the text, so a change of search alone changes the EmptyText item's look.
    if (state.search.isEmpty())
        return QStringLiteral("这里还没有词条");
    return QStringLiteral("没有找到“") + state.search + QStringLiteral("”\n试试中文名、英文名或解释里的词。");
}

// Equal texts. Rows appended to a list keep sharing their strings with the rows before, so the same
// string is recognised without comparing it.
bool same(const QString& a, const QString& b)
{
    // Sizes are compared first, so texts of different length never reach memcmp; with equal size a
    // shared buffer answers at once, else the UTF-16 units are compared byte by byte (size × 2
    // bytes).
    return a.size() == b.size()
        && (a.constData() == b.constData() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// The number of items before the first entry item.
qsizetype leadingCount(const QList<IndexItem>& items)
{
    // Previous is the only item that can come before the first row or header, so the count is 0 or
    // 1.
    return !items.isEmpty() && items.first().kind == Kind::Previous ? 1 : 0;
}

// The index just after the last entry item (the leading count when there is none).
qsizetype entryItemsEnd(const QList<IndexItem>& items)
{
    // Scans back from the end past the trailing edge items. Example: [Previous, Header, Row, More,
    // BottomPadding] gives 3; [Previous, More, BottomPadding] gives 1.
    for (qsizetype i = items.size(); i > 0; --i) {
        if (isEntryItem(items.at(i - 1)))
            return i;
    }
    return leadingCount(items);
}

}

EntryListModel::EntryListModel(const ConceptRowMetrics& metrics, QObject* parent)
    : QAbstractListModel(parent), m_metrics(metrics)
{
    // The items of the state held before any setState; that state is both the one built and the
    // one compared against.
    m_items = buildItems(m_state).items;
}

void EntryListModel::appendEdgeItems(QList<IndexItem>& items, const IndexListState& state, bool leading) const
{
    const auto add = [&items](Kind kind, bool enabled) {
        IndexItem item;
        item.kind = kind;
        item.enabled = enabled;
        // gapAbove follows the list the items are appended to: true for any item after the first,
        // except BottomPadding, which never carries the gap.
        item.gapAbove = !items.isEmpty() && kind != Kind::BottomPadding;
        items.append(item);
    };
    if (leading) {
        // Previous appears only past the first page (pageOffset of 1 or more); page buttons are
        // disabled while a load runs.
        if (state.pageOffset >= 1)
            add(Kind::Previous, !state.isLoading);
        return;
    }
    if (state.hasMore)
        add(Kind::More, !state.isLoading);
    // The empty text shows only outside the trash, for a list with no rows once loading has
    // finished; BottomPadding always ends the list.
    if (!state.inTrash && state.rows.isEmpty() && !state.isLoading)
        add(Kind::EmptyText, false);
    add(Kind::BottomPadding, false);
}

ConceptRowMetrics::TitleAdvance EntryListModel::measured(const EntrySummary& entry)
{
    // A cache hit needs the same id and the same title text; a changed title is measured again and
    // replaces the entry's cached value.
    const auto found = m_titles.constFind(entry.id);
    if (found != m_titles.constEnd() && same(found->title, entry.title))
        return found->advance;
    const ConceptRowMetrics::TitleAdvance advance = m_metrics.measureTitle(entry.title);
    m_titles.insert(entry.id, {entry.title, advance});
    return advance;
}

EntryListModel::Built EntryListModel::buildItems(const IndexListState& state)
{
    Built built;
    QList<IndexItem>& items = built.items;
    // Worst case: a header before every row when categories show, plus at most four edge items
    // (Previous, More, EmptyText, BottomPadding).
    items.reserve(state.rows.size() * (state.showsCategories ? 2 : 1) + 4);
    // Bits default to false, so rows outside the kept prefix read as unchanged; they are never
    // compared, since sameShape rejects them.
    built.rowChanged.resize(state.rows.size());
    appendEdgeItems(items, state, true);
    // m_state is still the shown state here; the new rows are compared with it before setState
    // replaces it.
    const QList<EntrySummary>& before = m_state.rows;
    bool samePrefix = true;
    // One pass over the rows, comparing each with the row at its place before while both are at hand.
    for (qsizetype i = 0; i < state.rows.size(); ++i) {
        const EntrySummary& entry = state.rows.at(i);
        // A header opens the first row and every row whose category text differs from the row
        // above; equal categories that are not adjacent each get a header.
        if (state.showsCategories && (i == 0 || !same(state.rows.at(i - 1).category, entry.category))) {
            IndexItem header;
            header.kind = Kind::Header;
            header.enabled = false;
            header.row = qint32(i);
            header.gapAbove = !items.isEmpty();
            items.append(header);
        }
        IndexItem row;
        row.kind = Kind::Row;
        row.row = qint32(i);
        // Ids are unique: once the selected row is found, no other is compared.
        row.selected = built.selected < 0 && state.selectedID && same(*state.selectedID, entry.id);
        row.gapAbove = !items.isEmpty();
        row.hasNumber = entry.position.has_value();
        row.favorite = entry.favorite;
        row.understood = entry.mastery == Mastery::Understood;
        // samePrefix stays false once any row's id differs from the old row at its index, so
        // sameEntries counts the longest common leading run of ids. Example: old ids a,b,c and new
        // a,b,x,c give 2.
        samePrefix = samePrefix && i < before.size() && same(before.at(i).id, entry.id);
        if (samePrefix) {
            ++built.sameEntries;
            const EntrySummary& old = before.at(i);
            const bool sameTitle = same(old.title, entry.title);
            // An unchanged title reuses the old row item's width through m_rowItems, without a
            // hash lookup; this relies on m_rowItems matching m_state.rows.
            row.advance = sameTitle ? m_items.at(m_rowItems.at(i)).advance : measured(entry);
            // A row is marked changed for any text or mark a row draws; concealsSummary is checked
            // separately in looksSame.
            built.rowChanged.setBit(i, !sameTitle || old.mastery != entry.mastery || old.favorite != entry.favorite
                                           || old.position != entry.position || !same(old.summary, entry.summary));
        } else {
            row.advance = measured(entry);
        }
        if (row.selected)
            built.selected = items.size();
        items.append(row);
    }
    appendEdgeItems(items, state, false);
    return built;
}

bool EntryListModel::sameShape(const IndexItem& a, const IndexItem& b, qsizetype sameEntries)
{
    // Edge items have row -1, which is always below sameEntries, so they match by kind and gap
    // alone; a header or row must also point at the same row index inside the kept prefix.
    return a.kind == b.kind && a.gapAbove == b.gapAbove && a.row == b.row && a.row < sameEntries;
}

bool EntryListModel::looksSame(const IndexItem& a, const IndexListState& stateA, const IndexItem& b,
                               const IndexListState& stateB, const QBitArray& rowChanged) const
{
    if (a.selected != b.selected || a.enabled != b.enabled || !(a.advance == b.advance))
        return false;
    switch (a.kind) {
    case Kind::Row:
        // rowChanged is indexed by b.row; sameShape makes it equal to a.row and below sameEntries,
        // so the bit exists.
        return stateA.concealsSummary == stateB.concealsSummary && !rowChanged.testBit(b.row);
    case Kind::Header:
        // Headers have no bit of their own, so their category text is compared directly.
        return same(stateA.rows.at(a.row).category, stateB.rows.at(b.row).category);
    case Kind::EmptyText:
        return emptyTextFor(stateA) == emptyTextFor(stateB);
    case Kind::Previous:
    case Kind::More:
    case Kind::BottomPadding:
        return true;
    }
    return true;
}

QList<std::pair<qsizetype, qsizetype>> EntryListModel::changedRanges(const QList<IndexItem>& before,
                                                                  const IndexListState& stateBefore,
                                                                  qsizetype beforeFrom, const QList<IndexItem>& after,
                                                                  const IndexListState& stateAfter,
                                                                  qsizetype afterFrom, qsizetype count,
                                                                  const QBitArray& rowChanged) const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = -1;
    // k runs one past count so that a run of changed items reaching the end is closed. Example:
    // with afterFrom 0 and changes at k 2, 3 and 5, the ranges are [2,3] and [5,5].
    for (qsizetype k = 0; k <= count; ++k) {
        const bool changed = k < count
            && !looksSame(before.at(beforeFrom + k), stateBefore, after.at(afterFrom + k), stateAfter, rowChanged);
        if (changed && start < 0)
            start = afterFrom + k;
        if (!changed && start >= 0) {
            ranges.append({start, afterFrom + k - 1});
            start = -1;
        }
    }
    return ranges;
}

void EntryListModel::copyAndAnnounce(const QList<IndexItem>& items, const QList<std::pair<qsizetype, qsizetype>>& ranges)
{
    for (const auto& [first, last] : ranges) {
        // Ranges are in the new list's indices; every caller has m_items holding an item of the
        // same shape at each of them, so a copy in place is enough.
        std::copy(items.cbegin() + first, items.cbegin() + last + 1, m_items.begin() + first);
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
    }
}

std::optional<EntryListModel::Change> EntryListModel::applySelectionOnly(IndexListState& state)
{
    // The rows and their look are the same; the edges must keep their kinds.
    QList<IndexItem> leading;
    // Edge items are built into separate lists only to read their kinds and enabled flags; their
    // gapAbove is not used.
    appendEdgeItems(leading, state, true);
    QList<IndexItem> trailing;
    appendEdgeItems(trailing, state, false);
    const qsizetype oldLeading = leadingCount(m_items);
    const qsizetype oldTrailingStart = entryItemsEnd(m_items);
    // Leading items can only be Previous, so comparing counts is enough; trailing items must match
    // kind by kind. Any difference returns before state is moved from, so setState can still use
    // it.
    if (leading.size() != oldLeading || trailing.size() != m_items.size() - oldTrailingStart)
        return std::nullopt;
    for (qsizetype i = 0; i < trailing.size(); ++i) {
        if (trailing.at(i).kind != m_items.at(oldTrailingStart + i).kind)
            return std::nullopt;
    }

    QList<qsizetype> touched;
    // Copies only enabled and selected, and records the index for each actual change, so unchanged
    // items send no dataChanged.
    const auto update = [this, &touched](qsizetype at, const IndexItem& item) {
        IndexItem& current = m_items[at];
        if (current.enabled == item.enabled && current.selected == item.selected)
            return;
        current.enabled = item.enabled;
        current.selected = item.selected;
        touched.append(at);
    };
    for (qsizetype i = 0; i < leading.size(); ++i)
        update(i, leading.at(i));
    const qsizetype before = m_selectedItem;
    // When the selected id is unchanged, m_selectedItem stays valid because the rows are the same
    // shared list.
    const bool sameSelection = m_state.selectedID == state.selectedID;
    // The state is taken over before the signals, so views reading data() see the new one; the old
    // state is kept for comparing the empty text.
    const IndexListState previous = std::exchange(m_state, std::move(state));
    if (!sameSelection)
        m_selectedItem = m_state.selectedID ? findEntry(*m_state.selectedID).value_or(-1) : -1;
    const qsizetype after = m_selectedItem;
    // Example: selection moves from item 4 to item 7: item 4 is cleared and item 7 set, giving two
    // dataChanged; with the same selection the second update finds nothing to change.
    if (before >= 0 && before != after) {
        IndexItem item = m_items.at(before);
        item.selected = false;
        update(before, item);
    }
    if (after >= 0) {
        IndexItem item = m_items.at(after);
        item.selected = true;
        update(after, item);
    }
    for (qsizetype i = 0; i < trailing.size(); ++i) {
        IndexItem& current = m_items[oldTrailingStart + i];
        // The empty text depends on the search, not on any flag of the item, so it is touched
        // directly when the text differs.
        const bool textChanged = current.kind == Kind::EmptyText && emptyTextFor(previous) != emptyTextFor(m_state);
        if (textChanged)
            touched.append(oldTrailingStart + i);
        update(oldTrailingStart + i, trailing.at(i));
    }
    // Signals go out only after every item and the state are updated.
    for (qsizetype at : std::as_const(touched))
        Q_EMIT dataChanged(index(int(at)), index(int(at)));
    return touched.isEmpty() ? Change::None : Change::Data;
}

bool EntryListModel::applyAppend(const Built& built, IndexListState& state)
{
    const QList<IndexItem>& items = built.items;
    const qsizetype sameEntries = built.sameEntries;
    const qsizetype oldRows = m_state.rows.size();
    // Appending requires the same window (page offset), strictly more rows, and every old row kept
    // at its place.
    if (state.pageOffset != m_state.pageOffset || state.rows.size() <= oldRows || sameEntries != oldRows)
        return false;
    // Everything up to the last old row stays in place; the new rows go in after it, before the old
    // edge items (the more button, the padding).
    const qsizetype head = oldRows == 0 ? leadingCount(m_items) : m_rowItems.last() + 1;
    // Keeps the shape comparison below from reading past the new list.
    if (items.size() < head)
        return false;
    for (qsizetype i = 0; i < head; ++i) {
        if (!sameShape(m_items.at(i), items.at(i), sameEntries))
            return false;
    }
    const qsizetype tailEnd = entryItemsEnd(items);
    const qsizetype oldEdges = m_items.size() - head;
    const qsizetype newEdges = items.size() - tailEnd;
    // Old edges are everything after head; new edges are everything after the last entry item.
    // Example: old [Row, Row, More, BottomPadding] with head 2 and new [Row×4, BottomPadding] with
    // tailEnd 4 differ, so the edges are replaced rather than updated.
    bool sameEdges = oldEdges == newEdges;
    for (qsizetype i = 0; sameEdges && i < newEdges; ++i)
        sameEdges = m_items.at(head + i).kind == items.at(tailEnd + i).kind
            && m_items.at(head + i).gapAbove == items.at(tailEnd + i).gapAbove;

    // Both diffs read the old and new states, so they are computed before m_state is replaced.
    const auto headChanges = changedRanges(m_items, m_state, 0, items, state, 0, head, built.rowChanged);
    const auto edgeChanges = sameEdges ? changedRanges(m_items, m_state, head, items, state, tailEnd, newEdges, built.rowChanged)
                                       : QList<std::pair<qsizetype, qsizetype>>();
    m_state = std::move(state);
    // Head items keep their indices through the insert, so they are updated first; edge ranges are
    // in the new list's indices and are applied only after the insert has shifted the old edges
    // there.
    copyAndAnnounce(items, headChanges);

    beginInsertRows({}, int(head), int(tailEnd - 1));
    m_items.insert(head, tailEnd - head, IndexItem());
    std::copy(items.cbegin() + head, items.cbegin() + tailEnd, m_items.begin() + head);
    endInsertRows();

    if (sameEdges) {
        copyAndAnnounce(items, edgeChanges);
    } else {
        // The old edges now sit from tailEnd to the end; they are removed and the new ones
        // inserted as separate steps.
        beginRemoveRows({}, int(tailEnd), int(m_items.size() - 1));
        m_items.resize(tailEnd);
        endRemoveRows();
        beginInsertRows({}, int(tailEnd), int(items.size() - 1));
        m_items.append(items.mid(tailEnd));
        endInsertRows();
    }
    // Row items moved, so the row-to-item index is rebuilt; the caller sets m_selectedItem from
    // the built list.
    rebuildRowIndex();
    return true;
}

EntryListModel::Change EntryListModel::setState(IndexListState state)
{
    // A row list sharing its data with the shown one holds the same rows, so with equal display
    // options only the selection and edge items can differ.
    if (state.rows.isSharedWith(m_state.rows) && state.showsCategories == m_state.showsCategories
        && state.concealsSummary == m_state.concealsSummary) {
        if (const std::optional<Change> change = applySelectionOnly(state)) {
            m_rowIDsChanged = false;
            m_rowsAppended = false;
            return *change;
        }
    }
    Built built = buildItems(state);
    const qsizetype sameEntries = built.sameEntries;
    // Ids are unchanged only when the common prefix covers both the old and the new rows.
    m_rowIDsChanged = sameEntries != m_state.rows.size() || sameEntries != state.rows.size();
    // Matches applyAppend's conditions, except that an append to an empty list does not count.
    m_rowsAppended = state.pageOffset == m_state.pageOffset && !m_state.rows.isEmpty()
        && sameEntries == m_state.rows.size() && state.rows.size() > sameEntries;
    QList<IndexItem>& items = built.items;

    bool sameItems = items.size() == m_items.size();
    // Same count and same shape at every index means no item moves, so only data changes remain.
    for (qsizetype i = 0; sameItems && i < items.size(); ++i)
        sameItems = sameShape(m_items.at(i), items.at(i), sameEntries);
    Change change = Change::Reset;
    if (sameItems) {
        const auto changes = changedRanges(m_items, m_state, 0, items, state, 0, items.size(), built.rowChanged);
        m_state = std::move(state);
        m_selectedItem = built.selected;
        copyAndAnnounce(items, changes);
        change = changes.isEmpty() ? Change::None : Change::Data;
    } else if (applyAppend(built, state)) {
        m_selectedItem = built.selected;
        change = Change::Insert;
    } else {
        beginResetModel();
        m_items = std::move(items);
        m_state = std::move(state);
        m_selectedItem = built.selected;
        rebuildRowIndex();
        endResetModel();
    }
    // The fast path above never measures titles, so the cache is pruned only after a full build.
    pruneTitleCache();
    return change;
}

void EntryListModel::rebuildRowIndex()
{
    m_rowItems.resize(m_state.rows.size());
    // Only Row items are indexed; a header carries the row index of the row after it but is not
    // recorded.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).kind == Kind::Row)
            m_rowItems[m_items.at(i).row] = i;
    }
}

void EntryListModel::pruneTitleCache()
{
    // Measurements of entries that left the list are kept for a while (a section visited again), but
    // not without bound.
    if (m_titles.size() <= 2 * m_state.rows.size() + 1000)
        return;
    QHash<QString, MeasuredTitle> kept;
    kept.reserve(m_state.rows.size());
    // The kept measurements come from the shown items, which hold each current row's width.
    for (const IndexItem& item : std::as_const(m_items)) {
        if (item.kind == Kind::Row)
            kept.insert(entry(item).id, {entry(item).title, item.advance});
    }
    m_titles = std::move(kept);
}

std::optional<qsizetype> EntryListModel::findEntry(const QString& id) const
{
    // Linear scan over the rows; itemOfEntry avoids it for the selected id.
    for (qsizetype i = 0; i < m_state.rows.size(); ++i) {
        if (same(m_state.rows.at(i).id, id))
            return m_rowItems.at(i);
    }
    return std::nullopt;
}

std::optional<qsizetype> EntryListModel::itemOfEntry(const QString& id) const
{
    // For the selected id the stored item answers at once; -1 there means the entry is not loaded,
    // so no scan is done.
    if (m_state.selectedID && same(*m_state.selectedID, id))
        return m_selectedItem >= 0 ? std::optional<qsizetype>(m_selectedItem) : std::nullopt;
    return findEntry(id);
}

QString EntryListModel::emptyText() const
{
    return emptyTextFor(m_state);
}

QString EntryListModel::buttonText(IndexItem::Kind kind) const
{
    if (kind == Kind::Previous)
        return QStringLiteral("查看前 60 个");
    // The More button's title changes while a load runs; kinds other than Previous and More have
    // no button text.
    if (kind == Kind::More)
        return m_state.isLoading ? QStringLiteral("正在加载…") : QStringLiteral("再加载 60 个");
    return {};
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    // Indices past the list's end return no value instead of reaching at().
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const IndexItem& item = m_items.at(index.row());
    switch (role) {
    case KindRole:
        return int(item.kind);
    case EntryIDRole:
        return isEntryItem(item) ? QVariant(entry(item).id) : QVariant();
    case NumberRole:
        // Only rows whose entry has a position get a number; other rows and other kinds return no
        // value.
        return item.kind == Kind::Row && entry(item).position ? QVariant(ConceptRowMetrics::numberText(*entry(item).position))
                                                              : QVariant();
    case Qt::DisplayRole:
    // Accessible text is the same as the shown text for every kind.
    case Qt::AccessibleTextRole:
        switch (item.kind) {
        case Kind::Row:
            return entry(item).title;
        case Kind::Header:
            return entry(item).category;
        case Kind::Previous:
        case Kind::More:
            return buttonText(item.kind);
        case Kind::EmptyText:
            return emptyText();
        case Kind::BottomPadding:
            return {};
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    const IndexItem& item = m_items.at(index.row());
    switch (item.kind) {
    // Rows are always enabled and selectable; headers, the empty text and the padding are never
    // enabled, so they cannot be clicked or selected.
    case Kind::Row:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case Kind::Previous:
    case Kind::More:
        return item.enabled ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::ItemNeverHasChildren;
    default:
        return Qt::ItemNeverHasChildren;
    }
}
