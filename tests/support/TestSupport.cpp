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

void OtherConnection::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QByteArray text = message ? QByteArray(message) : QByteArray("?");
        sqlite3_free(message);
        QFAIL(text.constData());
    }
}

qint64 OtherConnection::scalar(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    qint64 value = 0;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

QString OtherConnection::text(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    }
    sqlite3_finalize(statement);
    return value;
}

EntryDraft draft(const QString& title, const QString& summary)
{
    EntryDraft d;
    d.title = title;
    d.summary = summary;
    return d;
}

}
