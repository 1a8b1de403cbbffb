/*
 * Builds, once per entry count, a generated backup and a library imported from it, and reuses both
 * in later runs. A ".ready" marker holding the id of an entry with a long history is written last.
 * A library is reused only when the marker opens and is non-empty and both files exist. Otherwise
 * everything is rebuilt: the backup is generated, imported through the store with a fixed clock,
 * and one entry is updated 300 times. Then every entry gets one more history row by direct SQL,
 * and the log is checkpointed.
 */
#include "BenchLibrary.h"

#include "LibraryGenerator.h"

#include "core/store/DictionaryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Runs one statement through sqlite3_exec. On any error it prints the statement and SQLite's
// message, frees the message and ends the process with status 2.
void run(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "generator: %s: %s\n", sql, message ? message : "?");
        sqlite3_free(message);
        std::exit(2);
    }
}

}

BenchLibrary BenchLibrary::prepare(const QString& folder, qint64 entries)
{
    QDir().mkpath(folder);
    BenchLibrary library;
    library.entries = entries;
    const QString stem = folder + QStringLiteral("/library-") + QString::number(entries);
    library.backupPath = stem + QStringLiteral(".json");
    library.libraryPath = stem + QStringLiteral(".sqlite");
    const QString marker = stem + QStringLiteral(".ready");

    QFile ready(marker);
    if (ready.open(QIODevice::ReadOnly) && QFile::exists(library.backupPath) && QFile::exists(library.libraryPath)) {
        library.historyEntryID = QString::fromUtf8(ready.readAll()).trimmed();
        if (!library.historyEntryID.isEmpty())
            return library;
    }
    ready.close();

    std::fprintf(stderr, "Generating a library of %lld entries in %s (reused by later runs)...\n",
                 static_cast<long long>(entries), qPrintable(folder));
    QElapsedTimer timer;
    timer.start();
    // A partial library left by an interrupted run is removed along with its log files. The marker
    // is removed too, so a failure partway through leaves nothing that passes the reuse check.
    for (const QString& suffix : {QStringLiteral(""), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(library.libraryPath + suffix);
    QFile::remove(marker);
    QString error;
    // The seed depends on the entry count, so each library size gets its own fixed content, and
    // regenerating it reproduces the same backup.
    if (!LibraryGenerator::writeBackup(library.backupPath, entries, 0x5EED0000u + quint64(entries), &error)) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(error));
        std::exit(2);
    }
    {
        DictionaryStore::Options options;
        options.clock = [] { return LibraryGenerator::referenceTime; };
        DictionaryStore store(library.libraryPath, false, options);
        store.importArchive(library.backupPath, QStringLiteral("restore-backup"));
        // One entry with a long history.
        Entry entry = store.list(LibraryQuery()).entries.isEmpty()
            ? Entry()
            : store.entry(store.list(LibraryQuery()).entries.first().id);
        library.historyEntryID = entry.id;
        // Each update passes the revision returned by the previous update. The loop does nothing
        // when the library has no entries.
        for (int i = 0; i < 300 && !entry.id.isEmpty(); ++i) {
            EntryPatch patch;
            patch.personalNote = QStringLiteral("第 ") + QString::number(i) + QStringLiteral(" 次补充。");
            entry = store.update(entry.id, patch, entry.revision, QStringLiteral("desktop"));
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(library.libraryPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "generator: cannot open %s\n", qPrintable(library.libraryPath));
        std::exit(2);
    }
    // A second history row per entry, as one edit after the import would leave.
    run(db, "INSERT INTO history(entry_id,action,actor,timestamp,snapshot) "
            "SELECT id,'update','desktop',updated_at,payload FROM entries ORDER BY rowid");
    // Empties the log file, so the benchmarks start from a library with no pending WAL content.
    run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    if (!ready.open(QIODevice::WriteOnly | QIODevice::Truncate) || ready.write(library.historyEntryID.toUtf8()) < 0) {
        std::fprintf(stderr, "generator: cannot write %s\n", qPrintable(marker));
        std::exit(2);
    }
    std::fprintf(stderr, "Generated in %.1f s.\n", double(timer.elapsed()) / 1000.0);
    return library;
}
