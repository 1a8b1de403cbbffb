/*
 * Checks a library file after a soak against the changes the processes reported. It covers SQLite
 * and full-text integrity, each entry row's columns against its stored JSON, one full-text row per
 * entry, each entry's history chain, and a match in both directions between reported changes and
 * history rows. Every problem is appended to `failures` as a sentence, and the counts are returned
 * in `LibraryFigures`. `verifyBackup` reads an archive, restores it into a new library in a
 * scratch folder, and compares the restored payloads and the collection count with the archive.
 */
#include "SoakChecks.h"

#include "RawConnection.h"

#include "core/io/ArchiveFile.h"
#include "core/model/LibraryJSON.h"
#include "core/store/DictionaryStore.h"
#include "core/support/DescribedError.h"
#include "core/support/TextRules.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

// One history row. revision is taken from the snapshot and stays 0 when the snapshot does not
// decode.
struct HistoryRow {
    qint64 id = 0;
    QString action;
    QString actor;
    QByteArray snapshot;
    qint64 revision = 0;
};

// A NULL column becomes a null QString, which compares equal to an empty text.
QString text(const std::optional<QByteArray>& value)
{
    return value ? QString::fromUtf8(*value) : QString();
}

// The stored form of `payload` with relations to entries that no longer exist taken out, as emptying
// the trash takes them out of every remaining snapshot; and the stored form without any relations.
QByteArray withoutRelations(const QByteArray& payload, const QSet<QString>& existing, QStringList* kept)
{
    // A payload that does not decode throws out to the caller.
    Entry entry = Entry::fromJsonText(payload);
    if (kept) {
        *kept = entry.content.relatedIDs;
        // Keeps only the relation ids that still exist, in their original order: relatedIDs [a, b,
        // c] with b purged gives [a, c]. The returned bytes carry no relations at all, so content
        // and relations are compared separately.
        kept->removeIf([&existing](const QString& id) { return !existing.contains(id); });
    }
    entry.content.relatedIDs.clear();
    return LibraryJSON::bytes(entry.toJson());
}

}

