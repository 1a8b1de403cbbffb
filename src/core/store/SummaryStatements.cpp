#include "core/store/SummaryStatements.h"

namespace SummaryStatements {

namespace {

LibraryStats countsFrom(const QList<SQLRow>& rows)
{
    LibraryStats stats;
    if (!rows.isEmpty()) {
        const SQLRow& row = rows.first();
        const auto count = [&row](QByteArrayView column) { return row.bytes(column).value_or(QByteArray()).toLongLong(); };
        stats.entries = count("entries");
        stats.favorites = count("favorites");
        stats.due = count("due");
        stats.understood = count("understood");
        stats.trash = count("trash");
    }
    return stats;
}

}

LibraryStats literalStats(SQLiteConnection& db, double now)
{
    LibraryStats stats = countsFrom(db.rows(
        "SELECT COUNT(CASE WHEN deleted_at IS NULL THEN 1 END) AS entries,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND favorite=1 THEN 1 END) AS favorites,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND due_at<=? THEN 1 END) AS due,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND mastery='understood' THEN 1 END) AS understood,\n"
        "  COUNT(deleted_at) AS trash FROM entries",
        {SQLValue::real(now)}));
    db.forEachRow("SELECT DISTINCT category FROM entries WHERE deleted_at IS NULL ORDER BY category", {},
                  [&stats](const SQLRow& row) { stats.categories.append(row.text("category")); });
    return stats;
}

LibraryStats fastStats(SQLiteConnection& db, double now)
{
    // Each count is a range of an index that leads with deleted_at; live entries are all entries but
    // the trashed ones. One statement, so every count sees the same state.
    LibraryStats stats = countsFrom(db.rows(
        "SELECT (SELECT COUNT(*) FROM entries)-(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL) AS entries,"
        "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND favorite=1) AS favorites,"
        "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND due_at<=?) AS due,"
        "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND mastery='understood') AS understood,"
        "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL) AS trash",
        {SQLValue::real(now)}));
    // The distinct categories by skipping from one to the next in entries_category, in the order of
    // its (binary) collation, which is the order of the literal ORDER BY.
    db.forEachRow("WITH RECURSIVE c(category) AS (SELECT MIN(category) FROM entries WHERE deleted_at IS NULL "
                  "UNION ALL SELECT (SELECT MIN(category) FROM entries WHERE deleted_at IS NULL AND category>c.category) "
                  "FROM c WHERE c.category IS NOT NULL) SELECT category FROM c WHERE category IS NOT NULL",
                  {}, [&stats](const SQLRow& row) { stats.categories.append(row.text("category")); });
    return stats;
}

LiveMembers literalLiveMembers(SQLiteConnection& db)
{
    LiveMembers members;
    db.forEachRow("SELECT ce.collection_id,ce.entry_id FROM collection_entries ce JOIN entries e ON "
                  "e.id=ce.entry_id WHERE e.deleted_at IS NULL ORDER BY ce.position",
                  {}, [&members](const SQLRow& row) { members[row.text("collection_id")].insert(row.text("entry_id")); });
    return members;
}

const QByteArrayList& liveMemberIndexes()
{
    static const QByteArrayList names = {"sqlite_autoindex_entries_1", "entries_recent"};
    return names;
}

LiveMembers fastLiveMembers(SQLiteConnection& db)
{
    // The member's entry is found through the id index alone (it holds the rowid), and "not in the
    // trash" is the rowid's absence from the trashed range of entries_recent: no entries row is read.
    LiveMembers members;
    db.forEachRow("SELECT ce.collection_id,ce.entry_id FROM collection_entries ce CROSS JOIN entries e "
                  "INDEXED BY sqlite_autoindex_entries_1 ON e.id=ce.entry_id "
                  "WHERE e.rowid NOT IN (SELECT rowid FROM entries INDEXED BY entries_recent WHERE deleted_at IS NOT NULL)",
                  {}, [&members](const SQLRow& row) { members[row.text("collection_id")].insert(row.text("entry_id")); });
    return members;
}

}
