// The fast list, statistics and collection statements return exactly what the literal statements
// return: compared on many generated small libraries and random queries, with ties, trashed entries
// sharing title keys and due times, collections with gaps and repeats, and searches of every length.
// The fast statements run as they are, with no fallback: any error of theirs fails the test.
#include "TestSupport.h"
#include "core/model/LibraryError.h"
#include "core/store/ListStatements.h"
#include "core/store/SummaryStatements.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Builds seeded random libraries through the store, then rewrites their rows directly over a
// second connection, and checks that the fast list forms agree with the literal one. generate
// imports two batches, trashes some entries and overwrites the due, opened, favorite, mastery and
// kind columns with tied values. It also opens gaps in collection positions. randomQuery then
// draws filters over that library. fastMatchesLiteral takes the literal page as the reference and
// checks the fast form, the rows-first form and the store's own list against it, reporting through
// QTest::qFail and returning false so the caller stops at the first mismatch. start is both the
// fake clock's time and the base of the times generate writes.
const double start = 1'780'000'000.0;

// Words of the bodies: ASCII letters in both cases, quotes, CJK texts that nest in each other.
const QStringList vocabulary = {
    QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("GAMMA"), QStringLiteral("quote\"mark"),
    QStringLiteral("x\"y"), QStringLiteral("注意力"), QStringLiteral("注意力机制"), QStringLiteral("梯度"),
    QStringLiteral("梯度下降"), QStringLiteral("隧穿"), QStringLiteral("ab"), QStringLiteral("AB"),
    QStringLiteral("Été"), QStringLiteral("straße"), QStringLiteral("foo OR bar"), QStringLiteral("a*b"),
};

// Search texts of one, two and three or more characters, some of them in no body at all.
const QStringList searches = {
    QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("注"),
    QStringLiteral("注意"), QStringLiteral("注意力"), QStringLiteral("梯度下"), QStringLiteral("\""),
    QStringLiteral("x\"y"), QStringLiteral("quote\"mark"), QStringLiteral("  Alpha  "), QStringLiteral("é"),
    QStringLiteral("ß"), QStringLiteral("zz"), QStringLiteral("alp"), QStringLiteral("Été"), QStringLiteral("OR"),
    QStringLiteral("foo OR bar"), QStringLiteral("a*b"), QStringLiteral("隧穿"), QStringLiteral("不存在的词"),
    QStringLiteral("  \n "), QStringLiteral("ha"),
};

// These prefixes differ only in letter case, accents or script. Each title is a prefix plus a
// number below twice the library size, so titles repeat within one library.
const QStringList titlePrefixes = {QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("Été"),
                                   QStringLiteral("ete"), QStringLiteral("词条"), QStringLiteral("z")};
// Two of the categories differ only in letter case.
const QStringList categories = {QStringLiteral("未分类"), QStringLiteral("数学"), QStringLiteral("Math"),
                                QStringLiteral("math")};

// All entry ids, live and trashed, and all collection ids of a generated library; randomQuery
// draws from both.
struct Library {
    QStringList ids;
    QStringList collectionIDs;
};

template <typename T>
const T& pick(QRandomGenerator& random, const QList<T>& list)
{
    // bounded(n) yields 0 to n-1, so every element can be picked; the list must not be empty.
    return list.at(random.bounded(qsizetype(list.size())));
}

EntryDraft randomDraft(QRandomGenerator& random, const QString& title)
{
    EntryDraft draft = TestSupport::draft(title);
    QStringList words;
    // bounded(6) yields 0 to 5, so a body has 2 to 7 words.
    for (int i = 0, count = 2 + random.bounded(6); i < count; ++i)
        words.append(pick(random, vocabulary));
    draft.details = words.join(u' ');
    draft.category = pick(random, categories);
    return draft;
}

