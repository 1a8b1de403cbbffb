/*
 * Checks that a DictionaryStore still lists, counts and reads its collections correctly after
 * another connection drops indexes from the file. The first test records six lists, the statistics
 * and the collections, then drops eight indexes at once, reopens and expects identical answers.
 * The data-driven test drops each index from ListStatements::Fast::indexes() alone and compares
 * every query shape from everyShape against ListStatements::listLiteral on a separate connection.
 * The last test gives two live entries one title key. In each case literalFallbacks() must rise by
 * one for every list or collection read that left the fast path.
 */
#include "TestSupport.h"
#include "core/store/ListStatements.h"

#include <QTest>

namespace {

// Lists of every shape the fast statements take, each anchored at `anchor`.
QList<LibraryQuery> everyShape(const QString& anchor, const QString& collectionID)
{
    // The query starts from a default LibraryQuery. The limit of 2 and the anchor are set after
    // the shape runs, so no shape can override them, and every list is anchored and short.
    QList<LibraryQuery> queries;
    const auto add = [&](const std::function<void(LibraryQuery&)>& shape) {
        LibraryQuery query;
        shape(query);
        query.limit = 2;
        query.anchorEntryID = anchor;
        queries.append(query);
    };
    // The empty shape covers the plain list with no filter.
    add([](LibraryQuery&) {});
    add([](LibraryQuery& q) { q.trashOnly = true; });
    add([](LibraryQuery& q) { q.dueOnly = true; });
    add([](LibraryQuery& q) { q.recentOnly = true; });
    add([](LibraryQuery& q) { q.category = QStringLiteral("未分类"); });
    add([](LibraryQuery& q) { q.text = QStringLiteral("解释"); });
    // Two texts, a short one and a longer one, so the text search runs with different match
    // lengths.
    add([](LibraryQuery& q) { q.text = QStringLiteral("一句话解释"); });
    add([&](LibraryQuery& q) { q.collectionID = collectionID; });
    // This shape names an entry and a text together, with the entry being the anchor itself.
    add([&](LibraryQuery& q) { q.entryID = anchor; q.text = QStringLiteral("解释"); });
    return queries;
}

}

