// Entry lists: filters, full-text search, orders, the anchor page and the page itself.
//
// Every value is bound; the SQL text depends only on which filters are in use, so each combination
// is one cached statement. The search text never becomes SQL or FTS5 syntax. The statements are the
// fast forms of ListStatements, which return the rows of the literal statements in the same order.
// All statements of one list read one snapshot, so the total always matches the rows.
#include "core/store/DictionaryStore.h"

#include "core/store/FastOrLiteral.h"
#include "core/store/ListStatements.h"

EntryPage DictionaryStore::list(const LibraryQuery& query)
{
    const double time = now();
    if (ListStatements::Fast::scansBodies(query)) {
        std::lock_guard guard(m_lock);
        m_db->mapForScans();
    }
    return withReadTransaction([&] {
        return fastOrLiteral(*m_db, *m_schemaIndexes, ListStatements::Fast::indexes(), m_literalFallbacks, "list",
                             [&] { return ListStatements::listFast(*m_db, query, time); },
                             [&] { return ListStatements::listLiteral(*m_db, query, time); });
    });
}
