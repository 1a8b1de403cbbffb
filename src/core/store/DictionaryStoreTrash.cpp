// Emptying the trash: purged entries go for good, and every trace of them goes from what remains.
#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/sqlite/JsonTextSet.h"

#include <QSet>

#include <limits>
#include <optional>

namespace {

// The ids without the purged ones, in their order; true when any was removed.
bool removePurged(QStringList& ids, const QSet<QString>& purged)
{
    return ids.removeIf([&purged](const QString& id) { return purged.contains(id); }) > 0;
}

// The SQL function that tells whether a JSON text holds a purged id as a string value (JsonTextSet),
// defined on the connection while the trash is emptied.
constexpr char namesPurged[] = "names_purged";

// Whether the entry JSON in `column` may name a purged id among its related ids. A text stored as the
// store writes it (valid JSON with an array at content.relatedIDs) is a candidate when any text value
// in it, under any key, is a purged id: the decoder takes the last of two members with one name where
// SQLite's paths take the first, so only the whole text tells. Any other text is read as a
// candidate, so that the decoder reports what it cannot read.
QByteArray mayNamePurged(const QByteArray& column)
{
    return "CASE WHEN json_valid(" + column + ") AND json_type(" + column + ",'$.content.relatedIDs')='array' THEN "
        + namesPurged + "(" + column + ") ELSE 1 END";
}

// The purged ids: the trashed entries, found through an index that leads with deleted_at (the
// literal statement alone reads the whole table).
const QByteArray trashedIDs =
    "SELECT id FROM entries WHERE deleted_at IS NOT NULL AND rowid IN (SELECT rowid FROM entries WHERE deleted_at IS NOT NULL)";

// The function `namesPurged` for as long as it lives.
class PurgedIDTest {
public:
    PurgedIDTest(SQLiteConnection& db, const QSet<QByteArray>& ids)
        : m_db(db)
    {
        m_db.defineTextTest(namesPurged, [set = JsonTextSet(ids)](std::string_view json) { return set.foundIn(json); });
    }
    ~PurgedIDTest() { m_db.removeTextTest(namesPurged); }
    PurgedIDTest(const PurgedIDTest&) = delete;
    PurgedIDTest& operator=(const PurgedIDTest&) = delete;

private:
    SQLiteConnection& m_db;
};

// Deletes the trashed entries, once no member row names one.
//
// Deleting an entry makes SQLite look for member rows that name it, and collection_entries has no
// index on entry_id: each look scans the whole table. So the remaining member rows are set aside while
// the entries go, and put back as they were, rowids included: each look meets an empty table. Only
// when nothing could make putting them back fail or act (every row names an existing collection and a
// live entry, and there are no triggers); otherwise the delete runs as it is.
void deletePurgedEntries(SQLiteConnection& db)
{
    const bool setAside = db.scalar("SELECT NOT EXISTS(SELECT 1 FROM sqlite_schema WHERE type='trigger') AND NOT EXISTS("
                                    "SELECT 1 FROM collection_entries ce WHERE "
                                    "NOT EXISTS(SELECT 1 FROM entries e WHERE e.id=ce.entry_id AND e.deleted_at IS NULL) OR "
                                    "NOT EXISTS(SELECT 1 FROM collections c WHERE c.id=ce.collection_id))")
        == 1;
    if (!setAside) {
        db.execute("DELETE FROM entries WHERE deleted_at IS NOT NULL");
        return;
    }
    db.execute("CREATE TEMP TABLE IF NOT EXISTS kept_members(member_rowid INTEGER PRIMARY KEY,collection_id,entry_id,position)");
    db.execute("DELETE FROM temp.kept_members");
    db.execute("INSERT INTO temp.kept_members SELECT rowid,collection_id,entry_id,position FROM collection_entries");
    db.execute("DELETE FROM collection_entries");
    db.execute("DELETE FROM entries WHERE deleted_at IS NOT NULL");
    db.execute("INSERT INTO collection_entries(rowid,collection_id,entry_id,position) "
               "SELECT member_rowid,collection_id,entry_id,position FROM temp.kept_members ORDER BY member_rowid");
    db.execute("DELETE FROM temp.kept_members");
}

// The keyset value of a row; the columns read are integer keys, so a failure means a broken file.
qint64 cursorOf(const SQLRow& row, QByteArrayView column)
{
    bool ok = false;
    const qint64 value = row.bytes(column).value_or(QByteArray()).toLongLong(&ok);
    if (!ok)
        throw LibraryError::database(QStringLiteral("词库数据损坏：无法读取行号。"));
    return value;
}

}

