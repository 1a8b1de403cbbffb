// Entry lists: filters, full-text search, orders, the anchor page and the page itself.
//
// Every value is bound; the SQL text depends only on which filters are in use, so each combination
// is one cached statement. The search text never becomes SQL or FTS5 syntax. The statements are the
// fast forms of ListStatements, which return the rows of the literal statements in the same order.
// All statements of one list read one snapshot, so the total always matches the rows.
#include "core/store/DictionaryStore.h"

#include "core/store/FastOrLiteral.h"
#include "core/store/ListStatements.h"

#include <chrono>
#include <thread>

EntryPage DictionaryStore::list(const LibraryQuery& query)
{
    return list(query, {});
}

EntryPage DictionaryStore::list(const LibraryQuery& query, const std::function<void(PageRows)>& rows)
{
    const double time = now();
    if (ListStatements::Fast::scansBodies(query)) {
        std::lock_guard guard(m_lock);
        m_db->mapForScans();
    }
    return withReadTransaction([&] {
        return fastOrLiteral(*m_db, *m_schemaIndexes, ListStatements::Fast::indexes(), m_literalFallbacks, "list",
                             [&] {
                                 return rows ? ListStatements::listRowsFirst(*m_db, query, time, rows)
                                             : ListStatements::listFast(*m_db, query, time);
                             },
                             [&] { return ListStatements::listLiteral(*m_db, query, time); });
    });
}

void DictionaryStore::warmUpBodyScans(const std::function<bool()>& stop)
{
    // A few milliseconds of reading per hold of the lock: a list arriving meanwhile waits no longer,
    // and the whole read ends within a second or two of the start.
    constexpr qint64 piece = 100;
    constexpr auto hold = std::chrono::milliseconds(3);
    qint64 after = 0;
    while (!stop()) {
        bool done = false;
        {
            std::lock_guard guard(m_lock);
            m_db->mapForScans();
            const auto until = std::chrono::steady_clock::now() + hold;
            do {
                const std::optional<qint64> last = withReadTransaction([&] {
                    // The bodies are read where the full-text table keeps them, its content table, by
                    // ranges of rowids (the full-text table itself would scan from its start every time).
                    // A body as bytes is copied out of its pages and not decoded (length() of text would
                    // count its characters).
                    const QList<SQLRow> rows = m_db->rows("SELECT max(id) AS last FROM (SELECT id FROM entries_fts_content "
                                                          "WHERE id>? AND length(CAST(c1 AS BLOB))>=0 ORDER BY id LIMIT ?)",
                                                          {SQLValue::integer(after), SQLValue::integer(piece)});
                    return rows.isEmpty() ? std::nullopt : ListStatements::integerValue(rows.first(), "last");
                });
                done = !last;
                if (last)
                    after = *last;
            } while (!done && std::chrono::steady_clock::now() < until);
        }
        if (done)
            return;
        // Between holds any other call takes the lock first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
