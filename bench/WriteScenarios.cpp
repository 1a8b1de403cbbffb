// Changes, the note import and emptying the trash, on a copy of the library made for this run; and the
// Markdown note parser.
#include "LibraryGenerator.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "core/io/LibraryImport.h"
#include "core/model/LibraryJSON.h"
#include "core/store/DictionaryStore.h"
#include "core/support/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace Scenarios {

namespace {

// Both the store's clock and the raw history rows use this time, so the timestamps of the two
// paths match.
const double now = LibraryGenerator::referenceTime;

DictionaryStore::Options fixedClock()
{
    DictionaryStore::Options options;
    options.clock = [] { return now; };
    return options;
}

// The note fixtures of the tests, in name order, joined again and again until they make `bytes`.
QString realNotes(qint64 bytes)
{
    // The fixture folder is a path fixed at build time; files are read in name order so the joined
    // text is the same on every run.
    const QDir folder(QStringLiteral(VARNOLY_NOTE_FIXTURES_DIR));
    QString once;
    for (const QString& name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        // An unreadable fixture ends the process with code 2, the same code copyOf uses.
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            std::exit(2);
        }
        once += QString::fromUtf8(file.readAll()) + u'\n';
    }
    // The target is measured in UTF-8 bytes, while reserve counts UTF-16 characters, so the
    // reservation is only an estimate.
    const qint64 size = once.toUtf8().size();
    QString text;
    text.reserve(once.size() * (bytes / size + 1));
    // Whole copies are added until the target is reached or passed. With 1.2 MB per copy and 5 MB
    // wanted, copies are added at 0, 1.2, 2.4, 3.6 and 4.8 MB, giving 6 MB.
    for (qint64 written = 0; written < bytes; written += size)
        text += once;
    return text;
}

QString copyOf(const QString& source, const QString& target)
{
    // Removes the database, WAL and shared-memory files of any earlier target, so a stale log
    // cannot be replayed onto the new copy.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    if (!QFile::copy(source, target)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        std::exit(2);
    }
    // A WAL of the source holds committed pages too.
    if (QFile::exists(source + QStringLiteral("-wal")))
        QFile::copy(source + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    // Returns the target path so a caller can copy and take the path in one expression.
    return target;
}

// The statements `save` runs for one entry, values prepared in advance.
struct SaveValues {
    // Fifteen values, in the order of the fifteen placeholders of the INSERT in rawSave.
    QList<SQLValue> upsert;
    QList<SQLValue> id;
    // Slot 0 holds a placeholder rowid that rawSave replaces once the entry's real rowid is known.
    QList<SQLValue> body;  // rowid placeholder first
    QList<SQLValue> history;
};

SaveValues saveValues(const Entry& entry, const char* action, const char* actor)
{
    // The payload is serialized once and used both for the entry row and for the history snapshot.
    const QByteArray payload = LibraryJSON::bytes(entry.toJson());
    const EntryDraft& content = entry.content;
    SaveValues values;
    values.upsert = {SQLValue::text(entry.id), SQLValue::text(content.title), SQLValue::text(TextRules::titleKey(content.title)),
                     SQLValue::text(content.english), SQLValue::text(content.summary), SQLValue::text(content.category),
                     SQLValue::text(rawValue(content.kind)), SQLValue::text(rawValue(entry.mastery)),
                     SQLValue::integer(entry.favorite ? 1 : 0), SQLValue::real(entry.nextReviewAt), SQLValue::real(entry.updatedAt),
                     entry.lastOpenedAt ? SQLValue::real(*entry.lastOpenedAt) : SQLValue::null(),
                     entry.deletedAt ? SQLValue::real(*entry.deletedAt) : SQLValue::null(), SQLValue::integer(entry.revision),
                     SQLValue::text(payload)};
    values.id = {SQLValue::text(entry.id)};
    // The 0 is a placeholder for the rowid, which is not known until the upsert has run.
    values.body = {SQLValue::integer(0), SQLValue::text(entry.id), SQLValue::text(content.searchText())};
    values.history = {SQLValue::text(entry.id), SQLValue::text(QString::fromLatin1(action)),
                      SQLValue::text(QString::fromLatin1(actor)), SQLValue::real(now), SQLValue::text(payload)};
    return values;
}

