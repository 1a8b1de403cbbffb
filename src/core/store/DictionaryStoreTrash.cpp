// Emptying the trash: purged entries go for good, and every trace of them goes from what remains.
#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"

#include <QSet>

#include <limits>

namespace {

// The ids without the purged ones, in their order; true when any was removed.
bool removePurged(QStringList& ids, const QSet<QString>& purged)
{
    return ids.removeIf([&purged](const QString& id) { return purged.contains(id); }) > 0;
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
    return withWriteTransaction([&]() -> qint64 {
        QSet<QString> purged;
        for (const SQLRow& row : m_db->rows("SELECT id FROM entries WHERE deleted_at IS NOT NULL"))
            purged.insert(row.text("id"));
        if (purged.isEmpty())
            return 0;

        // Live entries. Each page is read completely before any of its entries is written back.
        for (qint64 cursor = 0;;) {
            const QList<SQLRow> page = m_db->rows(
                "SELECT rowid AS cursor,payload FROM entries WHERE deleted_at IS NULL AND rowid>? ORDER BY rowid LIMIT 200",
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
                save(entry, QStringLiteral("purge-relations"), actor);
            }
        }

        for (ReadingCollection& collection : collections(true)) {
            if (removePurged(collection.entryIDs, purged))
                saveCollection(collection);
        }

        m_db->execute("DELETE FROM history WHERE entry_id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");

        for (qint64 cursor = 0;;) {
            const QList<SQLRow> page =
                m_db->rows("SELECT id,snapshot FROM history WHERE id>? ORDER BY id LIMIT 200", {SQLValue::integer(cursor)});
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

        m_db->execute("DELETE FROM entries_fts WHERE id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");
        m_db->execute(
            "DELETE FROM collection_entries WHERE entry_id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");
        m_db->execute("DELETE FROM entries WHERE deleted_at IS NOT NULL");
        return qint64(purged.size());
    });
}
