/*
 * Simulates a second writer on the same library. An `Agent` opens both a `DictionaryStore` and a
 * `RawConnection` on one path and draws every choice from a seeded mt19937_64. Each `step` reads
 * the entry rows through the raw connection, rolls a number from 0 to 99 and picks one action:
 * create, update, stale update, raw update, trash, restore or a short lock hold. Every action runs
 * through `SoakRecord::attempt`, and each write that succeeds is passed to `record.changed` with
 * the entry's id, revision, action, actor and stored JSON, so that the checks can later match it
 * against history. `run` also inserts long lock holds on a fixed schedule, and `runAgent` saves
 * the record and turns the outcome into an exit code.
 */
#include "SoakAgent.h"

#include "RawConnection.h"
#include "SoakRecord.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/store/DictionaryStore.h"
#include "core/support/Clock.h"
#include "core/support/TextRules.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <random>

namespace {

// Every change this process makes is written and reported under this one actor, which lets the
// checks tell its history rows apart from those of other writers.
const QString actor = QStringLiteral("mcp");

// Every long hold of the write lock outlasts the store's 5-second busy timeout.
constexpr int longHoldMs = 5600;
// The first long hold comes 6 s into the run and each later one 15 s after the previous scheduled
// time. In a 30-second run, holds start at about 6 s and 21 s.
constexpr int longHoldEveryMs = 15000;
constexpr int firstLongHoldMs = 6000;

// A snapshot of one entry row as `look` read it, used to choose a target and the revision to send.
struct Seen {
    QString id;
    qint64 revision = 0;
    bool trashed = false;
};

class Agent {
public:
    // The store and the raw connection are two separate connections to one file, so they also
    // contend with each other for the write lock.
    Agent(const QString& path, quint64 seed) : m_store(path, false), m_raw(path), m_random(seed) {}

    void run(double seconds, SoakRecord& record)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 nextLongHold = firstLongHoldMs;
        // The deadline is only checked between actions, so a run can overrun by the length of one
        // action, up to a 5.6-second long hold.
        while (clock.elapsed() < qint64(seconds * 1000)) {
            if (clock.elapsed() >= nextLongHold) {
                record.attempt(QStringLiteral("hold-lock-long"), [&] { holdLock(longHoldMs); });
                nextLongHold += longHoldEveryMs;
                // Going back to the loop head rechecks the deadline before any ordinary step runs.
                continue;
            }
            step(record);
        }
    }

private:
    // Returns a value from 0 to 99.
    int percent() { return int(m_random() % 100); }

    // Reads through the raw connection rather than the store. The IS NOT NULL expression comes
    // back as the text "0" or "1", and rowid order keeps the list stable between calls.
    QList<Seen> look()
    {
        QList<Seen> seen;
        for (const RawConnection::Row& row :
             m_raw.run("SELECT id,revision,deleted_at IS NOT NULL FROM entries ORDER BY rowid")) {
            // Dereferencing assumes that id, revision and the trash flag are never NULL.
            seen.append({QString::fromUtf8(*row.at(0)), row.at(1)->toLongLong(), row.at(2)->toInt() != 0});
        }
        return seen;
    }

    // Chooses uniformly among the entries whose trash state matches. When none match it returns
    // nothing, and the caller then skips the action.
    std::optional<Seen> pick(const QList<Seen>& seen, bool trashed)
    {
        QList<Seen> matching;
        for (const Seen& entry : seen) {
            if (entry.trashed == trashed)
                matching.append(entry);
        }
        if (matching.isEmpty())
            return std::nullopt;
        return matching.at(qsizetype(m_random() % quint64(matching.size())));
    }

    void reportEntry(SoakRecord& record, const Entry& entry, const QString& action)
    {
        record.changed({entry.id, entry.revision, action, actor, LibraryJSON::bytes(entry.toJson())});
    }

