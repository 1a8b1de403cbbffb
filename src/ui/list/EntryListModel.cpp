#include "ui/list/EntryListModel.h"

#include <utility>

namespace {

using Kind = IndexItem::Kind;

bool isEntryItem(const IndexItem& item)
{
    return item.kind == Kind::Row || item.kind == Kind::Header;
}

QString emptyTextFor(const IndexListState& state)
{
    if (state.search.isEmpty())
        return QStringLiteral("这里还没有词条");
    return QStringLiteral("没有找到“") + state.search + QStringLiteral("”\n试试中文名、英文名或解释里的词。");
}

bool sameIDs(const QList<EntrySummary>& a, const QList<EntrySummary>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}

bool isSelected(const IndexListState& state, const EntrySummary& entry)
{
    return state.selectedID && *state.selectedID == entry.id;
}

// The number of items before the first entry item.
qsizetype leadingCount(const QList<IndexItem>& items)
{
    return !items.isEmpty() && items.first().kind == Kind::Previous ? 1 : 0;
}

// The index just after the last entry item (the leading count when there is none).
qsizetype entryItemsEnd(const QList<IndexItem>& items)
{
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
    m_items = buildItems(m_state);
}

void EntryListModel::appendEdgeItems(QList<IndexItem>& items, const IndexListState& state, bool leading) const
{
    const auto add = [&items](Kind kind, bool enabled) {
        IndexItem item;
        item.kind = kind;
        item.enabled = enabled;
        item.gapAbove = !items.isEmpty() && kind != Kind::BottomPadding;
        items.append(item);
    };
    if (leading) {
        if (state.pageOffset >= 1)
            add(Kind::Previous, !state.isLoading);
        return;
    }
    if (state.hasMore)
        add(Kind::More, !state.isLoading);
    if (!state.inTrash && state.rows.isEmpty() && !state.isLoading)
        add(Kind::EmptyText, false);
    add(Kind::BottomPadding, false);
}

ConceptRowMetrics::TitleAdvance EntryListModel::advanceFor(const EntrySummary& entry, qsizetype row)
{
    // The same entry at the same place keeps its measurement without a lookup.
    if (row < m_state.rows.size() && row < m_rowItems.size()) {
        const EntrySummary& before = m_state.rows.at(row);
        if (before.id == entry.id && before.title == entry.title)
            return m_items.at(m_rowItems.at(row)).advance;
    }
    const auto found = m_titles.constFind(entry.id);
    if (found != m_titles.constEnd() && found->title == entry.title)
        return found->advance;
    const ConceptRowMetrics::TitleAdvance advance = m_metrics.measureTitle(entry.title);
    m_titles.insert(entry.id, {entry.title, advance});
    return advance;
}

QList<IndexItem> EntryListModel::buildItems(const IndexListState& state)
{
    QList<IndexItem> items;
    items.reserve(state.rows.size() * (state.showsCategories ? 2 : 1) + 4);
    appendEdgeItems(items, state, true);
    for (qsizetype i = 0; i < state.rows.size(); ++i) {
        const EntrySummary& entry = state.rows.at(i);
        if (state.showsCategories && (i == 0 || state.rows.at(i - 1).category != entry.category)) {
            IndexItem header;
            header.kind = Kind::Header;
            header.enabled = false;
            header.row = i;
            header.gapAbove = !items.isEmpty();
            items.append(header);
        }
        IndexItem row;
        row.kind = Kind::Row;
        row.row = i;
        row.selected = isSelected(state, entry);
        row.advance = advanceFor(entry, i);
        row.gapAbove = !items.isEmpty();
        items.append(row);
    }
    appendEdgeItems(items, state, false);
    return items;
}

bool EntryListModel::sameShape(const IndexItem& a, const IndexListState& stateA, const IndexItem& b,
                               const IndexListState& stateB) const
{
    if (a.kind != b.kind || a.gapAbove != b.gapAbove)
        return false;
    return !isEntryItem(a) || stateA.rows.at(a.row).id == stateB.rows.at(b.row).id;
}

bool EntryListModel::looksSame(const IndexItem& a, const IndexListState& stateA, const IndexItem& b,
                               const IndexListState& stateB) const
{
    if (!sameShape(a, stateA, b, stateB) || a.selected != b.selected || a.enabled != b.enabled || !(a.advance == b.advance))
        return false;
    switch (a.kind) {
    case Kind::Row: {
        const EntrySummary& x = stateA.rows.at(a.row);
        const EntrySummary& y = stateB.rows.at(b.row);
        return stateA.concealsSummary == stateB.concealsSummary && x.title == y.title && x.summary == y.summary
            && x.mastery == y.mastery && x.favorite == y.favorite && x.position == y.position;
    }
    case Kind::Header:
        return stateA.rows.at(a.row).category == stateB.rows.at(b.row).category;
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
                                                                  qsizetype afterFrom, qsizetype count) const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = -1;
    for (qsizetype k = 0; k <= count; ++k) {
        const bool changed = k < count
            && !looksSame(before.at(beforeFrom + k), stateBefore, after.at(afterFrom + k), stateAfter);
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
        std::copy(items.cbegin() + first, items.cbegin() + last + 1, m_items.begin() + first);
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
    }
}

std::optional<EntryListModel::Change> EntryListModel::applySelectionOnly(IndexListState& state)
{
    // The rows and their look are the same; the edges must keep their kinds.
    QList<IndexItem> leading;
    appendEdgeItems(leading, state, true);
    QList<IndexItem> trailing;
    appendEdgeItems(trailing, state, false);
    const qsizetype oldLeading = leadingCount(m_items);
    const qsizetype oldTrailingStart = entryItemsEnd(m_items);
    if (leading.size() != oldLeading || trailing.size() != m_items.size() - oldTrailingStart)
        return std::nullopt;
    for (qsizetype i = 0; i < trailing.size(); ++i) {
        if (trailing.at(i).kind != m_items.at(oldTrailingStart + i).kind)
            return std::nullopt;
    }

    QList<qsizetype> touched;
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
    const qsizetype before = selectedItem();
    const IndexListState previous = std::exchange(m_state, std::move(state));
    const qsizetype after = selectedItem();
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
        const bool textChanged = current.kind == Kind::EmptyText && emptyTextFor(previous) != emptyTextFor(m_state);
        if (textChanged)
            touched.append(oldTrailingStart + i);
        update(oldTrailingStart + i, trailing.at(i));
    }
    for (qsizetype at : std::as_const(touched))
        Q_EMIT dataChanged(index(int(at)), index(int(at)));
    return touched.isEmpty() ? Change::None : Change::Data;
}

