// The change history of one entry.
#include "core/store/DictionaryStore.h"

#include "core/support/DescribedError.h"

#include <algorithm>

QList<ChangeRecord> DictionaryStore::history(const QString& id, qint64 limit)
{
    std::lock_guard guard(m_lock);
    const QList<SQLRow> rows = m_db->rows(
        "SELECT id,entry_id,action,actor,timestamp,snapshot FROM history WHERE entry_id=? ORDER BY id DESC LIMIT ?",
        {SQLValue::text(id), SQLValue::integer(std::clamp<qint64>(limit, 1, 200))});
    QList<ChangeRecord> records;
    records.reserve(rows.size());
    for (const SQLRow& row : rows) {
        // Every column is NOT NULL and filled by the store; only another program could leave one
        // unreadable, and such a row fails the call like an undecodable snapshot.
        bool idOK = false;
        bool timeOK = false;
        ChangeRecord record;
        record.id = row.bytes("id").value_or(QByteArray()).toLongLong(&idOK);
        record.timestamp = row.bytes("timestamp").value_or(QByteArray()).toDouble(&timeOK);
        const std::optional<QByteArray> snapshot = row.bytes("snapshot");
        if (!idOK || !timeOK || !snapshot || !row.contains("entry_id") || !row.contains("action")
            || !row.contains("actor"))
            throw DecodingError(QStringLiteral("历史记录不完整。"));
        record.entryID = row.text("entry_id");
        record.action = row.text("action");
        record.actor = row.text("actor");
        record.snapshot = Entry::fromJsonText(*snapshot);
        records.append(std::move(record));
    }
    return records;
}
