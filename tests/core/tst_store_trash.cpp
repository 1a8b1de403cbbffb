// Emptying the trash.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// Live entries A, B and L; trashed entries T and U. A is related to T and B, U to T. A collection lists
// A, T, B; another lists only B. A's history holds snapshots that name T.
struct Fixture {
    // The store member is initialised from library and clock, so these three must stay in this
    // declaration order.
    TestSupport::TemporaryLibrary library;
    TestSupport::FakeClock clock;
    std::unique_ptr<DictionaryStore> store = library.open(clock);
    Entry a, b, l, t, u;
    QString mixedID, untouchedID;

    // The id doubles as the title, so each entry's title key is distinct.
    static EntryDraft withID(const QString& id, const QStringList& related = {})
    {
        EntryDraft d = draft(id);
        d.id = id;
        d.relatedIDs = related;
        return d;
    }

    Fixture()
    {
        const QString actor = QStringLiteral("desktop");
        // B and T exist before A and U, which name them as related.
        b = store->create(withID(QStringLiteral("B")), actor);
        t = store->create(withID(QStringLiteral("T")), actor);
        l = store->create(withID(QStringLiteral("L")), actor);
        a = store->create(withID(QStringLiteral("A"), {QStringLiteral("T"), QStringLiteral("B")}), actor);
        u = store->create(withID(QStringLiteral("U"), {QStringLiteral("T")}), actor);
        ImportBatch mixed;
        // Importing existing ids with a title builds the mixed collection over A, T and B.
        mixed.entries = {withID(QStringLiteral("A")), withID(QStringLiteral("T")), withID(QStringLiteral("B"))};
        mixed.collectionTitle = QStringLiteral("混合");
        mixedID = *store->importBatch(mixed, QStringLiteral("import")).collectionID;
        ImportBatch untouched;
        untouched.entries = {withID(QStringLiteral("L")), withID(QStringLiteral("B"))};
        untouched.collectionTitle = QStringLiteral("无关");
        untouchedID = *store->importBatch(untouched, QStringLiteral("import")).collectionID;
        // The clock moves between creating, trashing and purging, so each step carries its own
        // timestamp. The purge's updatedAt can then be checked against clock.now().
        clock.advance(10);
        t = store->trash(t.id, t.revision, actor);
        u = store->trash(u.id, u.revision, actor);
        clock.advance(10);
    }
};

}

class StoreTrashTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void emptyTrashChangesNothing()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        const QString before = StoreTest::dump(other.handle());
        // With nothing trashed, emptyTrash returns 0 and the file's dump is unchanged.
        QCOMPARE(store->emptyTrash(QStringLiteral("desktop")), 0);
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void purgesEntriesAndEveryTraceOfThem()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        // The history is returned newest first, as the limit-1 read below relies on, so the last
        // of fifty rows is A's oldest.
        const qint64 oldestOfA = f.store->history(QStringLiteral("A"), 50).last().id;
        const QString oldestRow = QStringLiteral("SELECT action||actor||timestamp FROM history WHERE id=%1").arg(oldestOfA);
        const QString oldestBefore = other.text(oldestRow);
        const qint64 untouchedRowid = other.scalar(QStringLiteral("SELECT rowid FROM collections WHERE id='%1'").arg(f.untouchedID));
        // A gap in the untouched collection's positions, to see that its rows are left alone.
        other.exec(QStringLiteral("UPDATE collection_entries SET position=5 WHERE collection_id='%1' AND entry_id='B'").arg(f.untouchedID));

        // Two entries, T and U, are purged.
        QCOMPARE(f.store->emptyTrash(QStringLiteral("mcp")), 2);

        for (const QString& id : {QStringLiteral("T"), QStringLiteral("U")}) {
            QCOMPARE(StoreTest::failureKind([&] { f.store->entry(id); }), LibraryError::Kind::NotFound);
            QVERIFY(f.store->history(id, 50).isEmpty());
        }
        LibraryQuery trash;
        trash.trashOnly = true;
        QCOMPARE(f.store->list(trash).total, 0);
        // Three search rows remain, one each for A, B and L.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries_fts")), 3);
        // No snapshot may still contain the quoted id "T".
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE snapshot LIKE '%\"T\"%'")), 0);

        // A lost its relation to T, with one revision and one history row more.
        const Entry a = f.store->entry(QStringLiteral("A"));
        QCOMPARE(a.content.relatedIDs, QStringList{QStringLiteral("B")});
        QCOMPARE(a.revision, f.a.revision + 1);
        QCOMPARE(a.updatedAt, f.clock.now());
        const ChangeRecord newest = f.store->history(QStringLiteral("A"), 1).first();
        QCOMPARE(newest.action, QStringLiteral("purge-relations"));
        QCOMPARE(newest.actor, QStringLiteral("mcp"));
        QCOMPARE(newest.snapshot.content.relatedIDs, QStringList{QStringLiteral("B")});
        // Older snapshots lost T too, and keep action, actor and timestamp.
        QCOMPARE(f.store->history(QStringLiteral("A"), 50).last().snapshot.content.relatedIDs, QStringList{QStringLiteral("B")});
        QCOMPARE(other.text(oldestRow), oldestBefore);

        // Entries that named no purged entry are untouched; U (purged) caused no row.
        QCOMPARE(f.store->entry(QStringLiteral("B")).revision, f.b.revision);
        QCOMPARE(f.store->entry(QStringLiteral("L")).revision, f.l.revision);
        // Only A gets a purge-relations row, since U, which also named T, was purged itself.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE action='purge-relations'")), 1);

        // The mixed collection lost T and is renumbered; the other kept its rows and its place.
        const QList<ReadingCollection> collections = f.store->collections(true);
        QCOMPARE(collections.at(0).entryIDs, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(entry_id||position,' ') FROM (SELECT * FROM "
                                           "collection_entries WHERE collection_id='%1' ORDER BY position)").arg(f.mixedID)),
                 QStringLiteral("A0 B1"));
        // The hand-made position 5 survives, and the collection's unchanged rowid shows its row
        // was not deleted and reinserted.
        QCOMPARE(other.scalar(QStringLiteral("SELECT position FROM collection_entries WHERE collection_id='%1' AND entry_id='B'").arg(f.untouchedID)), 5);
        QCOMPARE(other.scalar(QStringLiteral("SELECT rowid FROM collections WHERE id='%1'").arg(f.untouchedID)), untouchedRowid);
    }

    void memberRowsTheListDidNotNameAreRemoved()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        // A member row for U that the collection's payload does not list.
        other.exec(QStringLiteral("INSERT INTO collection_entries VALUES('%1','U',9)").arg(f.untouchedID));
        const QString payload = other.text(QStringLiteral("SELECT payload FROM collections WHERE id='%1'").arg(f.untouchedID));
        QCOMPARE(f.store->emptyTrash(QStringLiteral("desktop")), 2);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM collection_entries WHERE entry_id='U'")), 0);
        // The stray row is deleted, but the payload is left exactly as it was.
        QCOMPARE(other.text(QStringLiteral("SELECT payload FROM collections WHERE id='%1'").arg(f.untouchedID)), payload);
    }

    void livePassReadsEveryPage()
    {
        // 450 live entries, every one related to the purged entry: pages of 200, 200 and 50.
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        EntryDraft gone = draft(QStringLiteral("gone"));
        gone.id = QStringLiteral("gone");
        store->create(gone, QStringLiteral("desktop"));
        ImportBatch batch;
        for (int i = 0; i < 450; ++i) {
            EntryDraft d = draft(QStringLiteral("e%1").arg(i));
            d.relatedIDs = {QStringLiteral("gone")};
            batch.entries.append(d);
        }
        store->importBatch(batch, QStringLiteral("import"));
        // The trash uses revision 1, the gone entry's only revision.
        store->trash(QStringLiteral("gone"), 1, QStringLiteral("desktop"));
        QCOMPARE(store->emptyTrash(QStringLiteral("desktop")), 1);
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE action='purge-relations'")), 450);
        // Each related entry moves from revision 1 to 2, with one purge-relations row each: 450 of
        // both.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE revision=2")), 450);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE snapshot LIKE '%gone%'")), 0);
    }

    // The file after emptyTrash is the file its plain steps leave, on texts as the store writes them
    // and on texts and rows that only another program leaves.
    void sameFileAsThePlainSteps_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as stored") << QString();
        // The %1 in a change is filled with the untouched collection's id before it runs.
        QTest::newRow("member row of a missing entry") << QStringLiteral("INSERT INTO collection_entries VALUES('%1','missing',7)");
        QTest::newRow("payload without related ids")
            << QStringLiteral("UPDATE entries SET payload=json_remove(payload,'$.content.relatedIDs') WHERE id='L'");
        // The related id T is written as a JSON unicode escape for the same letter, so a plain
        // text match misses it.
        QTest::newRow("related id escaped") << QStringLiteral(R"(UPDATE entries SET payload=replace(payload,'"T"','"\u0054"') WHERE id='A')");
        // The decoder takes the last of two members with one name; SQLite's paths take the first.
        QTest::newRow("payload with two related-id members")
            << QStringLiteral(R"(UPDATE entries SET payload=replace(payload,'"relatedIDs":[]','"relatedIDs":[],"relatedIDs":["T"]') WHERE id='L')");
        QTest::newRow("snapshot with two related-id members")
            << QStringLiteral(R"(UPDATE history SET snapshot=replace(snapshot,'"relatedIDs":[]','"relatedIDs":[],"relatedIDs":["T"]') WHERE entry_id='L')");
        // The search row's body no longer matches what the store writes.
        QTest::newRow("search row written by another program") << QStringLiteral("UPDATE entries_fts SET body='other' WHERE id='A'");
        QTest::newRow("snapshot names a purged entry twice")
            << QStringLiteral(R"(UPDATE history SET snapshot=replace(snapshot,'"T"','"T","T"') WHERE entry_id='A')");
        // The text before the related ids ends in an escaped backslash: the quote after it ends the text.
        QTest::newRow("note ending in a backslash")
            << QStringLiteral("UPDATE entries SET payload=replace(payload,'\"personalNote\":\"\"','\"personalNote\":\"x\\\\\"') "
                              "WHERE id='A'; UPDATE history SET snapshot=replace(snapshot,'\"personalNote\":\"\"',"
                              "'\"personalNote\":\"x\\\\\"') WHERE entry_id='A'");
    }

    void sameFileAsThePlainSteps()
    {
        QFETCH(QString, change);
        Fixture f;
        // An empty patch on L writes one more revision and history row before the file is changed.
        f.store->update(QStringLiteral("L"), {}, f.store->entry(QStringLiteral("L")).revision, QStringLiteral("desktop"));
        // The store is closed before the edit and the copy, so both stores start from one
        // identical file.
        f.store.reset();
        if (!change.isEmpty()) {
            TestSupport::OtherConnection other(f.library.path());
            other.exec(change.contains(u'%') ? change.arg(f.untouchedID) : change);
        }
        QTemporaryDir copyFolder;
        const QString copy = copyFolder.filePath(QStringLiteral("copy.sqlite"));
        QVERIFY(QFile::copy(f.library.path(), copy));

        // The copy's store shares the fake clock, so the timestamps in both dumps match.
        DictionaryStore::Options options;
        options.clock = f.clock.clock();
        const QString actor = QStringLiteral("desktop");
        // Twice on each store: B, related from A and listed in both collections, goes the second time.
        const auto trashB = [&](DictionaryStore& store) { store.trash(QStringLiteral("B"), store.entry(QStringLiteral("B")).revision, actor); };
        {
            const std::unique_ptr<DictionaryStore> store = f.library.open(f.clock);
            QCOMPARE(store->emptyTrash(actor), 2);
            trashB(*store);
            QCOMPARE(store->emptyTrash(actor), 1);
        }
        {
            DictionaryStore store(copy, false, options);
            // The copy takes the path that reads every row; its dump must equal the one from
            // emptyTrash.
            QCOMPARE(store.emptyTrashReadingEveryRow(actor), 2);
            trashB(store);
            QCOMPARE(store.emptyTrashReadingEveryRow(actor), 1);
        }
        TestSupport::OtherConnection fast(f.library.path());
        TestSupport::OtherConnection plain(copy);
        const QString dump = StoreTest::dump(fast.handle());
        QVERIFY(dump.contains(QStringLiteral("purge-relations")));
        QCOMPARE(dump, StoreTest::dump(plain.handle()));
        // The search index holds the remaining bodies and nothing else: a text of every body finds
        // the live entries alone.
        fast.exec(QStringLiteral("INSERT INTO entries_fts(entries_fts) VALUES('integrity-check')"));
        QStringList found;
        // The text appears in every body, so the only entries found are those still live: A and L.
        for (const EntrySummary& entry : f.library.open(f.clock)->list(LibraryQuery::withText(QStringLiteral("一句话解释"), 60)).entries)
            found.append(entry.id);
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("A"), QStringLiteral("L")}));
    }

    void failuresLeaveTheTrashFull_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("live payload does not decode") << QStringLiteral("UPDATE entries SET payload='{}' WHERE id='L'") << QStringLiteral("数据无法读取");
        QTest::newRow("snapshot does not decode") << QStringLiteral("UPDATE history SET snapshot='[]' WHERE id=(SELECT MAX(id) FROM history WHERE entry_id='B')") << QStringLiteral("数据无法读取");
        // An empty damage string means the revision case, which is set up below instead of by SQL.
        QTest::newRow("revision at its limit") << QString() << QStringLiteral("词条的版本号已到上限，无法继续修改。");
    }

    void failuresLeaveTheTrashFull()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        if (damage.isEmpty()) {
            Entry a = f.store->entry(QStringLiteral("A"));
            // A's revision is set to the largest qint64, so the extra revision the purge adds to A
            // cannot be made.
            a.revision = std::numeric_limits<qint64>::max();
            QCOMPARE(StoreTest::writePayload(other.handle(), a), QString());
        } else {
            other.exec(damage);
        }
        // After any failure the file must be unchanged, and both trashed entries must still be in
        // the trash.
        const QString before = StoreTest::dump(other.handle());
        QVERIFY(failure([&] { f.store->emptyTrash(QStringLiteral("desktop")); }).startsWith(message));
        QCOMPARE(StoreTest::dump(other.handle()), before);
        QCOMPARE(f.store->stats().trash, 2);
    }
};

QTEST_GUILESS_MAIN(StoreTrashTest)
#include "tst_store_trash.moc"
