// Library statistics.
#include "DictionaryStore.h"

LibraryStats DictionaryStore::stats()
{
    std::lock_guard guard(m_lock);
    const double time = now();
    const QList<SQLRow> counts = m_db->rows(
        "SELECT COUNT(CASE WHEN deleted_at IS NULL THEN 1 END) AS entries,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND favorite=1 THEN 1 END) AS favorites,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND due_at<=? THEN 1 END) AS due,\n"
        "  COUNT(CASE WHEN deleted_at IS NULL AND mastery='understood' THEN 1 END) AS understood,\n"
        "  COUNT(deleted_at) AS trash FROM entries",
        {SQLValue::real(time)});
    LibraryStats stats;
    if (!counts.isEmpty()) {
        const SQLRow& row = counts.first();
        const auto count = [&row](QByteArrayView column) { return row.bytes(column).value_or(QByteArray()).toLongLong(); };
        stats.entries = count("entries");
        stats.favorites = count("favorites");
        stats.due = count("due");
        stats.understood = count("understood");
        stats.trash = count("trash");
    }
    m_db->forEachRow("SELECT DISTINCT category FROM entries WHERE deleted_at IS NULL ORDER BY category", {},
                     [&stats](const SQLRow& row) { stats.categories.append(row.text("category")); });
    return stats;
}