    void step(SoakRecord& record)
    {
        QList<Seen> seen;
        // If the read itself fails, for example because another process holds the lock, the step
        // ends without acting.
        if (record.attempt(QStringLiteral("read"), [&] { seen = look(); }) != Outcome::Done)
            return;
        const int roll = percent();
        // Rolls 0–14 and 93–99 create (22 in 100), 15–39 update (25), 40–46 stale update (7),
        // 47–66 raw update (20), 67–76 trash (10), 77–84 restore (8) and 85–92 a short hold (8).
        if (roll < 15 || roll >= 93) {
            // The counter rises with each use, so titles and notes are unique within this process.
            const QString title = QStringLiteral("代-%1").arg(++m_counter);
            EntryDraft draft;
            draft.title = title;
            draft.summary = QStringLiteral("代理写下的解释 %1。").arg(m_counter);
            record.attempt(QStringLiteral("create"), [&] {
                reportEntry(record, m_store.create(draft, actor), QStringLiteral("create"));
            });
        } else if (roll < 40) {
            if (const std::optional<Seen> entry = pick(seen, false)) {
                EntryPatch patch;
                patch.personalNote = QStringLiteral("代理的理解 %1").arg(++m_counter);
                // About 30% of updates also set favorite, to true or false with even odds.
                if (percent() < 30)
                    patch.favorite = percent() < 50;
                record.attempt(QStringLiteral("update"), [&] {
                    reportEntry(record, m_store.update(entry->id, patch, entry->revision, actor), QStringLiteral("update"));
                });
            }
        } else if (roll < 47) {
            // An edit from a copy that is one revision old, as a slow client would send it.
            if (const std::optional<Seen> entry = pick(seen, false); entry && entry->revision > 1) {
                EntryPatch patch;
                patch.summary = QStringLiteral("过时的解释 %1").arg(++m_counter);
                record.attempt(QStringLiteral("update-stale"), [&] {
                    // Sends the revision before the one read, for example 3 when the row holds 4.
                    // If the store accepts it, the change is reported as an ordinary "update", so
                    // the checks match it against history like any other.
                    reportEntry(record, m_store.update(entry->id, patch, entry->revision - 1, actor),
                                QStringLiteral("update"));
                });
            }
        } else if (roll < 67) {
            if (const std::optional<Seen> entry = pick(seen, false))
                record.attempt(QStringLiteral("raw-update"), [&] { rawUpdate(record, *entry); });
        } else if (roll < 77) {
            if (const std::optional<Seen> entry = pick(seen, false)) {
                record.attempt(QStringLiteral("trash"), [&] {
                    reportEntry(record, m_store.trash(entry->id, entry->revision, actor), QStringLiteral("trash"));
                });
            }
        } else if (roll < 85) {
            if (const std::optional<Seen> entry = pick(seen, true)) {
                record.attempt(QStringLiteral("restore"), [&] {
                    reportEntry(record, m_store.restore(entry->id, entry->revision, actor), QStringLiteral("restore"));
                });
            }
        } else if (roll < 93) {
            // A short hold lasts 10 to 149 ms, well under the 5-second busy timeout.
            record.attempt(QStringLiteral("hold-lock"), [&] { holdLock(10 + int(m_random() % 140)); });
        }
    }