bool EntryListModel::applyAppend(const QList<IndexItem>& items, IndexListState& state)
{
    const qsizetype oldRows = m_state.rows.size();
    if (state.pageOffset != m_state.pageOffset || state.rows.size() <= oldRows)
        return false;
    for (qsizetype i = 0; i < oldRows; ++i) {
        if (m_state.rows.at(i).id != state.rows.at(i).id)
            return false;
    }
    // Everything up to the last old row stays in place; the new rows go in after it, before the old
    // edge items (the more button, the padding).
    const qsizetype head = oldRows == 0 ? leadingCount(m_items) : m_rowItems.last() + 1;
    if (items.size() < head)
        return false;
    for (qsizetype i = 0; i < head; ++i) {
        if (!sameShape(m_items.at(i), m_state, items.at(i), state))
            return false;
    }
    const qsizetype tailEnd = entryItemsEnd(items);
    const qsizetype oldEdges = m_items.size() - head;
    const qsizetype newEdges = items.size() - tailEnd;
    bool sameEdges = oldEdges == newEdges;
    for (qsizetype i = 0; sameEdges && i < newEdges; ++i)
        sameEdges = m_items.at(head + i).kind == items.at(tailEnd + i).kind;

    const auto headChanges = changedRanges(m_items, m_state, 0, items, state, 0, head);
    const auto edgeChanges = sameEdges ? changedRanges(m_items, m_state, head, items, state, tailEnd, newEdges)
                                       : QList<std::pair<qsizetype, qsizetype>>();
    m_state = std::move(state);
    copyAndAnnounce(items, headChanges);

    beginInsertRows({}, int(head), int(tailEnd - 1));
    m_items.insert(head, tailEnd - head, IndexItem());
    std::copy(items.cbegin() + head, items.cbegin() + tailEnd, m_items.begin() + head);
    endInsertRows();

    if (sameEdges) {
        copyAndAnnounce(items, edgeChanges);
    } else {
        beginRemoveRows({}, int(tailEnd), int(m_items.size() - 1));
        m_items.resize(tailEnd);
        endRemoveRows();
        beginInsertRows({}, int(tailEnd), int(items.size() - 1));
        m_items.append(items.mid(tailEnd));
        endInsertRows();
    }
    rebuildRowIndex();
    return true;
}