LibraryFigures checkLibrary(const QString& path, const QList<Change>& changes, QStringList& failures)
{
    LibraryFigures figures;
    RawConnection db(path);

    // A sound database gives exactly one row, "ok"; otherwise only the first reported problem is
    // quoted.
    const QList<RawConnection::Row> integrity = db.run("PRAGMA integrity_check");
    if (integrity.size() != 1 || text(integrity.first().first()) != u"ok")
        failures.append(QStringLiteral("PRAGMA integrity_check: ") + text(integrity.value(0).value(0)));
    if (!db.run("PRAGMA foreign_key_check").isEmpty())
        failures.append(QStringLiteral("PRAGMA foreign_key_check reports rows"));
    try {
        // The full-text table's integrity-check command raises an error when the index does not
        // match its content.
        db.execute("INSERT INTO entries_fts(entries_fts) VALUES('integrity-check')");
    } catch (const DescribedError& error) {
        failures.append(QStringLiteral("full-text index integrity check: ") + error.description());
    }

    // Entries, and the columns that must agree with their stored JSON.
    QHash<QString, QByteArray> payloads;
    QHash<QString, qint64> revisions;
    QHash<qint64, QString> rowids;
    for (const RawConnection::Row& row :
         db.run("SELECT rowid,id,revision,deleted_at IS NOT NULL,title,title_key,payload FROM entries")) {
        const QString id = text(row.at(1));
        // A NULL payload becomes empty bytes, which then fail to decode and are reported below.
        const QByteArray payload = row.at(6).value_or(QByteArray());
        payloads.insert(id, payload);
        revisions.insert(id, row.at(2)->toLongLong());
        rowids.insert(row.at(0)->toLongLong(), id);
        try {
            const Entry entry = Entry::fromJsonText(payload);
            // The id, revision, trash state, title and title key columns must all equal what the
            // stored JSON gives.
            if (entry.id != id || entry.revision != row.at(2)->toLongLong()
                || entry.deletedAt.has_value() != (row.at(3)->toInt() != 0) || entry.content.title != text(row.at(4))
                || TextRules::titleKey(entry.content.title) != text(row.at(5)))
                failures.append(QStringLiteral("entry %1: its columns disagree with its stored JSON").arg(id));
        } catch (const DescribedError& error) {
            failures.append(QStringLiteral("entry %1: stored JSON does not decode: %2").arg(id, error.description()));
        }
    }
    figures.entries = payloads.size();
    const QSet<QString> existing(payloads.keyBegin(), payloads.keyEnd());

    // One full-text row per entry, under the entry's rowid, with its search text.
    qsizetype ftsRows = 0;
    for (const RawConnection::Row& row : db.run("SELECT rowid,id,body FROM entries_fts")) {
        ++ftsRows;
        // Maps the full-text rowid back to its entry. An unknown rowid gives an empty id and is
        // reported as belonging to no entry.
        const QString id = rowids.value(row.at(0)->toLongLong());
        if (id.isEmpty() || id != text(row.at(1))) {
            failures.append(QStringLiteral("full-text row %1 belongs to no entry").arg(row.at(0)->toLongLong()));
            continue;
        }
        try {
            // A payload that does not decode has already been reported above, so its error is
            // ignored here.
            if (Entry::fromJsonText(payloads.value(id)).content.searchText() != text(row.at(2)))
                failures.append(QStringLiteral("entry %1: its full-text row holds other text").arg(id));
        } catch (const DescribedError&) {
        }
    }
    // Together with the per-row checks, an equal count means no entry lacks its full-text row.
    if (ftsRows != payloads.size())
        failures.append(QStringLiteral("%1 full-text rows for %2 entries").arg(ftsRows).arg(payloads.size()));

    // History: per entry, revisions that rise by exactly one from its first row to the stored entry.
    QHash<QString, QList<HistoryRow>> history;
    for (const RawConnection::Row& row : db.run("SELECT id,entry_id,action,actor,snapshot FROM history ORDER BY id")) {
        // revision starts as 0 and is filled in from the snapshot when that decodes.
        HistoryRow item{row.at(0)->toLongLong(), text(row.at(2)), text(row.at(3)), row.at(4).value_or(QByteArray()), 0};
        try {
            item.revision = Entry::fromJsonText(item.snapshot).revision;
        } catch (const DescribedError& error) {
            failures.append(QStringLiteral("history row %1 does not decode: %2").arg(item.id).arg(error.description()));
        }
        ++figures.historyRows;
        if (item.action == u"purge-relations")
            ++figures.purgeRelationRows;
        // Rows are grouped by entry id in history id order, so each entry's list is in the order
        // the rows were written.
        history[text(row.at(1))].append(item);
    }
    for (auto it = history.cbegin(); it != history.cend(); ++it) {
        if (!existing.contains(it.key()))
            failures.append(QStringLiteral("history rows of %1, an entry that no longer exists").arg(it.key()));
    }
    for (const QString& id : existing) {
        const QList<HistoryRow> rows = history.value(id);
        if (rows.isEmpty()) {
            failures.append(QStringLiteral("entry %1 has no history").arg(id));
            continue;
        }
        const HistoryRow& first = rows.first();
        // The history must begin either with "create" at revision 1 or with "import-backup" at any
        // revision.
        if (!((first.action == u"create" && first.revision == 1) || first.action == u"import-backup"))
            failures.append(QStringLiteral("entry %1: its history begins with %2 at revision %3")
                                .arg(id, first.action).arg(first.revision));
        for (qsizetype i = 1; i < rows.size(); ++i) {
            // For example, 3 followed by 5 means revision 4 was lost, and 4 followed by 4 means a
            // revision was overwritten.
            if (rows.at(i).revision != rows.at(i - 1).revision + 1)
                failures.append(QStringLiteral("entry %1: history revision %2 follows %3 (overwritten or lost)")
                                    .arg(id).arg(rows.at(i).revision).arg(rows.at(i - 1).revision));
        }
        // The last history row must match the stored entry in both its revision and its exact
        // snapshot bytes.
        if (rows.last().revision != revisions.value(id) || rows.last().snapshot != payloads.value(id))
            failures.append(QStringLiteral("entry %1: the stored entry (revision %2) is not its last history row (revision %3)")
                                .arg(id).arg(revisions.value(id)).arg(rows.last().revision));
    }

    // Every change reported as done, against the history; no revision reported twice.
    QHash<QPair<QString, qint64>, Change> reported;
    QHash<QString, Change> latest;
    for (const Change& change : changes) {
        const QPair<QString, qint64> key(change.id, change.revision);
        // The same id and revision reported by two successful writes means two writers both
        // believed they wrote that revision.
        if (const auto other = reported.constFind(key); other != reported.cend()) {
            failures.append(QStringLiteral("revision %1 of %2 was reported twice: %3 by %4 and %5 by %6")
                                .arg(change.revision).arg(change.id, other->action, other->actor, change.action, change.actor));
            continue;
        }
        reported.insert(key, change);
        // Keeps the highest-revision change for each id, for the check on entries that are gone.
        if (!latest.contains(change.id) || latest.value(change.id).revision < change.revision)
            latest.insert(change.id, change);
        // A purged entry has no history left to match against, so its changes are skipped here.
        if (!existing.contains(change.id))
            continue;
        const QList<HistoryRow> rows = history.value(change.id);
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&change](const HistoryRow& row) { return row.revision == change.revision; });
        // Finds the first history row of this entry with the reported revision.
        if (found == rows.cend()) {
            failures.append(QStringLiteral("%1 of %2 (revision %3, by %4) was reported done but is not in the history")
                                .arg(change.action, change.id).arg(change.revision).arg(change.actor));
            continue;
        }
        if (found->action != change.action || found->actor != change.actor) {
            failures.append(QStringLiteral("revision %1 of %2 is %3 by %4 in the history but was reported as %5 by %6")
                                .arg(change.revision).arg(change.id, found->action, found->actor, change.action, change.actor));
            continue;
        }
        // An empty payload leaves the content uncompared.
        if (!change.payload.isEmpty()) {
            QStringList keptRelations;
            // Both sides drop relations to entries that no longer exist, because emptying the
            // trash rewrites snapshots that way.
            const QByteArray expected = withoutRelations(change.payload, existing, &keptRelations);
            QStringList storedRelations;
            const QByteArray stored = withoutRelations(found->snapshot, existing, &storedRelations);
            if (expected != stored || keptRelations != storedRelations)
                failures.append(QStringLiteral("revision %1 of %2: the history holds other content than was reported")
                                    .arg(change.revision).arg(change.id));
        }
    }

    // Every history row was reported by the process that wrote it, apart from the first-run content and
    // the relation clean-up of emptying the trash: a refused change wrote nothing.
    for (auto it = history.cbegin(); it != history.cend(); ++it) {
        for (const HistoryRow& row : it.value()) {
            // Rows written by the first-run content, and the desktop's relation clean-up, were
            // never reported, so they are exempt.
            if (row.actor == u"initial-notes" || (row.action == u"purge-relations" && row.actor == u"desktop"))
                continue;
            const auto change = reported.constFind(QPair<QString, qint64>(it.key(), row.revision));
            // Every other history row must match a reported change in entry, revision, action and
            // actor.
            if (change == reported.cend() || change->action != row.action || change->actor != row.actor)
                failures.append(QStringLiteral("history row %1 (%2 of %3 at revision %4 by %5) was never reported done")
                                    .arg(row.id).arg(row.action, it.key()).arg(row.revision).arg(row.actor));
        }
    }

    // An entry that is gone was in the trash as last reported: only emptying the trash deletes entries.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        // Only entries that are missing from the library are examined.
        if (existing.contains(it.key()))
            continue;
        ++figures.purgedEntries;
        bool trashed = false;
        if (!it->payload.isEmpty()) {
            try {
                // An empty or undecodable payload leaves trashed false, so the entry is reported.
                trashed = Entry::fromJsonText(it->payload).deletedAt.has_value();
            } catch (const DescribedError&) {
            }
        }
        if (!trashed)
            failures.append(QStringLiteral("entry %1 is gone, but its last reported change (%2, revision %3) left it live")
                                .arg(it.key(), it->action).arg(it->revision));
    }
    return figures;
}

