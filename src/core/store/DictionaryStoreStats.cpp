// Library statistics, read from indexes alone (SummaryStatements).
#include "core/store/DictionaryStore.h"

#include "core/store/FastOrLiteral.h"
#include "core/store/SummaryStatements.h"

LibraryStats DictionaryStore::stats()
{
    std::lock_guard guard(m_lock);
    const double time = now();
    return fastOrLiteral([&] { return SummaryStatements::fastStats(*m_db, time); },
                         [&] { return SummaryStatements::literalStats(*m_db, time); });
}
