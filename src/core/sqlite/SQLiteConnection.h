#pragma once

#include "core/sqlite/SQLRow.h"
#include "core/sqlite/SQLValue.h"
#include "core/support/FilePaths.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// The library core's one door to SQLite: one database, one statement at a time, positional
// parameters, rows as maps of text, and a cache of at most 64 prepared statements.
//
// Not thread-safe: the owner serialises every call. Nested calls on the same thread are fine, since a
// running statement is out of the cache. Every failure throws `LibraryError::database`.
class SQLiteConnection {
public:
    static constexpr int cacheLimit = 64;
    // The page cache, as SQLite's cache_size counts it (negative: KiB).
    static constexpr qint64 cacheKiB = -32 * 1024;
    // How long a statement waits for a lock another connection holds.
    static constexpr int busyTimeoutMs = 5000;
    // How long closing waits for other connections to let it empty the log.
    static constexpr int closingWaitMs = 1000;

    // Opens `path` (a file path or exactly ":memory:"), creating the file's folder first.
    explicit SQLiteConnection(const QString& path);
    ~SQLiteConnection();

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    using RowHandler = std::function<void(const SQLRow&)>;

    // Runs one statement to its end; result rows are dropped. Only the first statement of `sql` runs.
    void execute(const QByteArray& sql, const QList<SQLValue>& values = {});
    // Calls `handler` once per result row; an exception from the handler stops the statement and
    // reaches the caller unchanged.
    void forEachRow(const QByteArray& sql, const QList<SQLValue>& values, const RowHandler& handler);
    QList<SQLRow> rows(const QByteArray& sql, const QList<SQLValue>& values = {});
    // The first value of the first row as a decimal integer; 0 for no row, NULL or unreadable text.
    qint64 scalar(const QByteArray& sql, const QList<SQLValue>& values = {});

    // From now on, reads pages through a memory map rather than copying each one in with a system call:
    // for statements that read far more of a large file than the page cache holds (a search that tests
    // every body). Not the default: a fresh map makes the first touch of every page a page fault, which
    // slows the short reads of a newly opened library.
    void mapForScans();
    static constexpr qint64 mapSize = qint64(2) * 1024 * 1024 * 1024;

    // Defines the SQL function `name`(X) for this connection's own statements (the schema, views and
    // triggers cannot call it): 1 when `test` holds for X read as text, else 0; NULL for NULL. Until
    // removeTextTest(name); statements prepared meanwhile are prepared again on their next use.
    void defineTextTest(const char* name, std::function<bool(std::string_view)> test);
    void removeTextTest(const char* name) noexcept;

    // Number of statements held in the cache (for tests).
    qsizetype cachedStatementCount() const { return m_statements.size(); }
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    qint64 changes() const;
    // Whether a transaction is open (BEGIN has run, COMMIT or ROLLBACK not yet).
    bool isInTransaction() const;

    // Whether the path still names the file this connection opened (always true in memory). A sync
    // tool that renames a copy over the path, or a user who moves or deletes the file, leaves this
    // connection on the old file while the journal files beside the path are shared with whatever file
    // is there now.
    bool pathNamesOpenedFile() const;
    // Gives the write-ahead log's pages back to the file and truncates the log to nothing, waiting at
    // most `waitMs` for other connections: an empty log can never be applied to another file that comes
    // to stand at the path. Where another connection (the agent server) is reading or writing, the
    // checkpoint stops where it must and the log keeps the rest: false then, and a later call finishes
    // the work. Never throws.
    bool truncateLog(int waitMs = 0) noexcept;
    // The same, after the path has come to name another file: only when the log beside the path still
    // holds what this connection last committed and nothing after it (by the salts SQLite writes into
    // the log and each frame), which then goes into this connection's own file and not into the one now
    // at the path. A log that another program has written to since is left alone. Waits for readers as
    // long as a statement waits for a lock. Never throws.
    void truncateOwnLog() noexcept;
    // Whether the log beside the path is empty (or absent). Reads no page: safe to call from any thread.
    bool logIsEmpty() const;
    // Whether the handle is open (close() has not run). Safe to call from any thread.
    bool isOpen() const { return m_open.load(); }
    // Finalizes the statements and closes the handle (an open transaction is rolled back); later calls
    // fail with `reason`, or "词库连接已关闭" when it is empty. The log is emptied first (waiting a
    // little for readers). When the path no longer names the opened file, only what this connection
    // committed goes into its own file (as truncateOwnLog() does); SQLite then neither checkpoints nor
    // deletes the log on the way out: the log beside the path may now be another file's.
    void close(const QString& reason = {}) noexcept;

private:
    class Lease;

    // Reads the log's salts for the frames this connection last committed, unless known already.
    void rememberLogSalts();
    sqlite3_stmt* prepare(const QByteArray& sql, const QList<SQLValue>& values);
    void recycle(sqlite3_stmt* statement, const QByteArray& sql);
    QString message() const;

    sqlite3* m_db = nullptr;
    // The opened file's path and identity; empty for an in-memory database.
    QString m_file;
    std::optional<FilePaths::Identity> m_identity;
    QString m_closedReason;
    std::atomic<bool> m_open{false};
    QHash<QByteArray, sqlite3_stmt*> m_statements;
    bool m_mapped = false;
    // Frames in the log after this connection's last commit (none once a truncation has emptied the
    // log since), the log's salts then (read once a checkpoint has left those frames in the log), and
    // the size of one page.
    int m_logFrames = 0;
    QByteArray m_logSalts;
    qint64 m_pageSize = 0;
};
