/*
 * Drives the desktop side of the soak. A Desktop object rolls one random operation per step from a
 * seeded generator and runs it through the shared store inside SoakRecord::attempt. Each success
 * is reported as a Change so the history can be checked afterwards. It keeps its own view of every
 * entry's revision and trash state in m_seen, which is refilled from a raw connection every 20
 * steps and after emptying the trash, and updated from each entry the store hands back. runDesktop
 * runs a reader thread beside the Desktop loop, stops it through an atomic flag, joins it, then
 * merges that thread's failures and read counts into the returned figures.
 */
#include "SoakDesktop.h"

#include "RawConnection.h"
#include "SoakChecks.h"

#include "core/io/ArchiveFile.h"
#include "core/io/LibraryImport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/store/DictionaryStore.h"
#include "core/support/DescribedError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <QThread>

#include <atomic>
#include <random>
#include <thread>

namespace {

// The actor passed on every desktop write; report copies it into each Change so the history rows
// can be matched to this process.
const QString actor = QStringLiteral("desktop");

// One entry as this process last saw it; the agent process may have moved it on since, which is
// what makes conflicts possible.
struct Seen {
    qint64 revision = 0;
    bool trashed = false;
};

class Desktop {
public:
    // m_reader opens the store's file through a separate raw connection, used only by lookAgain.
    // The backups and scratch subfolders receive the files that attemptExport and
    // attemptImportBackup write.
    Desktop(DictionaryStore& store, const QString& folder, quint64 seed, SoakRecord& record, QStringList& failures)
        : m_store(store), m_folder(folder), m_reader(store.path()), m_random(seed), m_record(record), m_failures(failures)
    {
        QDir(folder).mkpath(QStringLiteral("backups"));
        QDir(folder).mkpath(QStringLiteral("scratch"));
    }

    // Steps until clock.elapsed() reaches seconds * 1000 ms; for example, 0.5 seconds stops at the
    // first check at or after 500 ms. Time is checked only between steps, so a long step can run
    // past the limit.
    DesktopFigures run(double seconds)
    {
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; clock.elapsed() < qint64(seconds * 1000); ++step) {
            // Step 0 re-reads too, so m_seen is filled before the first pick. After that the view
            // is refreshed every 20 steps.
            if (step % 20 == 0)
                m_record.attempt(QStringLiteral("read"), [&] { lookAgain(); });
            this->step();
        }
        return m_figures;
    }

private:
    // A roll from 0 to 99 from the seeded generator, used as a percentage by step and
    // attemptUpdate.
    int percent() { return int(m_random() % 100); }

    // What the desktop knows of the library: every entry's revision and trash state as last seen.
    void lookAgain()
    {
        // Cleared first so that entries purged since the last read drop out of the view instead of
        // being picked again.
        m_seen.clear();
        // The third column is 1 for a trashed entry and 0 otherwise. The read goes through the raw
        // connection, not through the store.
        for (const RawConnection::Row& row : m_reader.run("SELECT id,revision,deleted_at IS NOT NULL FROM entries"))
            m_seen.insert(QString::fromUtf8(*row.at(0)), {row.at(1)->toLongLong(), row.at(2)->toInt() != 0});
    }

