// After an import the write-ahead log is given back to the library file and truncated, and a
// checkpoint that another connection blocks never fails the import.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QFile>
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

// A backup file of the given entries, in order, and no collections.
QString backupOf(const QString& folder, const QList<Entry>& entries)
{
    QByteArray text = "{\"schemaVersion\":1,\"exportedAt\":\"2026-01-01T00:00:00Z\",\"entries\":[";
    for (qsizetype i = 0; i < entries.size(); ++i)
        text += (i > 0 ? "," : "") + LibraryJSON::bytes(entries.at(i).toJson());
    text += "],\"collections\":[]}\n";
    const QString path = folder + QStringLiteral("/backup.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write the backup");
    return path;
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

    // Every change leaves the log empty, however small: a log left with pages of this file would be
    // applied to another file put at its path.
    void smallImportTruncatesTheLogToo()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch = bigBatch();
        batch.entries.resize(10);
        store->importBatch(batch, QStringLiteral("import"));
        QCOMPARE(walSize(library), qint64(0));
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
        // The next change finishes the checkpoint the reader held up.
        QCOMPARE(walSize(library), qint64(0));
    }

    // The stream import tells an id met twice in the file from an id the library has, whether its
    // first occurrence was written or skipped.
    void streamImportRepeatedIDs()
    {
        TestSupport::TemporaryLibrary source;
        auto sourceStore = source.open();
        const Entry shared = sourceStore->create(TestSupport::draft(QStringLiteral("共有")), QStringLiteral("desktop"));
        const Entry fresh = sourceStore->create(TestSupport::draft(QStringLiteral("新的")), QStringLiteral("desktop"));

        TestSupport::TemporaryLibrary target;
        auto store = target.open();
        const Entry existing = store->create(TestSupport::draft(QStringLiteral("共有")), QStringLiteral("desktop"));
        Entry sameID = shared;
        sameID.id = existing.id;
        sameID.content.id = existing.id;
        const QString ids = QStringLiteral("备份包含重复或无效的词条 ID。");
        QCOMPARE(StoreTest::failure([&] { store->importArchive(backupOf(source.folder(), {sameID, fresh, sameID}), QStringLiteral("restore-backup")); }), ids);
        QCOMPARE(StoreTest::failure([&] { store->importArchive(backupOf(source.folder(), {fresh, sameID, fresh}), QStringLiteral("restore-backup")); }), ids);
        QCOMPARE(store->stats().entries, qint64(1));

        const std::optional<ImportResult> result = store->importArchive(backupOf(source.folder(), {sameID, fresh}), QStringLiteral("restore-backup"));
        QVERIFY(result);
        QCOMPARE(result->created, qint64(1));
        QCOMPARE(result->skipped, qint64(1));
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
