#include "TestSupport.h"

#include <QTest>

// Another program shares the file, and a file at schema version 1 is never migrated again: a library
// that has lost its indexes must still list, count and gather its collections.
class StoreMissingIndexesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void answersWithoutIndexes()
    {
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
    }
};

QTEST_GUILESS_MAIN(StoreMissingIndexesTest)
#include "tst_store_missing_indexes.moc"
