// Note-batch import: a batch of drafts becomes new entries in one transaction, all or nothing.
#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace {

// The size is checked before any draft is validated or any row read.
constexpr qsizetype batchLimit = 100'000;

QString newIdentifier()
{
    // This is the same id form that createLocked gives an entry without an id.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}

ImportResult DictionaryStore::importBatch(const ImportBatch& batch, const QString& actor)
{
    return withWriteTransaction([&] { return importLocked(batch, actor); });
}

ImportResult DictionaryStore::importLocked(const ImportBatch& batch, const QString& actor)
{
    if (batch.entries.size() > batchLimit)
        throw LibraryError::invalid(QStringLiteral("单次最多导入 100,000 个词条。"));

    QList<EntryDraft> drafts;
    drafts.reserve(batch.entries.size());
    // All drafts are validated first, so one invalid draft aborts the batch before anything is
    // read or written.
    for (const EntryDraft& draft : batch.entries)
        drafts.append(draft.validated());

    // The library is read once up front; every look-up below is a hash look-up.
    QSet<QString> existingIDs;
    m_db->forEachRow("SELECT id FROM entries", {}, [&existingIDs](const SQLRow& row) {
        if (std::optional<QString> id = row.value("id"))
            existingIDs.insert(*id);
    });
    QHash<QString, QString> titleKeys;
    m_db->forEachRow("SELECT title_key,id FROM entries WHERE deleted_at IS NULL", {}, [&titleKeys](const SQLRow& row) {
        const std::optional<QString> id = row.value("id");
        const QString key = row.text("title_key");
        // If several live entries share a key, the first row read keeps it.
        if (id && !titleKeys.contains(key))
            titleKeys.insert(key, *id);
    });

    QHash<QString, QString> idMap;
    QStringList collectionIDs;
    collectionIDs.reserve(drafts.size());
    QList<EntryDraft> toCreate;
    qint64 skipped = 0;
    for (EntryDraft& draft : drafts) {
        const QString key = TextRules::titleKey(draft.title);
        // A title already held by a live entry, or by an earlier draft in this batch, skips the
        // draft. The collection points at the holder, and the draft's own id is mapped to it so
        // relations re-point.
        if (const auto taken = titleKeys.constFind(key); taken != titleKeys.cend()) {
            collectionIDs.append(*taken);
            if (draft.id)
                idMap.insert(*draft.id, *taken);
            ++skipped;
            continue;
        }
        // An id already in the library, trashed included, skips the draft without a mapping.
        if (draft.id && existingIDs.contains(*draft.id)) {
            collectionIDs.append(*draft.id);
            ++skipped;
            continue;
        }
        const QString id = draft.id ? *draft.id : newIdentifier();
        // Recording the new id and key makes later drafts with the same id or title skip against
        // this one.
        existingIDs.insert(id);
        titleKeys.insert(key, id);
        collectionIDs.append(id);
        draft.id = id;
        toCreate.append(std::move(draft));
    }

    // Every relation is checked before anything is written, then re-pointed past skipped drafts.
    for (EntryDraft& draft : toCreate) {
        for (QString& related : draft.relatedIDs) {
            // A relation may name an existing entry or a draft of this batch. A skipped draft's id
            // resolves through idMap, so for example X→E turns a relation to X into one to E.
            const QString mapped = idMap.value(related, related);
            if (!existingIDs.contains(mapped) || mapped == *draft.id)
                throw LibraryError::invalid(QStringLiteral("无效的关联词条：") + related);
            related = mapped;
        }
    }

    // All entries created by one import share one creation time.
    const double time = now();
    for (EntryDraft& draft : toCreate) {
        const QString id = *draft.id;
        save(Entry::created(std::move(draft), id, time), QStringLiteral("create"), actor);
    }

    ImportResult result;
    result.created = toCreate.size();
    result.skipped = skipped;
    const QString title = batch.collectionTitle ? TextRules::trimmed(*batch.collectionTitle) : QString();
    if (!title.isEmpty()) {
        ReadingCollection collection;
        collection.id = newIdentifier();
        collection.title = title;
        collection.subtitle = batch.collectionSubtitle.value_or(QString());
        // collectionIDs holds one id per draft, skipped ones included, so two drafts that met the
        // same entry give that id twice before unique.
        collection.entryIDs = unique(collectionIDs);
        collection.createdAt = now();
        saveCollection(collection);
        result.collectionID = collection.id;
    }
    return result;
}