EntryListModel::Change EntryListModel::setState(IndexListState state)
{
    if (state.rows.isSharedWith(m_state.rows) && state.showsCategories == m_state.showsCategories
        && state.concealsSummary == m_state.concealsSummary) {
        m_rowIDsChanged = false;
        if (const std::optional<Change> change = applySelectionOnly(state))
            return *change;
    }
    m_rowIDsChanged = !sameIDs(m_state.rows, state.rows);
    QList<IndexItem> items = buildItems(state);

    bool same = items.size() == m_items.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = sameShape(m_items.at(i), m_state, items.at(i), state);
    if (same) {
        const auto changes = changedRanges(m_items, m_state, 0, items, state, 0, items.size());
        m_state = std::move(state);
        copyAndAnnounce(items, changes);
        pruneTitleCache();
        return changes.isEmpty() ? Change::None : Change::Data;
    }
    if (applyAppend(items, state)) {
        pruneTitleCache();
        return Change::Insert;
    }
    beginResetModel();
    m_items = std::move(items);
    m_state = std::move(state);
    rebuildRowIndex();
    endResetModel();
    pruneTitleCache();
    return Change::Reset;
}

void EntryListModel::rebuildRowIndex()
{
    m_rowItems.resize(m_state.rows.size());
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
    for (const IndexItem& item : std::as_const(m_items)) {
        if (item.kind == Kind::Row)
            kept.insert(entry(item).id, {entry(item).title, item.advance});
    }
    m_titles = std::move(kept);
}

std::optional<qsizetype> EntryListModel::itemOfEntry(const QString& id) const
{
    for (qsizetype i = 0; i < m_state.rows.size(); ++i) {
        if (m_state.rows.at(i).id == id)
            return m_rowItems.at(i);
    }
    return std::nullopt;
}

qsizetype EntryListModel::selectedItem() const
{
    if (!m_state.selectedID)
        return -1;
    return itemOfEntry(*m_state.selectedID).value_or(-1);
}

QString EntryListModel::emptyText() const
{
    return emptyTextFor(m_state);
}

QString EntryListModel::buttonText(IndexItem::Kind kind) const
{
    if (kind == Kind::Previous)
        return QStringLiteral("查看前 60 个");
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
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const IndexItem& item = m_items.at(index.row());
    switch (role) {
    case KindRole:
        return int(item.kind);
    case EntryIDRole:
        return isEntryItem(item) ? QVariant(entry(item).id) : QVariant();
    case NumberRole:
        return item.kind == Kind::Row && entry(item).position ? QVariant(ConceptRowMetrics::numberText(*entry(item).position))
                                                              : QVariant();
    case Qt::DisplayRole:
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
    case Kind::Row:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case Kind::Previous:
    case Kind::More:
        return item.enabled ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::ItemNeverHasChildren;
    default:
        return Qt::ItemNeverHasChildren;
    }
}
