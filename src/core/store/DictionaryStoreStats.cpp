// Library statistics, read from indexes alone (SummaryStatements), in one snapshot.
#include "core/store/DictionaryStore.h"

#include "core/store/SummaryStatements.h"

LibraryStats DictionaryStore::stats()
{
    const double time = now();
    // The fast statements name no index and rely on none: without one they are only slower.
    return withReadTransaction([&] { return SummaryStatements::fastStats(*m_db, time); });
}
