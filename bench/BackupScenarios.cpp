// Backup export, import into an empty library and preview, each in a fresh child process so that its
// peak memory is its own; and their raw baselines.
#include "LibraryGenerator.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "core/io/ArchiveFile.h"
#include "core/io/LibraryImport.h"
#include "core/model/LibraryJSON.h"
#include "core/store/DictionaryStore.h"
#include "core/support/TextRules.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Scenarios {

namespace {

// Store options whose clock returns LibraryGenerator::referenceTime on every call, so the times
// written during an export or import do not depend on when the benchmark runs, and the store runs
// and raw runs write the same times.
DictionaryStore::Options fixedClock()
{
    DictionaryStore::Options options;
    options.clock = [] { return LibraryGenerator::referenceTime; };
    return options;
}

// Deletes the database file together with its "-wal" and "-shm" files, so an import starts with no
// log or shared-memory file from an earlier run next to the new library. QFile::remove only
// returns false for a file that is absent, so removing a library that does not exist is harmless.
void removeLibrary(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// Throughput in decimal megabytes, rounded to whole numbers. For example, 50,000,000 bytes in 250
// ms gives 50 / 0.25 = 200 MB/s.
QString megabytesPerSecond(qint64 bytes, double ms)
{
    return QStringLiteral("%1 MB/s").arg(double(bytes) / 1e6 / (ms / 1000), 0, 'f', 0);
}

// The same for entries. For example, 20,000 entries in 400 ms gives 20,000 / 0.4 = 50000
// entries/s.
QString entriesPerSecond(qint64 entries, double ms)
{
    return QStringLiteral("%1 entries/s").arg(double(entries) / (ms / 1000), 0, 'f', 0);
}

// The raw export: the same two reads in one read transaction, written to a temporary file that is
// synchronised and renamed over the destination.
qint64 rawExport(const QString& libraryPath, const QString& destination)
{
    // The baseline reads through RawDatabase instead of the store, so no entry or collection
    // objects are built. Each payload column is copied as stored.
    RawDatabase raw(libraryPath);
    // The file is written beside the destination under a ".raw-tmp" suffix and renamed over it
    // only at the end. Because both paths are in the same folder, the destination holds either its
    // old contents or the finished file.
    const QByteArray temporary = (destination + QStringLiteral(".raw-tmp")).toUtf8();
    // Mode 0600 keeps the temporary file to its owner. O_TRUNC clears a temporary file left by an
    // earlier run. O_CLOEXEC keeps the descriptor out of child processes. fdopen then puts stdio
    // buffering over the descriptor.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FILE* file = fdopen(fd, "w");
    qint64 count = 0;
    // One transaction covers both SELECTs, so entries and collections are read from the same
    // snapshot of the library.
    raw.exec("BEGIN");
    // The envelope is written by hand around the stored payloads. Each payload already holds one
    // object's JSON, so rows are copied byte for byte without being parsed.
    std::fputs("{\"schemaVersion\":1,\"exportedAt\":\"2026-05-28T20:26:40Z\",\"entries\":[", file);
    raw.texts("SELECT payload FROM entries ORDER BY rowid", {}, [&](const char* text, int size) {
        // count also serves as the separator test: a comma goes before every entry except the
        // first. Its final value is the entry count that is returned.
        if (count++ > 0)
            std::fputc(',', file);
        std::fwrite(text, 1, size_t(size), file);
    });
    std::fputs("],\"collections\":[", file);
    // Collections are not counted, so a separate flag decides where their commas go.
    bool first = true;
    raw.texts("SELECT payload FROM collections ORDER BY rowid", {}, [&](const char* text, int size) {
        if (!first)
            std::fputc(',', file);
        first = false;
        std::fwrite(text, 1, size_t(size), file);
    });
    std::fputs("]}\n", file);
    // The stdio buffer must reach the descriptor before fsync, because fsync can only sync bytes
    // that have left the buffer. fclose then releases both the FILE and the descriptor.
    std::fflush(file);
    fsync(fd);
    std::fclose(file);
    // The read transaction ends only after the file is on disk. The rename comes last, so the
    // destination is replaced only by a complete file.
    raw.exec("COMMIT");
    ::rename(temporary.constData(), destination.toUtf8().constData());
    // The count covers entry rows only; collections are not included.
    return count;
}

// The raw import: the statements the stream import runs, with every value prepared in advance from
// the backup (so it holds the whole backup in memory, unlike the store).
qint64 rawImport(const QString& backup, const QString& libraryPath, double* ms)
{
    { DictionaryStore schema(libraryPath, false, fixedClock()); }
    // The store opened and closed just above creates the schema in the empty file. From here on,
    // values are only prepared. Each list holds one parameter list per entry for one statement
    // kind, and index i in every list belongs to the same entry.
    QList<QList<SQLValue>> upserts;
    QList<QList<SQLValue>> bodies;
    QList<QList<SQLValue>> histories;
    QList<QList<SQLValue>> titleChecks;
    QList<ReadingCollection> collections;
    // ArchiveFile::read calls the first callback for each entry and the second for each
    // collection. All of this runs before the timer starts, so the measured part below is SQL work
    // only.
    ArchiveFile::read(
        backup,
        [&](const Entry& stored) {
            // The entry is copied because its content is replaced by the validated form. The
            // content id is then set to the entry id, the same steps writeBackup takes before
            // serialising.
            Entry entry = stored;
            entry.content = stored.content.validated();
            entry.content.id = entry.id;
            // The payload is serialised once and used twice: as the entries row payload and as the
            // history snapshot.
            const QByteArray payload = LibraryJSON::bytes(entry.toJson());
            const EntryDraft& content = entry.content;
            // Fifteen values in the column order of the INSERT below. title_key comes from
            // TextRules::titleKey. The opened and deleted times become SQL NULL when they are
            // absent.
            upserts.append({SQLValue::text(entry.id), SQLValue::text(content.title), SQLValue::text(TextRules::titleKey(content.title)),
                            SQLValue::text(content.english), SQLValue::text(content.summary), SQLValue::text(content.category),
                            SQLValue::text(rawValue(content.kind)), SQLValue::text(rawValue(entry.mastery)),
                            SQLValue::integer(entry.favorite ? 1 : 0), SQLValue::real(entry.nextReviewAt),
                            SQLValue::real(entry.updatedAt),
                            entry.lastOpenedAt ? SQLValue::real(*entry.lastOpenedAt) : SQLValue::null(),
                            entry.deletedAt ? SQLValue::real(*entry.deletedAt) : SQLValue::null(),
                            SQLValue::integer(entry.revision), SQLValue::text(payload)});
            // Slot 0 holds a placeholder rowid. It is overwritten inside the timed loop once the
            // entry's real rowid is known.
            bodies.append({SQLValue::integer(0), SQLValue::text(entry.id), SQLValue::text(content.searchText())});
            // Each entry gets exactly one history row. Its action and actor are fixed strings and
            // its timestamp is referenceTime.
            histories.append({SQLValue::text(entry.id), SQLValue::text(QStringLiteral("import-backup")),
                              SQLValue::text(QStringLiteral("restore-backup")), SQLValue::real(LibraryGenerator::referenceTime),
                              SQLValue::text(payload)});
            // The title check binds the title key and the id. A trashed entry's list is emptied,
            // and the loop skips the check for an empty list, so trashed entries are never checked
            // against live titles.
            titleChecks.append({SQLValue::text(TextRules::titleKey(content.title)), SQLValue::text(entry.id)});
            if (entry.deletedAt)
                titleChecks.last().clear();
        },
        [&](const ReadingCollection& collection) { collections.append(collection); });

    // The database is opened only after the schema store above has been destroyed. The timer
    // covers only the work from BEGIN IMMEDIATE through the checkpoint.
    RawDatabase raw(libraryPath);
    *ms = Harness::onceMs([&] {
        // IMMEDIATE takes the write lock at the start, so the whole import runs as one write
        // transaction.
        raw.exec("BEGIN IMMEDIATE");
        // The result is discarded. Only the cost of reading every id is measured, and in the
        // emptied library this read returns no rows.
        raw.rows("SELECT id FROM entries");
        for (qsizetype i = 0; i < upserts.size(); ++i) {
            // The count is ignored; the query runs only so that its cost is included in the
            // measurement.
            if (!titleChecks.at(i).isEmpty())
                raw.scalar("SELECT COUNT(*) FROM entries WHERE title_key=? AND id!=? AND deleted_at IS NULL", titleChecks.at(i));
            raw.exec("INSERT INTO entries(id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,updated_at,"
                     "opened_at,deleted_at,revision,payload)\n"
                     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET\n"
                     "title=excluded.title,title_key=excluded.title_key,english=excluded.english,summary=excluded.summary,\n"
                     "category=excluded.category,kind=excluded.kind,mastery=excluded.mastery,favorite=excluded.favorite,\n"
                     "due_at=excluded.due_at,updated_at=excluded.updated_at,deleted_at=excluded.deleted_at,"
                     "revision=excluded.revision,payload=excluded.payload",
                     upserts.at(i));
            // The rowid is read back by id after the upsert, because the upsert does not return
            // it. If the backup repeats an id, this returns the existing row's rowid.
            const qint64 rowid = raw.scalar("SELECT rowid FROM entries WHERE id=?", {upserts.at(i).first()});
            // Any earlier full-text row under this rowid is deleted before the insert. As a
            // result, a repeated id still leaves only one full-text row for that entry.
            raw.exec("DELETE FROM entries_fts WHERE rowid=?", {SQLValue::integer(rowid)});
            bodies[i][0] = SQLValue::integer(rowid);
            raw.exec("INSERT INTO entries_fts(rowid,id,body) VALUES(?,?,?)", bodies.at(i));
            raw.exec("INSERT INTO history(entry_id,action,actor,timestamp,snapshot) VALUES(?,?,?,?,?)", histories.at(i));
        }
        for (const ReadingCollection& collection : std::as_const(collections)) {
            // The existence count is ignored. The upsert that follows handles both a new
            // collection and an existing one.
            raw.scalar("SELECT COUNT(*) FROM collections WHERE id=?", {SQLValue::text(collection.id)});
            raw.exec("INSERT INTO collections(id,title,payload) VALUES(?,?,?) ON CONFLICT(id) DO UPDATE SET "
                     "title=excluded.title,payload=excluded.payload",
                     {SQLValue::text(collection.id), SQLValue::text(collection.title), SQLValue::text(LibraryJSON::bytes(collection.toJson()))});
            // Membership is replaced as a whole: the old rows are deleted, then the ids are
            // inserted in their listed order.
            raw.exec("DELETE FROM collection_entries WHERE collection_id=?", {SQLValue::text(collection.id)});
            // Duplicate ids are skipped and positions stay consecutive. For example,
            // ["a","b","a","c"] inserts a at 0, b at 1 and c at 2. The generator draws collection
            // members with repetition, so duplicates do occur.
            QSet<QString> seen;
            qint64 position = 0;
            for (const QString& id : collection.entryIDs) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                raw.exec("INSERT INTO collection_entries(collection_id,entry_id,position) VALUES(?,?,?)",
                         {SQLValue::text(collection.id), SQLValue::text(id), SQLValue::integer(position++)});
            }
        }
        raw.exec("COMMIT");
        // A TRUNCATE checkpoint copies the log into the database and empties the WAL file. This
        // step is part of the measured time.
        raw.rows("PRAGMA wal_checkpoint(TRUNCATE)");
    });
    // The count covers every entry in the backup, trashed entries included.
    return upserts.size();
}

}

