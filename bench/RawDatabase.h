#pragma once

#include "core/sqlite/SQLValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The raw-SQLite baseline: the C API with prepared statements kept for reuse and values bound as
// they are given, nothing mapped into records. Failures end the benchmark.
class RawDatabase {
public:
    // Opens like the store's connection: read-write, create, full mutex, busy timeout and the same pragmas.
    explicit RawDatabase(const QString& path);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const QByteArray& sql, const QList<SQLValue>& values = {});
    qint64 scalar(const QByteArray& sql, const QList<SQLValue>& values = {});
    // Steps every row and reads every column as text; returns the number of rows.
    qint64 rows(const QByteArray& sql, const QList<SQLValue>& values = {});
    // The first column of every row as integers.
    QList<qint64> integers(const QByteArray& sql, const QList<SQLValue>& values = {});
    // Calls `row` with the text of the first column of every row.
    void texts(const QByteArray& sql, const QList<SQLValue>& values, const std::function<void(const char*, int)>& row);
    // Calls `row` with the texts of the first two columns of the first row (null for NULL), if any.
    void firstRow(const QByteArray& sql, const QList<SQLValue>& values, const std::function<void(const char*, const char*)>& row);
    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const QByteArray& sql, const QList<SQLValue>& values);
    [[noreturn]] void fail(const QByteArray& sql) const;

    sqlite3* m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_statements;
};
