#pragma once

#include "ui/list/ConceptRowMetrics.h"
#include "ui/list/IndexListState.h"

#include <QAbstractListModel>
#include <QBitArray>
#include <QHash>

#include <optional>

// One item of the index list: the list is a flat column of page buttons, category headers, entry
// rows, the text of an empty list and the padding below.
struct IndexItem {
    enum class Kind : quint8 { Previous, Header, Row, More, EmptyText, BottomPadding };

    Kind kind = Kind::Row;
    // The 4-pixel gap to the item above (every item but the first).
    bool gapAbove : 1 = false;
    // Rows: this is the selected entry.
    bool selected : 1 = false;
    // Page buttons: pressable (not while a list load runs).
    bool enabled : 1 = true;
    // Rows: what the room for the title depends on (the entry's position, favourite and mastery), so
    // that sizing an item reads the item alone.
    bool hasNumber : 1 = false;
    bool favorite : 1 = false;
    bool understood : 1 = false;
    // Headers and rows: the index of their entry in the state's rows. (Items are kept small: a list
    // holds one or two for each loaded row, and every new state is compared with all of them.)
    qint32 row = -1;
    // Rows: the measured title.
    ConceptRowMetrics::TitleAdvance advance;
};

// The index list's items, made from an `IndexListState`. A new state is applied as the smallest change
// the views can follow: the same rows give `dataChanged` for the items that look different (a new
// selection: the old and the new row); rows appended to the same window are inserted; anything else
// resets the model. The scroll position survives all three.
//
// Heights are decided without laying out text (see `ConceptRowMetrics`): each title is measured once,
// when its row first appears, and measured again only when its title changes.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // IndexItem::Kind as int
        EntryIDRole,                  // rows: the entry id
        NumberRole,                   // rows in a collection: the position number as shown ("05")
    };

    // How the last state was applied.
    enum class Change { None, Data, Insert, Reset };

    explicit EntryListModel(const ConceptRowMetrics& metrics, QObject* parent = nullptr);

    // Shows `state`. Returns how it was applied.
    Change setState(IndexListState state);
    const IndexListState& state() const { return m_state; }

    qsizetype itemCount() const { return m_items.size(); }
    const IndexItem& item(qsizetype index) const { return m_items.at(index); }
    // The entry of a header or a row.
    const EntrySummary& entry(const IndexItem& item) const { return m_state.rows.at(item.row); }
    // The item that shows the entry `id`, when a loaded row has it.
    std::optional<qsizetype> itemOfEntry(const QString& id) const;
    // The text of an empty list ("这里还没有词条", or the search that found nothing).
    QString emptyText() const;
    // The title of a page button as it reads now.
    QString buttonText(IndexItem::Kind kind) const;
    // Whether the items' ids differ from those of the state before the last one.
    bool rowIDsChanged() const { return m_rowIDsChanged; }
    // Whether the last state kept the window's rows and added rows after them ("再加载 60 个").
    bool rowsAppended() const { return m_rowsAppended; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The items of a state, compared with the state shown now.
    struct Built {
        QList<IndexItem> items;
        // The item of the selected entry, or -1.
        qsizetype selected = -1;
        // The first rows are the entries of the rows at the same places now.
        qsizetype sameEntries = 0;
        // Of those, the rows drawn differently (title, summary, marks, position).
        QBitArray rowChanged;
    };
    // The items of `state`, with the titles measured (reusing earlier measurements).
    Built buildItems(const IndexListState& state);
    // The title's measurement, from the cache when the entry's title was measured before.
    ConceptRowMetrics::TitleAdvance measured(const EntrySummary& entry);
    // Only the items before the first row and after the last (page buttons, empty text, padding).
    void appendEdgeItems(QList<IndexItem>& items, const IndexListState& state, bool leading) const;
    // The same item at the same place (for headers and rows: of an entry among the first
    // `sameEntries`, which are the same in both lists).
    static bool sameShape(const IndexItem& a, const IndexItem& b, qsizetype sameEntries);
    // Whether two items of the same shape are drawn alike.
    bool looksSame(const IndexItem& a, const IndexListState& stateA, const IndexItem& b,
                   const IndexListState& stateB, const QBitArray& rowChanged) const;
    // The ranges [first, last] of `after`'s indices whose items look different from the `count` items
    // of `before` from `beforeFrom` on.
    QList<std::pair<qsizetype, qsizetype>> changedRanges(const QList<IndexItem>& before,
                                                         const IndexListState& stateBefore, qsizetype beforeFrom,
                                                         const QList<IndexItem>& after,
                                                         const IndexListState& stateAfter, qsizetype afterFrom,
                                                         qsizetype count, const QBitArray& rowChanged) const;
    // Takes those ranges of `items` and announces them.
    void copyAndAnnounce(const QList<IndexItem>& items, const QList<std::pair<qsizetype, qsizetype>>& ranges);
    // The state's rows are the ones shown; only the selection and the page buttons may differ. No
    // value when the items around the rows change kind.
    std::optional<Change> applySelectionOnly(IndexListState& state);
    // The state appends rows to the same window.
    bool applyAppend(const Built& built, IndexListState& state);
    std::optional<qsizetype> findEntry(const QString& id) const;
    void rebuildRowIndex();
    void pruneTitleCache();

    const ConceptRowMetrics& m_metrics;
    IndexListState m_state;
    QList<IndexItem> m_items;
    // For each row of the state, its item.
    QList<qsizetype> m_rowItems;
    // The item of the selected entry; -1 when it is not loaded.
    qsizetype m_selectedItem = -1;
    bool m_rowIDsChanged = false;
    bool m_rowsAppended = false;
    // Measured titles by entry id.
    struct MeasuredTitle {
        QString title;
        ConceptRowMetrics::TitleAdvance advance;
    };
    QHash<QString, MeasuredTitle> m_titles;
};
