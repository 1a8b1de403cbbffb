// Selecting an entry: the detail load with its related entries, the opened stamp, and the history.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

#include "core/model/LibraryError.h"

namespace {

struct Detail {
    Entry entry;
    QList<Entry> related;
};

}

void AppModel::select(const QString& id)
{
    Batch batch(this);
    ++m_selections;
    assign(m_selectedID, std::optional<QString>(id), &AppModel::selectedIDChanged);
    const qint64 token = ++m_detailGeneration;
    const QString sectionKey = m_section.storageKey();
    if (!m_store)
        return;

    const std::shared_ptr<DictionaryStore> store = m_store;
    background<Detail>(
        this,
        [store, id] {
            // The entry and its related entries as one state of the library.
            return store->readSnapshot([&] {
                Detail detail{store->entry(id), {}};
                const QStringList& relatedIDs = detail.entry.content.relatedIDs;
                for (qsizetype i = 0; i < std::min<qsizetype>(relatedIDs.size(), relatedLimit); ++i) {
                    try {
                        Entry related = store->entry(relatedIDs.at(i));
                        if (!related.deletedAt)
                            detail.related.append(std::move(related));
                    } catch (...) {
                        // A related entry that cannot be read is left out.
                    }
                }
                return detail;
            });
        },
        [this, token, id, sectionKey, store](Outcome<Detail> outcome) {
            if (outcome.succeeded())
                markOpened(store, id);
            if (m_detailGeneration != token)
                return;
            Batch batch(this);
            if (!outcome.succeeded()) {
                assign(m_error, std::optional<QString>(outcome.error), &AppModel::errorChanged);
                return;
            }
            assign(m_selectedEntry, std::optional<Entry>(outcome.value->entry), &AppModel::selectedEntryChanged);
            assign(m_relatedEntries, outcome.value->related, &AppModel::relatedEntriesChanged);
            m_readingState.recordSelection(sectionKey, id, now());
            saveReadingState();
            updateVisibleCollections();
        });
}

void AppModel::markOpened(const std::shared_ptr<DictionaryStore>& store, const QString& id)
{
    // Best effort, after the entry is shown: the stamp needs the write lock, which another process may
    // hold for longer than the busy time-out. A stamp that fails is dropped; the next opening stamps
    // again.
    background<bool>(
        this,
        [store, id] {
            store->markOpened(id);
            return true;
        },
        [](const Outcome<bool>&) {});
}

void AppModel::loadHistory(const QString& id, int limit, QObject* receiver,
                           std::function<void(Outcome<QList<ChangeRecord>>)> done)
{
    const std::shared_ptr<DictionaryStore> store = m_store;
    background<QList<ChangeRecord>>(
        receiver,
        [store, id, limit] {
            if (!store)
                throw LibraryError::database(QStringLiteral("词库连接已关闭"));
            return store->history(id, limit);
        },
        std::move(done));
}