bool verifyBackup(const QString& file, qint64 reportedCount, const QString& scratchFolder, QStringList& failures)
{
    // Remembers the failure count, so the result is true only when this call added nothing.
    const qsizetype before = failures.size();
    const QString target = scratchFolder + QStringLiteral("/restored.sqlite");
    // Removes any earlier restore together with its WAL and SHM files, so the store opens an empty
    // library.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(target + QString::fromLatin1(suffix));
    try {
        QList<Entry> entries;
        qsizetype collections = 0;
        // The callbacks collect every entry and count the collections the archive holds.
        ArchiveFile::read(
            file, [&entries](const Entry& entry) { entries.append(entry); },
            [&collections](const ReadingCollection&) { ++collections; });
        if (entries.size() != reportedCount)
            failures.append(QStringLiteral("%1: the export reported %2 entries, the file holds %3")
                                .arg(file).arg(reportedCount).arg(entries.size()));
        {
            // The block ends the store's lifetime before the raw connection opens the restored
            // file.
            DictionaryStore fresh(target, false);
            const std::optional<ImportResult> result = fresh.importArchive(file, QStringLiteral("restore-backup"));
            // The check fails when no result comes back, when the created count differs from the
            // archive's, or when any entry was skipped.
            if (!result || result->created != entries.size() || result->skipped != 0)
                failures.append(QStringLiteral("%1: restoring into an empty library created %2 of %3 entries")
                                    .arg(file).arg(result ? result->created : -1).arg(entries.size()));
        }
        RawConnection db(target);
        for (const Entry& entry : std::as_const(entries)) {
            const QList<RawConnection::Row> rows =
                db.run("SELECT payload FROM entries WHERE id=?", {SQLValue::text(entry.id)});
            // Compares the stored payload byte for byte; a missing row or a NULL payload fails the
            // comparison.
            if (rows.isEmpty() || rows.first().first() != LibraryJSON::bytes(entry.toJson()))
                failures.append(QStringLiteral("%1: entry %2 is not restored as the backup holds it").arg(file, entry.id));
        }
        if (db.scalar("SELECT COUNT(*) FROM collections") != collections)
            failures.append(QStringLiteral("%1: not every collection was restored").arg(file));
    } catch (const DescribedError& error) {
        failures.append(QStringLiteral("%1: the backup does not restore: %2").arg(file, error.description()));
    }
    // True when this call appended no failure.
    return failures.size() == before;
}
