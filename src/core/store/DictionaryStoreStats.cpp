// Library statistics, read from indexes alone (SummaryStatements).
#include "DictionaryStore.h"

#include "SummaryStatements.h"

LibraryStats DictionaryStore::stats()
{
    std::lock_guard guard(m_lock);
    return SummaryStatements::fastStats(*m_db, now());
}