// Another program shares the file, and a file at schema version 1 is never migrated again: a library
// that has lost its indexes must still list, count and gather its collections.
class StoreMissingIndexesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void answersWithoutIndexes()
    {
        // Four entries, an import that makes one collection, one trashed entry and one opened
        // entry. Each of the six lists below then has rows to compare.
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        QStringList ids;
        for (const QString& title : {QStringLiteral("熵"), QStringLiteral("复利"), QStringLiteral("缓存"), QStringLiteral("边际成本")})
            ids.append(store->create(TestSupport::draft(title), QStringLiteral("desktop")).id);
        ImportBatch batch;
        batch.entries = {TestSupport::draft(QStringLiteral("熵")), TestSupport::draft(QStringLiteral("复利"))};
        batch.collectionTitle = QStringLiteral("读过的");
        store->importBatch(batch, QStringLiteral("import"));
        const Entry trashed = store->entry(ids.at(2));
        store->trash(trashed.id, trashed.revision, QStringLiteral("desktop"));
        store->markOpened(ids.at(1));

        // Each shape starts again from `query = {}`, so no flag carries into the next list. The
        // recent list is the exception: it adds recentOnly to the still-default first query.
        auto listAll = [&](DictionaryStore& s) {
            QList<EntryPage> pages;
            LibraryQuery query;
            pages.append(s.list(query));
            query.recentOnly = true;
            pages.append(s.list(query));
            query = {};
            query.dueOnly = true;
            pages.append(s.list(query));
            query = {};
            query.trashOnly = true;
            pages.append(s.list(query));
            query = {};
            // The collection comes from the import above, so first() has one to take. The anchor
            // is the entry marked opened.
            query.collectionID = s.collections(false).first().id;
            query.anchorEntryID = ids.at(1);
            pages.append(s.list(query));
            query = {};
            query.text = QStringLiteral("熵");
            pages.append(s.list(query));
            return pages;
        };
        const QList<EntryPage> before = listAll(*store);
        const LibraryStats statsBefore = store->stats();
        const QList<ReadingCollection> collectionsBefore = store->collections(false);
        // The store is closed before the indexes are dropped and reopened afterwards, so the
        // second round of reads comes from a store opened on the changed file.
        store.reset();

        TestSupport::OtherConnection other(library.path());
        for (const char* index : {"entries_title", "entries_category", "entries_due", "entries_mastery",
                                  "entries_favorite", "entries_recent", "collection_order", "history_entry"})
            other.exec(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));

        store = library.open(clock);
        const QList<EntryPage> after = listAll(*store);
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(after.at(i).entries, before.at(i).entries);
            QCOMPARE(after.at(i).total, before.at(i).total);
            QCOMPARE(after.at(i).offset, before.at(i).offset);
        }
        QCOMPARE(store->stats(), statsBefore);
        QCOMPARE(store->collections(false), collectionsBefore);
        // Every list and both reads of the collections' members fell back, visibly.
        QCOMPARE(store->literalFallbacks(), qint64(before.size() + 2));
    }

    // Each index the fast statements name or rely on, dropped alone: every list still answers what the
    // literal statements answer, and says that it fell back.
    void eachMissingIndexFallsBack_data()
    {
        QTest::addColumn<QString>("index");
        // The sqlite_autoindex entries back UNIQUE or PRIMARY KEY constraints, and SQLite refuses
        // DROP INDEX on them, so they get no row.
        for (const QByteArray& index : ListStatements::Fast::indexes()) {
            if (!index.startsWith("sqlite_autoindex"))
                QTest::newRow(index.constData()) << QString::fromLatin1(index);
        }
    }

    void eachMissingIndexFallsBack()
    {
        QFETCH(QString, index);
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        ImportBatch batch;
        // With twelve members and pages of two, an anchor at member 5 lies past the first page, so
        // the page offset is exercised.
        for (int i = 0; i < 12; ++i)
            batch.entries.append(TestSupport::draft(QStringLiteral("词%1").arg(i)));
        batch.collectionTitle = QStringLiteral("集");
        // An import with a collection title yields a collection id, which the collection shape
        // filters on.
        const QString collectionID = *store->importBatch(batch, QStringLiteral("import")).collectionID;
        // The anchor is opened so the recent shape returns it, and member 7 is trashed so the
        // trash shape has a row.
        const QString anchor = store->collections(true).first().entryIDs.at(5);
        store->markOpened(anchor);
        const Entry trashed = store->entry(store->collections(true).first().entryIDs.at(7));
        store->trash(trashed.id, trashed.revision, QStringLiteral("desktop"));
        // The collections are captured before the drop and must read the same afterwards.
        const QList<ReadingCollection> collections = store->collections(false);

        // The temporary connection is destroyed at the end of this statement, right after it runs
        // the drop.
        TestSupport::OtherConnection(library.path()).exec(QStringLiteral("DROP INDEX ") + index);
        // A separate connection on the same file gives the literal statements a view that is
        // independent of the store.
        SQLiteConnection db(library.path());
        for (const LibraryQuery& query : everyShape(anchor, collectionID)) {
            // The counter is read before each list, so each list must add exactly one fallback.
            const qint64 fallbacks = store->literalFallbacks();
            const EntryPage page = store->list(query);
            // The store's clock time is passed in, so due-dependent answers are computed at the
            // same instant.
            const EntryPage literal = ListStatements::listLiteral(db, query, clock.now());
            QCOMPARE(page.entries, literal.entries);
            QCOMPARE(page.total, literal.total);
            QCOMPARE(page.offset, literal.offset);
            QCOMPARE(store->literalFallbacks(), fallbacks + 1);
        }
        QCOMPARE(store->collections(false), collections);
    }

    // The fast orders rely on unique live title keys. Without the unique index two live entries can
    // share a key (written by another program), and every list, including those that name no index,
    // must then read the literal order: title key, then id.
    void sharedLiveTitleKeyWithoutTheUniqueIndex()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        // Ids and titles run in opposite orders (d-4 is Alpha, a-1 is Gamma), so an order by id
        // alone and an order by title key give different results.
        for (const auto& [id, title] : {std::pair{"d-4", "Alpha"}, std::pair{"b-2", "Beta"}, std::pair{"a-1", "Gamma"},
                                        std::pair{"c-3", "Delta"}}) {
            EntryDraft draft = TestSupport::draft(QString::fromLatin1(title));
            draft.id = QString::fromLatin1(id);
            store->create(draft, QStringLiteral("desktop"));
        }
        TestSupport::OtherConnection other(library.path());
        other.exec(QStringLiteral("DROP INDEX entries_title"));
        // Only another program can write a shared key like this. a-1 and b-2 now tie on 'same' and
        // must then be ordered by id.
        other.exec(QStringLiteral("UPDATE entries SET title_key='same' WHERE id IN ('a-1','b-2')"));

        SQLiteConnection db(library.path());
        LibraryQuery category;
        category.category = QStringLiteral("未分类");
        LibraryQuery fewMatches;
        fewMatches.text = QStringLiteral("解释");
        // Each query is a copy of its list element, so the anchor and limit set here start fresh
        // for each shape.
        for (LibraryQuery query : {category, fewMatches}) {
            query.anchorEntryID = QStringLiteral("b-2");
            // The anchor b-2 is last of the four in the literal order. Both a page of three and a
            // page of four are compared, each with the offset the literal statement chooses.
            for (query.limit = 3; query.limit <= 4; ++query.limit) {
                const EntryPage literal = ListStatements::listLiteral(db, query, clock.now());
                const EntryPage page = store->list(query);
                QCOMPARE(page.entries, literal.entries);
                QCOMPARE(page.offset, literal.offset);
            }
            QStringList ids;
            // After the loop the limit stands at 5, so this list holds all four live entries.
            for (const EntrySummary& row : store->list(query).entries)
                ids.append(row.id);
            // Alpha's and Delta's keys sort before 'same', and the tied pair follows by id: a-1,
            // then b-2.
            QCOMPARE(ids, (QStringList{u"d-4"_qs, u"c-3"_qs, u"a-1"_qs, u"b-2"_qs}));
        }
    }
};

QTEST_GUILESS_MAIN(StoreMissingIndexesTest)
#include "tst_store_missing_indexes.moc"