// Turns ids into quoted SQL literals for an IN clause, e.g. a and b become 'a','b'.
QString inList(const QStringList& ids)
{
    QStringList quoted;
    for (const QString& id : ids)
        quoted.append(u'\'' + id + u'\'');
    return quoted.join(u',');
}

// A library of a few dozen to a few hundred entries. Entries of the trash share title keys with live
// entries and with each other; due and opened times come from a few values, so they tie.
Library generate(const TestSupport::TemporaryLibrary& file, DictionaryStore& store, quint32 seed)
{
    QRandomGenerator random(seed);
    Library library;
    // Between 20 and 399 entries.
    const int size = 20 + random.bounded(380);
    ImportBatch first;
    first.collectionTitle = QStringLiteral("集一");
    for (int i = 0; i < size; ++i)
        first.entries.append(randomDraft(random, pick(random, titlePrefixes) + u' ' + QString::number(random.bounded(size * 2))));
    store.importBatch(first, QStringLiteral("test"));

    TestSupport::OtherConnection other(file.path());
    // The ids are read back from the table, since only the database knows what the import
    // assigned.
    const QStringList all = other.text(QStringLiteral("SELECT group_concat(id,' ') FROM entries")).split(u' ', Qt::SkipEmptyParts);
    QStringList trashed;
    for (const QString& id : std::as_const(all)) {
        // Each entry has about one chance in four of going to the trash.
        if (random.bounded(4) == 0)
            trashed.append(id);
    }
    // The first wave of trashing is at start-10, before the second at start-5, so deletion times
    // differ between the waves.
    other.exec(QStringLiteral("UPDATE entries SET deleted_at=%1 WHERE id IN (%2)").arg(start - 10).arg(inList(trashed)));

    // Titles of trashed entries come back as live ones, and some of those go to the trash too.
    ImportBatch second;
    second.collectionTitle = QStringLiteral("集二");
    for (const QString& id : std::as_const(trashed)) {
        // About half the trashed titles are imported again as live entries, so live and trashed
        // rows share titles.
        if (random.bounded(2) == 0)
            second.entries.append(randomDraft(random, store.entry(id).content.title));
    }
    // A quarter as many fresh titles join the second collection.
    for (int i = 0; i < size / 4; ++i)
        second.entries.append(randomDraft(random, pick(random, titlePrefixes) + u' ' + QString::number(random.bounded(size * 2))));
    const ImportResult result = store.importBatch(second, QStringLiteral("test"));
    // After the second arg, %6 stays in the SQL as a modulo. A live row goes to the trash when
    // rowid times seed is a multiple of 6, e.g. seed 3 and rowid 2 give 6.
    other.exec(QStringLiteral("UPDATE entries SET deleted_at=%1 WHERE deleted_at IS NULL AND (rowid*%2)%6=0").arg(start - 5).arg(seed));

    // Bookkeeping columns with ties, and texts that are no case name.
    const QStringList masteries = {QStringLiteral("new"), QStringLiteral("learning"), QStringLiteral("understood"),
                                   QStringLiteral("odd")};
    const QList<double> dueTimes = {start - 100, start - 100, start, start + 1, start + 50};
    // Zero stands for no opened time and is written as NULL below.
    const QList<double> openedTimes = {0, 0, start - 5, start - 5, start - 9, start - 9.5};
    // The per-row updates run inside one transaction, so they commit together.
    other.exec(QStringLiteral("BEGIN"));
    // Every rowid up to the largest is visited, trashed rows included.
    for (int rowid = 1; rowid <= other.scalar(QStringLiteral("SELECT MAX(rowid) FROM entries")); ++rowid) {
        const double opened = pick(random, openedTimes);
        // About one row in three becomes a favorite and one in five gets the kind comparison.
        // Every other row gets 'odd', and the mastery texts include 'odd' as well.
        other.exec(QStringLiteral("UPDATE entries SET due_at=%1,opened_at=%2,favorite=%3,mastery='%4',kind='%5' WHERE rowid=%6")
                       .arg(pick(random, dueTimes), 0, 'f', 1)
                       .arg(opened == 0 ? QStringLiteral("NULL") : QString::number(opened, 'f', 1))
                       .arg(random.bounded(3) == 0 ? 1 : 0)
                       .arg(pick(random, masteries))
                       .arg(random.bounded(5) == 0 ? QStringLiteral("comparison") : QStringLiteral("odd"))
                       .arg(rowid));
    }
    other.exec(QStringLiteral("COMMIT"));
    // Gaps in the positions of the second collection, and a member row gone from the first.
    other.exec(QStringLiteral("UPDATE collection_entries SET position=position*3+7 WHERE collection_id='%1'")
                   .arg(*result.collectionID));
    // Removes the fourth membership row in rowid order.
    other.exec(QStringLiteral("DELETE FROM collection_entries WHERE rowid IN (SELECT rowid FROM collection_entries "
                              "ORDER BY rowid LIMIT 1 OFFSET 3)"));

    for (const ReadingCollection& collection : store.collections(true))
        library.collectionIDs.append(collection.id);
    // Read again after the second import, so the ids cover both batches and all trashed entries.
    const QString ids = other.text(QStringLiteral("SELECT group_concat(id,' ') FROM entries"));
    library.ids = ids.split(u' ', Qt::SkipEmptyParts);
    return library;
}

