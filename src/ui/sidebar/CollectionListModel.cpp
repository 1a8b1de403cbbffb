/*
 * Holds the sidebar's collections as list rows and answers the roles the delegate and screen
 * readers read. `setCollections` either resets the whole list or, when the ids and their order are
 * unchanged, signals only the rows whose title or entry count changed. `measureTitles` keeps a
 * one-line title width for each row and caches it by id, measuring again only when a title
 * changes. `setActiveID` repaints just the rows whose selected state flips.
 */
#include "ui/sidebar/CollectionListModel.h"

#include "ui/common/PlainText.h"
#include "ui/common/TextLines.h"
#include "ui/sidebar/CollectionRowDelegate.h"

CollectionListModel::CollectionListModel(QObject* parent) : QAbstractListModel(parent) {}

QStringList CollectionListModel::ids() const
{
    QStringList list;
    list.reserve(m_collections.size());
    for (const ReadingCollection& collection : m_collections)
        list.append(collection.id);
    return list;
}

void CollectionListModel::setCollections(const QList<ReadingCollection>& collections)
{
    // The rows keep their identity only if the ids match one by one, in the same order. For
    // example, old [a, b] and new [a, b] keep them, while new [b, a] resets the list.
    bool sameRows = collections.size() == m_collections.size();
    for (qsizetype i = 0; sameRows && i < collections.size(); ++i)
        sameRows = collections[i].id == m_collections[i].id;
    if (!sameRows) {
        beginResetModel();
        m_collections = collections;
        measureTitles();
        endResetModel();
        return;
    }
    QList<qsizetype> changedRows;
    for (qsizetype i = 0; i < collections.size(); ++i) {
        // A row counts as changed only when its title or its entry count differs; other field
        // changes are stored but not signalled.
        if (collections[i].title != m_collections[i].title
            || collections[i].entryIDs.size() != m_collections[i].entryIDs.size())
            changedRows.append(i);
    }
    m_collections = collections;
    // With the same ids in the same order, the old widths stay valid by row unless a title
    // changed.
    if (!changedRows.isEmpty())
        measureTitles();
    for (qsizetype i : std::as_const(changedRows)) {
        const QModelIndex row = index(static_cast<int>(i));
        Q_EMIT dataChanged(row, row);
    }
}

void CollectionListModel::measureTitles()
{
    const QFont font = CollectionRowDelegate::titleFont();
    // Resizing first keeps `m_titleWidths` as long as the row list, so `titleOneLineWidth(row)`
    // never reads past it.
    m_titleWidths.resize(m_collections.size());
    for (qsizetype i = 0; i < m_collections.size(); ++i) {
        const ReadingCollection& collection = m_collections.at(i);
        // A title already measured, and unchanged, reuses its cached width, so the whole list
        // returns after a filter without measuring again.
        auto found = m_measured.find(collection.id);
        if (found == m_measured.end())
            found = m_measured.insert(collection.id, {collection.title, TextLines::oneLineWidth(collection.title, font)});
        else if (found->title != collection.title)
            *found = {collection.title, TextLines::oneLineWidth(collection.title, font)};
        m_titleWidths[i] = found->oneLineWidth;
    }
}

void CollectionListModel::setActiveID(const std::optional<QString>& id)
{
    if (id == m_activeID)
        return;
    const std::optional<QString> previous = std::exchange(m_activeID, id);
    // Both the row losing the selection and the row gaining it repaint; an id with no row is
    // skipped.
    for (const std::optional<QString>& changed : {previous, id}) {
        if (!changed)
            continue;
        const QModelIndex row = indexOf(*changed);
        if (row.isValid())
            Q_EMIT dataChanged(row, row, {SelectedRole});
    }
}

QModelIndex CollectionListModel::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_collections.size(); ++i) {
        if (m_collections[i].id == id)
            return index(static_cast<int>(i));
    }
    return {};
}

QString CollectionListModel::entryCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" 个学习单元");
}

int CollectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_collections.size());
}

QVariant CollectionListModel::data(const QModelIndex& index, int role) const
{
    // The check rejects indexes from another model or with a parent, so an invalid request returns
    // an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ReadingCollection& collection = m_collections[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return collection.title;
    case Qt::ToolTipRole:
        return PlainText::toolTip(collection.title);
    case Qt::AccessibleTextRole:
        // For example, a collection named X with 12 entries is read out as X, then the Chinese
        // comma, then the count text.
        return collection.title + QStringLiteral("，") + entryCountText(collection.entryIDs.size());
    case IdRole:
        return collection.id;
    case EntryCountRole:
        // The count is returned as qlonglong because the delegate reads it back with `toLongLong`.
        return static_cast<qlonglong>(collection.entryIDs.size());
    case SelectedRole:
        return m_activeID == collection.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(TitleRole, "title");
    names.insert(EntryCountRole, "entryCount");
    names.insert(SelectedRole, "selected");
    return names;
}