// arguments[0] names the scenario and the rest are paths. Each branch times its work once and
// prints a RESULT line through reportChild, then returns 0. An unknown name returns 1, and
// runChild treats that as a failure that ends the whole benchmark.
int child(const QStringList& arguments)
{
    const QString scenario = arguments.value(0);
    if (scenario == u"export") {
        // The arguments are the library, then the destination. The store is opened outside the
        // timed lambda, so opening it is not measured.
        DictionaryStore store(arguments.value(1), false, fixedClock());
        qint64 count = 0;
        const double ms = Harness::onceMs([&] { count = store.exportArchive(arguments.value(2)); });
        Harness::reportChild(ms, count);
        return 0;
    }
    if (scenario == u"raw-export") {
        qint64 count = 0;
        const double ms = Harness::onceMs([&] { count = rawExport(arguments.value(1), arguments.value(2)); });
        Harness::reportChild(ms, count);
        return 0;
    }
    if (scenario == u"import") {
        // The arguments are the backup, then the target library. The target is removed first, so
        // the store creates a fresh, empty library, and that creation is not timed.
        removeLibrary(arguments.value(2));
        DictionaryStore store(arguments.value(2), false, fixedClock());
        qint64 count = 0;
        const double ms = Harness::onceMs([&] {
            // An import that returns no result reports the created count of a default-constructed
            // ImportResult.
            count = store.importArchive(arguments.value(1), QStringLiteral("restore-backup")).value_or(ImportResult()).created;
        });
        // The log as the running application would keep it.
        std::printf("WAL %lld\n", static_cast<long long>(QFileInfo(arguments.value(2) + QStringLiteral("-wal")).size()));
        // runChild reads the WAL line printed just above into walBytes. Only this scenario prints
        // that line, so every other result keeps walBytes at 0.
        Harness::reportChild(ms, count);
        return 0;
    }
    if (scenario == u"raw-import") {
        // rawImport times only its SQL part and returns the time through ms, because its
        // preparation must stay outside the measurement.
        removeLibrary(arguments.value(2));
        double ms = 0;
        const qint64 count = rawImport(arguments.value(1), arguments.value(2), &ms);
        Harness::reportChild(ms, count);
        return 0;
    }
    if (scenario == u"preview") {
        qint64 count = 0;
        // The argument is the backup file. No library is opened.
        const double ms = Harness::onceMs([&] { count = LibraryImport::previewArchive(arguments.value(1)).value_or(ArchivePreview()).count; });
        Harness::reportChild(ms, count);
        return 0;
    }
    std::fprintf(stderr, "unknown child scenario %s\n", qPrintable(scenario));
    return 1;
}

