// Reads made of several statements see one state of the library, even when another process commits
// between two of their statements.
#include "StatementHook.h"
#include "TestSupport.h"

#include <QTest>

using TestSupport::StatementHook;

namespace {

// Collects the entry ids in the order the page returns them.
QStringList idsOf(const EntryPage& page)
{
    QStringList ids;
    for (const EntrySummary& row : page.entries)
        ids.append(row.id);
    return ids;
}

}

class StoreReadSnapshotsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // The hook machinery is installed once, before any test creates a StatementHook.
        StatementHook::install();
    }

    // A commit between the count and the page (or the anchor) of one list: the total, the anchor's page
    // and the rows still describe one state.
    void listIsOneSnapshot_data()
    {
        QTest::addColumn<QByteArray>("between");
        QTest::addColumn<bool>("anchored");
        // The text matches the statement before which the second store commits. Here it is the
        // page's row statement, with no anchor.
        QTest::newRow("before the page") << QByteArray("SELECT e.id,e.title") << false;
        // Here the hook matches the anchor lookup instead, so the query is anchored.
        QTest::newRow("before the anchor") << QByteArray("SELECT CASE WHEN EXISTS") << true;
    }

    void listIsOneSnapshot()
    {
        QFETCH(QByteArray, between);
        QFETCH(bool, anchored);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        for (int i = 0; i < 59; ++i)
            batch.entries.append(TestSupport::draft(QStringLiteral("词%1").arg(i, 2, 10, QChar(u'0'))));
        store->importBatch(batch, QStringLiteral("import"));
        // `last` is the id of 词58, which an anchored list must include.
        const QString last = store->list(LibraryQuery::withText(QStringLiteral("词58"), 1)).entries.first().id;
        // A second store on the same file commits in the middle of the first store's list.
        auto agent = library.open();

        LibraryQuery query;
        if (anchored)
            query.anchorEntryID = last;
        EntryPage page;
        {
            // The hook lives only inside this block, so the later list at the end runs without an
            // interruption.
            StatementHook hook(between, [&] { agent->create(TestSupport::draft(QStringLiteral("词00a")), QStringLiteral("mcp")); });
            page = store->list(query);
            QVERIFY(hook.fired());
        }
        // The rows, the total and the anchor's offset all reflect the 59 entries from before the
        // commit. Only a fresh list sees the new entry and counts 60.
        QCOMPARE(page.total, 59);
        QCOMPARE(page.entries.size(), 59);
        QCOMPARE(page.offset, 0);
        QCOMPARE(idsOf(page).last(), last);
        QCOMPARE(store->list(query).total, 60);
    }

    // The counts and the categories of the statistics come from one state.
    void statisticsAreOneSnapshot()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        auto agent = library.open();
        EntryDraft other = TestSupport::draft(QStringLiteral("复利"));
        other.category = QStringLiteral("经济");

        LibraryStats stats;
        {
            // The hook fires before the recursive statement of the statistics, after part of the
            // statistics has already been read.
            StatementHook hook("WITH RECURSIVE", [&] { agent->create(other, QStringLiteral("mcp")); });
            stats = store->stats();
            QVERIFY(hook.fired());
        }
        // The entry committed in the middle, with category 经济, shows up neither in the count nor
        // in the categories.
        QCOMPARE(stats.entries, 1);
        QCOMPARE(stats.categories, QStringList{QStringLiteral("未分类")});
    }

    // Statistics and collections read for one refresh agree with each other.
    void snapshotHoldsAcrossCalls()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        batch.entries = {TestSupport::draft(QStringLiteral("熵")), TestSupport::draft(QStringLiteral("复利"))};
        batch.collectionTitle = QStringLiteral("读过的");
        store->importBatch(batch, QStringLiteral("import"));
        auto agent = library.open();
        const Entry gone = store->entry(store->collections(true).first().entryIDs.first());

        std::pair<LibraryStats, QList<ReadingCollection>> read;
        {
            // The trash commits before the collections' payloads are read, which happens after
            // stats() has already run inside the snapshot.
            StatementHook hook("SELECT payload FROM collections",
                               [&] { agent->trash(gone.id, gone.revision, QStringLiteral("mcp")); });
            // readSnapshot runs both reads against one state, so the statistics and the collection
            // agree even though the trash committed between them.
            read = store->readSnapshot([&] { return std::pair{store->stats(), store->collections(false)}; });
            QVERIFY(hook.fired());
        }
        QCOMPARE(read.first.entries, 2);
        QCOMPARE(read.second.first().entryIDs.size(), 2);
        // A read outside the snapshot sees the trash: one live entry.
        QCOMPARE(store->stats().entries, 1);
    }
};

QTEST_GUILESS_MAIN(StoreReadSnapshotsTest)
#include "tst_store_read_snapshots.moc"
