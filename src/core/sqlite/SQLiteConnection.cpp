#include "core/sqlite/SQLiteConnection.h"

#include "core/model/LibraryError.h"
#include "core/sqlite/TextSearch.h"
#include "core/support/DescribedError.h"
#include "core/support/FilePaths.h"

#include <sqlite3.h>

#include <QFile>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray memoryPath = QByteArrayLiteral(":memory:");

// Parses an optional sign followed by decimal digits within the 64-bit range; 0 otherwise.
qint64 parseInteger(const QByteArray& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        const quint64 digit = quint64(c - '0');
        if (magnitude > (limit - digit) / 10)
            return 0;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

}

// Hands a prepared statement back to the connection on every way out of a call.
class SQLiteConnection::Lease {
public:
    Lease(SQLiteConnection& connection, sqlite3_stmt* statement, const QByteArray& sql)
        : m_connection(connection), m_statement(statement), m_sql(sql)
    {
    }
    ~Lease() { m_connection.recycle(m_statement, m_sql); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

private:
    SQLiteConnection& m_connection;
    sqlite3_stmt* m_statement;
    const QByteArray& m_sql;
};

SQLiteConnection::SQLiteConnection(const QString& path)
{
    QByteArray target;
    if (path.toUtf8() == memoryPath) {
        target = memoryPath;
    } else {
        // An absolute path, so that a name that begins with "file:" is never read as a URI and a bare
        // file name has a folder; not cleaned, so that ".." after a symbolic link means what it means
        // to the system (and to the agent server).
        const QString absolute = FilePaths::absolute(path);
        const QString folder = FilePaths::folderOf(absolute);
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
        if (error)
            throw FileSystemError(error.value(), folder, QStringLiteral("创建文件夹"));
        target = absolute.toUtf8();
    }

    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(target.constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        QString text = QStringLiteral("无法打开词库");
        if (handle) {
            text = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_close(handle);
        }
        throw LibraryError::database(text);
    }
    m_db = handle;
    m_open = true;
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    if (target != memoryPath) {
        m_file = QString::fromUtf8(target);
        m_identity = FilePaths::identityOf(m_file);
    }
    try {
        if (TextSearch::registerFunctions(m_db) != SQLITE_OK)
            throw LibraryError::database(message());
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
        execute("PRAGMA foreign_keys=ON");
        // A page cache that holds the indexes of a large library (SQLite's default is 2 MB): list
        // queries walk them, and bulk writes update the full-text index through them.
        execute("PRAGMA cache_size=" + QByteArray::number(cacheKiB));
        m_pageSize = scalar("PRAGMA page_size");
        // Counts the log's frames after each commit (the salts of the log they are in are read only if
        // the checkpoint after it leaves them there), and checkpoints from 1,000 frames on as SQLite's
        // own hook (which this one replaces) does.
        sqlite3_wal_hook(
            m_db,
            [](void* self, sqlite3* db, const char* name, int count) {
                auto* connection = static_cast<SQLiteConnection*>(self);
                connection->m_logFrames = count;
                connection->m_logSalts.clear();
                if (count >= 1000)
                    sqlite3_wal_checkpoint(db, name);
                return SQLITE_OK;
            },
            this);
    } catch (...) {
        close();
        throw;
    }
}

SQLiteConnection::~SQLiteConnection()
{
    close();
}

void SQLiteConnection::close(const QString& reason) noexcept
{
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    if (!m_db)
        return;
    // Closing the last connection checkpoints the log into the file this connection holds and deletes
    // the log: after a swap that log belongs to the new file (and maybe to the agent server's writes).
    // What this connection committed and no checkpoint has taken yet (a reader held it back) goes to
    // its own file first: left in the log, it would be lost to that file and applied to the new one.
    if (!pathNamesOpenedFile()) {
        truncateOwnLog();
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    } else if (!logIsEmpty()) {
        // SQLite checkpoints on close only as the last connection: while the agent server keeps its
        // own, a change its read held back would otherwise wait in the log for whatever file comes to
        // stand at the path.
        truncateLog(closingWaitMs);
    }
    // A statement still leased by a running call keeps the handle alive until it is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_open = false;
    m_closedReason = reason;
}

bool SQLiteConnection::pathNamesOpenedFile() const
{
    if (m_file.isEmpty())
        return true;
    return m_identity && FilePaths::identityOf(m_file) == m_identity;
}

namespace {

// The WAL format: a 32-byte header whose salts (bytes 16 to 23) change whenever the log starts again
// from its first frame, then frames of a 24-byte header (the salts at bytes 8 to 15) and one page. A
// frame is part of the log only while it carries the header's salts.
constexpr qint64 logHeaderSize = 32;
constexpr qint64 frameHeaderSize = 24;

QByteArray readLog(const QString& file, qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const int fd = ::open(QFile::encodeName(file + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t read = ::pread(fd, bytes.data(), size_t(size), off_t(offset));
    ::close(fd);
    return read == size ? bytes : QByteArray();
}

std::optional<qint64> logSize(const QString& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path((file + QStringLiteral("-wal")).toStdString()), error);
    return error ? std::nullopt : std::optional<qint64>(qint64(size));
}

}

void SQLiteConnection::rememberLogSalts()
{
    // Every commit is followed at once by a checkpoint (every change ends with one) or, when the
    // change met a swap, by this connection's close: the first of them to find the frames still in the
    // log reads the salts, which are still those of the commit then.
    if (m_logFrames > 0 && m_logSalts.isEmpty())
        m_logSalts = readLog(m_file, 16, 8);
}

bool SQLiteConnection::truncateLog(int waitMs) noexcept
{
    if (!m_db || m_file.isEmpty())
        return true;
    // Without a wait of its own, a blocked checkpoint would wait out the busy timeout for the readers.
    sqlite3_busy_timeout(m_db, waitMs);
    const int result = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    if (result != SQLITE_OK) {
        rememberLogSalts();
        return false;
    }
    // Whatever comes into the log from now on was committed after this point.
    m_logFrames = 0;
    m_logSalts.clear();
    return true;
}

void SQLiteConnection::truncateOwnLog() noexcept
{
    // Nothing this connection committed is in the log: it was emptied since, or nothing was committed.
    if (!m_db || m_file.isEmpty() || m_logFrames == 0)
        return;
    // The log started again since this connection's last commit (or is gone): only a checkpoint that
    // had taken every frame, this connection's too, into a file lets a log start again.
    rememberLogSalts();
    const QByteArray header = readLog(m_file, 0, logHeaderSize);
    if (header.isEmpty() || header.mid(16, 8) != m_logSalts)
        return;
    // Frames with the log's salts after this connection's last one: another program has written to
    // the log since (what lies there with other salts is left over from before the log started again).
    const QByteArray next = readLog(m_file, logHeaderSize + m_logFrames * (frameHeaderSize + m_pageSize), frameHeaderSize);
    if (!next.isEmpty() && next.mid(8, 8) == m_logSalts)
        return;
    // A reader (the agent server's, still on this file) may be in the middle of a read: the frames must
    // not stay in the log, where the next opener of the file now at the path would find them, so the
    // checkpoint waits for it as long as any statement waits for a lock.
    truncateLog(busyTimeoutMs);
}

bool SQLiteConnection::logIsEmpty() const
{
    return m_file.isEmpty() || logSize(m_file).value_or(0) == 0;
}

QString SQLiteConnection::message() const
{
    if (!m_db)
        return m_closedReason.isEmpty() ? QStringLiteral("词库连接已关闭") : m_closedReason;
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

void SQLiteConnection::mapForScans()
{
    if (m_mapped)
        return;
    // Only reads use the map (SQLite still writes through the file), SQLite caps the size it maps, and
    // it changes nothing while a page of the file is in use.
    execute("PRAGMA mmap_size=" + QByteArray::number(mapSize));
    m_mapped = true;
}

namespace {

using TextTest = std::function<bool(std::string_view)>;

void textTestFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(text), std::size_t(sqlite3_value_bytes(argv[0])));
    try {
        sqlite3_result_int(context, (*static_cast<const TextTest*>(sqlite3_user_data(context)))(bytes) ? 1 : 0);
    } catch (...) {
        sqlite3_result_error_nomem(context);
    }
}

}

void SQLiteConnection::defineTextTest(const char* name, std::function<bool(std::string_view)> test)
{
    if (!m_db)
        throw LibraryError::database(message());
    auto* owned = new TextTest(std::move(test));
    // SQLite owns the copy from here on, also when the call fails.
    const int result = sqlite3_create_function_v2(
        m_db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, owned, textTestFunction, nullptr, nullptr,
        [](void* function) { delete static_cast<TextTest*>(function); });
    if (result != SQLITE_OK)
        throw LibraryError::database(message());
}

void SQLiteConnection::removeTextTest(const char* name) noexcept
{
    if (m_db)
        sqlite3_create_function_v2(m_db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
}

qint64 SQLiteConnection::changes() const
{
    return m_db ? sqlite3_changes64(m_db) : 0;
}

bool SQLiteConnection::isInTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

sqlite3_stmt* SQLiteConnection::prepare(const QByteArray& sql, const QList<SQLValue>& values)
{
    if (!m_db)
        throw LibraryError::database(message());
    sqlite3_stmt* statement = m_statements.take(sql);
    if (!statement) {
        const int result = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
        if (result != SQLITE_OK || !statement) {
            const QString text = message();
            sqlite3_finalize(statement);
            throw LibraryError::database(text);
        }
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const SQLValue& value = values.at(i);
        const int index = int(i + 1);
        int result = SQLITE_OK;
        switch (value.type()) {
        case SQLValue::Type::Text:
            // A null pointer would bind NULL: an empty text needs a real (empty) string.
            result = sqlite3_bind_text(statement, index, value.utf8().isEmpty() ? "" : value.utf8().constData(), -1,
                                       SQLITE_TRANSIENT);
            break;
        case SQLValue::Type::Int:
            result = sqlite3_bind_int64(statement, index, value.intValue());
            break;
        case SQLValue::Type::Double:
            result = sqlite3_bind_double(statement, index, value.doubleValue());
            break;
        case SQLValue::Type::Null:
            result = sqlite3_bind_null(statement, index);
            break;
        }
        if (result != SQLITE_OK) {
            const QString text = message();
            sqlite3_finalize(statement);
            throw LibraryError::database(text);
        }
    }
    return statement;
}

void SQLiteConnection::recycle(sqlite3_stmt* statement, const QByteArray& sql)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // After close, finalizing the last statement lets SQLite finish closing the handle.
    if (m_db && m_statements.size() < cacheLimit && !m_statements.contains(sql))
        m_statements.insert(sql, statement);
    else
        sqlite3_finalize(statement);
}

void SQLiteConnection::execute(const QByteArray& sql, const QList<SQLValue>& values)
{
    sqlite3_stmt* statement = prepare(sql, values);
    Lease lease(*this, statement, sql);
    for (;;) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            continue;
        if (result == SQLITE_DONE)
            return;
        throw LibraryError::database(message());
    }
}

