// Reads: start-up, every kind of list page, statistics, collections, the refresh after a change, and
// single reads. Each runs through the store, and as the literal and the fastest raw statements.
#include "LibraryGenerator.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "core/sqlite/SQLiteConnection.h"
#include "core/store/DictionaryStore.h"
#include "core/store/ListStatements.h"

#include <memory>
#include <tuple>

namespace Scenarios {

namespace {

using ListStatements::Statement;

// The same fixed moment is passed to the literal and fast statements and returned by the store's
// clock, so the due and recent filters of all three paths compare against one time.
const double now = LibraryGenerator::referenceTime;

// The store gets a clock that always returns now; without it, the store's due filter would use the
// real time and could count different rows than the raw statements.
DictionaryStore::Options fixedClock()
{
    DictionaryStore::Options options;
    options.clock = [] { return now; };
    return options;
}

// The literal statements of one list call, values prepared in advance (the page at the offset the
// anchor gives, as found beforehand).
struct RawList {
    // The count statement runs on every literal list call.
    Statement count;
    // Set only for an anchored query; it stays empty otherwise and runLiteral then skips it.
    std::optional<Statement> anchor;
    Statement page;
};

// Builds the literal statements once, outside the timed code. The offset comes from the store's
// own result, so for an anchored query the literal page starts where the store placed it.
RawList literalList(const LibraryQuery& query, qint64 offset)
{
    const ListStatements::Literal literal(query, ListStatements::searchText(query), now);
    RawList list{literal.count(), std::nullopt, literal.page(query.limit, offset)};
    if (query.anchorEntryID)
        list.anchor = literal.anchor(*query.anchorEntryID);
    return list;
}

// Runs count, then anchor, then page, in the store's order; the results are only stepped.
void runLiteral(RawDatabase& raw, const RawList& list)
{
    raw.scalar(list.count.sql, list.count.values);
    if (list.anchor)
        raw.rows(list.anchor->sql, list.anchor->values);
    raw.rows(list.page.sql, list.page.values);
}

// The fast statements; the search is evaluated first, as the store does.
void runFast(RawDatabase& raw, const LibraryQuery& query, qint64 offset)
{
    // The search text is computed on every call, so this cost is part of the timed raw path, the
    // same as in the store.
    const QString text = ListStatements::searchText(query);
    std::optional<QList<qint64>> matches;
    // The store reads through a memory map once a search tests every body.
    if (ListStatements::Fast::scansBodies(query))
        raw.exec("PRAGMA mmap_size=" + QByteArray::number(SQLiteConnection::mapSize));
    // The prescan returns the ids of matching entries. When it finds none, the count and page
    // would both be empty, so the remaining statements are skipped.
    if (const std::optional<Statement> prescan = ListStatements::Fast::prescan(query, text)) {
        matches = raw.integers(prescan->sql, prescan->values);
        if (matches->isEmpty())
            return;
    }
    const ListStatements::Fast fast(query, text, now, matches);
    const Statement count = fast.count();
    raw.scalar(count.sql, count.values);
    if (query.anchorEntryID) {
        const Statement anchor = fast.anchor(*query.anchorEntryID);
        raw.rows(anchor.sql, anchor.values);
    }
    // When the fast form offers page bounds, a first query returns the page's first and last keys,
    // and the page is then read between them.
    if (const std::optional<Statement> bounds = fast.pageBounds(query.limit, offset)) {
        QByteArray first;
        std::optional<QByteArray> last;
        raw.firstRow(bounds->sql, bounds->values, [&](const char* a, const char* b) {
            // A NULL first key becomes an empty array, which means there is no page to read; last
            // stays unset when the second column is NULL.
            first = a ? QByteArray(a) : QByteArray();
            if (b)
                last = QByteArray(b);
        });
        if (!first.isEmpty()) {
            const Statement page = fast.page(query.limit, offset, first, last);
            raw.rows(page.sql, page.values);
        }
        return;
    }
    // Without bounds, the page is read by offset.
    const Statement page = fast.page(query.limit, offset);
    raw.rows(page.sql, page.values);
}

// The check asks for the anchor entry alone: one row, from the start of the filtered list.
LibraryQuery checkOf(const LibraryQuery& query)
{
    LibraryQuery check = query;
    check.entryID = query.anchorEntryID;
    check.limit = 1;
    check.offset = 0;
    return check;
}

// Holds references only, so the library, table, store and raw connection must outlive every
// scenario that uses it.
struct Context {
    const BenchLibrary& library;
    Harness::Table& table;
    DictionaryStore& store;
    RawDatabase& raw;
};

// One list load through all three paths: the call itself and, for an anchored load, the app's check
// of the anchor right after it.
void listScenario(Context& context, const QString& name, const LibraryQuery& query)
{
    // This untimed call gives the offset where the store placed an anchored page, and the counts
    // shown in the rate column.
    const EntryPage expected = context.store.list(query);
    std::optional<LibraryQuery> check;
    if (query.anchorEntryID)
        check = checkOf(query);
    const RawList literal = literalList(query, expected.offset);
    std::optional<RawList> literalCheck;
    if (check)
        literalCheck = literalList(*check, 0);

    Harness::Row row;
    row.scenario = name;
    row.entries = context.library.entries;
    // rawFastest is given a value first so that dereferencing it gives a target std::tie can
    // assign; the store and fast raw medians come from runs that alternate between the two.
    std::tie(row.ours, *(row.rawFastest = 0.0)) = Harness::medianMsInterleaved(
        [&] {
            context.store.list(query);
            if (check)
                context.store.list(*check);
        },
        [&] {
            runFast(context.raw, query, expected.offset);
            if (check)
                runFast(context.raw, *check, 0);
        });
    // The literal form is timed on its own and is not interleaved.
    row.rawLiteral = Harness::medianMs([&] {
        runLiteral(context.raw, literal);
        if (literalCheck)
            runLiteral(context.raw, *literalCheck);
    });
    // For example, "50 of 9000 rows" means the page held 50 entries out of 9000 that matched.
    row.rate = QStringLiteral("%1 of %2 rows").arg(expected.entries.size()).arg(expected.total);
    context.table.add(row);
}

// The literal statistics and member statements, and their fast forms, as raw statements.
void rawStats(RawDatabase& raw, bool fast)
{
    // Literal form: a single scan that counts each condition with CASE, then a DISTINCT over the
    // categories of live entries.
    if (!fast) {
        raw.rows("SELECT COUNT(CASE WHEN deleted_at IS NULL THEN 1 END) AS entries,\n"
                 "  COUNT(CASE WHEN deleted_at IS NULL AND favorite=1 THEN 1 END) AS favorites,\n"
                 "  COUNT(CASE WHEN deleted_at IS NULL AND due_at<=? THEN 1 END) AS due,\n"
                 "  COUNT(CASE WHEN deleted_at IS NULL AND mastery='understood' THEN 1 END) AS understood,\n"
                 "  COUNT(deleted_at) AS trash FROM entries",
                 {SQLValue::real(now)});
        raw.rows("SELECT DISTINCT category FROM entries WHERE deleted_at IS NULL ORDER BY category");
        return;
    }
    // Fast form: each figure is a separate COUNT subquery; live entries are computed as all
    // entries minus trashed ones.
    raw.rows("SELECT (SELECT COUNT(*) FROM entries)-(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL) AS entries,"
             "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND favorite=1) AS favorites,"
             "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND due_at<=?) AS due,"
             "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NULL AND mastery='understood') AS understood,"
             "(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL) AS trash",
             {SQLValue::real(now)});
    // Walks the distinct categories one at a time, each step asking for the smallest category
    // above the previous one. With categories A, B and C, the rows are A, B, C and then NULL, and
    // the NULL is filtered out at the end.
    raw.rows("WITH RECURSIVE c(category) AS (SELECT MIN(category) FROM entries WHERE deleted_at IS NULL "
             "UNION ALL SELECT (SELECT MIN(category) FROM entries WHERE deleted_at IS NULL AND category>c.category) "
             "FROM c WHERE c.category IS NOT NULL) SELECT category FROM c WHERE category IS NOT NULL");
}

void rawCollections(RawDatabase& raw, bool fast)
{
    // Both forms read the collection payloads in rowid order; they differ only in the member
    // query.
    raw.rows("SELECT payload FROM collections ORDER BY rowid");
    if (!fast) {
        raw.rows("SELECT ce.collection_id,ce.entry_id FROM collection_entries ce JOIN entries e ON "
                 "e.id=ce.entry_id WHERE e.deleted_at IS NULL ORDER BY ce.position");
        return;
    }
    // CROSS JOIN keeps SQLite from reordering the join, and INDEXED BY forces the named index; if
    // that index did not exist, preparation would fail and end the run.
    raw.rows("SELECT ce.collection_id,ce.entry_id FROM collection_entries ce CROSS JOIN entries e "
             "INDEXED BY sqlite_autoindex_entries_1 ON e.id=ce.entry_id "
             "WHERE e.rowid NOT IN (SELECT rowid FROM entries INDEXED BY entries_recent WHERE deleted_at IS NOT NULL)");
}

// Returns the id of the entry at the given place in the query's order, or an empty string when the
// place is past the end.
QString idAtPlace(DictionaryStore& store, LibraryQuery query, qint64 place)
{
    query.limit = 1;
    query.offset = place;
    const EntryPage page = store.list(query);
    return page.entries.isEmpty() ? QString() : page.entries.first().id;
}

}

void reads(const BenchLibrary& library, Harness::Table& table)
{
    // A single store and raw connection serve every scenario below except start-up and the body
    // scans, which open their own.
    auto store = std::make_unique<DictionaryStore>(library.libraryPath, false, fixedClock());
    RawDatabase raw(library.libraryPath);
    Context context{library, table, *store, raw};
    const qint64 n = library.entries;

    LibraryQuery all;
    // Picks the entry at 45% of the library, for example place 4500 in 10,000 entries, as the
    // remembered selection.
    const QString middle = idAtPlace(*store, all, n * 9 / 20);
    LibraryQuery anchored = all;
    anchored.anchorEntryID = middle;

    // Start-up's store work: open, data version, statistics, collections, identifier, the first list
    // load with its remembered entry and the anchor check.
    {
        // The literal statements are built from the store's anchored offset before any timing, so
        // preparing them is not measured.
        const RawList literal = literalList(anchored, store->list(anchored).offset);
        const RawList literalCheck = literalList(checkOf(anchored), 0);
        Harness::Row row;
        row.scenario = QStringLiteral("open + first page");
        row.entries = n;
        const auto rawStartUp = [&](bool fast) {
            RawDatabase opened(library.libraryPath);
            opened.scalar("PRAGMA user_version");
            opened.scalar("SELECT COUNT(*) FROM metadata WHERE key='initialized'");
            opened.scalar("PRAGMA data_version");
            rawStats(opened, fast);
            rawCollections(opened, fast);
            // The identifier is read inside an immediate transaction, which takes the write lock
            // for the duration of the read.
            opened.exec("BEGIN IMMEDIATE");
            opened.rows("SELECT value FROM metadata WHERE key='library-id'");
            opened.exec("COMMIT");
            if (fast) {
                // The offset is read back as the last bound value of the literal page statement,
                // which was built with the store's offset.
                runFast(opened, anchored, literal.page.values.last().intValue());
                runFast(opened, checkOf(anchored), 0);
            } else {
                runLiteral(opened, literal);
                runLiteral(opened, literalCheck);
            }
        };
        // The store opened here is destroyed at the end of each run, so every sample includes both
        // opening and closing.
        std::tie(row.ours, *(row.rawFastest = 0.0)) = Harness::medianMsInterleaved(
            [&] {
                DictionaryStore opened(library.libraryPath, false, fixedClock());
                opened.dataVersion();
                opened.stats();
                opened.collections(false);
                opened.libraryIdentifier();
                opened.list(anchored);
                opened.list(checkOf(anchored));
            },
            [&] { rawStartUp(true); });
        row.rawLiteral = Harness::medianMs([&] { rawStartUp(false); });
        table.add(row);
    }

    listScenario(context, QStringLiteral("list: first page"), all);
    LibraryQuery deep = all;
    // The page is at half the library, capped at offset 50,000: 5000 for 10,000 entries, and
    // 50,000 for 1,000,000 entries.
    deep.offset = std::min<qint64>(50'000, n / 2);
    listScenario(context, QStringLiteral("list: page at offset %1").arg(deep.offset), deep);
    listScenario(context, QStringLiteral("list: anchor page + check"), anchored);

    LibraryQuery favorites;
    favorites.favoritesOnly = true;
    listScenario(context, QStringLiteral("list: favourites"), favorites);
    LibraryQuery due;
    due.dueOnly = true;
    listScenario(context, QStringLiteral("list: due"), due);
    LibraryQuery recent;
    recent.recentOnly = true;
    listScenario(context, QStringLiteral("list: recently read"), recent);
    LibraryQuery trash;
    trash.trashOnly = true;
    listScenario(context, QStringLiteral("list: trash"), trash);
    LibraryQuery category;
    // A category filter by name.
    category.category = QStringLiteral("物理学");
    listScenario(context, QStringLiteral("list: category"), category);
    LibraryQuery mastery;
    mastery.mastery = Mastery::Understood;
    listScenario(context, QStringLiteral("list: mastery"), mastery);

    // The largest collection, anchored in its middle as a reload keeping the selection would be.
    QString largest;
    // Starts at -1 so the first collection is taken even if it is empty; on a tie, the earlier
    // collection is kept. With no collections, largest stays empty.
    qsizetype largestSize = -1;
    for (const ReadingCollection& collection : store->collections(true)) {
        if (collection.entryIDs.size() > largestSize) {
            largest = collection.id;
            largestSize = collection.entryIDs.size();
        }
    }
    LibraryQuery collection;
    collection.collectionID = largest;
    listScenario(context, QStringLiteral("list: collection"), collection);
    LibraryQuery collectionAnchored = collection;
    // The anchor is the member at a third of the collection, for example place 30 of 90.
    collectionAnchored.anchorEntryID = idAtPlace(*store, collection, largestSize / 3);
    listScenario(context, QStringLiteral("list: collection anchor + check"), collectionAnchored);

    const QString searches[][2] = {
        {QStringLiteral("search: rare phrase"), LibraryGenerator::rarePhrase()},
        {QStringLiteral("search: common word"), LibraryGenerator::commonWord()},
        {QStringLiteral("search: 2 characters"), LibraryGenerator::shortWord()},
    };
    // Each search runs unanchored first, and then anchored at its 31st hit.
    for (const auto& [name, text] : searches) {
        LibraryQuery query;
        query.text = text;
        listScenario(context, name, query);
        // Reloading keeps the selection: the same search anchored at an entry it found.
        const QString found = idAtPlace(*store, query, 30);
        if (!found.isEmpty()) {
            query.anchorEntryID = found;
            listScenario(context, name + QStringLiteral(" + anchor"), query);
        }
    }

    {
        // The steps of the short search's body scan, raw, each on a connection of its own: SQLite's
        // instr, our byte search, the byte search with the file read through a memory map, and the same
        // on the table where the full-text table keeps the bodies (as a short search's count reads them).
        const QList<SQLValue> word{SQLValue::text(LibraryGenerator::shortWord())};
        const struct {
            const char* name;
            const char* sql;
            bool mapped;
        } steps[] = {
            {"body scan: instr, 2 characters", "SELECT rowid FROM entries_fts WHERE instr(body,?)>0", false},
            {"body scan: byte_instr", "SELECT rowid FROM entries_fts WHERE byte_instr(body,?)>0", false},
            {"body scan: byte_instr, memory map", "SELECT rowid FROM entries_fts WHERE byte_instr(body,?)>0", true},
            {"body scan: byte_instr, memory map, content table", "SELECT id FROM entries_fts_content WHERE byte_instr(c1,?)>0", true},
        };
        for (const auto& step : steps) {
            RawDatabase own(library.libraryPath);
            if (step.mapped)
                own.exec("PRAGMA mmap_size=" + QByteArray::number(SQLiteConnection::mapSize));
            Harness::Row row;
            row.scenario = QString::fromLatin1(step.name);
            row.entries = n;
            qsizetype found = 0;
            // The raw scan's time goes in the ours column, because these rows have no store
            // counterpart.
            row.ours = Harness::medianMs([&] { found = own.integers(step.sql, word).size(); });
            row.rate = QStringLiteral("%1 rows (raw, no page)").arg(found);
            table.add(row);
        }
    }
    {
        Harness::Row row;
        row.scenario = QStringLiteral("stats()");
        row.entries = n;
        // Fast raw statistics alternate with the store's stats() on the shared connection.
        std::tie(row.ours, *(row.rawFastest = 0.0)) =
            Harness::medianMsInterleaved([&] { store->stats(); }, [&] { rawStats(raw, true); });
        row.rawLiteral = Harness::medianMs([&] { rawStats(raw, false); });
        table.add(row);
    }
    {
        Harness::Row row;
        row.scenario = QStringLiteral("collections(false)");
        row.entries = n;
        std::tie(row.ours, *(row.rawFastest = 0.0)) =
            Harness::medianMsInterleaved([&] { store->collections(false); }, [&] { rawCollections(raw, true); });
        row.rawLiteral = Harness::medianMs([&] { rawCollections(raw, false); });
        table.add(row);
    }
    {
        // What the window does after every change: statistics, collections, and the list reloaded
        // around the selection with the anchor check.
        const RawList literal = literalList(anchored, store->list(anchored).offset);
        // The check statement does not depend on the page offset, so offset 0 is used.
        const RawList literalCheck = literalList(checkOf(anchored), 0);
        Harness::Row row;
        row.scenario = QStringLiteral("refresh after a change");
        row.entries = n;
        std::tie(row.ours, *(row.rawFastest = 0.0)) = Harness::medianMsInterleaved(
            [&] {
                store->stats();
                store->collections(false);
                store->list(anchored);
                store->list(checkOf(anchored));
            },
            [&] {
                rawStats(raw, true);
                rawCollections(raw, true);
                // The fast raw refresh reuses the store's anchored offset, taken from the literal
                // page statement's last value.
                runFast(raw, anchored, literal.page.values.last().intValue());
                runFast(raw, checkOf(anchored), 0);
            });
        row.rawLiteral = Harness::medianMs([&] {
            rawStats(raw, false);
            rawCollections(raw, false);
            runLiteral(raw, literal);
            runLiteral(raw, literalCheck);
        });
        table.add(row);
    }
    {
        Harness::Row row;
        row.scenario = QStringLiteral("entry(id:)");
        row.entries = n;
        // The extra arguments to medianMs are passed the same way for the raw timing below.
        row.ours = Harness::medianMs([&] { store->entry(middle); }, 50, 2000, 300);
        const QList<SQLValue> values{SQLValue::text(middle)};
        row.rawFastest = Harness::medianMs([&] { raw.rows("SELECT payload FROM entries WHERE id=?", values); }, 50, 2000, 300);
        // A lookup by id has only one raw form, so the literal and fastest columns share the same
        // time.
        row.rawLiteral = row.rawFastest;
        table.add(row);
    }
    {
        Harness::Row row;
        row.scenario = QStringLiteral("history(id:limit: 200)");
        row.entries = n;
        row.ours = Harness::medianMs([&] { store->history(library.historyEntryID, 200); });
        // Binds the entry id and the limit of 200, in the order of the placeholders.
        const QList<SQLValue> values{SQLValue::text(library.historyEntryID), SQLValue::integer(200)};
        row.rawFastest = Harness::medianMs([&] {
            raw.rows("SELECT id,entry_id,action,actor,timestamp,snapshot FROM history WHERE entry_id=? ORDER BY id DESC LIMIT ?", values);
        });
        row.rawLiteral = row.rawFastest;
        table.add(row);
    }
}

}