// Upserts the entry, then replaces its full-text row and adds a history row. All steps must run
// inside the caller's transaction, because rawSave itself does not open one.
void rawSave(RawDatabase& raw, SaveValues& values)
{
    raw.exec("INSERT INTO entries(id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,updated_at,"
             "opened_at,deleted_at,revision,payload)\n"
             "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET\n"
             "title=excluded.title,title_key=excluded.title_key,english=excluded.english,summary=excluded.summary,\n"
             "category=excluded.category,kind=excluded.kind,mastery=excluded.mastery,favorite=excluded.favorite,\n"
             "due_at=excluded.due_at,updated_at=excluded.updated_at,deleted_at=excluded.deleted_at,"
             "revision=excluded.revision,payload=excluded.payload",
             values.upsert);
    // The rowid is read after the upsert because an update keeps the existing row's rowid rather
    // than creating a new one.
    const qint64 rowid = raw.scalar("SELECT rowid FROM entries WHERE id=?", values.id);
    // The old full-text row is deleted before the insert at the same rowid, so an update does not
    // collide with it.
    raw.exec("DELETE FROM entries_fts WHERE rowid=?", {SQLValue::integer(rowid)});
    values.body[0] = SQLValue::integer(rowid);
    raw.exec("INSERT INTO entries_fts(rowid,id,body) VALUES(?,?,?)", values.body);
    raw.exec("INSERT INTO history(entry_id,action,actor,timestamp,snapshot) VALUES(?,?,?,?,?)", values.history);
}

// Counts live entries with the same title key other than this one, then runs one id lookup per
// related id.
void rawCheckTitle(RawDatabase& raw, const Entry& entry)
{
    raw.scalar("SELECT COUNT(*) FROM entries WHERE title_key=? AND id!=? AND deleted_at IS NULL",
               {SQLValue::text(TextRules::titleKey(entry.content.title)), SQLValue::text(entry.id)});
    for (const QString& related : entry.content.relatedIDs)
        raw.scalar("SELECT COUNT(*) FROM entries WHERE id=?", {SQLValue::text(related)});
}

// A new entry is created, updated and due at now; everything else keeps its default value.
Entry newEntry(const EntryDraft& draft, const QString& id)
{
    Entry entry;
    entry.id = id;
    entry.content = draft.validated();
    entry.content.id = id;
    entry.createdAt = entry.updatedAt = entry.nextReviewAt = now;
    return entry;
}

// Returns 0 when the file is missing, for example a WAL that a checkpoint has already removed.
qint64 fileSize(const QString& path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
}

// Forty changes per kind, so each median is taken over 40 samples.
constexpr int changes = 40;

