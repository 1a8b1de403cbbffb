// Single entries: reading one, creating one, the two content checks and the one writer of an entry's rows.
#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/TextRules.h"

#include <QUuid>

#include <algorithm>

Entry DictionaryStore::entry(const QString& id)
{
    std::lock_guard guard(m_lock);
    // A missing row and a NULL payload both end in notFound.
    const QList<SQLRow> rows = m_db->rows("SELECT payload FROM entries WHERE id=?", {SQLValue::text(id)});
    if (!rows.isEmpty()) {
        if (const std::optional<QByteArray> payload = rows.first().bytes("payload"))
            return Entry::fromJsonText(*payload);
    }
    throw LibraryError::notFound(id);
}

Entry DictionaryStore::create(const EntryDraft& draft, const QString& actor, const std::optional<QString>& collectionID)
{
    // Inside one transaction, an unknown collection also undoes the new entry.
    return withWriteTransaction([&] {
        const Entry created = createLocked(draft, actor);
        if (!collectionID)
            return created;
        const QList<ReadingCollection> all = collections(true);
        const auto found = std::find_if(all.cbegin(), all.cend(), [&](const ReadingCollection& collection) {
            return collection.id == *collectionID;
        });
        if (found == all.cend())
            throw LibraryError::invalid(QStringLiteral("找不到指定阅读集。"));
        ReadingCollection collection = *found;
        // The collection is saved again with the new id appended at its end.
        collection.entryIDs.append(created.id);
        saveCollection(collection);
        return created;
    });
}

Entry DictionaryStore::createLocked(const EntryDraft& draft, const QString& actor)
{
    EntryDraft content = draft.validated();
    // A draft may bring its own id. Otherwise a new UUID is used, lower-case and without braces.
    const QString id = content.id ? *content.id : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // This counts trashed entries too, so the id of an entry in the trash cannot be reused.
    if (m_db->scalar("SELECT COUNT(*) FROM entries WHERE id=?", {SQLValue::text(id)}) > 0)
        throw LibraryError::invalid(QStringLiteral("词条 ID 已存在：") + id);
    validateTitle(content.title, id);
    validateRelations(content.relatedIDs, id);

    // The same time is passed to Entry::created, and save stamps the history row with its own
    // now().
    const double time = now();
    const Entry entry = Entry::created(std::move(content), id, time);
    save(entry, QStringLiteral("create"), actor);
    return entry;
}

void DictionaryStore::validateTitle(const QString& title, const QString& excludingID)
{
    // The match is on TextRules::titleKey, not the raw title, so titles with the same key collide.
    // The entry itself and trashed entries are left out.
    const qint64 count = m_db->scalar("SELECT COUNT(*) FROM entries WHERE title_key=? AND id!=? AND deleted_at IS NULL",
                                      {SQLValue::text(TextRules::titleKey(title)), SQLValue::text(excludingID)});
    if (count >= 1)
        throw LibraryError::invalid(QStringLiteral("“") + title + QStringLiteral("”已经在词库里了，可以给原词条补充解释。"));
}

// Each related id must be some existing entry, trashed or live, and not the entry itself. An empty
// list passes.
void DictionaryStore::validateRelations(const QStringList& relatedIDs, const QString& selfID)
{
    for (const QString& id : relatedIDs) {
        if (id == selfID || m_db->scalar("SELECT COUNT(*) FROM entries WHERE id=?", {SQLValue::text(id)}) < 1)
            throw LibraryError::invalid(QStringLiteral("无效的关联词条：") + id);
    }
}

void DictionaryStore::save(const Entry& entry, const QString& action, const QString& actor, bool keepSameSearchRow)
{
    const QByteArray payload = LibraryJSON::bytes(entry.toJson());
    const EntryDraft& content = entry.content;
    // opened_at is left out of the update: only markOpened changes it once the row exists.
    m_db->execute(
        "INSERT INTO entries(id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,updated_at,"
        "opened_at,deleted_at,revision,payload)\n"
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET\n"
        "title=excluded.title,title_key=excluded.title_key,english=excluded.english,summary=excluded.summary,\n"
        "category=excluded.category,kind=excluded.kind,mastery=excluded.mastery,favorite=excluded.favorite,\n"
        "due_at=excluded.due_at,updated_at=excluded.updated_at,deleted_at=excluded.deleted_at,"
        "revision=excluded.revision,payload=excluded.payload",
        {SQLValue::text(entry.id), SQLValue::text(content.title), SQLValue::text(TextRules::titleKey(content.title)),
         SQLValue::text(content.english), SQLValue::text(content.summary), SQLValue::text(content.category),
         SQLValue::text(rawValue(content.kind)), SQLValue::text(rawValue(entry.mastery)),
         SQLValue::integer(entry.favorite ? 1 : 0), SQLValue::real(entry.nextReviewAt), SQLValue::real(entry.updatedAt),
         entry.lastOpenedAt ? SQLValue::real(*entry.lastOpenedAt) : SQLValue::null(),
         entry.deletedAt ? SQLValue::real(*entry.deletedAt) : SQLValue::null(), SQLValue::integer(entry.revision),
         SQLValue::text(payload)});
    // An upsert that updates keeps the row's rowid. The full-text row is keyed by that rowid, so
    // it is looked up again here rather than assumed.
    const qint64 rowid = m_db->scalar("SELECT rowid FROM entries WHERE id=?", {SQLValue::text(entry.id)});
    const QString body = content.searchText();
    bool sameSearchRow = false;
    if (keepSameSearchRow) {
        // Compared here, not in SQL: a condition on a full-text column can be read as a query.
        // The row reader stops at a NUL byte: the stored sizes make sure nothing follows one.
        const QList<SQLRow> stored = m_db->rows("SELECT id,body,length(CAST(id AS BLOB)) AS id_size,"
                                                "length(CAST(body AS BLOB)) AS body_size FROM entries_fts WHERE rowid=?",
                                                {SQLValue::integer(rowid)});
        const QByteArray id = entry.id.toUtf8();
        const QByteArray text = body.toUtf8();
        // The row counts as the same only when exactly one row exists and both the values and
        // their byte sizes match.
        sameSearchRow = stored.size() == 1 && stored.first().bytes("id") == id && stored.first().bytes("body") == text
            && stored.first().bytes("id_size") == QByteArray::number(id.size())
            && stored.first().bytes("body_size") == QByteArray::number(text.size());
    }
    if (!sameSearchRow) {
        // The old row is deleted before the insert, so the rowid is free when the new row takes
        // it.
        m_db->execute("DELETE FROM entries_fts WHERE rowid=?", {SQLValue::integer(rowid)});
        m_db->execute("INSERT INTO entries_fts(rowid,id,body) VALUES(?,?,?)",
                      {SQLValue::integer(rowid), SQLValue::text(entry.id), SQLValue::text(body)});
    }
    // Every save appends one history row holding the same payload. revert later reads these rows
    // back as snapshots.
    m_db->execute("INSERT INTO history(entry_id,action,actor,timestamp,snapshot) VALUES(?,?,?,?,?)",
                  {SQLValue::text(entry.id), SQLValue::text(action), SQLValue::text(actor), SQLValue::real(now()),
                   SQLValue::text(payload)});
}
