#pragma once

#include "core/sqlite/SQLiteConnection.h"

#include <QByteArrayList>
#include <QLoggingCategory>
#include <QSet>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(storeLog)

// Which indexes the library file has. The names are read from `sqlite_schema` again only when the
// schema version has changed since the last look (another program may drop or create an index).
// Not thread-safe: the store calls it under its lock, inside the read's transaction.
class SchemaIndexes {
public:
    bool haveAll(SQLiteConnection& db, const QByteArrayList& names);

private:
    qint64 m_schemaVersion = -1;
    QSet<QByteArray> m_present;
};

// The fast statements name the schema's indexes and rely on the unique one. A file that has lost one
// (another program shares the file, and a file at schema version 1 is never migrated again) is read
// through the literal statements, which need no index and return the same result. Each such read is
// counted in `fallbacks` and logged at debug level in the category "varnoly.store".
template <typename Fast, typename Literal>
auto fastOrLiteral(SQLiteConnection& db, SchemaIndexes& schema, const QByteArrayList& indexes,
                   std::atomic<qint64>& fallbacks, const char* what, Fast fast, Literal literal) -> decltype(fast())
{
    if (schema.haveAll(db, indexes))
        return fast();
    fallbacks.fetch_add(1);
    qCDebug(storeLog, "%s reads the literal statements: the library file lacks one of the indexes %s", what,
            indexes.join(',').constData());
    return literal();
}