// Per-change medians of `create`, `update` and `recordReview`, each against its raw statements.
void changeScenarios(const BenchLibrary& library, const QString& path, Harness::Table& table)
{
    // The store and the raw connection share one copy of the library file.
    DictionaryStore store(path, false, fixedClock());
    RawDatabase raw(path);
    QList<Entry> targets;
    LibraryQuery query;
    query.limit = 200;
    for (const EntrySummary& summary : store.list(query).entries)
        targets.append(store.entry(summary.id));
    // Eighty drafts: the store creates the first 40 and the raw path the last 40, under its own
    // bench-create ids, so the two never insert the same entry.
    const QList<EntryDraft> drafts = LibraryGenerator::drafts(changes * 2, 0xC0FFEE);

    // create
    {
        QList<double> ours;
        QList<double> rawTimes;
        for (int i = 0; i < changes; ++i)
            ours.append(Harness::onceMs([&] { store.create(drafts.at(i), QStringLiteral("desktop")); }));
        for (int i = changes; i < changes * 2; ++i) {
            const Entry entry = newEntry(drafts.at(i), QStringLiteral("bench-create-%1").arg(i));
            SaveValues values = saveValues(entry, "create", "desktop");
            rawTimes.append(Harness::onceMs([&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.scalar("SELECT COUNT(*) FROM entries WHERE id=?", values.id);
                rawCheckTitle(raw, entry);
                rawSave(raw, values);
                raw.exec("COMMIT");
            }));
        }
        // The raw median is put into both raw columns, because there is only one raw form.
        table.add({QStringLiteral("create (per change)"), library.entries, Harness::median(ours), Harness::median(rawTimes), Harness::median(rawTimes), {}, {}});
    }
    // update and recordReview: the same entries, changed through the store and then raw.
    for (const bool review : {false, true}) {
        QList<double> ours;
        QList<double> rawTimes;
        // Each pass first changes the target through the store, which moves it to a new revision,
        // and then changes it raw at the revision after that.
        for (int i = 0; i < changes; ++i) {
            Entry& target = targets[i];
            if (review) {
                // The store's revision check needs the current revision; after the update pass,
                // target holds the revision the raw write left, so recordReview is checked against
                // that.
                ours.append(Harness::onceMs([&] { target = store.recordReview(target.id, 2, target.revision, QStringLiteral("desktop")); }));
            } else {
                EntryPatch patch;
                patch.summary = target.content.summary + QStringLiteral("（补充）");
                ours.append(Harness::onceMs([&] { target = store.update(target.id, patch, target.revision, QStringLiteral("desktop")); }));
            }
            // The raw change writes revision + 1 with an extra character in the summary, so the
            // row really does change.
            Entry next = target;
            next.revision += 1;
            next.content.summary += QStringLiteral("。");
            SaveValues values = saveValues(next, review ? "review" : "update", "desktop");
            rawTimes.append(Harness::onceMs([&] {
                raw.exec("BEGIN IMMEDIATE");
                // The raw update reads the current payload first, then checks the title and saves.
                raw.rows("SELECT payload FROM entries WHERE id=?", values.id);
                rawCheckTitle(raw, next);
                rawSave(raw, values);
                raw.exec("COMMIT");
            }));
            // The target is set to the raw result, so the next pass starts from the revision that
            // is in the file.
            target = next;
        }
        table.add({review ? QStringLiteral("recordReview (per change)") : QStringLiteral("update (per change)"), library.entries,
                   Harness::median(ours), Harness::median(rawTimes), Harness::median(rawTimes), {}, {}});
    }
}

// What the agent server's reads cost the window's changes: an update while another connection holds a
// read (its checkpoint cannot empty the log) against the same update with no reader, and the poll pass's
// retry: a look at the log while it is empty, and the checkpoint once the reader is done.
void readerScenarios(const BenchLibrary& library, const QString& path, Harness::Table& table)
{
    // The store writes, while a separate raw connection plays the reader that holds a snapshot.
    DictionaryStore store(path, false, fixedClock());
    RawDatabase reader(path);
    QList<Entry> targets;
    LibraryQuery query;
    // Forty entries from offset 500, so they do not overlap the first 200 that changeScenarios
    // changed.
    query.limit = changes;
    query.offset = 500;
    for (const EntrySummary& summary : store.list(query).entries)
        targets.append(store.entry(summary.id));
    // Each call updates the entry and stores the result in target, so the next update of the same
    // entry passes the revision check.
    const auto update = [&](Entry& target) {
        EntryPatch patch;
        patch.personalNote = target.content.personalNote + QStringLiteral("再读一遍。");
        return Harness::onceMs([&] { target = store.update(target.id, patch, target.revision, QStringLiteral("desktop")); });
    };

    QList<double> alone, held, looks, retries;
    qint64 heldLog = 0;
    for (Entry& target : targets) {
        alone.append(update(target));
        // After an update with no reader, the log is expected to be empty; otherwise the run
        // aborts.
        looks.append(Harness::onceMs([&] {
            if (!store.logIsEmpty())
                std::abort();
        }));
        // A deferred BEGIN only takes its snapshot at the first read, so the SELECT is what makes
        // the reader hold it during the update.
        reader.exec("BEGIN");
        reader.rows("SELECT COUNT(*) FROM metadata");
        held.append(update(target));
        // Records the largest WAL size seen while a reader was active.
        heldLog = std::max(heldLog, fileSize(path + QStringLiteral("-wal")));
        reader.exec("COMMIT");
        // Once the reader commits, emptyLog is timed, and the log must be empty afterwards or the
        // run aborts.
        retries.append(Harness::onceMs([&] { store.emptyLog(); }));
        if (!store.logIsEmpty())
            std::abort();
    }
    table.add({QStringLiteral("update, agent reading (per change)"), library.entries, Harness::median(held),
               Harness::median(alone), Harness::median(alone), {},
               QStringLiteral("raw = the same update, nobody reading; log held %1 KB").arg(double(heldLog) / 1024, 0, 'f', 0)});
    table.add({QStringLiteral("poll pass, log empty (per pass)"), library.entries, Harness::median(looks), {}, {}, {},
               QStringLiteral("a look at the log beside the file")});
    table.add({QStringLiteral("poll pass, emptying a held change"), library.entries, Harness::median(retries), {}, {}, {},
               QStringLiteral("the checkpoint an agent's read held back")});
}

}