// Each scenario runs in its own child process, the store version first and then the raw one, and
// each pair adds one table row. The preview reads the file written by the store export, and that
// file is deleted at the end.
void backups(const BenchLibrary& library, const QString& workFolder, Harness::Table& table)
{
    const QString n = QString::number(library.entries);
    const QString exported = workFolder + QStringLiteral("/export-") + n + QStringLiteral(".json");
    {
        const Harness::ChildResult ours = Harness::runChild({QStringLiteral("export"), library.libraryPath, exported});
        const qint64 bytes = QFileInfo(exported).size();
        // The raw export writes to a separate ".raw" path so it does not replace the store's file,
        // which the preview needs later. The raw file is deleted once its row is added.
        const Harness::ChildResult raw = Harness::runChild({QStringLiteral("raw-export"), library.libraryPath, exported + QStringLiteral(".raw")});
        // raw.ms fills both raw columns. The ratio uses the second of them. Both throughput
        // figures divide the size of the store's file.
        table.add({QStringLiteral("exportArchive(to:)"), library.entries, ours.ms, raw.ms, raw.ms, ours.peakMB,
                   megabytesPerSecond(bytes, ours.ms) + QStringLiteral(" (raw ") + megabytesPerSecond(bytes, raw.ms)
                       + QStringLiteral(", raw peak %1 MB)").arg(raw.peakMB, 0, 'f', 1)});
        QFile::remove(exported + QStringLiteral(".raw"));
    }
    {
        const QString target = workFolder + QStringLiteral("/restored-") + n + QStringLiteral(".sqlite");
        const Harness::ChildResult ours = Harness::runChild({QStringLiteral("import"), library.backupPath, target});
        // Both imports use the same target path. Each child removes the target first, so the raw
        // import also starts from an empty library. The store count is the number of created
        // entries; the raw count is every entry in the backup.
        const Harness::ChildResult raw = Harness::runChild({QStringLiteral("raw-import"), library.backupPath, target});
        table.add({QStringLiteral("importArchive(from:) into empty"), library.entries, ours.ms, raw.ms, raw.ms, ours.peakMB,
                   entriesPerSecond(ours.count, ours.ms) + QStringLiteral(" (raw ") + entriesPerSecond(raw.count, raw.ms)
                       + QStringLiteral("); WAL left %1 MB").arg(double(ours.walBytes) / 1e6, 0, 'f', 1)});
        removeLibrary(target);
    }
    {
        const Harness::ChildResult ours = Harness::runChild({QStringLiteral("preview"), exported});
        // There is no raw baseline for the preview. The empty optionals are shown as "-".
        table.add({QStringLiteral("previewArchive"), library.entries, ours.ms, {}, {}, ours.peakMB,
                   megabytesPerSecond(QFileInfo(exported).size(), ours.ms)});
    }
    QFile::remove(exported);
}

}
