// Reading an entry's change history.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QTest>

using TestSupport::draft;

namespace {

// An entry with four saved changes: create, update, update, trash.
Entry entryWithFourChanges(DictionaryStore& store, TestSupport::FakeClock& clock)
{
    // Each later call passes the revision the entry has just before it, counting up from the 1
    // that create gives. The clock moves one second before each change, so no two records share a
    // timestamp.
    const Entry created = store.create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
    EntryPatch patch;
    patch.summary = QStringLiteral("第二版。");
    clock.advance(1);
    // This first update is the only change made by "mcp", which the history test finds at index 2
    // of the newest-first list.
    store.update(created.id, patch, 1, QStringLiteral("mcp"));
    patch.summary = QStringLiteral("第三版。");
    clock.advance(1);
    store.update(created.id, patch, 2, QStringLiteral("desktop"));
    clock.advance(1);
    return store.trash(created.id, 3, QStringLiteral("desktop"));
}

}

// Checks the history call: how it clamps its limit, that it orders newest first, what each record
// holds, and how it reacts to rows it cannot decode.
class StoreHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A limit of 0 or below still returns one record, so the lower bound is 1. The 1000 row shows
    // the upper cap of 200.
    void limitIsClamped_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("count");
        QTest::newRow("0") << qint64(0) << 1;
        QTest::newRow("-5") << qint64(-5) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("50") << qint64(50) << 4;
        QTest::newRow("1000 gives at most 200") << qint64(1000) << 200;
    }

    void limitIsClamped()
    {
        QFETCH(qint64, limit);
        QFETCH(int, count);
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        Entry entry = entryWithFourChanges(*store, clock);
        // Four records cannot show the cap. Restoring the entry and making 200 more updates gives
        // well over 200 records, and the call must still return exactly 200. Each update passes
        // the revision returned by the one before it.
        if (count == 200) {
            entry = store->restore(entry.id, entry.revision, QStringLiteral("desktop"));
            for (int i = 0; i < 200; ++i)
                entry = store->update(entry.id, EntryPatch(), entry.revision, QStringLiteral("desktop"));
        }
        QCOMPARE(store->history(entry.id, limit).size(), count);
    }

    void newestFirstWithTheSavedSnapshot()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock(1'780'000'000.0);
        auto store = library.open(clock);
        const Entry trashed = entryWithFourChanges(*store, clock);

        // With a limit of 2, only the trash and the second update come back.
        const QList<ChangeRecord> records = store->history(trashed.id, 2);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).action, QStringLiteral("trash"));
        QCOMPARE(records.at(1).action, QStringLiteral("update"));
        // Record ids grow with each saved change, so newest first means the larger id comes first.
        QVERIFY(records.at(0).id > records.at(1).id);
        QCOMPARE(records.at(0).entryID, trashed.id);
        // The clock was not advanced after the trash, so its record carries the current time.
        QCOMPARE(records.at(0).timestamp, clock.now());
        QVERIFY(records.at(0).snapshot == trashed);
        QCOMPARE(records.at(1).snapshot.summary(), QStringLiteral("第三版。"));

        // Index 2 of the four is the first update. The last record is the create, whose snapshot
        // is still at revision 1.
        const QList<ChangeRecord> all = store->history(trashed.id, 50);
        QCOMPARE(all.last().action, QStringLiteral("create"));
        QCOMPARE(all.last().actor, QStringLiteral("desktop"));
        QCOMPARE(all.last().snapshot.revision, 1);
        QCOMPARE(all.at(2).actor, QStringLiteral("mcp"));
    }

    void openingAddsNoRecordAndUnknownIdsAreEmpty()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        // Marking the entry opened adds no record, so the count stays at the create's single
        // record.
        store->markOpened(a.id);
        QCOMPARE(store->history(a.id, 50).size(), 1);
        // An unknown id gives an empty list rather than a failure.
        QVERIFY(store->history(QStringLiteral("nobody"), 50).isEmpty());
    }

    void undecodableRowsFailOnlyWhenRequested()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        const Entry entry = entryWithFourChanges(*store, clock);
        // Of the three newest records, the one at index 2 is the first update, the second change
        // made.
        const qint64 second = store->history(entry.id, 3).at(2).id;
        // This second connection writes the database file directly, past the store's own checks.
        TestSupport::OtherConnection other(library.path());
        other.exec(QStringLiteral("UPDATE history SET snapshot='not json' WHERE id=%1").arg(second));

        // A limit of 2 stops before the damaged row, so that row is never decoded and the call
        // succeeds.
        QCOMPARE(store->history(entry.id, 2).size(), 2);
        // A limit of 3 reaches the damaged snapshot, and the call fails with the unreadable-data
        // message.
        QVERIFY(StoreTest::failure([&] { store->history(entry.id, 3); }).startsWith(QStringLiteral("数据无法读取")));

        // A row another program wrote with a timestamp that is no number fails the call too.
        other.exec(QStringLiteral("UPDATE history SET timestamp='soon' WHERE id=%1").arg(second + 2));
        // With the four records on consecutive ids, second + 2 is the trash record. That is the
        // newest row, and the only one a limit of 1 reads.
        QVERIFY(StoreTest::failure([&] { store->history(entry.id, 1); }).startsWith(QStringLiteral("数据无法读取")));
    }
};

// Builds a main that runs the test slots under a non-GUI application object.
QTEST_GUILESS_MAIN(StoreHistoryTest)
#include "tst_store_history.moc"
