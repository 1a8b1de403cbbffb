// Every change is one transaction: a failure part-way leaves the library exactly as it was, and
// another process writing the same file is never overwritten.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// A library with a live entry "e" (two revisions), a trashed entry "t", a live entry "l" related to
// "t", and a collection listing l and t. Every kind of change can run on it.
struct Fixture {
    TestSupport::TemporaryLibrary library;
    std::unique_ptr<DictionaryStore> store = library.open();
    QString collectionID;
    qint64 firstRecordOfE = 0;

    static EntryDraft withID(const QString& id, const QStringList& related = {})
    {
        EntryDraft d = draft(id.toUpper());
        d.id = id;
        d.relatedIDs = related;
        return d;
    }

    Fixture()
    {
        const QString actor = QStringLiteral("desktop");
        store->create(withID(QStringLiteral("e")), actor);
        firstRecordOfE = store->history(QStringLiteral("e"), 1).first().id;
        EntryPatch patch;
        patch.summary = QStringLiteral("第二版。");
        store->update(QStringLiteral("e"), patch, 1, actor);
        store->create(withID(QStringLiteral("t")), actor);
        store->trash(QStringLiteral("t"), 1, actor);
        store->create(withID(QStringLiteral("l"), {QStringLiteral("t")}), actor);
        ImportBatch batch;
        batch.entries = {withID(QStringLiteral("l")), withID(QStringLiteral("t"))};
        batch.collectionTitle = QStringLiteral("集");
        collectionID = *store->importBatch(batch, QStringLiteral("import")).collectionID;
    }

    // Runs one change of the named kind. The revision-checked ones work on "e", restore on "t".
    void perform(const QString& kind, qint64 revisionOffset = 0)
    {
        const QString actor = QStringLiteral("desktop");
        const QString target = kind == u"restore" ? QStringLiteral("t") : QStringLiteral("e");
        const qint64 revision = 2 + revisionOffset; // "e" after its update, "t" after its trash
        if (kind == u"update") {
            EntryPatch patch;
            patch.summary = QStringLiteral("第三版。");
            store->update(target, patch, revision, actor);
        } else if (kind == u"trash") {
            store->trash(target, revision, actor);
        } else if (kind == u"restore") {
            store->restore(target, revision, actor);
        } else if (kind == u"review") {
            store->recordReview(target, 1, revision, actor);
        } else if (kind == u"revert") {
            store->revert(target, firstRecordOfE, revision, actor);
        } else if (kind == u"create") {
            store->create(draft(QStringLiteral("New")), actor);
        } else if (kind == u"create in collection") {
            store->create(draft(QStringLiteral("New")), actor, collectionID);
        } else if (kind == u"empty trash") {
            store->emptyTrash(actor);
        } else if (kind == u"import") {
            ImportBatch batch;
            batch.entries = {draft(QStringLiteral("N1")), withID(QStringLiteral("n2"), {QStringLiteral("e")}),
                             draft(QStringLiteral("E"))};
            batch.collectionTitle = QStringLiteral("新集");
            store->importBatch(batch, QStringLiteral("import"));
        }
    }
};

const QStringList revisionChecked = {QStringLiteral("update"), QStringLiteral("trash"), QStringLiteral("restore"),
                                     QStringLiteral("review"), QStringLiteral("revert")};

}

class StoreAtomicityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void failurePartWayRollsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("trigger");
        // The history row is the last write of a save: the entry row and its full-text row are written
        // by then.
        const QString lastWriteOfASave = QStringLiteral("AFTER INSERT ON history");
        for (const QString& kind : revisionChecked)
            QTest::newRow(kind.toUtf8().constData()) << kind << lastWriteOfASave;
        QTest::newRow("create") << QStringLiteral("create") << lastWriteOfASave;
        QTest::newRow("create in collection") << QStringLiteral("create in collection") << QStringLiteral("AFTER INSERT ON collection_entries");
        // The final delete: relations, collections, history and full-text rows are all rewritten by then.
        QTest::newRow("empty trash") << QStringLiteral("empty trash") << QStringLiteral("BEFORE DELETE ON entries");
        QTest::newRow("empty trash, snapshot rewrite") << QStringLiteral("empty trash") << QStringLiteral("AFTER UPDATE ON history");
        // The collection is written after every entry of the batch.
        QTest::newRow("import") << QStringLiteral("import") << QStringLiteral("AFTER INSERT ON collections");
        QTest::newRow("import, second entry") << QStringLiteral("import") << QStringLiteral("AFTER INSERT ON history WHEN NEW.entry_id='n2'");
    }

    void failurePartWayRollsBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, trigger);
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        other.exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT,'refused part-way'); END").arg(trigger));
        const QString before = StoreTest::dump(other.handle());

        QCOMPARE(failure([&] { f.perform(kind); }), QStringLiteral("refused part-way"));
        QCOMPARE(StoreTest::dump(other.handle()), before);

        // Lock released and no transaction left open: the same change goes through once allowed.
        other.exec(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(failure([&] { f.perform(kind); }), QStringLiteral("<no error>"));
        QVERIFY(StoreTest::dump(other.handle()) != before);
    }

    void staleRevisionAfterAnotherProcessCommitted_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : revisionChecked)
            QTest::newRow(kind.toUtf8().constData()) << kind;
    }

    void staleRevisionAfterAnotherProcessCommitted()
    {
        QFETCH(QString, kind);
        Fixture f;
        // Our window read revision 2; then the agent server commits revision 3.
        const QString target = kind == u"restore" ? QStringLiteral("t") : QStringLiteral("e");
        Entry theirs = f.store->entry(target);
        theirs.revision = 3;
        theirs.content.summary = QStringLiteral("Agent 写的解释。");
        TestSupport::OtherConnection other(f.library.path());
        QCOMPARE(StoreTest::writePayload(other.handle(), theirs), QString());
        const QString after = StoreTest::dump(other.handle());

        QCOMPARE(StoreTest::failureKind([&] { f.perform(kind); }), LibraryError::Kind::Conflict);
        QCOMPARE(StoreTest::dump(other.handle()), after);
        QCOMPARE(f.store->entry(target).summary(), QStringLiteral("Agent 写的解释。"));
        // With the revision now current the change goes through.
        QCOMPARE(failure([&] { f.perform(kind, 1); }), QStringLiteral("<no error>"));
    }

    void otherProcessCommitsBeforeCreateImportAndEmptying()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        // The agent server creates "New" (id x) and restores "t" from the trash.
        Entry x = f.store->entry(QStringLiteral("e"));
        x.id = QStringLiteral("x");
        x.content.id = x.id;
        x.content.title = QStringLiteral("New");
        x.revision = 1;
        QCOMPARE(StoreTest::run(other.handle(),
                                QStringLiteral("INSERT INTO entries(id,title,title_key,english,summary,category,kind,"
                                               "mastery,favorite,due_at,updated_at,revision,payload) "
                                               "VALUES('x','New','new','','s','c','concept','new',0,0,0,1,?)"),
                                {LibraryJSON::bytes(x.toJson())}),
                 QString());
        Entry t = f.store->entry(QStringLiteral("t"));
        t.deletedAt.reset();
        t.revision = 3;
        QCOMPARE(StoreTest::writePayload(other.handle(), t), QString());
        other.exec(QStringLiteral("UPDATE entries SET deleted_at=NULL WHERE id='t'"));
        const QString after = StoreTest::dump(other.handle());

        QCOMPARE(failure([&] { f.perform(QStringLiteral("create")); }),
                 QStringLiteral("“New”已经在词库里了，可以给原词条补充解释。"));
        QCOMPARE(f.store->emptyTrash(QStringLiteral("desktop")), 0);
        QCOMPARE(StoreTest::dump(other.handle()), after);

        ImportBatch batch;
        batch.entries = {draft(QStringLiteral("new"))};
        batch.collectionTitle = QStringLiteral("新集");
        const ImportResult result = f.store->importBatch(batch, QStringLiteral("import"));
        QCOMPARE(result.created, 0);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(f.store->collections(true).last().entryIDs, QStringList{QStringLiteral("x")});
        QCOMPARE(other.text(QStringLiteral("SELECT payload FROM entries WHERE id='x'")),
                 QString::fromUtf8(LibraryJSON::bytes(x.toJson())));
    }

    // Takes the 5-second busy timeout once.
    void heldWriteLockFailsAfterTheTimeout()
    {
        Fixture f;
        TestSupport::OtherConnection other(f.library.path());
        const QString before = StoreTest::dump(other.handle());
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const QString message = failure([&] { f.perform(QStringLiteral("update")); });
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(message, QStringLiteral("database is locked"));
        QCOMPARE(StoreTest::dump(other.handle()), before);
        QCOMPARE(failure([&] { f.perform(QStringLiteral("update")); }), QStringLiteral("<no error>"));
    }
};

QTEST_GUILESS_MAIN(StoreAtomicityTest)
#include "tst_store_atomicity.moc"