    // With no argument, any seen entry matches; true matches only trashed entries and false only
    // live ones. Returns nullopt when nothing matches, for example when nothing is in the trash.
    std::optional<QString> pick(std::optional<bool> trashed = std::nullopt)
    {
        QStringList matching;
        for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
            if (!trashed || it->trashed == *trashed)
                matching.append(it.key());
        }
        if (matching.isEmpty())
            return std::nullopt;
        // A uniform draw among the matches; the hash's iteration order does not matter here.
        return matching.at(qsizetype(m_random() % quint64(matching.size())));
    }

    // Records the entry's revision and whether deletedAt is set, so later edits start from this
    // revision.
    void saw(const Entry& entry) { m_seen.insert(entry.id, {entry.revision, entry.deletedAt.has_value()}); }

    // Updates m_seen before recording, so the next step expects the revision just returned. The
    // payload is the entry's JSON bytes, which the history check compares against.
    void report(const Entry& entry, const QString& action)
    {
        saw(entry);
        m_record.changed({entry.id, entry.revision, action, actor, LibraryJSON::bytes(entry.toJson())});
    }

    // Relations to one or two entries that exist (only this process deletes entries).
    QStringList someRelations(const QString& except)
    {
        QStringList ids;
        // Two draws, each dropped if nothing is seen, if it equals `except`, or if it repeats the
        // first. The result therefore holds 0, 1 or 2 ids.
        for (int i = 0; i < 2; ++i) {
            if (const std::optional<QString> id = pick(); id && *id != except && !ids.contains(*id))
                ids.append(*id);
        }
        return ids;
    }

    void step()
    {
        // Rolls map to operations as follows: 0–9 update as seen, 10–15 stale update, 16–27
        // review, 28–33 trash, 34–38 restore, 39–43 revert, 44–52 create, 53–56 mark opened, 57–60
        // note batch, 61–62 backup import, 63–65 export, 66–67 empty trash, 68–75 plain reads, and
        // 76–99 update after a fresh read.
        const int roll = percent();
        if (roll < 10) {
            // Edit from the copy as last seen, which the agent may have changed meanwhile.
            if (const std::optional<QString> id = pick(false))
                attemptUpdate(QStringLiteral("update-as-seen"), *id, m_seen.value(*id).revision);
        } else if (roll < 16) {
            // Edit from a copy one revision behind: always a conflict.
            if (const std::optional<QString> id = pick(false); id && m_seen.value(*id).revision > 1)
                attemptUpdate(QStringLiteral("update-stale"), *id, m_seen.value(*id).revision - 1);
        } else if (roll < 28) {
            if (const std::optional<QString> id = pick(false)) {
                // The rating is 0, 1 or 2.
                const qint64 rating = qint64(m_random() % 3);
                m_record.attempt(QStringLiteral("review"), [&] {
                    // The revision as seen is passed as the expected one. If the agent has moved
                    // the entry on, the thrown error is classified by attempt, and report never
                    // runs.
                    report(m_store.recordReview(*id, rating, m_seen.value(*id).revision, actor), QStringLiteral("review"));
                });
            }
        } else if (roll < 34) {
            if (const std::optional<QString> id = pick(false)) {
                m_record.attempt(QStringLiteral("trash"), [&] {
                    // Trashes only entries seen as live; a stale revision ends in a recorded
                    // conflict.
                    report(m_store.trash(*id, m_seen.value(*id).revision, actor), QStringLiteral("trash"));
                });
            }
        } else if (roll < 39) {
            // Restores only entries seen in the trash.
            if (const std::optional<QString> id = pick(true)) {
                m_record.attempt(QStringLiteral("restore"), [&] {
                    report(m_store.restore(*id, m_seen.value(*id).revision, actor), QStringLiteral("restore"));
                });
            }
        } else if (roll < 44) {
            if (const std::optional<QString> id = pick(false)) {
                m_record.attempt(QStringLiteral("revert"), [&] {
                    // History is requested with a limit of 20. When it is empty the lambda
                    // returns, and the attempt counts as done with no change reported.
                    const QList<ChangeRecord> history = m_store.history(*id, 20);
                    if (history.isEmpty())
                        return;
                    // Reverts to a randomly chosen record from that history.
                    const ChangeRecord& target = history.at(qsizetype(m_random() % quint64(history.size())));
                    report(m_store.revert(*id, target.id, m_seen.value(*id).revision, actor), QStringLiteral("revert"));
                });
            }
        } else if (roll < 53) {
            attemptCreate();
        } else if (roll < 57) {
            // Any seen entry, trashed ones included. No change is reported, so the history check
            // does not look for this call.
            if (const std::optional<QString> id = pick())
                m_record.attempt(QStringLiteral("mark-opened"), [&] { m_store.markOpened(*id); });
        } else if (roll < 61) {
            attemptImportBatch();
        } else if (roll < 63) {
            attemptImportBackup();
        } else if (roll < 66) {
            attemptExport();
        } else if (roll < 68) {
            m_record.attempt(QStringLiteral("empty-trash"), [&] {
                // Adds the count that emptyTrash returns to the purged total.
                m_figures.purged += m_store.emptyTrash(actor);
                ++m_figures.emptyTrashRuns;
            });
            // Re-reads at once; otherwise purged ids would stay in m_seen and be picked by later
            // steps.
            m_record.attempt(QStringLiteral("read"), [&] { lookAgain(); });
        } else if (roll < 76) {
            m_record.attempt(QStringLiteral("read"), [&] {
                // One of five reads, with results discarded; only whether the call throws is
                // recorded.
                switch (m_random() % 5) {
                case 0:
                    m_store.stats();
                    break;
                case 1:
                    m_store.list(LibraryQuery());
                    break;
                case 2:
                    m_store.collections(false);
                    break;
                case 3:
                    m_store.dataVersion();
                    break;
                default:
                    if (const std::optional<QString> id = pick())
                        m_store.history(*id, 50);
                }
            });
        } else {
            // Edit from a copy read just now; the agent can still get in between.
            if (const std::optional<QString> id = pick(false)) {
                // These defaults keep the update skipped when the read throws.
                qint64 revision = 0;
                bool live = false;
                m_record.attempt(QStringLiteral("read"), [&] {
                    const Entry current = m_store.entry(*id);
                    saw(current);
                    revision = current.revision;
                    // A trashed entry is not edited; the trash state read here is also stored
                    // through saw.
                    live = !current.deletedAt;
                });
                if (live)
                    attemptUpdate(QStringLiteral("update"), *id, revision);
            }
        }
    }

    // Every patch sets a personal note with a fresh counter value. On top of that, a second roll
    // adds a new title (0–19), relations (20–34), a favorite flag (35–49), or nothing more
    // (50–99).
    void attemptUpdate(const QString& op, const QString& id, qint64 revision)
    {
        EntryPatch patch;
        patch.personalNote = QStringLiteral("桌面的理解 %1").arg(++m_counter);
        const int roll = percent();
        if (roll < 20)
            patch.title = QStringLiteral("主改-%1").arg(++m_counter);
        else if (roll < 35)
            patch.relatedIDs = someRelations(id);
        else if (roll < 50)
            patch.favorite = percent() < 50;
        // The op name (update-as-seen, update-stale or update) separates the cases in the tally.
        // The reported action is always "update".
        m_record.attempt(op, [&] { report(m_store.update(id, patch, revision, actor), QStringLiteral("update")); });
    }

    // Creates one entry with up to two relations. When collections from earlier batches exist,
    // there is a 30 percent chance the entry is put into one of them.
    void attemptCreate()
    {
        EntryDraft draft;
        draft.title = QStringLiteral("主建-%1").arg(++m_counter);
        draft.summary = QStringLiteral("桌面写下的解释。");
        draft.relatedIDs = someRelations(QString());
        // m_collections holds only ids that attemptImportBatch got back from this process's own
        // imports.
        std::optional<QString> collection;
        if (!m_collections.isEmpty() && percent() < 30)
            collection = m_collections.at(qsizetype(m_random() % quint64(m_collections.size())));
        m_record.attempt(QStringLiteral("create"), [&] {
            report(m_store.create(draft, actor, collection), QStringLiteral("create"));
        });
    }

    // A note batch, read from JSON (with relations) or from Markdown, written by importBatch.
    void attemptImportBatch()
    {
        const int number = ++m_counter;
        // 2 to 13 drafts per batch.
        const int size = 2 + int(m_random() % 12);
        const QString collectionTitle = QStringLiteral("主批集 %1").arg(number);
        const bool markdown = percent() < 50;
        m_record.attempt(markdown ? QStringLiteral("import-markdown") : QStringLiteral("import-json"), [&] {
            ImportBatch batch;
            if (markdown) {
                // One top heading for the collection, then one second-level heading per draft.
                QString text = QStringLiteral("# ") + collectionTitle + u'\n';
                for (int i = 0; i < size; ++i)
                    text += QStringLiteral("## 主批-%1-%2（Batch %2）\n- **大白话**：第 %2 条。\n").arg(number).arg(i);
                batch = LibraryImport::parseMarkdown(text);
            } else {
                QJsonArray drafts;
                for (int i = 0; i < size; ++i) {
                    QJsonObject draft;
                    draft.insert(QLatin1StringView("title"), QStringLiteral("主批-%1-%2").arg(number).arg(i));
                    draft.insert(QLatin1StringView("summary"), QStringLiteral("第 %1 条。").arg(i));
                    draft.insert(QLatin1StringView("relatedIDs"), QJsonArray::fromStringList(someRelations(QString())));
                    drafts.append(draft);
                }
                QJsonObject object;
                object.insert(QLatin1StringView("entries"), drafts);
                object.insert(QLatin1StringView("collectionTitle"), collectionTitle);
                // The JSON path encodes the object to bytes and decodes it through LibraryImport,
                // the same route an imported file takes.
                batch = LibraryImport::decode(LibraryJSON::bytes(object));
            }
            const ImportResult result = m_store.importBatch(batch, QStringLiteral("import"));
            // Every draft is new, so all `size` must be created, none skipped, and a collection id
            // returned; anything else is a failure, and the batch is not tracked further.
            if (!result.collectionID || result.created != size || result.skipped != 0) {
                m_failures.append(QStringLiteral("a batch of %1 new drafts reported %2 created, %3 skipped")
                                      .arg(size).arg(result.created).arg(result.skipped));
                return;
            }
            m_collections.append(*result.collectionID);
            // Counts only batches that passed the check above.
            m_figures.imported += result.created;
            // Only this process writes collections: the batch's collection lists exactly its entries.
            for (const ReadingCollection& collection : m_store.collections(true)) {
                // Only the collection this batch just made is examined.
                if (collection.id != *result.collectionID)
                    continue;
                if (collection.entryIDs.size() != size)
                    m_failures.append(QStringLiteral("the collection of a batch of %1 lists %2 entries")
                                          .arg(size).arg(collection.entryIDs.size()));
                for (const QString& id : collection.entryIDs) {
                    // Each imported entry is recorded as a create at revision 1 under actor
                    // "import". The payload stays empty because importBatch does not return the
                    // entries.
                    m_record.changed({id, 1, QStringLiteral("create"), QStringLiteral("import"), {}});
                    // Marks the entry live at revision 1 so later steps can edit, trash or relate
                    // to it.
                    m_seen.insert(id, {1, false});
                }
            }
        });
    }

    // A backup of another library (new ids and titles, one entry edited, one in the trash) restored
    // into this one by importArchive while the agent writes.
    void attemptImportBackup()
    {
        const int number = ++m_counter;
        // Each call gets its own numbered library and export file in the scratch folder.
        const QString scratch = m_folder + QStringLiteral("/scratch/foreign-%1.sqlite").arg(number);
        const QString file = m_folder + QStringLiteral("/scratch/foreign-%1.json").arg(number);
        QList<Entry> entries;
        try {
            DictionaryStore foreign(scratch, false);
            QList<Entry> made;
            for (int i = 0; i < 3; ++i) {
                EntryDraft draft;
                draft.title = QStringLiteral("外-%1-%2").arg(number).arg(i);
                draft.summary = QStringLiteral("另一个词库的解释。");
                // Entries 1 and 2 relate to entry 0.
                if (i > 0)
                    draft.relatedIDs = {made.first().id};
                made.append(foreign.create(draft, QStringLiteral("elsewhere")));
            }
            EntryPatch patch;
            patch.personalNote = QStringLiteral("改过一次");
            // Entry 1 is edited and entry 2 trashed, each at expected revision 1, so the backup
            // holds more than fresh entries.
            foreign.update(made.at(1).id, patch, 1, QStringLiteral("elsewhere"));
            foreign.trash(made.at(2).id, 1, QStringLiteral("elsewhere"));
            foreign.exportArchive(file);
            // Reads the exported file back so `entries` holds exactly what the restore should
            // create, revisions included.
            ArchiveFile::read(file, [&entries](const Entry& entry) { entries.append(entry); }, {});
        } catch (const DescribedError& error) {
            // A failure while preparing the backup is listed as a failure, but is not recorded as
            // an attempt.
            m_failures.append(QStringLiteral("cannot make a backup to import: ") + error.description());
            return;
        }
        m_record.attempt(QStringLiteral("import-backup"), [&] {
            const std::optional<ImportResult> result = m_store.importArchive(file, QStringLiteral("restore-backup"));
            // A missing result, a created count that differs from the entries read, or any skip is
            // a failure; in that case no change is reported.
            if (!result || result->created != entries.size() || result->skipped != 0) {
                m_failures.append(QStringLiteral("restoring a backup of %1 new entries created %2")
                                      .arg(entries.size()).arg(result ? result->created : -1));
                return;
            }
            m_figures.imported += result->created;
            for (const Entry& entry : std::as_const(entries)) {
                // Reports the revision and payload as read from the archive, which the restored
                // entries are expected to carry.
                m_record.changed({entry.id, entry.revision, QStringLiteral("import-backup"), QStringLiteral("restore-backup"),
                                  LibraryJSON::bytes(entry.toJson())});
                saw(entry);
            }
        });
    }

    void attemptExport()
    {
        // Files are numbered by backups taken so far; the first is backup-1.json.
        const QString file = m_folder + QStringLiteral("/backups/backup-%1.json").arg(m_figures.backupsTaken + 1);
        qint64 count = -1;
        // Only an export that ended Done is counted and verified; a conflict, busy or failed
        // export is left to the record.
        if (m_record.attempt(QStringLiteral("export"), [&] { count = m_store.exportArchive(file); }) != Outcome::Done)
            return;
        ++m_figures.backupsTaken;
        if (verifyBackup(file, count, m_folder + QStringLiteral("/scratch"), m_failures))
            ++m_figures.backupsVerified;
    }

    // Shared with the reader thread started by runDesktop.
    DictionaryStore& m_store;
    QString m_folder;
    RawConnection m_reader;
    std::mt19937_64 m_random;
    SoakRecord& m_record;
    QStringList& m_failures;
    QHash<QString, Seen> m_seen;
    QStringList m_collections;
    DesktopFigures m_figures;
    // Incremented for every title, note and batch, so the generated text stays distinct.
    int m_counter = 0;
};

