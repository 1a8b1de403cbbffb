/*
 * Wraps one SQLite connection for the benchmarks' raw baseline. The constructor opens and
 * configures it the way the store's connection is configured. Every query method goes through
 * prepared(), which keeps one compiled statement per SQL text and binds the given values by
 * position. Each method then steps the statement, returns its results in its own shape, and resets
 * the statement so the next call with the same SQL can reuse it. Any SQLite error goes to fail(),
 * which prints the statement and ends the process, so callers never receive an error.
 */
#include "RawDatabase.h"

#include "core/sqlite/TextSearch.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

RawDatabase::RawDatabase(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK)
        fail("open");
    // Another connection's lock is waited on for up to 5000 ms before a step returns SQLITE_BUSY,
    // which would then end the run through fail().
    sqlite3_busy_timeout(m_db, 5000);
    // The byte search functions the store's fast statements use.
    if (TextSearch::registerFunctions(m_db) != SQLITE_OK)
        fail("register functions");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    // A negative cache_size is a size in KiB, so -32768 gives a page cache of 32 MiB.
    exec("PRAGMA cache_size=-32768");
}

RawDatabase::~RawDatabase()
{
    // Cached statements are finalized before the close, because sqlite3_close refuses to close a
    // handle that still has unfinalized statements.
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

void RawDatabase::fail(const QByteArray& sql) const
{
    // Only the first 200 bytes of the SQL are printed, so long statements stay readable; exit code
    // 4 marks a raw-baseline failure.
    std::fprintf(stderr, "raw baseline: %s: %s\n", sql.left(200).constData(), m_db ? sqlite3_errmsg(m_db) : "no handle");
    std::exit(4);
}

sqlite3_stmt* RawDatabase::prepared(const QByteArray& sql, const QList<SQLValue>& values)
{
    // The cache is keyed on the exact SQL bytes, so two texts that differ only in spacing are
    // prepared and kept separately.
    sqlite3_stmt* statement = m_statements.value(sql);
    if (!statement) {
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(sql);
        m_statements.insert(sql, statement);
    }
    // SQLite numbers parameters from 1, so the value at list index i is bound to parameter i + 1.
    for (int i = 0; i < values.size(); ++i) {
        const SQLValue& value = values.at(i);
        switch (value.type()) {
        case SQLValue::Type::Text:
            sqlite3_bind_text(statement, i + 1, value.utf8().constData() ? value.utf8().constData() : "", int(value.utf8().size()),
                              SQLITE_STATIC);
            break;
        case SQLValue::Type::Int:
            sqlite3_bind_int64(statement, i + 1, value.intValue());
            break;
        case SQLValue::Type::Double:
            sqlite3_bind_double(statement, i + 1, value.doubleValue());
            break;
        case SQLValue::Type::Null:
            sqlite3_bind_null(statement, i + 1);
            break;
        }
    }
    return statement;
}

void RawDatabase::exec(const QByteArray& sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = prepared(sql, values);
    int result;
    // Rows are stepped and dropped; exec only cares that the statement runs to SQLITE_DONE.
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (result != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
}

qint64 RawDatabase::scalar(const QByteArray& sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = prepared(sql, values);
    // If the statement returns no row, the result is 0, so a missing value and a real 0 look the
    // same to the caller.
    qint64 value = 0;
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    else if (result != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
    return value;
}

qint64 RawDatabase::rows(const QByteArray& sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = prepared(sql, values);
    qint64 count = 0;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        // Asking for every column as text makes SQLite convert each value, which stands in for the
        // work a mapper would do per row.
        for (int i = 0, n = sqlite3_column_count(statement); i < n; ++i)
            sqlite3_column_text(statement, i);
        ++count;
    }
    if (result != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
    return count;
}

QList<qint64> RawDatabase::integers(const QByteArray& sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = prepared(sql, values);
    QList<qint64> result;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        result.append(sqlite3_column_int64(statement, 0));
    if (step != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
    return result;
}

void RawDatabase::texts(const QByteArray& sql, const QList<SQLValue>& values, const std::function<void(const char*, int)>& row)
{
    sqlite3_stmt* statement = prepared(sql, values);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), sqlite3_column_bytes(statement, 0));
    if (step != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
}

void RawDatabase::firstRow(const QByteArray& sql, const QList<SQLValue>& values,
                           const std::function<void(const char*, const char*)>& row)
{
    sqlite3_stmt* statement = prepared(sql, values);
    const int step = sqlite3_step(statement);
    // Only the first row is read; the reset that follows ends the statement even if more rows
    // remain.
    if (step == SQLITE_ROW)
        row(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    else if (step != SQLITE_DONE)
        fail(sql);
    sqlite3_reset(statement);
}
