#pragma once

#include "core/store/SeedContent.h"
#include "core/model/ArchivePreview.h"
#include "core/model/ChangeRecord.h"
#include "core/model/Entry.h"
#include "core/model/EntryPage.h"
#include "core/model/EntryPatch.h"
#include "core/model/ImportBatch.h"
#include "core/model/ImportResult.h"
#include "core/model/LibraryArchive.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryQuery.h"
#include "core/model/LibraryStats.h"
#include "core/model/ReadingCollection.h"
#include "core/sqlite/SQLiteConnection.h"
#include "core/support/Clock.h"

#include <QList>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class CollectionCache;
class SchemaIndexes;

// The handle of one open library file.
//
// Thread-safety: every public operation holds one recursive lock from its first access to the file
// until it returns, so the store may be called from any thread, and from inside another of its own
// operations. Every change runs in one "BEGIN IMMEDIATE" transaction and is rolled back as a whole on
// any failure. Another process (the agent server) may write the same file at any time: edits of an
// existing entry are checked against the revision the caller last saw.
class DictionaryStore {
public:
    struct Options {
        Clock clock = systemClock();
        // Loads the first-run content; the default reads the resource installed beside the executable.
        std::function<SeedContent()> loadSeed = [] { return SeedContent::load(); };
    };

    // VARNOLY_DATABASE when set and not empty (a leading "~" is the home folder), else
    // "Varnoly/library.sqlite" in the user's data folder.
    static QString defaultPath();

    // Opens (creating and migrating) the library at `path`, a file path or ":memory:". A new library is
    // filled from the seed content when `seed` is true, and marked initialised either way.
    DictionaryStore(const QString& path, bool seed);
    DictionaryStore(const QString& path, bool seed, Options options);
    ~DictionaryStore();

    DictionaryStore(const DictionaryStore&) = delete;
    DictionaryStore& operator=(const DictionaryStore&) = delete;

    const QString& path() const { return m_path; }

    // Whether the path still names the file this store opened. When it does not (the file was
    // replaced, moved or deleted), every change is refused with `fileGone()` and writes nothing, and the
    // first operation that finds it so closes the file: while this process holds the journal files
    // beside the path, another program that opens the file now there shares them with this one.
    // Safe to call from any thread without waiting for a running operation.
    bool pathNamesOpenedFile() const { return m_db->pathNamesOpenedFile(); }
    static LibraryError fileGone();
    // Closes the library file; every later operation fails ("词库连接已关闭", or `fileGone()` when the
    // file was swapped). Waits for a running operation. Used before the file now at the path is opened
    // in its place. After a swap, what this store committed goes into its own file first, unless
    // another program has written to the log beside the path since.
    void close();
    // Whether the file is still open: false once close() ran, or an operation found the file swapped.
    // Safe to call from any thread without waiting for a running operation.
    bool isOpen() const { return m_db->isOpen(); }

    // Every change empties the log, but a connection that is reading (the agent server's) holds back
    // the pages committed after its snapshot. While the log beside the path is not empty, this tries
    // again, so that no page of this file waits there for longer than between two calls; a file found
    // swapped is closed instead. `logIsEmpty()` tells whether a call has anything to do, without
    // waiting for a running operation. Never throws.
    void emptyLog() noexcept;
    bool logIsEmpty() const { return m_db->logIsEmpty(); }

    // Refuses a destination that names the open library or one of its journal files (through links
    // too), which writing an export there would destroy.
    void refuseLibraryFile(const QString& destinationPath) const;

    // The library's stable identifier, a lower-case UUID created on the first call.
    QString libraryIdentifier();
    // SQLite's data version of this connection: it changes when another connection commits.
    qint64 dataVersion();

    // Reading.
    Entry entry(const QString& id);
    EntryPage list(const LibraryQuery& query);
    // The same page from one snapshot. When its rows cost far less than its count (a search matching
    // many entries, whose first page is among the first matches in list order), `rows` gets them as
    // soon as they are read, before the count; it is called at most once, with the rows returned.
    EntryPage list(const LibraryQuery& query, const std::function<void(PageRows)>& rows);
    // Reads every body once through the memory map that searches too short for the full-text index read
    // through, a few milliseconds of reading per hold of the lock, so that the first such search of the
    // process does not pay for the first touch of every page. Returns when done, or early once `stop`
    // answers true. Reads nothing else.
    void warmUpBodyScans(const std::function<bool()>& stop);
    QList<ReadingCollection> collections(bool includeTrash);
    LibraryStats stats();
    QList<ChangeRecord> history(const QString& id, qint64 limit);

    // Changes.
    Entry create(const EntryDraft& draft, const QString& actor, const std::optional<QString>& collectionID = {});
    Entry update(const QString& id, const EntryPatch& patch, qint64 expectedRevision, const QString& actor);
    Entry trash(const QString& id, qint64 expectedRevision, const QString& actor);
    Entry restore(const QString& id, qint64 expectedRevision, const QString& actor);
    Entry recordReview(const QString& id, qint64 rating, qint64 expectedRevision, const QString& actor);
    Entry revert(const QString& id, qint64 historyID, qint64 expectedRevision, const QString& actor);
    void markOpened(const QString& id);
    qint64 emptyTrash(const QString& actor);
    // emptyTrash by its plain steps: every live entry and every history snapshot decoded, the entries
    // deleted with the member rows in place. Slower, the same file afterwards; kept to prove it so.
    qint64 emptyTrashReadingEveryRow(const QString& actor);

