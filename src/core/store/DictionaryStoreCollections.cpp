// Reading collections: reading them, and the one writer of their rows.
#include "core/store/DictionaryStore.h"

#include "core/store/CollectionCache.h"
#include "core/store/FastOrLiteral.h"
#include "core/store/SummaryStatements.h"
#include "core/model/LibraryJSON.h"

#include <QHash>
#include <QSet>

// Decodes every stored collection in rowid order through the cache. Unless includeTrash, each
// member list is then filtered, in its stored order, to the ids that liveMembers lists for that
// collection.
QList<ReadingCollection> DictionaryStore::collections(bool includeTrash)
{
    return withReadTransaction([&] {
        QList<ReadingCollection> result;
        m_db->forEachRow("SELECT payload FROM collections ORDER BY rowid", {}, [&](const SQLRow& row) {
            result.append(m_collectionCache->decode(row.bytes("payload").value_or(QByteArray())));
        });
        if (includeTrash)
            return result;

        // When the library file lacks an index that the fast statement needs, the literal
        // statement answers instead and m_literalFallbacks counts it.
        const SummaryStatements::LiveMembers liveMembers =
            fastOrLiteral(*m_db, *m_schemaIndexes, SummaryStatements::liveMemberIndexes(), m_literalFallbacks, "collections",
                          [&] { return SummaryStatements::fastLiveMembers(*m_db); },
                          [&] { return SummaryStatements::literalLiveMembers(*m_db); });
        for (ReadingCollection& collection : result) {
            const QSet<QString> members = liveMembers.value(collection.id);
            QStringList kept;
            for (const QString& id : std::as_const(collection.entryIDs)) {
                if (members.contains(id))
                    kept.append(id);
            }
            collection.entryIDs = kept;
        }
        return result;
    });
}

void DictionaryStore::saveCollection(const ReadingCollection& collection)
{
    // The payload keeps the full list as given, duplicates included, while the member rows below
    // hold each id only once.
    m_db->execute("INSERT INTO collections(id,title,payload) VALUES(?,?,?) ON CONFLICT(id) DO UPDATE SET "
                  "title=excluded.title,payload=excluded.payload",
                  {SQLValue::text(collection.id), SQLValue::text(collection.title),
                   SQLValue::text(LibraryJSON::bytes(collection.toJson()))});
    // The member rows are rebuilt from scratch, so an id dropped from the list loses its row.
    m_db->execute("DELETE FROM collection_entries WHERE collection_id=?", {SQLValue::text(collection.id)});
    const QStringList members = unique(collection.entryIDs);
    // Positions follow the deduplicated order: a list [a,b,a] gives a at 0 and b at 1.
    for (qsizetype i = 0; i < members.size(); ++i) {
        m_db->execute("INSERT INTO collection_entries(collection_id,entry_id,position) VALUES(?,?,?)",
                      {SQLValue::text(collection.id), SQLValue::text(members.at(i)), SQLValue::integer(i)});
    }
}

// Keeps the first occurrence of each id, in input order: ["x","y","x","z"] becomes ["x","y","z"],
// and an empty list stays empty.
QStringList DictionaryStore::unique(const QStringList& ids)
{
    QStringList result;
    QSet<QString> seen;
    result.reserve(ids.size());
    for (const QString& id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        result.append(id);
    }
    return result;
}