LibraryQuery randomQuery(QRandomGenerator& random, const Library& library)
{
    LibraryQuery query;
    // chance(p) is true with a probability of p percent.
    const auto chance = [&random](int percent) { return int(random.bounded(100)) < percent; };
    // One anchor or entry id in ten names no entry at all.
    const auto someID = [&] { return chance(90) ? pick(random, library.ids) : QStringLiteral("no-such-id"); };
    query.trashOnly = chance(25);
    if (chance(8))
        query.entryID = someID();
    if (chance(25))
        query.collectionID = chance(90) ? pick(random, library.collectionIDs) : QStringLiteral("no-such-collection");
    if (chance(45))
        query.text = pick(random, searches);
    if (chance(20))
        query.category = pick(random, categories);
    if (chance(20))
        query.mastery = pick(random, allMasteries());
    query.favoritesOnly = chance(20);
    query.dueOnly = chance(25);
    query.recentOnly = chance(20);
    query.limit = pick(random, QList<qint64>{1, 2, 3, 7, 60, 200});
    // Offsets may run up to 19 rows past the number of ids, so pages past the end occur.
    query.offset = chance(60) ? 0 : qint64(random.bounded(library.ids.size() + 20));
    if (chance(55))
        query.anchorEntryID = someID();
    return query;
}

QString describe(const LibraryQuery& query)
{
    QStringList parts;
    // Builds the one-line query text that heads every failure message.
    parts << (QStringLiteral("text=") + query.text) << (QStringLiteral("trash=") + QString::number(query.trashOnly));
    if (query.entryID)
        parts << (QStringLiteral("entry=") + *query.entryID);
    if (query.collectionID)
        parts << (QStringLiteral("collection=") + *query.collectionID);
    if (query.category)
        parts << (QStringLiteral("category=") + *query.category);
    if (query.mastery)
        parts << (QStringLiteral("mastery=") + rawValue(*query.mastery));
    parts << (QStringLiteral("favorites=") + QString::number(query.favoritesOnly)) << (QStringLiteral("due=") + QString::number(query.dueOnly))
          << (QStringLiteral("recent=") + QString::number(query.recentOnly)) << (QStringLiteral("limit=") + QString::number(query.limit))
          << (QStringLiteral("offset=") + QString::number(query.offset));
    if (query.anchorEntryID)
        parts << (QStringLiteral("anchor=") + *query.anchorEntryID);
    return parts.join(u' ');
}

