#include "TestSupport.h"

#include "core/model/LibraryJSON.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>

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

}
