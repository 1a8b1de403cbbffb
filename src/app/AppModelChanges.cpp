// Changes made in the window, one at a time: edits, notes, favourites, reviews, reverts, trash.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

namespace {
// Every store call in this file passes this same actor string.
const QString actor = QStringLiteral("desktop");
}

// The metadata refresh finishes before the list reload starts, and done runs only after that
// reload.
void AppModel::reloadAfterChange(std::function<void()> done)
{
    refreshMetadata([this, done] {
        // Bumping the generation makes any list load already running stale, so its late result
        // cannot overwrite the list read after this change.
        ++m_generation;
        reloadKeepingSelection(done);
    });
}

// Runs one store change in the background and refuses, reporting false, when there is no store or
// another save is under way. On success the returned entry becomes the selection before the list
// is reloaded. The guard is released only when the reload ends, so the saving state also covers
// the reload.
void AppModel::mutate(Change change, std::function<void(bool)> done)
{
    if (!m_store || m_isSaving) {
        finish(done, false);
        return;
    }
    // The guard is shared because it is copied into nested callbacks. Each path releases it
    // explicitly, whether failure or after the reload.
    auto guard = std::make_shared<SavingGuard>(this);
    // The copy keeps the background work's own reference to the store even if m_store is replaced
    // meanwhile.
    const std::shared_ptr<DictionaryStore> store = m_store;
    background<Entry>(this, [store, change] { return change(*store); }, [this, done, guard](Outcome<Entry> outcome) {
        if (!outcome.succeeded()) {
            {
                // The error and the guard release happen in one batch, so observers see both
                // together.
                Batch batch(this);
                assign(m_error, std::optional<QString>(outcome.error), &AppModel::errorChanged);
                guard->release();
            }
            finish(done, false);
            return;
        }
        {
            Batch batch(this);
            const Entry& entry = *outcome.value;
            // A detail load still running for another entry must not replace the changed one.
            ++m_detailGeneration;
            // The selection takes the entry as the store returned it, so a later change on the
            // selection sends the new revision, not the one this change started from.
            assign(m_selectedEntry, std::optional<Entry>(entry), &AppModel::selectedEntryChanged);
            assign(m_selectedID, std::optional<QString>(entry.id), &AppModel::selectedIDChanged);
        }
        reloadAfterChange([this, done, guard] {
            guard->release();
            finish(done, true);
        });
    });
}

// Entries with deletedAt set, which are in the trash, cannot be opened for editing.
void AppModel::editSelected()
{
    if (!m_selectedEntry || m_selectedEntry->deletedAt)
        return;
    Batch batch(this);
    assign(m_editingEntry, m_selectedEntry, &AppModel::editingEntryChanged);
    assign(m_editorPresented, true, &AppModel::editorPresentedChanged);
}

void AppModel::editNewEntry()
{
    Batch batch(this);
    // An empty editing entry tells the editor to create a new entry rather than edit one.
    assign(m_editingEntry, std::optional<Entry>(), &AppModel::editingEntryChanged);
    assign(m_editorPresented, true, &AppModel::editorPresentedChanged);
}

// Only a new entry gets the active collection's ID; an edit keeps its entry where it is.
void AppModel::saveDraft(const EntryDraft& draft, const std::optional<Entry>& existing, std::function<void(bool)> done)
{
    std::optional<QString> collectionID;
    if (const std::optional<ReadingCollection> collection = activeCollection())
        collectionID = collection->id;
    if (existing) {
        const QString id = existing->id;
        // The revision comes from the entry the editor started with, not from the current
        // selection.
        const qint64 revision = existing->revision;
        const EntryPatch patch = EntryPatch::fromContent(draft);
        mutate([id, revision, patch](DictionaryStore& store) { return store.update(id, patch, revision, actor); },
               std::move(done));
    } else {
        mutate([draft, collectionID](DictionaryStore& store) { return store.create(draft, actor, collectionID); },
               std::move(done));
    }
}

void AppModel::saveNote(const QString& note, const Entry& entry, qint64 revision, std::function<void(bool)> done)
{
    // The patch sets only the personal note, so other fields are sent unchanged.
    EntryPatch patch;
    patch.personalNote = note;
    const QString id = entry.id;
    mutate([id, patch, revision](DictionaryStore& store) { return store.update(id, patch, revision, actor); },
           std::move(done));
}

