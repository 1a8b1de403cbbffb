/*
 * Runs the relation picker. Typed text restarts a single-shot timer, the timer's search runs in
 * the background through the model, and its result becomes candidate rows filtered against the
 * draft. Clicking a row appends its id to the draft and records its title, and a chip's button
 * takes the id out again. Chips and rows are rebuilt from scratch on each change; the old widgets
 * are hidden and deleted later because the click that caused the rebuild may still be running in
 * one of them.
 */
#include "ui/editor/RelationPicker.h"

#include "app/AppModel.h"
#include "ui/common/ConceptFlowLayout.h"
#include "ui/editor/EditorFields.h"
#include "ui/editor/RelationCandidateRow.h"
#include "ui/editor/RelationChip.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

RelationPicker::RelationPicker(AppModel& model, EntryDraft& draft, QWidget* parent)
    : QWidget(parent), m_model(model), m_draft(draft)
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setTimerType(Qt::PreciseTimer);
    m_searchTimer.setInterval(searchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &RelationPicker::search);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->addWidget(EditorFields::caption(QStringLiteral("关联概念")));

    m_chipArea = new QWidget;
    m_chipFlow = new ConceptFlowLayout(chipSpacing, chipSpacing, m_chipArea);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    QSizePolicy chipPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    m_chipArea->setSizePolicy(chipPolicy);
    m_layout->addWidget(m_chipArea);

    auto* box = new LineFieldBox(QStringLiteral("搜索已有概念，建立关联"));
    m_search = box->lineEdit();
    m_search->setAccessibleName(QStringLiteral("搜索关联概念"));
    // textEdited, not textChanged, so the clear() in add does not arrive here; add resets m_query
    // itself.
    connect(m_search, &QLineEdit::textEdited, this, &RelationPicker::queryEdited);
    m_layout->addWidget(box);

    showChips();
}

QList<EntrySummary> RelationPicker::visibleCandidates(const QList<EntrySummary>& candidates,
                                                      const std::optional<QString>& draftID, const QStringList& relatedIDs)
{
    QList<EntrySummary> visible;
    for (const EntrySummary& candidate : candidates) {
        // Example: candidates A, B, C with draftID B and relatedIDs [C] give [A]. Without a
        // draftID, only related entries are dropped.
        if (draftID && candidate.id == *draftID)
            continue;
        if (relatedIDs.contains(candidate.id))
            continue;
        visible.append(candidate);
    }
    return visible;
}

QString RelationPicker::chipTitle(const QString& id) const
{
    return m_names.value(id, unknownTitle());
}

QList<RelationChip*> RelationPicker::chips() const
{
    QList<RelationChip*> chips;
    for (int i = 0; i < m_chipFlow->count(); ++i) {
        if (auto* chip = qobject_cast<RelationChip*>(m_chipFlow->itemAt(i)->widget()))
            chips.append(chip);
    }
    return chips;
}

QList<RelationCandidateRow*> RelationPicker::rows() const
{
    return m_rows;
}

void RelationPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Window-system shows, such as restoring a minimized window, are skipped. Only a show from
    // code reseeds the titles and searches again.
    if (event->spontaneous())
        return;
    // Coming on screen: the titles of the selection's relations, and the search of the current text.
    seedNames();
    showChips();
    restartSearch();
}

void RelationPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Going away: a pending or running search must not apply.
    ++m_generation;
    m_searchTimer.stop();
}

void RelationPicker::seedNames()
{
    // Inserting overwrites an older title for the same id, so a renamed related entry shows its
    // current title.
    for (const Entry& entry : m_model.relatedEntries())
        m_names.insert(entry.id, entry.content.title);
}

void RelationPicker::queryEdited(const QString& text)
{
    m_query = text;
    restartSearch();
}

void RelationPicker::restartSearch()
{
    // Raising the generation here drops any search still running. For example, a search for "ab"
    // started at generation 5 is ignored once typing "abc" has raised the generation to 6.
    ++m_generation;
    m_searchTimer.stop();
    if (m_query.isEmpty() || !m_model.store()) {
        m_candidates.clear();
        showRows();
        return;
    }
    m_searchTimer.start();
}

void RelationPicker::search()
{
    const std::shared_ptr<DictionaryStore> store = m_model.store();
    // Checked again because the text or the store may have changed during the wait.
    if (m_query.isEmpty() || !store)
        return;
    const quint64 generation = m_generation;
    // The text goes to the library as typed; the library trims it.
    const QString text = m_query;
    Q_EMIT searchStarted(text);
    // The store pointer is captured by value, so the background call holds its own reference. The
    // generation is captured so it can be compared when the result returns.
    m_model.background<EntryPage>(
        this, [store, text] { return store->list(LibraryQuery::withText(text, searchLimit)); },
        [this, generation](Outcome<EntryPage> outcome) {
            // Failures are ignored: the earlier rows stay.
            if (generation != m_generation || !outcome.succeeded())
                return;
            m_candidates = outcome.value->entries;
            showRows();
        });
}

void RelationPicker::add(const EntrySummary& candidate)
{
    // No duplicate check is needed: rows are built only from candidates not related when the rows
    // were built.
    m_draft.relatedIDs.append(candidate.id);
    m_names.insert(candidate.id, candidate.title);
    m_search->clear();
    m_search->setFocus();
    m_query.clear();
    // Clears the rows at once, including the row whose click is still running; showRows defers its
    // deletion.
    restartSearch();
    showChips();
    Q_EMIT relationsEdited();
}

void RelationPicker::remove(const QString& id)
{
    m_draft.relatedIDs.removeAll(id);
    showChips();
    // Re-filters the existing candidates, so a removed entry can come back as a row without a new
    // search.
    showRows();
    Q_EMIT relationsEdited();
}

void RelationPicker::showChips()
{
    // The chip whose button was pressed may be the one going: delete later, but leave the layout now.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    for (const QString& id : std::as_const(m_draft.relatedIDs)) {
        auto* chip = new RelationChip(id, chipTitle(id), m_chipArea);
        connect(chip, &RelationChip::removeRequested, this, &RelationPicker::remove);
        m_chipFlow->addWidget(chip);
        chip->show();
    }
    m_chipArea->setVisible(!m_draft.relatedIDs.isEmpty());
}

void RelationPicker::showRows()
{
    for (RelationCandidateRow* row : std::as_const(m_rows)) {
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // An empty field shows no rows, even when remove kept earlier candidates.
    if (m_query.isEmpty())
        return;
    for (const EntrySummary& candidate : visibleCandidates(m_candidates, m_draft.id, m_draft.relatedIDs)) {
        auto* row = new RelationCandidateRow(candidate.id, candidate.title);
        connect(row, &QAbstractButton::clicked, this, [this, candidate] { add(candidate); });
        // Rows follow the search box in the outer layout, left-aligned so each is only as wide as
        // its content. addWidget also gives the parentless row its parent.
        m_layout->addWidget(row, 0, Qt::AlignLeft);
        m_rows.append(row);
    }
}
