/*
 * Wraps one sqlite3 handle that is opened read-write without the create flag, so the library file
 * must already exist; foreign keys are switched on and a 5-second busy wait is set. `run` prepares
 * one statement, binds the values, steps through every row and collects each column as text, and
 * `execute`, `scalar` and `rollback` all build on it. Each failure throws `LibraryError::database`
 * with SQLite's message, after any prepared statement has been finalized.
 */
#include "RawConnection.h"

#include "core/model/LibraryError.h"

#include <QFile>

#include <sqlite3.h>

RawConnection::RawConnection(const QString& path)
{
    // A failed open can still leave a handle, so its message is read before it is closed; with no
    // handle at all, a fixed message is used instead.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw LibraryError::database(message);
    }
    // A locked database is retried for up to 5000 ms before a statement fails with SQLITE_BUSY,
    // the same wait the store uses.
    sqlite3_busy_timeout(m_db, 5000);
    // Foreign key enforcement is a per-connection setting in SQLite, so it must be set on each
    // open.
    execute("PRAGMA foreign_keys=ON");
}

RawConnection::~RawConnection()
{
    sqlite3_close(m_db);
}

QList<RawConnection::Row> RawConnection::run(const char* sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        throw LibraryError::database(message);
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const SQLValue& value = values.at(i);
        // SQLite parameters are numbered from 1, so values.at(0) binds the first "?".
        const int index = int(i + 1);
        switch (value.type()) {
        case SQLValue::Type::Text:
            // A null data pointer would bind SQL NULL, so an empty text is bound as "" instead.
            // SQLITE_TRANSIENT makes SQLite keep its own copy of the bytes.
            sqlite3_bind_text(statement, index, value.utf8().constData() ? value.utf8().constData() : "",
                              int(value.utf8().size()), SQLITE_TRANSIENT);
            break;
        case SQLValue::Type::Int:
            sqlite3_bind_int64(statement, index, value.intValue());
            break;
        case SQLValue::Type::Double:
            sqlite3_bind_double(statement, index, value.doubleValue());
            break;
        case SQLValue::Type::Null:
            sqlite3_bind_null(statement, index);
            break;
        }
    }
    QList<Row> rows;
    for (;;) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(statement);
            throw LibraryError::database(message);
        }
        Row row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // Any non-NULL column is read in its text form, so an integer such as 42 arrives as
            // the bytes "42". The length is taken after sqlite3_column_text, which makes it match
            // the converted text.
            if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                row.append(std::nullopt);
            } else {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row.append(QByteArray(text, sqlite3_column_bytes(statement, column)));
            }
        }
        rows.append(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

qint64 RawConnection::scalar(const char* sql, const QList<SQLValue>& values)
{
    const QList<Row> rows = run(sql, values);
    // No rows, no columns or a NULL first value all give 0. For example, COUNT(*) over an empty
    // table returns "0", which also gives 0.
    if (rows.isEmpty() || rows.first().isEmpty() || !rows.first().first())
        return 0;
    return rows.first().first()->toLongLong();
}

void RawConnection::rollback()
{
    // The error is swallowed so that a catch block can roll back, even when no transaction is
    // open, without replacing the error it is about to rethrow.
    try {
        execute("ROLLBACK");
    } catch (const LibraryError&) {
    }
}