QString describe(const EntryPage& page)
{
    QStringList ids;
    for (const EntrySummary& summary : page.entries)
        ids.append(summary.id.left(8) + (summary.position ? u'@' + QString::number(*summary.position) : QString()));
    return QStringLiteral("total=%1 offset=%2 [%3]").arg(page.total).arg(page.offset).arg(ids.join(u' '));
}

bool samePage(const EntryPage& a, const EntryPage& b)
{
    // Two pages match only when their total, offset and rows all agree.
    return a.total == b.total && a.offset == b.offset && a.entries == b.entries;
}

// Compares the fast statements, run as they are (no fallback, every error a failure), with the literal
// ones; the store's own list must agree and must not have fallen back.
bool fastMatchesLiteral(SQLiteConnection& db, DictionaryStore& store, const LibraryQuery& query, double now,
                        EntryPage* literalPage = nullptr)
{
    // The literal page is the reference for every other form and is also handed back to the
    // caller.
    const EntryPage literal = ListStatements::listLiteral(db, query, now);
    if (literalPage)
        *literalPage = literal;
    EntryPage fast;
    try {
        // Any LibraryError from the fast form fails the test instead of falling back.
        fast = ListStatements::listFast(db, query, now);
    } catch (const LibraryError& error) {
        QTest::qFail(qPrintable(describe(query) + QStringLiteral("\n fast form failed: ") + error.description()), __FILE__, __LINE__);
        return false;
    }
    if (!samePage(literal, fast)) {
        QTest::qFail(qPrintable(describe(query) + QStringLiteral("\n literal ") + describe(literal) + QStringLiteral("\n fast    ")
                                + describe(fast)),
                     __FILE__, __LINE__);
        return false;
    }
    // Rows handed over before the count are the page's own rows.
    std::optional<PageRows> early;
    EntryPage rowsFirst;
    try {
        // The callback must run at most once; a second call is a failure.
        rowsFirst = ListStatements::listRowsFirst(db, query, now, [&](PageRows rows) {
            if (early)
                QTest::qFail("rows handed over twice", __FILE__, __LINE__);
            early = std::move(rows);
        });
    } catch (const LibraryError& error) {
        QTest::qFail(qPrintable(describe(query) + QStringLiteral("\n rows-first form failed: ") + error.description()), __FILE__,
                     __LINE__);
        return false;
    }
    if (!samePage(literal, rowsFirst)
        || (early && (early->entries != rowsFirst.entries || early->offset != rowsFirst.offset || early->more != rowsFirst.hasMore()))) {
        QTest::qFail(qPrintable(describe(query) + QStringLiteral("\n literal    ") + describe(literal)
                                + QStringLiteral("\n rows first ") + describe(rowsFirst)
                                + (early ? QStringLiteral("\n early rows ") + describe(EntryPage{early->entries, -1, early->offset})
                                               + QStringLiteral(" more=%1").arg(early->more)
                                         : QString())),
                     __FILE__, __LINE__);
        return false;
    }
    // The fallback counter is read before the list, so any increase shows that store.list used the
    // literal form.
    const qint64 fallbacks = store.literalFallbacks();
    const EntryPage stored = store.list(query);
    if (!samePage(literal, stored) || store.literalFallbacks() != fallbacks) {
        QTest::qFail(qPrintable(describe(query) + QStringLiteral("\n the store's list ") + describe(stored)), __FILE__, __LINE__);
        return false;
    }
    return true;
}

}

class StoreListEquivalenceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void fastFormsReturnTheLiteralResults_data()
    {
        QTest::addColumn<quint32>("seed");
        // Twelve reproducible libraries, one per seed.
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("library %1").arg(seed))) << seed;
    }

    void fastFormsReturnTheLiteralResults()
    {
        QFETCH(quint32, seed);
        TestSupport::TemporaryLibrary file;
        TestSupport::FakeClock clock(start);
        auto store = file.open(clock);
        const Library library = generate(file, *store, seed);
        SQLiteConnection db(file.path());

        // Multiplying the seed gives a query stream that differs from the one generate used but
        // can still be reproduced for each row.
        QRandomGenerator random(seed * 7919u);
        int anchored = 0;
        // 200 random queries per library.
        for (int i = 0; i < 200; ++i) {
            const LibraryQuery query = randomQuery(random, library);
            EntryPage literal;
            // qFail has already recorded the mismatch, so the row ends here.
            if (!fastMatchesLiteral(db, *store, query, clock.now(), &literal))
                return;
            // Counts queries whose anchor is on the literal page, which checks that found anchors
            // were compared.
            if (query.anchorEntryID && std::any_of(literal.entries.cbegin(), literal.entries.cend(), [&](const EntrySummary& row) {
                    return row.id == *query.anchorEntryID;
                }))
                ++anchored;
            // The application's anchor check: the same query narrowed to the anchor.
            if (query.anchorEntryID) {
                LibraryQuery check = query;
                check.entryID = query.anchorEntryID;
                // Limit 1 and offset 0 keep the page to the anchor alone, if it matches the query
                // at all.
                check.limit = 1;
                check.offset = 0;
                if (!fastMatchesLiteral(db, *store, check, clock.now()))
                    return;
            }
        }
        // The comparison covered anchors that were found, not only missing ones.
        QVERIFY2(anchored >= 3, qPrintable(QString::number(anchored)));

        // The statistics and live membership are compared once, after all the list queries.
        QCOMPARE(SummaryStatements::fastStats(db, clock.now()), SummaryStatements::literalStats(db, clock.now()));
        QCOMPARE(SummaryStatements::fastLiveMembers(db), SummaryStatements::literalLiveMembers(db));
    }

    // The walk over an index with membership tests serves searches that match many entries.
    void manyMatchesWalkTheOrderIndex()
    {
        TestSupport::TemporaryLibrary file;
        TestSupport::FakeClock clock(start);
        auto store = file.open(clock);
        ImportBatch batch;
        for (int i = 0; i < 600; ++i) {
            // 7919 shares no factor with 600, so i*7919 mod 600 takes each value once, e.g. i=1
            // gives 119. Titles are distinct and are imported out of title order.
            EntryDraft draft = TestSupport::draft(QStringLiteral("词条 %1").arg((i * 7919) % 600));
            // Every fifth entry holds only 冷门; the rest hold 梯度下降 and ab, so two searches match
            // most entries and one matches few.
            draft.details = i % 5 == 0 ? QStringLiteral("冷门") : QStringLiteral("梯度下降 ab");
            batch.entries.append(draft);
        }
        store->importBatch(batch, QStringLiteral("test"));
        TestSupport::OtherConnection other(file.path());
        // Rows whose rowid is a multiple of 7 go to the trash.
        other.exec(QStringLiteral("UPDATE entries SET deleted_at=1 WHERE rowid%7=0"));
        // Only %1 is replaced, so %3 and %2 stay as SQL modulos. Even rows become due and get
        // opened times one to three seconds apart.
        other.exec(QStringLiteral("UPDATE entries SET due_at=%1, opened_at=%1-rowid%3 WHERE rowid%2=0").arg(start - 1));
        SQLiteConnection db(file.path());
        // The first live match of 梯度下降 serves as the anchor for every variant.
        const QString someID = store->list(LibraryQuery::withText(QStringLiteral("梯度下降"), 1)).entries.first().id;

        for (const QString& text : {QStringLiteral("梯度下降"), QStringLiteral("ab"), QStringLiteral("冷门")}) {
            for (int variant = 0; variant < 8; ++variant) {
                LibraryQuery query;
                query.text = text;
                // Odd variants search the trash. Variants 2 and 3 add the due filter, 4 and 5 add
                // the recent filter, and 6 adds favorites.
                query.trashOnly = variant & 1;
                query.dueOnly = variant == 2 || variant == 3;
                query.recentOnly = variant == 4 || variant == 5;
                query.favoritesOnly = variant == 6;
                query.limit = 7;
                // A page of 7 rows at offset 20.
                query.offset = 20;
                query.anchorEntryID = someID;
                if (!fastMatchesLiteral(db, *store, query, clock.now()))
                    return;
            }
        }
    }

    // A short search's rows come before its count when the count is still to be read: the first matches
    // in title order are found within a bounded walk. A walk that reaches the end of the list knows the
    // count already; one that finds too few matches within its bound gives way to the prescan.
    void searchRowsComeBeforeTheirCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("early");
        QTest::addColumn<bool>("more");
        // early tells whether rows must come before the count, and more tells what those rows
        // report.
        QTest::newRow("many matches, first page") << QStringLiteral("梯度") << qint64(60) << qint64(0) << true << true;
        QTest::newRow("many matches, a later page") << QStringLiteral("ab") << qint64(3) << qint64(40) << true << true;
        QTest::newRow("walk reaches the last rows") << QStringLiteral("梯度") << qint64(60) << qint64(380) << false << false;
        QTest::newRow("past the end") << QStringLiteral("梯度") << qint64(60) << qint64(900) << true << false;
        QTest::newRow("walk reaches the end") << QStringLiteral("冷门") << qint64(200) << qint64(0) << false << false;
        QTest::newRow("too few within the bound") << QStringLiteral("孤例") << qint64(1) << qint64(0) << false << false;
        QTest::newRow("no match") << QStringLiteral("无踪") << qint64(1) << qint64(0) << false << false;
        QTest::newRow("a phrase takes the full-text index") << QStringLiteral("梯度下降") << qint64(60) << qint64(0) << false << false;
    }
    void searchRowsComeBeforeTheirCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, limit);
        QFETCH(qint64, offset);
        QFETCH(bool, early);
        QFETCH(bool, more);
        TestSupport::TemporaryLibrary file;
        TestSupport::FakeClock clock(start);
        auto store = file.open(clock);
        ImportBatch batch;
        for (int i = 0; i < 600; ++i) {
            // Numbers are padded to three digits, so the text order of titles equals their numeric
            // order, e.g. 词条 007.
            EntryDraft draft = TestSupport::draft(QStringLiteral("词条 %1").arg((i * 7919) % 600, 3, 10, QChar(u'0')));
            draft.details = i % 5 == 0 ? QStringLiteral("冷门") : QStringLiteral("梯度下降 ab");
            batch.entries.append(draft);
        }
        // Two matches at the end of the title order, beyond what a walk for one row may test.
        for (const QString& title : {QStringLiteral("齐一"), QStringLiteral("齐二")}) {
            EntryDraft draft = TestSupport::draft(title);
            // Only these two entries contain 孤例.
            draft.details = QStringLiteral("孤例");
            batch.entries.append(draft);
        }
        store->importBatch(batch, QStringLiteral("test"));
        TestSupport::OtherConnection other(file.path());
        // Every seventh row goes to the trash, as in the test above.
        other.exec(QStringLiteral("UPDATE entries SET deleted_at=1 WHERE rowid%7=0"));
        SQLiteConnection db(file.path());

        LibraryQuery query = LibraryQuery::withText(text, limit);
        query.offset = offset;
        std::optional<PageRows> rows;
        // Keeps whatever rows the rows-first form hands over before its count.
        const EntryPage page = ListStatements::listRowsFirst(db, query, clock.now(), [&](PageRows early) { rows = std::move(early); });
        // The rows-first page must equal the literal page whether or not rows came early.
        QVERIFY(samePage(page, ListStatements::listLiteral(db, query, clock.now())));
        QCOMPARE(rows.has_value(), early);
        if (rows) {
            QCOMPARE(rows->entries, page.entries);
            QCOMPARE(rows->offset, page.offset);
            QCOMPARE(rows->more, more);
        }
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(StoreListEquivalenceTest)
#include "tst_store_list_equivalence.moc"