void writes(const BenchLibrary& library, const QString& workFolder, Harness::Table& table)
{
    // Both change groups run on the same copy, and readerScenarios sees the entries that
    // changeScenarios added.
    const QString work = copyOf(library.libraryPath, workFolder + QStringLiteral("/changes.sqlite"));
    changeScenarios(library, work, table);
    readerScenarios(library, work, table);

    // importBatch of 10,000 drafts into an empty library, against the statements of the import.
    if (library.entries == 10'000) {
        const QList<EntryDraft> drafts = LibraryGenerator::drafts(10'000, 0xBA7C4);
        ImportBatch batch;
        batch.entries = drafts;
        const QString oursPath = workFolder + QStringLiteral("/import-batch.sqlite");
        const QString rawPath = workFolder + QStringLiteral("/import-batch-raw.sqlite");
        // Removes leftovers of earlier runs, so both imports start from empty files.
        for (const QString& path : {oursPath, rawPath}) {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(path + suffix);
        }
        double ours = 0;
        qint64 wal = 0;
        {
            DictionaryStore store(oursPath, false, fixedClock());
            ours = Harness::onceMs([&] { store.importBatch(batch, QStringLiteral("import")); });
            // The WAL is measured while the store is still open, before its destructor can
            // checkpoint or remove the file.
            wal = fileSize(oursPath + QStringLiteral("-wal"));
        }
        { DictionaryStore schema(rawPath, false, fixedClock()); }
        QList<SaveValues> values;
        // All values are built before the timed part, so serialization is not measured on the raw
        // side.
        for (qsizetype i = 0; i < drafts.size(); ++i)
            values.append(saveValues(newEntry(drafts.at(i), QStringLiteral("raw-%1").arg(i)), "create", "import"));
        RawDatabase raw(rawPath);
        const double rawMs = Harness::onceMs([&] {
            raw.exec("BEGIN IMMEDIATE");
            // The reads of existing ids and title keys stand for the import's duplicate checks
            // before any row is written.
            raw.rows("SELECT id FROM entries");
            raw.rows("SELECT title_key,id FROM entries WHERE deleted_at IS NULL");
            for (SaveValues& entry : values)
                rawSave(raw, entry);
            raw.exec("COMMIT");
            // A TRUNCATE checkpoint empties the WAL and resets it to zero bytes, so the raw time
            // includes writing pages back into the database.
            raw.rows("PRAGMA wal_checkpoint(TRUNCATE)");
        });
        // The rates are entries per second, for example 10,000 entries in 2000 ms gives 5000/s;
        // the WAL size is in decimal megabytes.
        table.add({QStringLiteral("importBatch 10,000 drafts"), 10'000, ours, rawMs, rawMs, {},
                   QStringLiteral("%1 vs %2 entries/s; WAL left %3 MB")
                       .arg(10'000.0 / ours * 1000, 0, 'f', 0)
                       .arg(10'000.0 / rawMs * 1000, 0, 'f', 0)
                       .arg(double(wal) / 1e6, 0, 'f', 1)});
    }

    // emptyTrash with the library's 10% in the trash; the raw form is its deletes (a lower bound: it
    // leaves out rewriting the relations to purged entries).
    {
        double ours = 0;
        qint64 purged = 0;
        {
            // The store empties the trash on the working copy, which also contains the entries
            // added above.
            DictionaryStore store(work, false, fixedClock());
            ours = Harness::onceMs([&] { purged = store.emptyTrash(QStringLiteral("desktop")); });
        }
        // The deletes as given, and with the remaining member rows set aside while the entries go (no
        // foreign-key check then scans collection_entries) and a larger page cache, each on a fresh copy.
        const auto rawDeletes = [&](const QString& name, bool setAside) {
            // Each raw form gets a new copy of the original library, so it starts from the same
            // trash and the two forms do not affect each other.
            const QString rawWork = copyOf(library.libraryPath, workFolder + name);
            RawDatabase raw(rawWork);
            if (setAside)
                raw.exec("PRAGMA cache_size=-262144");  // 256 MB
            const double ms = Harness::onceMs([&] {
                raw.exec("BEGIN IMMEDIATE");
                raw.rows("SELECT id FROM entries WHERE deleted_at IS NOT NULL");
                // Rows that point at trashed entries are deleted before the entries themselves,
                // because foreign keys are switched on for this connection.
                raw.exec("DELETE FROM history WHERE entry_id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");
                raw.exec("DELETE FROM entries_fts WHERE id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");
                raw.exec("DELETE FROM collection_entries WHERE entry_id IN (SELECT id FROM entries WHERE deleted_at IS NOT NULL)");
                if (setAside) {
                    // Keeps each remaining member row with its rowid, so the reinsert below
                    // restores the table exactly as it was.
                    raw.exec("CREATE TEMP TABLE kept AS SELECT rowid AS r,collection_id,entry_id,position FROM collection_entries");
                    raw.exec("DELETE FROM collection_entries");
                }
                raw.exec("DELETE FROM entries WHERE deleted_at IS NOT NULL");
                if (setAside)
                    raw.exec("INSERT INTO collection_entries(rowid,collection_id,entry_id,position) SELECT * FROM kept ORDER BY r");
                raw.exec("COMMIT");
            });
            return std::pair(ms, rawWork);
        };
        const auto [literalMs, literalWork] = rawDeletes(QStringLiteral("/trash-raw.sqlite"), false);
        const auto [fastMs, fastWork] = rawDeletes(QStringLiteral("/trash-raw-fast.sqlite"), true);
        table.add({QStringLiteral("emptyTrash (10% trashed)"), library.entries, ours, literalMs, fastMs, {},
                   QStringLiteral("%1 purged").arg(purged)});
        // All three working copies and their WAL and shared-memory files are removed.
        for (const QString& path : {work, literalWork, fastWork}) {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(path + suffix);
        }
    }
}

void notes(const QString& workFolder, Harness::Table& table)
{
    // Generated notes of 10,000,000 bytes from a fixed seed, so every run parses the same text.
    const QString text = LibraryGenerator::markdownNotes(10'000'000, 0x40735);
    const QString path = workFolder + QStringLiteral("/notes.md");
    QFile file(path);
    // The file is written for later inspection only; the timing parses the text already in memory.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    qsizetype drafts = 0;
    const double ms = Harness::medianMs([&] { drafts = LibraryImport::parseMarkdown(text).entries.size(); }, 3, 5, 1);
    table.add({QStringLiteral("parseMarkdown 10 MB"), 0, ms, {}, {}, {},
               QStringLiteral("%1 drafts, %2 MB/s").arg(drafts).arg(10.0 / (ms / 1000), 0, 'f', 1)});

    // Notes as people write them (tables, quotes, LaTeX, HTML, links, CRLF): the test fixtures, joined
    // until they make 5 MB.
    const QString joined = realNotes(5'000'000);
    qsizetype read = 0;
    const double realMs = Harness::medianMs([&] {
        const NoteReading reading = LibraryImport::readMarkdown(joined);
        // Counts the drafts when a batch came back, and otherwise the number of refused notes.
        read = reading.batch ? reading.batch->entries.size() : reading.refused.size();
    }, 3, 9, 1);
    // The rate uses the actual UTF-8 size of the joined text, which can be above the 5 MB target.
    const double megabytes = double(joined.toUtf8().size()) / 1'000'000;
    table.add({QStringLiteral("readMarkdown 5 MB of real notes"), 0, realMs, {}, {}, {},
               QStringLiteral("%1 entries, %2 MB/s").arg(read).arg(megabytes / (realMs / 1000), 0, 'f', 1)});
}

}
