#pragma once

#include "core/model/EntryDraft.h"
#include "core/model/EntrySummary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppModel;
class ConceptFlowLayout;
class QLineEdit;
class QVBoxLayout;
class RelationCandidateRow;
class RelationChip;

// "关联概念": the block of the entry editor in which the user links the entry to other entries. It
// edits only `relatedIDs` of the editor's draft (given by reference; nothing is stored before the
// editor saves): the chosen relations as removable chips, a search field, and the matching entries of
// the library that can still be added.
//
// The search waits until the text has stayed unchanged for 160 ms, then asks the library in the
// background for 8 entries. Every edit raises a generation; a result applies only at the generation it
// was asked at, so a late result of an older text, or one arriving after the picker went away, is
// dropped. A failed search changes nothing. An emptied field clears the rows at once.
//
// Chip titles come from `names`, which only grows: seeded from the model's related entries whenever
// the picker comes on screen, and from every added row. A relation without a known title (an entry in
// the trash, or beyond the first 30 relations) shows "已关联概念".
class RelationPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 9;
    static constexpr int chipSpacing = 8;
    static constexpr int searchDelayMs = 160;
    static constexpr qint64 searchLimit = 8;

    RelationPicker(AppModel& model, EntryDraft& draft, QWidget* parent = nullptr);

    // The candidates worth offering: neither the entry being edited (`draftID`) nor one already related,
    // in the order given.
    static QList<EntrySummary> visibleCandidates(const QList<EntrySummary>& candidates,
                                                 const std::optional<QString>& draftID, const QStringList& relatedIDs);
    // The title a relation's chip shows.
    QString chipTitle(const QString& id) const;
    static QString unknownTitle() { return QStringLiteral("已关联概念"); }

    QString query() const { return m_query; }
    const QList<EntrySummary>& candidates() const { return m_candidates; }
    const QHash<QString, QString>& names() const { return m_names; }
    QLineEdit* searchField() const { return m_search; }
    // The chips and the rows on show, in order.
    QList<RelationChip*> chips() const;
    QList<RelationCandidateRow*> rows() const;

Q_SIGNALS:
    // A search of `query` goes to the library now.
    void searchStarted(const QString& query);
    // The draft's relations changed.
    void relationsEdited();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void queryEdited(const QString& text);
    void restartSearch();
    void search();
    void add(const EntrySummary& candidate);
    void remove(const QString& id);
    void seedNames();
    void showChips();
    void showRows();

    AppModel& m_model;
    EntryDraft& m_draft;
    QString m_query;
    QList<EntrySummary> m_candidates;
    QHash<QString, QString> m_names;
    quint64 m_generation = 0;
    QTimer m_searchTimer;

    QVBoxLayout* m_layout;
    QWidget* m_chipArea;
    ConceptFlowLayout* m_chipFlow;
    QLineEdit* m_search;
    QList<RelationCandidateRow*> m_rows;
};