    // The agent server's own edit: one write transaction that checks the revision, raises it, and
    // writes the entry row, its full-text row and a history row exactly as the store does.
    void rawUpdate(SoakRecord& record, const Seen& seen)
    {
        // BEGIN IMMEDIATE takes the write lock before the read, so no other writer can change the
        // row between the revision check and the write.
        m_raw.execute("BEGIN IMMEDIATE");
        try {
            const QList<RawConnection::Row> rows =
                m_raw.run("SELECT rowid,payload FROM entries WHERE id=?", {SQLValue::text(seen.id)});
            if (rows.isEmpty())
                throw LibraryError::notFound(seen.id);
            // A payload that fails to decode throws into the catch below, which rolls the
            // transaction back.
            Entry entry = Entry::fromJsonText(*rows.first().at(1));
            // The row changed after `look` read it, so the edit is refused with the store's
            // conflict error.
            if (entry.revision != seen.revision)
                throw LibraryError::conflict();
            const qint64 rowid = rows.first().at(0)->toLongLong();
            entry.content.personalNote = QStringLiteral("代理直接写入 %1").arg(++m_counter);
            entry.revision += 1;
            entry.updatedAt = systemNow();
            const QByteArray payload = LibraryJSON::bytes(entry.toJson());
            const EntryDraft& content = entry.content;
            // The id already exists, so the ON CONFLICT branch runs and keeps the row's rowid.
            // opened_at appears only in the inserted values, so the existing row keeps its
            // opened_at.
            m_raw.execute(
                "INSERT INTO entries(id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,updated_at,"
                "opened_at,deleted_at,revision,payload)\n"
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET\n"
                "title=excluded.title,title_key=excluded.title_key,english=excluded.english,summary=excluded.summary,\n"
                "category=excluded.category,kind=excluded.kind,mastery=excluded.mastery,favorite=excluded.favorite,\n"
                "due_at=excluded.due_at,updated_at=excluded.updated_at,deleted_at=excluded.deleted_at,"
                "revision=excluded.revision,payload=excluded.payload",
                {SQLValue::text(entry.id), SQLValue::text(content.title), SQLValue::text(TextRules::titleKey(content.title)),
                 SQLValue::text(content.english), SQLValue::text(content.summary), SQLValue::text(content.category),
                 SQLValue::text(rawValue(content.kind)), SQLValue::text(rawValue(entry.mastery)),
                 SQLValue::integer(entry.favorite ? 1 : 0), SQLValue::real(entry.nextReviewAt),
                 SQLValue::real(entry.updatedAt), SQLValue::null(),
                 entry.deletedAt ? SQLValue::real(*entry.deletedAt) : SQLValue::null(), SQLValue::integer(entry.revision),
                 SQLValue::text(payload)});
            // The full-text row is replaced under the same rowid that the entry keeps, so it stays
            // linked to its entry.
            m_raw.execute("DELETE FROM entries_fts WHERE rowid=?", {SQLValue::integer(rowid)});
            m_raw.execute("INSERT INTO entries_fts(rowid,id,body) VALUES(?,?,?)",
                          {SQLValue::integer(rowid), SQLValue::text(entry.id), SQLValue::text(content.searchText())});
            m_raw.execute("INSERT INTO history(entry_id,action,actor,timestamp,snapshot) VALUES(?,?,?,?,?)",
                          {SQLValue::text(entry.id), SQLValue::text(QStringLiteral("update")), SQLValue::text(actor),
                           SQLValue::real(systemNow()), SQLValue::text(payload)});
            // The change is reported only after COMMIT succeeds; a failed commit goes through the
            // rollback and is never reported.
            m_raw.execute("COMMIT");
            record.changed({entry.id, entry.revision, QStringLiteral("update"), actor, payload});
        } catch (...) {
            // Rolls back and then rethrows, so `attempt` sees the original error.
            m_raw.rollback();
            throw;
        }
    }

    void holdLock(int milliseconds)
    {
        // The write lock is held while sleeping, which makes every other writer wait or fail with
        // busy.
        m_raw.execute("BEGIN IMMEDIATE");
        QThread::msleep(ulong(milliseconds));
        m_raw.execute("COMMIT");
    }

    DictionaryStore m_store;
    RawConnection m_raw;
    std::mt19937_64 m_random;
    int m_counter = 0;
};

}

// A DescribedError ends the run early, but the record gathered so far is still saved and the exit
// code is 2. A log that cannot be written also gives 2; success gives 0.
int runAgent(const QString& libraryPath, double seconds, const QString& logPath, quint64 seed)
{
    SoakRecord record(actor);
    try {
        Agent agent(libraryPath, seed);
        agent.run(seconds, record);
    } catch (const DescribedError& error) {
        std::fprintf(stderr, "agent stopped: %s\n", qPrintable(error.description()));
        record.save(logPath);
        return 2;
    }
    if (!record.save(logPath)) {
        std::fprintf(stderr, "agent cannot write %s\n", qPrintable(logPath));
        return 2;
    }
    return 0;
}
