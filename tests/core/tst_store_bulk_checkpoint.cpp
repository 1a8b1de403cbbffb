// After a big import the write-ahead log is given back to the library file and truncated, and a
// checkpoint that another connection blocks never fails the import.
#include "TestSupport.h"

#include <QFileInfo>
#include <QTest>

namespace {

ImportBatch bigBatch()
{
    ImportBatch batch;
    for (int i = 0; i < 1000; ++i)
        batch.entries.append(TestSupport::draft(QStringLiteral("词条 %1").arg(i), QStringLiteral("一句话解释 %1。").arg(i)));
    return batch;
}

qint64 walSize(const TestSupport::TemporaryLibrary& library)
{
    return QFileInfo(library.path() + QStringLiteral("-wal")).size();
}

}

class StoreBulkCheckpointTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void bigImportTruncatesTheLog()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        QCOMPARE(store->importBatch(bigBatch(), QStringLiteral("import")).created, qint64(1000));
        QCOMPARE(walSize(library), qint64(0));
        QCOMPARE(store->stats().entries, qint64(1000));
    }

    void smallImportLeavesTheLogToSQLite()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch = bigBatch();
        batch.entries.resize(10);
        store->importBatch(batch, QStringLiteral("import"));
        QVERIFY(walSize(library) > 0);
    }

    // The agent server reading at the same time blocks the checkpoint; the import stands.
    void blockedCheckpointKeepsTheImport()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        TestSupport::OtherConnection reader(library.path());
        reader.exec(QStringLiteral("BEGIN"));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(0));

        QCOMPARE(store->importBatch(bigBatch(), QStringLiteral("import")).created, qint64(1000));
        QVERIFY(walSize(library) > 0);
        QCOMPARE(store->stats().entries, qint64(1000));
        // The reader still sees its snapshot, and the store keeps working.
        QCOMPARE(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(0));
        reader.exec(QStringLiteral("COMMIT"));
        store->create(TestSupport::draft(QStringLiteral("之后")), QStringLiteral("desktop"));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(1001));
    }

    void backupImportTruncatesTheLog()
    {
        TestSupport::TemporaryLibrary source;
        {
            auto store = source.open();
            store->importBatch(bigBatch(), QStringLiteral("import"));
            store->exportArchive(source.folder() + QStringLiteral("/backup.json"));
        }
        TestSupport::TemporaryLibrary target;
        auto store = target.open();
        const std::optional<ImportResult> result = store->importArchive(source.folder() + QStringLiteral("/backup.json"), QStringLiteral("restore-backup"));
        QVERIFY(result);
        QCOMPARE(result->created, qint64(1000));
        QCOMPARE(walSize(target), qint64(0));
    }
};

QTEST_GUILESS_MAIN(StoreBulkCheckpointTest)
#include "tst_store_bulk_checkpoint.moc"
