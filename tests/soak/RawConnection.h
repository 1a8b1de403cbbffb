#pragma once

#include "core/sqlite/SQLValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

// A plain SQLite connection of the soak's own, as the agent server has one: no statement cache, no
// store. Failures throw `LibraryError::database` with SQLite's message, like the store's connection.
class RawConnection {
public:
    using Row = QList<std::optional<QByteArray>>;

    explicit RawConnection(const QString& path);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs one statement; its rows, each a list of column values (no value for NULL).
    QList<Row> run(const char* sql, const QList<SQLValue>& values = {});
    void execute(const char* sql, const QList<SQLValue>& values = {}) { run(sql, values); }
    // The first column of the first row as an integer (0 for none).
    qint64 scalar(const char* sql, const QList<SQLValue>& values = {});
    // Executes "ROLLBACK" and ignores its failure.
    void rollback();

private:
    sqlite3* m_db = nullptr;
};