// Reads through the store from another thread until stopped. A whole-library export is one snapshot:
// every relation it holds points at an entry it holds.
void readConcurrently(DictionaryStore& store, quint64 seed, const std::atomic<bool>& stop, SoakRecord& record,
                      QStringList& failures)
{
    // Its own generator, so the reader's choices do not disturb the desktop's sequence.
    std::mt19937_64 random(seed);
    // The flag is checked between reads; a read in progress finishes before the loop sees it.
    while (!stop) {
        record.attempt(QStringLiteral("read"), [&] {
            switch (random() % 4) {
            case 0:
                store.stats();
                break;
            case 1:
                store.list(LibraryQuery());
                break;
            case 2:
                store.collections(true);
                break;
            default: {
                // An in-memory export of the whole library, checked for relations that point
                // outside it.
                const LibraryArchive archive = store.exportArchive(true);
                QSet<QString> ids;
                for (const Entry& entry : archive.entries)
                    ids.insert(entry.id);
                for (const Entry& entry : archive.entries) {
                    for (const QString& related : entry.content.relatedIDs) {
                        // Every dangling relation is appended to this thread's own failures list,
                        // which runDesktop reads only after join.
                        if (!ids.contains(related))
                            failures.append(QStringLiteral("an in-memory export relates %1 to %2, which it does not hold")
                                                .arg(entry.id, related));
                    }
                }
            }
            }
        });
        // A short pause between reads.
        QThread::msleep(5);
    }
}

}

DesktopFigures runDesktop(DictionaryStore& store, const QString& workFolder, double seconds, quint64 seed,
                          SoakRecord& record, QStringList& failures)
{
    // A separate record and failures list for the thread, so it never appends to lists the desktop
    // loop is writing.
    SoakRecord readerRecord(QStringLiteral("desktop-reader"));
    QStringList readerFailures;
    std::atomic<bool> stop = false;
    std::thread reader([&] { readConcurrently(store, seed + 2, stop, readerRecord, readerFailures); });

    Desktop desktop(store, workFolder, seed, record, failures);
    DesktopFigures figures = desktop.run(seconds);
    // Raised only after the desktop loop ends; join then waits for the reader's current read to
    // finish.
    stop = true;
    reader.join();

    failures += readerFailures;
    // Every reader attempt counts as a read. Busy is tallied, and any outcome other than Busy or
    // Done becomes a failure.
    for (const Attempt& attempt : readerRecord.attempts()) {
        ++figures.concurrentReads;
        if (attempt.outcome == Outcome::Busy)
            ++figures.concurrentBusy;
        else if (attempt.outcome != Outcome::Done)
            failures.append(QStringLiteral("a concurrent read failed: ") + attempt.message);
    }
    return figures;
}
