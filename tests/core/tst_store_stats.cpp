// Library statistics.
#include "TestSupport.h"

#include <QTest>

using TestSupport::draft;

class StoreStatsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void emptyLibrary()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const LibraryStats stats = store->stats();
        // A sum of zero checks all five counts at once.
        QCOMPARE(stats.entries + stats.favorites + stats.due + stats.understood + stats.trash, 0);
        QVERIFY(stats.categories.isEmpty());
    }

    void countsLiveAndTrashedEntries()
    {
        TestSupport::TemporaryLibrary library;
        // A fixed start time, so the seven-day steps below land on exact seconds.
        TestSupport::FakeClock clock(1'780'000'000.0);
        auto store = library.open(clock);
        EntryDraft trashedDraft = draft(QStringLiteral("T"));
        trashedDraft.category = QStringLiteral("别的");
        Entry trashed = store->create(trashedDraft, QStringLiteral("desktop"));
        EntryPatch favourite;
        favourite.favorite = true;
        // Each write raises the revision by one. The update runs at revision 1, the review at 2
        // and the trash at 3.
        trashed = store->update(trashed.id, favourite, 1, QStringLiteral("desktop"));
        trashed = store->recordReview(trashed.id, 2, 2, QStringLiteral("desktop"));
        store->trash(trashed.id, 3, QStringLiteral("desktop"));

        // A new entry is due at once.
        const Entry a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        const Entry b = store->create(draft(QStringLiteral("B")), QStringLiteral("desktop"));
        store->update(a.id, favourite, 1, QStringLiteral("desktop"));
        // A is favourited and due at once; B is reviewed, so it is understood and not yet due.
        store->recordReview(b.id, 2, 1, QStringLiteral("desktop"));

        LibraryStats stats = store->stats();
        QCOMPARE(stats.entries, 2);
        QCOMPARE(stats.favorites, 1);
        QCOMPARE(stats.due, 1);
        QCOMPARE(stats.understood, 1);
        QCOMPARE(stats.trash, 1);
        // The trashed entry's category 别的 is absent: categories come from live entries only.
        QCOMPARE(stats.categories, QStringList{QStringLiteral("未分类")});

        // Due exactly now counts; a second earlier it does not.
        clock.set(clock.now() + 7 * 86400.0 - 1);
        QCOMPARE(store->stats().due, 1);
        clock.advance(1);
        QCOMPARE(store->stats().due, 2);
    }

    void categoriesInByteOrder()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        // Categories are expected in byte order of their UTF-8 text. That order is "B" (0x42), "a"
        // (0x61), "b" (0x62), then 历 (E5 8E 86) and 编 (E7 BC 96).
        const char* const categories[] = {"b", "B", "a", "编程", "历史", " a"};
        int n = 0;
        for (const char* category : categories) {
            // Each entry gets a distinct title, t1 to t6, so all six are created.
            EntryDraft d = draft(QStringLiteral("t%1").arg(++n));
            d.category = QString::fromUtf8(category);
            store->create(d, QStringLiteral("desktop"));
        }
        // Surrounding spaces are trimmed by validation, so " a" joins "a".
        QCOMPARE(store->stats().categories,
                 (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("历史"),
                              QStringLiteral("编程")}));
    }
};

QTEST_GUILESS_MAIN(StoreStatsTest)
#include "tst_store_stats.moc"
