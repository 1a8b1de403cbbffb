#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"
#include "core/store/CollectionCache.h"
#include "core/store/FastOrLiteral.h"
#include "core/support/TextRules.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace {

// Schema version 1. The agent server opens the same file: these texts must not change.
const char* const schemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS entries(\n"
    "  id TEXT PRIMARY KEY, title TEXT NOT NULL, title_key TEXT NOT NULL, english TEXT NOT NULL,\n"
    "  summary TEXT NOT NULL, category TEXT NOT NULL, kind TEXT NOT NULL, mastery TEXT NOT NULL,\n"
    "  favorite INTEGER NOT NULL, due_at REAL NOT NULL, updated_at REAL NOT NULL, opened_at REAL,\n"
    "  deleted_at REAL, revision INTEGER NOT NULL, payload TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS entries_title ON entries(title_key) WHERE deleted_at IS NULL",
    "CREATE INDEX IF NOT EXISTS entries_category ON entries(deleted_at,category,title_key)",
    "CREATE INDEX IF NOT EXISTS entries_due ON entries(deleted_at,due_at)",
    "CREATE INDEX IF NOT EXISTS entries_mastery ON entries(deleted_at,mastery)",
    "CREATE INDEX IF NOT EXISTS entries_favorite ON entries(deleted_at,favorite)",
    "CREATE INDEX IF NOT EXISTS entries_recent ON entries(deleted_at,opened_at DESC)",
    "CREATE VIRTUAL TABLE IF NOT EXISTS entries_fts USING fts5(id UNINDEXED, body, tokenize='trigram')",
    "CREATE TABLE IF NOT EXISTS collections(id TEXT PRIMARY KEY, title TEXT NOT NULL, payload TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS collection_entries(\n"
    "  collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE,\n"
    "  entry_id TEXT NOT NULL REFERENCES entries(id), position INTEGER NOT NULL,\n"
    "  PRIMARY KEY(collection_id,entry_id))",
    "CREATE INDEX IF NOT EXISTS collection_order ON collection_entries(collection_id,position)",
    "CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY,entry_id TEXT NOT NULL,action TEXT NOT NULL,"
    "actor TEXT NOT NULL, timestamp REAL NOT NULL,snapshot TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS history_entry ON history(entry_id,id DESC)",
    "PRAGMA user_version=1",
};

// The rule of the stored title keys: '2' since marks written as characters of their own are dropped.
const QByteArray titleKeyMarker = "'title-key-version','2'";

QString homeFolderOf(const QString& user)
{
    if (user.isEmpty())
        return QDir::homePath();
    const passwd* entry = getpwnam(user.toLocal8Bit().constData());
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

// "~" and "~user" at the start of a path name a home folder; anything else is left as it is.
QString expandTilde(const QString& path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = homeFolderOf(user);
    if (home.isEmpty())
        return path;
    return slash < 0 ? home : home + path.mid(slash);
}

}

QString DictionaryStore::defaultPath()
{
    const QString configured = qEnvironmentVariable("VARNOLY_DATABASE");
    if (!configured.isEmpty())
        return expandTilde(configured);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Varnoly/library.sqlite");
}

DictionaryStore::DictionaryStore(const QString& path, bool seed) : DictionaryStore(path, seed, Options()) {}

DictionaryStore::DictionaryStore(const QString& path, bool seed, Options options)
    : m_path(path),
      m_db(std::make_unique<SQLiteConnection>(path)),
      m_clock(options.clock ? std::move(options.clock) : systemClock()),
      m_loadSeed(std::move(options.loadSeed)),
      m_schemaIndexes(std::make_unique<SchemaIndexes>()),
      m_collectionCache(std::make_unique<CollectionCache>())
{
    migrate();
    if (m_db->scalar("SELECT COUNT(*) FROM metadata WHERE key='initialized'") == 0)
        withWriteTransaction([&] { firstRun(seed); });
    refreshTitleKeys();
}

DictionaryStore::~DictionaryStore() = default;

void DictionaryStore::migrate()
{
    const qint64 version = m_db->scalar("PRAGMA user_version");
    if (version > 1)
        throw LibraryError::invalid(QStringLiteral("这个词库由更新版本的岚页创建，请升级应用后再打开。"));
    if (version == 1)
        return;
    withWriteTransaction([&] {
        for (const char* statement : schemaStatements)
            m_db->execute(statement);
    });
}

