// Entry lists: filters, full-text search, orders, the anchor page and the page itself.
//
// Every value is bound; the SQL text depends only on which filters are in use, so each combination
// is one cached statement. The search text never becomes SQL or FTS5 syntax. The statements are the
// fast forms of ListStatements, which return the rows of the literal statements in the same order.
#include "core/store/DictionaryStore.h"

#include "core/store/FastOrLiteral.h"
#include "core/store/ListStatements.h"

EntryPage DictionaryStore::list(const LibraryQuery& query)
{
    std::lock_guard guard(m_lock);
    const double time = now();
    return fastOrLiteral([&] { return ListStatements::listFast(*m_db, query, time); },
                         [&] { return ListStatements::listLiteral(*m_db, query, time); });
}
