// Entry lists: paging, search, filters, orders and the anchor page.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// Collects the page's titles in listed order, so whole results compare in one step.
QStringList titles(const EntryPage& page)
{
    QStringList result;
    for (const EntrySummary& summary : page.entries)
        result.append(summary.title);
    return result;
}

// A draft with body text, which the search tests look for.
EntryDraft detailed(const QString& title, const QString& details)
{
    EntryDraft d = draft(title);
    d.details = details;
    return d;
}

}

class StoreListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Unlike the history limit, list paging is refused rather than clamped. Limit must be 1 to 200
    // and offset must not be negative. An offset far past the end is still accepted.
    void pagingIsCheckedNotClamped_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("limit 0") << qint64(0) << qint64(0) << false;
        QTest::newRow("limit 201") << qint64(201) << qint64(0) << false;
        QTest::newRow("offset -1") << qint64(60) << qint64(-1) << false;
        QTest::newRow("limit 200") << qint64(200) << qint64(0) << true;
        QTest::newRow("limit 1, far offset") << qint64(1) << qint64(1'000'000) << true;
    }

    void pagingIsCheckedNotClamped()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, offset);
        QFETCH(bool, accepted);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        LibraryQuery query;
        query.limit = limit;
        query.offset = offset;
        // failure yields the text "<no error>" when the call succeeds, so one comparison checks
        // both outcomes.
        QCOMPARE(failure([&] { store->list(query); }),
                 accepted ? QStringLiteral("<no error>") : QStringLiteral("每页应为 1–200 条，偏移不能为负数。"));
    }

    void searchLength()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        // Characters are grapheme clusters: a family emoji is one character of several code points.
        const QString family = QStringLiteral("👨‍👩‍👧");
        // 256 three-person emoji are accepted though each is several code points. The spaces and
        // newline around them are not counted either, since they would otherwise push the length
        // past 256.
        QCOMPARE(failure([&] { store->list(LibraryQuery::withText(QStringLiteral("  ") + family.repeated(256) + QStringLiteral("\n"), 60)); }),
                 QStringLiteral("<no error>"));
        // One more cluster, 257, is refused.
        QCOMPARE(failure([&] { store->list(LibraryQuery::withText(family.repeated(257), 60)); }),
                 QStringLiteral("搜索内容不能超过 256 个字符。"));
    }

    // Each row gives search text and the titles it must find. Together they show that search
    // treats its text as literal, whatever the length, case or script.
    void searchFindsLiteralText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QStringList none;
        // Blank text lists all six live entries in the default order, as if there were no search.
        QTest::newRow("blank is no search") << QStringLiteral(" \u3000\n") << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Quote"), QStringLiteral("词法作用域"), QStringLiteral("闭包")};
        // Two-letter and three-letter terms both match inside the body "xxabcxx", in either case.
        QTest::newRow("two letters, substring test") << QStringLiteral("ab") << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("two letters, other case") << QStringLiteral("AB") << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("three letters, phrase") << QStringLiteral("abc") << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("three letters, other case") << QStringLiteral("ABC") << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("one CJK character") << QStringLiteral("包") << QStringList{QStringLiteral("闭包")};
        QTest::newRow("two CJK characters") << QStringLiteral("作用") << QStringList{QStringLiteral("词法作用域")};
        QTest::newRow("three CJK characters") << QStringLiteral("作用域") << QStringList{QStringLiteral("词法作用域")};
        // A lone percent sign finds only the entry that contains one, so it is no wildcard.
        QTest::newRow("percent is plain") << QStringLiteral("%") << QStringList{QStringLiteral("Beta")};
        QTest::newRow("underscore is plain") << QStringLiteral("a_b") << QStringList{QStringLiteral("Beta")};
        QTest::newRow("percent in a phrase") << QStringLiteral("50%") << QStringList{QStringLiteral("Beta")};
        QTest::newRow("quotation mark in a phrase") << QStringLiteral("say \"hi\"") << QStringList{QStringLiteral("Quote")};
        QTest::newRow("lone quotation mark") << QStringLiteral("\"") << QStringList{QStringLiteral("Quote")};
        QTest::newRow("unbalanced quotes") << QStringLiteral("\"hi") << QStringList{QStringLiteral("Quote")};
        // "foo OR bar" is found as written in Gamma's body. "abc OR xyz" finds nothing, though
        // Alpha contains abc, so OR is no operator.
        QTest::newRow("OR is a word") << QStringLiteral("foo OR bar") << QStringList{QStringLiteral("Gamma")};
        QTest::newRow("OR matches no halves") << QStringLiteral("abc OR xyz") << none;
        QTest::newRow("minus is plain") << QStringLiteral("-x-") << QStringList{QStringLiteral("Gamma")};
        // Full-text operators, a column prefix and an SQL quote each find nothing, and none of
        // them fails.
        QTest::newRow("FTS operators are plain") << QStringLiteral("NEAR(a b) *") << none;
        QTest::newRow("column filter is plain") << QStringLiteral("body:abc") << none;
        QTest::newRow("SQL quote is plain") << QStringLiteral("x' OR '1'='1") << none;
        // Everything from the NUL onward is ignored, so this finds the same as "abc".
        QTest::newRow("text after NUL is dropped") << QStringLiteral("abc\u0000\"zz") << QStringList{QStringLiteral("Alpha")};
    }

    void searchFindsLiteralText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(detailed(QStringLiteral("Alpha"), QStringLiteral("xxabcxx")), QStringLiteral("desktop"));
        store->create(detailed(QStringLiteral("Beta"), QStringLiteral("50% of a_b")), QStringLiteral("desktop"));
        store->create(detailed(QStringLiteral("Gamma"), QStringLiteral("foo OR bar -x-")), QStringLiteral("desktop"));
        store->create(detailed(QStringLiteral("Quote"), QStringLiteral("they say \"hi\"")), QStringLiteral("desktop"));
        EntryDraft closure = draft(QStringLiteral("闭包"), QStringLiteral("函数记住环境。"));
        store->create(closure, QStringLiteral("desktop"));
        store->create(draft(QStringLiteral("词法作用域"), QStringLiteral("看写在哪里。")), QStringLiteral("desktop"));

        const EntryPage page = store->list(LibraryQuery::withText(text, 60));
        QCOMPARE(titles(page), found);
        // total counts every match, here all on one page of 60.
        QCOMPARE(page.total, found.size());
    }

    void sectionsFilterAndOrder()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        const double start = clock.now();
        // b, A and c are created at start, start + 1 and start + 2. gone is created at start + 2
        // and then trashed.
        const Entry b = store->create(draft(QStringLiteral("b")), QStringLiteral("desktop"));
        clock.advance(1);
        const Entry a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        clock.advance(1);
        const Entry c = store->create(draft(QStringLiteral("c")), QStringLiteral("desktop"));
        const Entry gone = store->create(draft(QStringLiteral("gone")), QStringLiteral("desktop"));
        store->trash(gone.id, gone.revision, QStringLiteral("desktop"));

        EntryPatch favourite;
        favourite.favorite = true;
        favourite.category = QStringLiteral("编程");
        store->update(c.id, favourite, c.revision, QStringLiteral("desktop"));
        // The review is recorded with the clock at start + 2.
        store->recordReview(b.id, 2, b.revision, QStringLiteral("desktop")); // due in 7 days, understood

        LibraryQuery all;
        // The default list orders titles without regard to case and leaves out the trash. Outside
        // a collection, position is empty.
        QCOMPARE(titles(store->list(all)), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(!store->list(all).entries.first().position);

        LibraryQuery trash;
        trash.trashOnly = true;
        QCOMPARE(titles(store->list(trash)), QStringList{QStringLiteral("gone")});

        LibraryQuery favourites;
        favourites.favoritesOnly = true;
        QCOMPARE(titles(store->list(favourites)), QStringList{QStringLiteral("c")});
        QVERIFY(store->list(favourites).entries.first().favorite);

        LibraryQuery category;
        category.category = QStringLiteral("编程");
        QCOMPARE(titles(store->list(category)), QStringList{QStringLiteral("c")});

        LibraryQuery understood;
        understood.mastery = Mastery::Understood;
        QCOMPARE(titles(store->list(understood)), QStringList{QStringLiteral("b")});

        LibraryQuery one;
        one.entryID = a.id;
        QCOMPARE(titles(store->list(one)), QStringList{QStringLiteral("A")});

        // Due: earliest due first; an entry due exactly now is listed, one due a second later is not.
        LibraryQuery due;
        due.dueOnly = true;
        // Due times: A at start + 1, c at start + 2, and b at start + 2 + 7 days from its review.
        // At start + 1 only A is due. At start + 7 days + 0.5, A and c are due. At start + 2 + 7
        // days, all three are due, earliest first.
        clock.set(start + 1);
        QCOMPARE(titles(store->list(due)), QStringList{QStringLiteral("A")});
        clock.set(start + 7 * 86400.0 + 0.5);
        QCOMPARE(titles(store->list(due)), (QStringList{QStringLiteral("A"), QStringLiteral("c")}));
        clock.set(start + 2 + 7 * 86400.0);
        QCOMPARE(titles(store->list(due)), (QStringList{QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("b")}));

        // Recent: only opened entries, most recent first.
        LibraryQuery recent;
        recent.recentOnly = true;
        // Nothing has been opened yet, so the recent list is empty.
        QVERIFY(store->list(recent).entries.isEmpty());
        store->markOpened(a.id);
        clock.advance(5);
        store->markOpened(c.id);
        // c was opened five seconds after A, so c comes first.
        QCOMPARE(titles(store->list(recent)), (QStringList{QStringLiteral("c"), QStringLiteral("A")}));
    }

    // Entries in the trash may share a title key; the due order ends with the id, so such entries due
    // at the same time keep one order across pages and the anchor finds its page.
    void dueOrderOfTrashTiesEndsWithTheID()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        // Created in reverse id order, so an id-ordered result cannot just be creation order.
        const QStringList ids = {QStringLiteral("z3"), QStringLiteral("m2"), QStringLiteral("a1")};
        for (const QString& id : ids) {
            EntryDraft same = draft(QStringLiteral("同名"));
            same.id = id;
            const Entry entry = store->create(same, QStringLiteral("desktop"));
            store->trash(entry.id, entry.revision, QStringLiteral("desktop"));
        }
        // Gives all three the same due time, a minute in the past, so only the id can break the
        // tie.
        TestSupport::OtherConnection(library.path()).exec(QStringLiteral("UPDATE entries SET due_at=%1").arg(clock.now() - 60));

        LibraryQuery due;
        due.trashOnly = true;
        due.dueOnly = true;
        const QStringList expected = {QStringLiteral("a1"), QStringLiteral("m2"), QStringLiteral("z3")};
        QStringList whole;
        for (const EntrySummary& row : store->list(due).entries)
            whole.append(row.id);
        QCOMPARE(whole, expected);
        QStringList paged;
        due.limit = 1;
        for (due.offset = 0; due.offset < 3; ++due.offset)
            paged.append(store->list(due).entries.first().id);
        // One entry per page, stepped through by offset, gives the same order as the whole list.
        QCOMPARE(paged, expected);
        due.offset = 0;
        due.anchorEntryID = QStringLiteral("z3");
        // With a page size of 1, the anchor z3 is third, so its page starts at offset 2.
        QCOMPARE(store->list(due).offset, 2);
    }

    void collectionListsLiveMembersInOrder()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        batch.entries = {draft(QStringLiteral("Z")), draft(QStringLiteral("Y")), draft(QStringLiteral("X"))};
        batch.collectionTitle = QStringLiteral("集");
        // The batch has a collection title, so a collection id comes back.
        const QString collectionID = *store->importBatch(batch, QStringLiteral("import")).collectionID;
        store->create(draft(QStringLiteral("outside")), QStringLiteral("desktop"));
        // The second member is Y, created by the import at revision 1.
        const QString y = store->collections(true).first().entryIDs.at(1);
        store->trash(y, 1, QStringLiteral("desktop"));

        LibraryQuery query;
        query.collectionID = collectionID;
        const EntryPage page = store->list(query);
        // The trashed member is left out. The positions keep the members' places in the
        // collection, 0 and 2, with a gap where Y was.
        QCOMPARE(titles(page), (QStringList{QStringLiteral("Z"), QStringLiteral("X")}));
        QCOMPARE(page.entries.at(0).position, std::optional<qint64>(0));
        QCOMPARE(page.entries.at(1).position, std::optional<qint64>(2));

        query.collectionID = QStringLiteral("unknown");
        // An unknown collection id gives an empty page rather than a failure.
        QCOMPARE(store->list(query).total, 0);
    }

    // With 130 entries and the default page of 60, the anchor's page starts at 60 × ((place − 1) /
    // 60). Place 61 is at index 60, so its page starts at 60. Place 0 anchors on a trashed entry,
    // which this query does not list, so the asked offset of 5 stays.
    void anchorPage_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("place 61 starts page 2") << 61 << qint64(60);
        QTest::newRow("place 60 stays on page 1") << 60 << qint64(0);
        QTest::newRow("place 1") << 1 << qint64(0);
        QTest::newRow("filtered out keeps the asked offset") << 0 << qint64(5);
    }

    void anchorPage()
    {
        QFETCH(int, place);
        QFETCH(qint64, offset);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        for (int i = 1; i <= 130; ++i)
            batch.entries.append(draft(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'))));
        store->importBatch(batch, QStringLiteral("import"));
        const Entry trashed = store->create(draft(QStringLiteral("zzz")), QStringLiteral("desktop"));
        store->trash(trashed.id, trashed.revision, QStringLiteral("desktop"));

        const QString anchorTitle = place == 0 ? QStringLiteral("zzz") : QStringLiteral("t%1").arg(place, 3, 10, QLatin1Char('0'));
        // The anchor's id is found by searching its unique title.
        const QString anchorID = place == 0 ? trashed.id : store->list(LibraryQuery::withText(anchorTitle, 60)).entries.first().id;
        LibraryQuery query;
        query.anchorEntryID = anchorID;
        // When the anchor is listed, its page start replaces this offset.
        query.offset = 5;
        const EntryPage page = store->list(query);
        QCOMPARE(page.offset, offset);
        // The trashed zzz is not counted in the total.
        QCOMPARE(page.total, 130);
        if (place == 61)
            QCOMPARE(page.entries.first().id, anchorID);
        // hasMore is true just when entries remain after this page.
        QCOMPARE(page.hasMore(), page.offset + page.entries.size() < 130);
    }

    void hasMoreAtTheEnd()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        for (const char* title : {"a", "b", "c", "d"})
            store->create(draft(QString::fromLatin1(title)), QStringLiteral("desktop"));
        LibraryQuery query;
        query.limit = 2;
        // Two of four entries leave two more after the first page.
        QVERIFY(store->list(query).hasMore());
        query.offset = 2;
        // The second page ends at the fourth entry, so there is no more.
        QVERIFY(!store->list(query).hasMore());
        QCOMPARE(titles(store->list(query)), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
    }

    // Column values written by another program map to defaults on reading: an unknown mastery
    // reads as New, an unknown kind as Concept, and a favorite value of 2 as not favourite.
    void foreignColumnTextsAreMapped()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry entry = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        other.exec(QStringLiteral("UPDATE entries SET mastery='expert',kind='other',favorite=2"));
        const EntrySummary summary = store->list(LibraryQuery()).entries.first();
        QCOMPARE(summary.mastery, Mastery::New);
        QCOMPARE(summary.kind, EntryKind::Concept);
        QVERIFY(!summary.favorite);
        QCOMPARE(summary.id, entry.id);
    }
};

// Builds a main that runs the test slots under a non-GUI application object.
QTEST_GUILESS_MAIN(StoreListTest)
#include "tst_store_list.moc"
