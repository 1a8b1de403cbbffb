#pragma once

#include "core/sqlite/SQLiteConnection.h"

#include <QByteArrayList>
#include <QLoggingCategory>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(storeLog)

// Whether the library file has every one of the indexes named (the schema's own names).
bool hasIndexes(SQLiteConnection& db, const QByteArrayList& names);

// The fast statements name the schema's indexes and rely on the unique one. A file that has lost one
// (another program shares the file, and a file at schema version 1 is never migrated again) is read
// through the literal statements, which need no index and return the same result. Each such read is
// counted in `fallbacks` and logged at debug level in the category "varnoly.store".
template <typename Fast, typename Literal>
auto fastOrLiteral(SQLiteConnection& db, const QByteArrayList& indexes, std::atomic<qint64>& fallbacks,
                   const char* what, Fast fast, Literal literal) -> decltype(fast())
{
    if (hasIndexes(db, indexes))
        return fast();
    fallbacks.fetch_add(1);
    qCDebug(storeLog, "%s reads the literal statements: the library file lacks one of the indexes %s", what,
            indexes.join(',').constData());
    return literal();
}