    // Imports and backups.
    ImportResult importBatch(const ImportBatch& batch, const QString& actor);
    ImportResult importArchive(const LibraryArchive& archive, const QString& actor);
    // No value when the file is not a backup at all.
    std::optional<ImportResult> importArchive(const QString& filePath, const QString& actor);
    // Streams a backup to `destinationPath`; returns the number of entries written.
    qint64 exportArchive(const QString& destinationPath);
    LibraryArchive exportArchive(bool includeTrash);
    qint64 exportArchive(const char*) = delete;

    // Runs `body`, whose reads of this store then all see one state of the library: one deferred read
    // transaction under the lock (inside a transaction already open, that one). `body` may call the
    // reading operations above, never a change.
    template <typename Body>
    auto readSnapshot(Body&& body) -> decltype(body())
    {
        return withReadTransaction(std::forward<Body>(body));
    }

    // How many reads were answered by the literal statements because the library file lacks an index
    // that the fast ones need.
    qint64 literalFallbacks() const { return m_literalFallbacks.load(); }

    // The clock the store reads every time from.
    double now() const { return m_clock(); }

private:
    void migrate();
    void firstRun(bool seed);
    void refreshTitleKeys();

    qint64 emptyTrashSteps(const QString& actor, bool everyRow);
    Entry createLocked(const EntryDraft& draft, const QString& actor);
    void validateTitle(const QString& title, const QString& excludingID);
    void validateRelations(const QStringList& relatedIDs, const QString& selfID);
    // With `keepSameSearchRow`, a full-text row that already holds the entry's id and search text is
    // left as it is rather than deleted and written again (the same row either way).
    void save(const Entry& entry, const QString& action, const QString& actor, bool keepSameSearchRow = false);
    void saveCollection(const ReadingCollection& collection);
    static QStringList unique(const QStringList& ids);
    ImportResult importLocked(const ImportBatch& batch, const QString& actor);
    // The steps shared by the revision-checked changes of one entry, in one write transaction: load,
    // check the revision, apply `ownStep`, validate, check title and relations, raise the revision,
    // stamp the update time and save with `action`.
    Entry changeEntry(const QString& id, qint64 expectedRevision, const QString& action, const QString& actor,
                      const std::function<void(Entry&)>& ownStep);

    // Runs `body` in one "BEGIN IMMEDIATE" transaction under the lock; any failure rolls back (a failed
    // rollback is ignored) and the first error is rethrown.
    template <typename Body>
    auto withWriteTransaction(Body&& body) -> decltype(body());
    // Runs `body` in one deferred "BEGIN" transaction, so that every read sees one snapshot; inside a
    // transaction already open it runs in that one.
    template <typename Body>
    auto withReadTransaction(Body&& body) -> decltype(body());
    template <typename Body>
    auto inTransaction(const char* begin, bool write, Body&& body) -> decltype(body());
    // Throws `fileGone()` when the path no longer names the opened file, and lets go of the file at
    // once unless a transaction is still to be rolled back.
    void requireOpenedFile();
    // After every change, committed or not: empties the log, or lets go of the file when it is gone.
    void afterChange() noexcept;

    QString m_path;
    std::unique_ptr<SQLiteConnection> m_db;
    mutable std::recursive_mutex m_lock;
    Clock m_clock;
    std::function<SeedContent()> m_loadSeed;
    std::atomic<qint64> m_literalFallbacks{0};
    std::unique_ptr<SchemaIndexes> m_schemaIndexes;
    std::unique_ptr<CollectionCache> m_collectionCache;
};

template <typename Body>
auto DictionaryStore::inTransaction(const char* begin, bool write, Body&& body) -> decltype(body())
{
    std::lock_guard guard(m_lock);
    if (write)
        requireOpenedFile();
    // Runs after the commit or the rollback.
    const auto afterwards = qScopeGuard([&] {
        if (write)
            afterChange();
    });
    m_db->execute(begin);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            if (write)
                requireOpenedFile();
            m_db->execute("COMMIT");
        } else {
            auto result = body();
            if (write)
                requireOpenedFile();
            m_db->execute("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            m_db->execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

template <typename Body>
auto DictionaryStore::withWriteTransaction(Body&& body) -> decltype(body())
{
    return inTransaction("BEGIN IMMEDIATE", true, std::forward<Body>(body));
}

template <typename Body>
auto DictionaryStore::withReadTransaction(Body&& body) -> decltype(body())
{
    std::lock_guard guard(m_lock);
    if (m_db->isInTransaction())
        return body();
    return inTransaction("BEGIN", false, std::forward<Body>(body));
}
