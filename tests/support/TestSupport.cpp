#include "TestSupport.h"

#include "core/model/LibraryJSON.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace TestSupport {

void isolate()
{
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("VARNOLY_DATABASE");
}

SeedContent seedContent()
{
    QFile file(QStringLiteral(VARNOLY_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the seed file %s", VARNOLY_SEED_FILE);
    return SeedContent::fromJson(LibraryJSON::parse(QByteArrayView(file.readAll())));
}

TemporaryLibrary::TemporaryLibrary()
{
    m_path = m_dir.filePath(QStringLiteral("library.sqlite"));
}

std::unique_ptr<DictionaryStore> TemporaryLibrary::open(bool seed) const
{
    return open(seed, DictionaryStore::Options());
}

std::unique_ptr<DictionaryStore> TemporaryLibrary::open(bool seed, DictionaryStore::Options options) const
{
    return std::make_unique<DictionaryStore>(m_path, seed, std::move(options));
}

std::unique_ptr<DictionaryStore> TemporaryLibrary::open(const FakeClock& clock) const
{
    DictionaryStore::Options options;
    options.clock = clock.clock();
    return open(false, std::move(options));
}

OtherConnection::OtherConnection(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    sqlite3_busy_timeout(m_db, 5000);
}

OtherConnection::~OtherConnection()
{
    sqlite3_close(m_db);
}

bool OtherConnection::tryExec(const QString& sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    return result == SQLITE_OK;
}


namespace {

void failQuery(const QString& reason, const QString& sql)
{
    QTest::qFail(qPrintable(QStringLiteral("query failed (%1): %2").arg(reason, sql)), __FILE__, __LINE__);
}

// One result row of a query that must succeed and return a row; fails the running test otherwise.
class SingleRow {
public:
    SingleRow(sqlite3* db, const QString& sql) : m_sql(sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
            return;
        }
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            m_hasRow = true;
        else if (result == SQLITE_DONE)
            fail(QStringLiteral("no row"));
        else
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~SingleRow() { sqlite3_finalize(m_statement); }
    SingleRow(const SingleRow&) = delete;
    SingleRow& operator=(const SingleRow&) = delete;

    bool hasRow() const { return m_hasRow; }
    sqlite3_stmt* statement() const { return m_statement; }
    void fail(const QString& reason) const { failQuery(reason, m_sql); }

private:
    QString m_sql;
    sqlite3_stmt* m_statement = nullptr;
    bool m_hasRow = false;
};

}

void OtherConnection::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QStringLiteral("?");
        sqlite3_free(message);
        failQuery(text, sql);
    }
}

qint64 OtherConnection::scalar(const QString& sql)
{
    const SingleRow row(m_db, sql);
    if (!row.hasRow())
        return 0;
    if (sqlite3_column_type(row.statement(), 0) != SQLITE_INTEGER) {
        row.fail(QStringLiteral("the first column is not an integer"));
        return 0;
    }
    return sqlite3_column_int64(row.statement(), 0);
}

QString OtherConnection::text(const QString& sql)
{
    const SingleRow row(m_db, sql);
    if (!row.hasRow())
        return QString();
    const unsigned char* text = sqlite3_column_text(row.statement(), 0);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

EntryDraft draft(const QString& title, const QString& summary)
{
    EntryDraft d;
    d.title = title;
    d.summary = summary;
    return d;
}

namespace {

bool writeText(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// A mount namespace of this process's own, whose mounts no other process sees: as root directly, or
// else as root of a new user namespace (which only a single-threaded process may enter).
bool ownMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
        const QByteArray gid = QByteArray::number(qulonglong(::getgid()));
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny")
            || !writeText("/proc/self/uid_map", "0 " + uid + " 1") || !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}

std::optional<QString> inSecondMount(const QString& folder, const QString& alias, const std::function<QString()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        qFatal("fork");
    if (child == 0) {
        ::close(channel[0]);
        // The first byte tells whether the folder could be mounted.
        QByteArray answer = "-";
        if (ownMountNamespace()
            && ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(alias).constData(), nullptr, MS_BIND, nullptr) == 0)
            answer = "+" + body().toUtf8();
        const bool written = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer == "-")
        return std::nullopt;
    // A child that ended otherwise gives an answer no test expects.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !answer.startsWith('+'))
        return QStringLiteral("<the child process ended abnormally>");
    return QString::fromUtf8(answer.mid(1));
}

}