qint64 DictionaryStore::emptyTrash(const QString& actor)
{
    // The usual page cache: a larger one made the call slower, its pages allocated afresh on every
    // call while the passes read far more of the file than any cache holds.
    return emptyTrashSteps(actor, false);
}

qint64 DictionaryStore::emptyTrashReadingEveryRow(const QString& actor)
{
    return emptyTrashSteps(actor, true);
}

qint64 DictionaryStore::emptyTrashSteps(const QString& actor, bool everyRow)
{
    // Which rows the passes below decode: with `everyRow`, all of them.
    const auto mayName = [everyRow](const QByteArray& column) { return everyRow ? QByteArray("1") : mayNamePurged(column); };
    // The purged ids in the deletes: with `everyRow` as the literal subquery, otherwise from the
    // temporary table (the subquery would read the whole of entries once more for each delete).
    const QByteArray purgedIDs = everyRow ? "(SELECT id FROM entries WHERE deleted_at IS NOT NULL)" : "(SELECT id FROM temp.purged_ids)";
    return withWriteTransaction([&]() -> qint64 {
        QSet<QString> purged;
        QSet<QByteArray> purgedBytes;
        for (const SQLRow& row : m_db->rows(everyRow ? "SELECT id FROM entries WHERE deleted_at IS NOT NULL" : trashedIDs)) {
            purged.insert(row.text("id"));
            purgedBytes.insert(row.bytes("id").value_or(QByteArray()));
        }
        if (purged.isEmpty())
            return 0;

        std::optional<PurgedIDTest> test;
        if (!everyRow) {
            m_db->execute("CREATE TEMP TABLE IF NOT EXISTS purged_ids(id TEXT PRIMARY KEY) WITHOUT ROWID");
            m_db->execute("DELETE FROM temp.purged_ids");
            m_db->execute("INSERT INTO temp.purged_ids " + trashedIDs);
            test.emplace(*m_db, purgedBytes);
        }

        // Live entries, those that may name a purged entry. Each page is read completely before any of
        // its entries is written back.
        for (qint64 cursor = 0;;) {
            // Read in rowid order from the cursor on (NOT INDEXED): through an index on deleted_at
            // every page would test every live entry again before sorting.
            const QList<SQLRow> page =
                m_db->rows(QByteArray("SELECT rowid AS cursor,payload FROM entries") + (everyRow ? "" : " NOT INDEXED")
                               + " WHERE deleted_at IS NULL AND rowid>? AND " + mayName("payload") + " ORDER BY rowid LIMIT 200",
                           {SQLValue::integer(cursor)});
            if (page.isEmpty())
                break;
            for (const SQLRow& row : page) {
                cursor = cursorOf(row, "cursor");
                Entry entry = Entry::fromJsonText(row.bytes("payload").value_or(QByteArray()));
                if (!removePurged(entry.content.relatedIDs, purged))
                    continue;
                if (entry.revision == std::numeric_limits<qint64>::max())
                    throw LibraryError::invalid(QStringLiteral("词条的版本号已到上限，无法继续修改。"));
                entry.revision += 1;
                entry.updatedAt = now();
                // Related ids are not part of the search text: the full-text row stays as it is.
                save(entry, QStringLiteral("purge-relations"), actor, !everyRow);
            }
        }

        for (ReadingCollection& collection : collections(true)) {
            if (removePurged(collection.entryIDs, purged))
                saveCollection(collection);
        }

        m_db->execute("DELETE FROM history WHERE entry_id IN " + purgedIDs);

        for (qint64 cursor = 0;;) {
            const QList<SQLRow> page = m_db->rows(
                "SELECT id,snapshot FROM history WHERE id>? AND " + mayName("snapshot") + " ORDER BY id LIMIT 200",
                {SQLValue::integer(cursor)});
            if (page.isEmpty())
                break;
            for (const SQLRow& row : page) {
                cursor = cursorOf(row, "id");
                Entry snapshot = Entry::fromJsonText(row.bytes("snapshot").value_or(QByteArray()));
                if (!removePurged(snapshot.content.relatedIDs, purged))
                    continue;
                m_db->execute("UPDATE history SET snapshot=? WHERE id=?",
                              {SQLValue::text(LibraryJSON::bytes(snapshot.toJson())), SQLValue::integer(cursor)});
            }
        }

        m_db->execute("DELETE FROM entries_fts WHERE id IN " + purgedIDs);
        m_db->execute("DELETE FROM collection_entries WHERE entry_id IN " + purgedIDs);
        if (everyRow) {
            m_db->execute("DELETE FROM entries WHERE deleted_at IS NOT NULL");
        } else {
            deletePurgedEntries(*m_db);
            m_db->execute("DELETE FROM temp.purged_ids");
        }
        return qint64(purged.size());
    });
}
