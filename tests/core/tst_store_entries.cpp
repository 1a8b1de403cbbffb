// Creating and reading single entries, and the rows one entry occupies.
#include "StoreTestTools.h"
#include "TestSupport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/TextRules.h"

#include <QRegularExpression>
#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

// Each slot builds its own TemporaryLibrary and opens a fresh store, so no slot sees another
// slot's rows. Where a slot reads the database directly, it uses a second connection
// (OtherConnection), so it sees what was committed to the file.
class StoreEntriesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any other slot, so whatever TestSupport::isolate sets up is in place before
    // the first library is opened.
    void initTestCase() { TestSupport::isolate(); }

    void newEntryHasItsStartingState()
    {
        TestSupport::TemporaryLibrary library;
        // The clock starts at a time with a fraction of .25 so the test can show how it is stored.
        // The returned entry keeps 1780000000.25, and the row read back holds 1780000000.0.
        TestSupport::FakeClock clock(1'780'000'000.25);
        auto store = library.open(clock);

        EntryDraft input = draft(QStringLiteral("  闭包  "), QStringLiteral(" 函数记住了它出生时的环境。 "));
        input.category = QStringLiteral("  ");
        const Entry created = store->create(input, QStringLiteral("desktop"));

        // The generated id must be a lowercase 8-4-4-4-12 hex string, the textual form of a UUID.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(created.id)
                    .hasMatch());
        // The id is copied into the content as well, so the JSON payload carries it.
        QCOMPARE(created.content.id, std::optional<QString>(created.id));
        QCOMPARE(created.title(), QStringLiteral("闭包"));
        QCOMPARE(created.content.category, QStringLiteral("未分类"));
        QCOMPARE(created.revision, 1);
        QCOMPARE(created.mastery, Mastery::New);
        QVERIFY(!created.favorite);
        QVERIFY(!created.lastOpenedAt && !created.deletedAt);
        QCOMPARE(created.reviewCount, 0);
        QCOMPARE(created.createdAt, clock.now());
        QCOMPARE(created.updatedAt, clock.now());
        QCOMPARE(created.nextReviewAt, clock.now());

        // Stored to the whole second: equal after reading back except for the cut fraction.
        const Entry read = store->entry(created.id);
        QVERIFY(!(read == created));
        QCOMPARE(read.createdAt, 1'780'000'000.0);
        Entry whole = created;
        whole.createdAt = whole.updatedAt = whole.nextReviewAt = 1'780'000'000.0;
        QVERIFY(read == whole);

        // The columns of the row.
        TestSupport::OtherConnection other(library.path());
        // This WHERE clause is appended to each SELECT below, so every check reads the same row.
        const QString where = QStringLiteral(" FROM entries WHERE id='%1'").arg(created.id);
        QCOMPARE(other.text(QStringLiteral("SELECT title_key") + where), QStringLiteral("闭包"));
        // The three columns are concatenated into one string: "concept" + "new" + "0" means the
        // default kind, New mastery, and favorite stored as the integer 0.
        QCOMPARE(other.text(QStringLiteral("SELECT kind||mastery||favorite") + where), QStringLiteral("conceptnew0"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT opened_at IS NULL AND deleted_at IS NULL") + where), 1);
        // The payload column holds exactly the bytes LibraryJSON::bytes produces from toJson, not
        // a re-encoded form.
        QCOMPARE(other.text(QStringLiteral("SELECT payload") + where), QString::fromUtf8(LibraryJSON::bytes(created.toJson())));
        QCOMPARE(other.text(QStringLiteral("SELECT body FROM entries_fts WHERE id='%1'").arg(created.id)),
                 created.content.searchText());
        // Creating writes one history row tagged with the action and the actor passed to create.
        // Its snapshot is the same text as the row's payload.
        QCOMPARE(other.text(QStringLiteral("SELECT action||'/'||actor FROM history WHERE entry_id='%1'").arg(created.id)),
                 QStringLiteral("create/desktop"));
        QCOMPARE(other.text(QStringLiteral("SELECT snapshot FROM history WHERE entry_id='%1'").arg(created.id)),
                 other.text(QStringLiteral("SELECT payload") + where));
    }

    // When the draft carries an id, create uses it instead of generating a UUID, and the entry can
    // be read back under that id.
    void givenIdIsKept()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        EntryDraft input = draft(QStringLiteral("闭包"));
        input.id = QStringLiteral("closure");
        const Entry created = store->create(input, QStringLiteral("desktop"));
        QCOMPARE(created.id, QStringLiteral("closure"));
        QCOMPARE(store->entry(QStringLiteral("closure")).title(), QStringLiteral("闭包"));
    }

    // Each row supplies a title for the new draft, an optional id (empty means none), the related
    // ids, and the exact expected message. refusals creates "Live" (live-id) and a trashed "Gone"
    // (trashed-id) before each attempt.
    void refusals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("related");
        QTest::addColumn<QString>("message");
        QTest::newRow("same title") << QStringLiteral("Live") << QString() << QStringList() << QStringLiteral("“Live”已经在词库里了，可以给原词条补充解释。");
        // Titles match regardless of accent and case: "LÍVE" collides with "Live", and the message
        // quotes the title as typed.
        QTest::newRow("accent and case") << QStringLiteral("LÍVE") << QString() << QStringList() << QStringLiteral("“LÍVE”已经在词库里了，可以给原词条补充解释。");
        // The title is trimmed before it is compared and before it is quoted in the message.
        QTest::newRow("surrounding spaces, quoted as trimmed") << QStringLiteral("  live ") << QString() << QStringList() << QStringLiteral("“live”已经在词库里了，可以给原词条补充解释。");
        QTest::newRow("id of a live entry") << QStringLiteral("New") << QStringLiteral("live-id") << QStringList() << QStringLiteral("词条 ID 已存在：live-id");
        // A trashed entry's id still blocks reuse, although its title does not (see
        // trashedTitlesDoNotBlock).
        QTest::newRow("id of a trashed entry") << QStringLiteral("New") << QStringLiteral("trashed-id") << QStringList() << QStringLiteral("词条 ID 已存在：trashed-id");
        // One valid and one unknown relation: the message names only the unknown id.
        QTest::newRow("unknown relation") << QStringLiteral("New") << QString() << QStringList{QStringLiteral("live-id"), QStringLiteral("nobody")} << QStringLiteral("无效的关联词条：nobody");
        // The draft's own id in relatedIDs is refused, even though the entry would exist once
        // created.
        QTest::newRow("relation to itself") << QStringLiteral("New") << QStringLiteral("self") << QStringList{QStringLiteral("live-id"), QStringLiteral("self")} << QStringLiteral("无效的关联词条：self");
        // A title of only spaces trims to empty and fails content validation.
        QTest::newRow("invalid content") << QStringLiteral("   ") << QString() << QStringList() << QStringLiteral("词名不能为空，且不能超过 200 个字符。");
    }

    void refusals()
    {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QStringList, related);
        QFETCH(QString, message);

        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        EntryDraft live = draft(QStringLiteral("Live"));
        live.id = QStringLiteral("live-id");
        store->create(live, QStringLiteral("desktop"));
        EntryDraft gone = draft(QStringLiteral("Gone"));
        gone.id = QStringLiteral("trashed-id");
        // trash takes the revision that create returned, so the trashed entry is set up in one
        // step.
        store->trash(QStringLiteral("trashed-id"), store->create(gone, QStringLiteral("desktop")).revision,
                     QStringLiteral("desktop"));

        TestSupport::OtherConnection other(library.path());
        // A full dump taken on a separate connection before the attempt. Comparing it afterwards
        // proves that a refused create leaves no row, history or FTS trace.
        const QString before = StoreTest::dump(other.handle());
        EntryDraft input = draft(title);
        // An empty id column leaves the draft without an id, so the store generates one.
        if (!id.isEmpty())
            input.id = id;
        input.relatedIDs = related;
        QCOMPARE(failure([&] { store->create(input, QStringLiteral("desktop")); }), message);
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void trashedTitlesDoNotBlock()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry ete = store->create(draft(QStringLiteral("ete")), QStringLiteral("desktop"));
        // "ete" blocks "Été" while it is live, since accents and case are ignored. Once it is
        // trashed, the same title is accepted.
        QVERIFY(failure([&] { store->create(draft(QStringLiteral("Été")), QStringLiteral("desktop")); })
                    .startsWith(QStringLiteral("“Été”")));
        store->trash(ete.id, ete.revision, QStringLiteral("desktop"));
        const Entry accented = store->create(draft(QStringLiteral("Été")), QStringLiteral("desktop"));
        QCOMPARE(accented.title(), QStringLiteral("Été"));

        // The same title typed with its accents as marks of their own is the same title.
        QVERIFY(failure([&] { store->create(draft(QStringLiteral("E\u0301te\u0301")), QStringLiteral("desktop")); })
                    .startsWith(QStringLiteral("“E\u0301te\u0301”")));

        // Relations to an entry in the trash are accepted.
        EntryDraft related = draft(QStringLiteral("Related"));
        related.relatedIDs = {ete.id, accented.id};
        QCOMPARE(store->create(related, QStringLiteral("desktop")).content.relatedIDs.size(), 2);
    }

    void unknownEntryIsNotFound()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        QCOMPARE(failure([&] { store->entry(QStringLiteral("abc")); }), QStringLiteral("找不到词条：abc"));
        // failure yields the message, and failureKind yields the LibraryError kind, so callers can
        // tell not-found apart from other refusals.
        QCOMPARE(StoreTest::failureKind([&] { store->entry(QStringLiteral("abc")); }), LibraryError::Kind::NotFound);
    }

    void createInsideACollection()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        batch.entries = {draft(QStringLiteral("A")), draft(QStringLiteral("B")), draft(QStringLiteral("A"))};
        batch.collectionTitle = QStringLiteral("读书笔记");
        const ImportResult imported = store->importBatch(batch, QStringLiteral("import"));
        // The batch names a collection title, so the result is expected to carry a collection id
        // and is dereferenced without a check.
        const QString collectionID = *imported.collectionID;

        // The third argument files the new entry into that collection, at its end.
        const Entry created = store->create(draft(QStringLiteral("C")), QStringLiteral("desktop"), collectionID);
        const ReadingCollection collection = store->collections(true).first();
        QCOMPARE(collection.entryIDs.size(), 3);
        QCOMPARE(collection.entryIDs.last(), created.id);
        TestSupport::OtherConnection other(library.path());
        // Positions count from zero: A is 0, B is 1, and the new C is 2.
        QCOMPARE(other.scalar(QStringLiteral("SELECT position FROM collection_entries WHERE entry_id='%1'").arg(created.id)), 2);

        // An unknown collection creates nothing at all.
        const QString before = StoreTest::dump(other.handle());
        // An unknown collection id is refused before anything is written; the dump comparison
        // below shows the entry itself was not created either.
        QCOMPARE(failure([&] { store->create(draft(QStringLiteral("D")), QStringLiteral("desktop"), QStringLiteral("nope")); }),
                 QStringLiteral("找不到指定阅读集。"));
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void savesKeepOneRowAndTheOpenedTime()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry created = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        // The rowid is kept to show that the later update rewrites this row in place rather than
        // deleting it and inserting a new one.
        const qint64 rowid = other.scalar(QStringLiteral("SELECT rowid FROM entries WHERE id='%1'").arg(created.id));

        store->markOpened(created.id);
        const QString opened = other.text(QStringLiteral("SELECT opened_at FROM entries WHERE id='%1'").arg(created.id));
        QVERIFY(!opened.isEmpty());
        EntryPatch patch;
        patch.summary = QStringLiteral("新的解释。");
        store->update(created.id, patch, created.revision, QStringLiteral("desktop"));

        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT rowid FROM entries WHERE id='%1'").arg(created.id)), rowid);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries_fts")), 1);
        // The FTS table keeps a single row, keyed by the same rowid as the entries row, and its
        // body holds the updated summary.
        QCOMPARE(other.scalar(QStringLiteral("SELECT rowid FROM entries_fts")), rowid);
        QVERIFY(other.text(QStringLiteral("SELECT body FROM entries_fts")).contains(QStringLiteral("新的解释。")));
        // Create and update each leave a distinct snapshot in history.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(DISTINCT snapshot) FROM history")), 2);
        QCOMPARE(other.text(QStringLiteral("SELECT opened_at FROM entries WHERE id='%1'").arg(created.id)), opened);
    }
};

// Supplies main() without a GUI application object. The moc include is required because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(StoreEntriesTest)
#include "tst_store_entries.moc"
