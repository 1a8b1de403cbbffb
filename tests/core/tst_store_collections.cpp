// Reading collections: reading them with and without trashed members, and their one writer.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// Entries A, B and C and one collection "集" listing them in the order C, A, B.
struct Fixture {
    // Member initialisers run in declaration order, so library must stay above store: the store is
    // opened from it here, and is destroyed before it.
    TestSupport::TemporaryLibrary library;
    std::unique_ptr<DictionaryStore> store = library.open();
    // Ids of the three entries and of the collection, filled in by the constructor.
    QString a, b, c, collectionID;

    Fixture()
    {
        a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop")).id;
        b = store->create(draft(QStringLiteral("B")), QStringLiteral("desktop")).id;
        c = store->create(draft(QStringLiteral("C")), QStringLiteral("desktop")).id;
        // The drafts repeat the titles of the entries just made, in the order C, A, B. The tests
        // below expect the collection to list c, a, b, so the import pairs each draft with the
        // existing entry of that title rather than adding new ones.
        ImportBatch batch;
        batch.entries = {draft(QStringLiteral("C")), draft(QStringLiteral("A")), draft(QStringLiteral("B"))};
        batch.collectionTitle = QStringLiteral("集");
        // The batch carries a title, so the result holds the new collection's id, which is
        // dereferenced here.
        collectionID = *store->importBatch(batch, QStringLiteral("import")).collectionID;
    }
};

}

class StoreCollectionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void emptyLibraryHasNoCollections()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        // Both readings, with and without trashed members, return an empty list.
        QVERIFY(store->collections(true).isEmpty());
        QVERIFY(store->collections(false).isEmpty());
    }

    void trashedMembersAreLeftOutUntilRestored()
    {
        Fixture f;
        // Revision 1 is passed because the import that put A in the collection left A at the
        // revision it was created with.
        f.store->trash(f.a, 1, QStringLiteral("desktop"));
        // The true reading keeps the trashed A in its place; the false reading drops it and keeps
        // the order of the rest.
        QCOMPARE(f.store->collections(true).first().entryIDs, (QStringList{f.c, f.a, f.b}));
        QCOMPARE(f.store->collections(false).first().entryIDs, (QStringList{f.c, f.b}));
        f.store->restore(f.a, 2, QStringLiteral("desktop"));
        QCOMPARE(f.store->collections(false).first().entryIDs, (QStringList{f.c, f.a, f.b}));

        // A is now at revision 3 after the trash and restore, while B and C are still at 1, so
        // each current revision is read back before trashing.
        for (const QString& id : {f.a, f.b, f.c})
            f.store->trash(id, f.store->entry(id).revision, QStringLiteral("desktop"));
        // A collection whose members are all trashed is still listed, with no ids, rather than
        // dropped.
        QVERIFY(f.store->collections(false).first().entryIDs.isEmpty());
        QCOMPARE(f.store->collections(true).first().entryIDs.size(), 3);
    }

    void payloadIdsWithoutMemberRowsAreLeftOut()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        // With A's member row gone but its id still in the payload, the reading without trashed
        // members leaves A out, while the full reading still lists it from the payload.
        other.exec(QStringLiteral("DELETE FROM collection_entries WHERE entry_id='%1'").arg(f.a));
        QCOMPARE(f.store->collections(false).first().entryIDs, (QStringList{f.c, f.b}));
        QCOMPARE(f.store->collections(true).first().entryIDs, (QStringList{f.c, f.a, f.b}));
    }

    void orderOfFirstInsertion()
    {
        Fixture f;
        ImportBatch second;
        second.entries = {draft(QStringLiteral("A"))};
        // The fullwidth letter gives this collection a title that could sort before "集", so the
        // order checked below cannot come from the titles.
        second.collectionTitle = QStringLiteral("Ａ 更早的标题");
        const QString secondID = *f.store->importBatch(second, QStringLiteral("import")).collectionID;
        // Writing the older collection again keeps its place.
        f.store->create(draft(QStringLiteral("D")), QStringLiteral("desktop"), f.collectionID);
        const QList<ReadingCollection> all = f.store->collections(false);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).id, f.collectionID);
        QCOMPARE(all.at(1).id, secondID);
        // Four ids: C, A and B from the fixture, plus D.
        QCOMPARE(all.at(0).entryIDs.size(), 4);
    }

    void payloadsAreReadStrictly()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        const QString payload = other.text(QStringLiteral("SELECT payload FROM collections"));
        // The payload opens with the createdAt key, so inserting at index 1 below puts an extra
        // key straight after the opening brace.
        QVERIFY(payload.startsWith(QStringLiteral("{\"createdAt\":")));

        // An unknown key is ignored.
        QString extra = payload;
        extra.insert(1, QStringLiteral("\"colour\":\"green\","));
        // StoreTest::run yields an empty string when the statement succeeds.
        QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE collections SET payload=?"), {extra}), QString());
        QCOMPARE(f.store->collections(true).first().title, QStringLiteral("集"));

        // A missing or null subtitle fails the whole call, either way.
        QString missing = payload;
        // The removal only matches while subtitle is empty and followed by a comma, so it is not
        // the last key.
        missing.remove(QStringLiteral("\"subtitle\":\"\","));
        QString null = payload;
        null.replace(QStringLiteral("\"subtitle\":\"\""), QStringLiteral("\"subtitle\":null"));
        // This guards that both edits changed the text; otherwise the failures below would come
        // from an untouched payload.
        QVERIFY(missing != payload && null != payload);
        for (const QString& text : {missing, null}) {
            QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE collections SET payload=?"), {text}), QString());
            // After each bad payload, both readings must fail with the read-error message prefix.
            QVERIFY(failure([&] { f.store->collections(true); }).startsWith(QStringLiteral("数据无法读取")));
            QVERIFY(failure([&] { f.store->collections(false); }).startsWith(QStringLiteral("数据无法读取")));
        }
    }

    void saveCollectionWritesFirstOccurrences()
    {
        // A new entry joins the collection; the payload keeps every id, the member rows are unique.
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        ReadingCollection collection = f.store->collections(true).first();
        // B appears twice and C is left out, written straight into the payload without going
        // through the store.
        collection.entryIDs = {f.b, f.a, f.b};
        QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE collections SET payload=?"),
                                {LibraryJSON::bytes(collection.toJson())}),
                 QString());
        // The create rewrites the member rows from the payload as it now stands. C, no longer in
        // the payload, loses its row, and the repeated B keeps only its first position.
        const Entry d = f.store->create(draft(QStringLiteral("D")), QStringLiteral("desktop"), f.collectionID);

        QCOMPARE(f.store->collections(true).first().entryIDs, (QStringList{f.b, f.a, f.b, d.id}));
        // B has a member row, so the reading without trashed members still lists it twice, just as
        // the payload does.
        QCOMPARE(f.store->collections(false).first().entryIDs, (QStringList{f.b, f.a, f.b, d.id}));
        // The inner ORDER BY puts the id:position pairs in position order. Positions run 0, 1, 2
        // with no gap where the duplicate B was.
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(entry_id||':'||position,' ') FROM "
                                           "(SELECT * FROM collection_entries ORDER BY position)")),
                 QStringLiteral("%1:0 %2:1 %3:2").arg(f.b, f.a, d.id));
    }
};

QTEST_GUILESS_MAIN(StoreCollectionsTest)
#include "tst_store_collections.moc"