void DictionaryStore::firstRun(bool seed)
{
    // Another process may have finished the first run since this opening looked.
    if (m_db->scalar("SELECT COUNT(*) FROM metadata WHERE key='initialized'") != 0)
        return;
    if (seed) {
        if (!m_loadSeed)
            throw LibraryError::invalid(QStringLiteral("应用包内的初始学习资料缺失，请重新下载完整应用。"));
        const SeedContent content = m_loadSeed();
        ImportBatch batch;
        batch.entries = content.entries;
        importLocked(batch, QStringLiteral("initial-notes"));
        saveCollection(content.collection);
    }
    m_db->execute("INSERT INTO metadata(key,value) VALUES('initialized','1')");
    m_db->execute("INSERT OR IGNORE INTO metadata(key,value) VALUES(" + titleKeyMarker + ")");
}

void DictionaryStore::refreshTitleKeys()
{
    // Title keys stored before marks written as characters of their own were dropped (decomposed
    // accents, "İ") are brought to today's rule once per library. Best effort: a library that cannot
    // take the write now (another process holds the lock) is refreshed at a later opening, and nothing
    // depends on it meanwhile but the duplicate check of those few titles.
    const QByteArray marked = "SELECT COUNT(*) FROM metadata WHERE key='title-key-version' AND value='2'";
    if (m_db->scalar(marked) > 0)
        return;
    try {
        withWriteTransaction([&] {
            if (m_db->scalar(marked) > 0)
                return;
            // Every row is read before any is written.
            const QList<SQLRow> rows = m_db->rows("SELECT rowid,title,title_key,deleted_at FROM entries");
            for (const SQLRow& row : rows) {
                const QString key = TextRules::titleKey(row.text("title"));
                if (key == row.text("title_key"))
                    continue;
                // Two live entries never share a key: a title whose new key another live entry holds
                // keeps its old one (and is refused as a duplicate when it is next saved).
                if (!row.contains("deleted_at")
                    && m_db->scalar("SELECT COUNT(*) FROM entries WHERE title_key=? AND deleted_at IS NULL",
                                    {SQLValue::text(key)})
                        > 0)
                    continue;
                m_db->execute("UPDATE entries SET title_key=? WHERE rowid=?",
                              {SQLValue::text(key), SQLValue::integer(row.text("rowid").toLongLong())});
            }
            m_db->execute("INSERT OR REPLACE INTO metadata(key,value) VALUES(" + titleKeyMarker + ")");
        });
    } catch (const LibraryError&) {
    }
}

QString DictionaryStore::libraryIdentifier()
{
    std::lock_guard guard(m_lock);
    const auto stored = [this]() -> std::optional<QString> {
        const QList<SQLRow> rows = m_db->rows("SELECT value FROM metadata WHERE key='library-id'");
        return rows.isEmpty() ? std::nullopt : rows.first().value("value");
    };
    // Read first: only a library without an identifier needs the write lock, which another process
    // may hold for a long time.
    if (const std::optional<QString> identifier = stored())
        return *identifier;
    return withWriteTransaction([&] {
        // Another process may have stored one since the read above.
        if (const std::optional<QString> identifier = stored())
            return *identifier;
        const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        m_db->execute("INSERT INTO metadata(key,value) VALUES('library-id',?)", {SQLValue::text(identifier)});
        return identifier;
    });
}

qint64 DictionaryStore::dataVersion()
{
    std::lock_guard guard(m_lock);
    // The poll is how a swap is noticed while the user only reads.
    requireOpenedFile();
    return m_db->scalar("PRAGMA data_version");
}

LibraryError DictionaryStore::fileGone()
{
    return LibraryError::database(QStringLiteral("词库文件已被移动、替换或删除，请刷新词库后重试。"));
}

void DictionaryStore::requireOpenedFile()
{
    if (m_db->pathNamesOpenedFile())
        return;
    if (!m_db->isInTransaction())
        m_db->close(fileGone().description());
    throw fileGone();
}

void DictionaryStore::afterChange() noexcept
{
    // After every change the log is emptied, so that no committed page of this file waits in it when
    // another file comes to stand at the path (SQLite would apply it there). A reader may hold some
    // back: emptyLog() tries again. When the file was swapped already, during this change, closing
    // gives the page this change committed to this store's own file.
    if (m_db->pathNamesOpenedFile())
        m_db->truncateLog();
    else
        m_db->close(fileGone().description());
}

void DictionaryStore::emptyLog() noexcept
{
    std::lock_guard guard(m_lock);
    if (!m_db->isOpen() || m_db->isInTransaction())
        return;
    if (!m_db->pathNamesOpenedFile())
        m_db->close(fileGone().description());
    else if (!m_db->logIsEmpty())
        m_db->truncateLog();
}

void DictionaryStore::close()
{
    std::lock_guard guard(m_lock);
    m_db->close(m_db->pathNamesOpenedFile() ? QString() : fileGone().description());
}