void AppModel::saveNoteDraft(const Entry& entry, const NoteDraftMachine::Save& save)
{
    const QString id = entry.id;
    // The draft machine hears about the start before the save runs and about the end, with the
    // same id and save, before the signal goes out.
    m_noteDrafts.saveStarted(id, save);
    saveNote(save.text, entry, save.revision, [this, id, save](bool succeeded) {
        m_noteDrafts.saveFinished(id, save, succeeded);
        Q_EMIT noteDraftSaved(id, save, succeeded);
        if (succeeded)
            notify(QStringLiteral("留下了你的理解"));
    });
}

void AppModel::toggleFavorite()
{
    if (!m_selectedEntry)
        return;
    // The entry is copied, so a selection change during the save does not alter what is sent. For
    // example, favorite false becomes true.
    const Entry entry = *m_selectedEntry;
    EntryPatch patch;
    patch.favorite = !entry.favorite;
    // No completion callback is given, so a refused or failed toggle is not reported here. The
    // error still lands in m_error.
    mutate([entry, patch](DictionaryStore& store) { return store.update(entry.id, patch, entry.revision, actor); }, {});
}

void AppModel::rate(const Entry& entry, qint64 rating, std::function<void()> done)
{
    const QString id = entry.id;
    const qint64 revision = entry.revision;
    // The review counter rises only on success. done is called either way, without the result.
    mutate([id, rating, revision](DictionaryStore& store) { return store.recordReview(id, rating, revision, actor); },
           [this, done](bool succeeded) {
               if (succeeded) {
                   Batch batch(this);
                   assign(m_reviewedThisSession, m_reviewedThisSession + 1, &AppModel::reviewedThisSessionChanged);
               }
               finish(done);
           });
}

void AppModel::revert(const ChangeRecord& record, std::function<void(bool)> done)
{
    if (!m_selectedEntry) {
        finish(done, false);
        return;
    }
    // The entry and revision come from the current selection. Only the history id is taken from
    // the record.
    const QString id = m_selectedEntry->id;
    const qint64 revision = m_selectedEntry->revision;
    const qint64 historyID = record.id;
    mutate([id, historyID, revision](DictionaryStore& store) { return store.revert(id, historyID, revision, actor); },
           std::move(done));
}

void AppModel::changeSelected(std::function<Entry(DictionaryStore&, const Entry&)> change, QString toast)
{
    if (!m_selectedEntry)
        return;
    const Entry entry = *m_selectedEntry;
    // The toast appears only when the change succeeded. A failure shows only through m_error.
    mutate([entry, change](DictionaryStore& store) { return change(store, entry); }, [this, toast](bool succeeded) {
        if (succeeded)
            notify(toast);
    });
}

void AppModel::trashSelected()
{
    changeSelected([](DictionaryStore& store, const Entry& entry) { return store.trash(entry.id, entry.revision, actor); },
                   QStringLiteral("已移入废纸篓，可随时恢复"));
}

void AppModel::restoreSelected()
{
    changeSelected(
        [](DictionaryStore& store, const Entry& entry) { return store.restore(entry.id, entry.revision, actor); },
        QStringLiteral("词条已恢复"));
}

void AppModel::emptyTrash(std::function<void()> done)
{
    if (!m_store || m_isSaving) {
        finish(done);
        return;
    }
    // This guard carries its own work kind, Work::EmptyingTrash, unlike the plain guard in mutate.
    auto guard = std::make_shared<SavingGuard>(this, Work::EmptyingTrash);
    // No detail load still running may show an entry that is about to be deleted.
    ++m_detailGeneration;
    const std::shared_ptr<DictionaryStore> store = m_store;
    // The background work yields how many entries were permanently deleted.
    background<qint64>(this, [store] { return store->emptyTrash(actor); }, [this, done, guard](Outcome<qint64> outcome) {
        if (!outcome.succeeded()) {
            {
                Batch batch(this);
                assign(m_error, std::optional<QString>(outcome.error), &AppModel::errorChanged);
                guard->release();
            }
            finish(done);
            return;
        }
        const qint64 count = *outcome.value;
        // Only a selected entry that is in the trash is cleared, since it no longer exists. A
        // selection outside the trash stays.
        if (m_selectedEntry && m_selectedEntry->deletedAt) {
            Batch batch(this);
            clearSelection();
        }
        reloadAfterChange([this, done, guard, count] {
            {
                Batch batch(this);
                // For example, count 3 puts the number 3 between the two text pieces.
                notify(QStringLiteral("已永久删除 ") + QString::number(count) + QStringLiteral(" 个词条"));
                guard->release();
            }
            finish(done);
        });
    });
}