void SQLiteConnection::forEachRow(const QByteArray& sql, const QList<SQLValue>& values, const RowHandler& handler)
{
    sqlite3_stmt* statement = prepare(sql, values);
    Lease lease(*this, statement, sql);
    QList<QByteArray> names;
    for (;;) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_DONE)
            return;
        if (result != SQLITE_ROW)
            throw LibraryError::database(message());
        const int count = sqlite3_column_count(statement);
        if (names.size() != count) {
            names.clear();
            for (int i = 0; i < count; ++i)
                names.append(QByteArray(sqlite3_column_name(statement, i)));
        }
        SQLRow row;
        for (int i = 0; i < count; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_NULL)
                continue;
            const unsigned char* text = sqlite3_column_text(statement, i);
            row.append(names.at(i), QByteArray(reinterpret_cast<const char*>(text)));
        }
        handler(row);
    }
}

QList<SQLRow> SQLiteConnection::rows(const QByteArray& sql, const QList<SQLValue>& values)
{
    QList<SQLRow> result;
    forEachRow(sql, values, [&result](const SQLRow& row) { result.append(row); });
    return result;
}

qint64 SQLiteConnection::scalar(const QByteArray& sql, const QList<SQLValue>& values)
{
    const QList<SQLRow> result = rows(sql, values);
    if (result.isEmpty() || result.first().isEmpty())
        return 0;
    return parseInteger(result.first().firstValue());
}
