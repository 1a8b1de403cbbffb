// Note-batch import into the store.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// Builds a draft with a chosen id and related ids, so tests can refer to entries before they
// exist. The related list defaults to empty.
EntryDraft withID(const QString& title, const QString& id, const QStringList& related = {})
{
    EntryDraft d = draft(title);
    d.id = id;
    d.relatedIDs = related;
    return d;
}

// Returns the id of the first summary, on the page a default query lists, whose title matches
// exactly. Returns an empty string when none does.
QString idOf(DictionaryStore& store, const QString& title)
{
    for (const EntrySummary& summary : store.list(LibraryQuery()).entries) {
        if (summary.title == title)
            return summary.id;
    }
    return QString();
}

}

class StoreImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A batch over the size cap is refused before any draft is validated, and nothing is written.
    void batchSizeIsCheckedFirst()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        TestSupport::OtherConnection other(library.path());
        const QString before = StoreTest::dump(other.handle());
        // Empty drafts would fail validation: the size is refused before any draft is looked at.
        ImportBatch batch;
        // 100,001 drafts is one over the cap.
        batch.entries.resize(100'001);
        batch.collectionTitle = QStringLiteral("太多");
        QCOMPARE(failure([&] { store->importBatch(batch, QStringLiteral("import")); }),
                 QStringLiteral("单次最多导入 100,000 个词条。"));
        // At exactly 100,000 the size check passes and the first empty draft fails title
        // validation, so the cap is inclusive.
        batch.entries.resize(100'000);
        QCOMPARE(failure([&] { store->importBatch(batch, QStringLiteral("import")); }),
                 QStringLiteral("词名不能为空，且不能超过 200 个字符。"));
        // The dump of the whole database must match the one taken before, so the refused calls
        // changed nothing.
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    // Each row breaks the tenth draft in one way and names the message the whole batch must fail
    // with.
    void oneInvalidDraftRefusesTheBatch_data()
    {
        QTest::addColumn<int>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty title") << 0 << QStringLiteral("词名不能为空，且不能超过 200 个字符。");
        QTest::newRow("no summary") << 1 << QStringLiteral("请写下一句话解释。");
        QTest::newRow("bad link") << 2 << QStringLiteral("来源链接需要是完整的 http 或 https 地址。");
        QTest::newRow("unknown relation") << 3 << QStringLiteral("无效的关联词条：ghost");
        // An entry that relates to its own id is refused with the same message as an unknown id.
        QTest::newRow("relation to itself") << 4 << QStringLiteral("无效的关联词条：n10");
    }

    void oneInvalidDraftRefusesTheBatch()
    {
        QFETCH(int, broken);
        QFETCH(QString, message);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        // An existing entry makes the before/after dump show that rows already stored survive a
        // refused batch.
        store->create(draft(QStringLiteral("已有")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        const QString before = StoreTest::dump(other.handle());

        ImportBatch batch;
        batch.collectionTitle = QStringLiteral("笔记");
        // Twelve drafts whose id equals their title, n1 to n12. The valid drafts before the broken
        // tenth one must not be saved either.
        for (int i = 1; i <= 12; ++i)
            batch.entries.append(withID(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i)));
        EntryDraft& tenth = batch.entries[9];
        switch (broken) {
        case 0: tenth.title = QString(); break;
        // A summary made only of a newline counts as missing.
        case 1: tenth.summary = QStringLiteral("\n"); break;
        case 2: tenth.sourceURL = QStringLiteral("ftp://example.org/x"); break;
        // n1 is a valid relation to another draft in the batch, so the message names only ghost.
        case 3: tenth.relatedIDs = {QStringLiteral("n1"), QStringLiteral("ghost")}; break;
        case 4: tenth.relatedIDs = {QStringLiteral("n10")}; break;
        }
        QCOMPARE(failure([&] { store->importBatch(batch, QStringLiteral("import")); }), message);
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void newEntriesShareOneTime()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        ImportBatch batch;
        // The first draft has no id, so the store must generate one. The second brings its own id,
        // b-id.
        batch.entries = {draft(QStringLiteral("甲")), withID(QStringLiteral("乙"), QStringLiteral("b-id"))};
        const ImportResult result = store->importBatch(batch, QStringLiteral("import"));
        QCOMPARE(result.created, 2);
        QCOMPARE(result.skipped, 0);
        QVERIFY(!result.collectionID);
        QVERIFY(store->collections(true).isEmpty());

        const Entry first = store->entry(idOf(*store, QStringLiteral("甲")));
        // A generated id is 36 lowercase hex digits and hyphens, the shape of a UUID string.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(first.id).hasMatch());
        QCOMPARE(first.content.id, std::optional<QString>(first.id));
        for (const QString& id : {first.id, QStringLiteral("b-id")}) {
            const Entry entry = store->entry(id);
            QCOMPARE(entry.revision, 1);
            QCOMPARE(entry.mastery, Mastery::New);
            QVERIFY(!entry.favorite && !entry.deletedAt && !entry.lastOpenedAt);
            QCOMPARE(entry.reviewCount, 0);
            // The clock never moves in this test, so every time field of both entries equals its
            // value. New entries are due for review at once.
            QCOMPARE(entry.createdAt, clock.now());
            QCOMPARE(entry.updatedAt, clock.now());
            QCOMPARE(entry.nextReviewAt, clock.now());
            const QList<ChangeRecord> records = store->history(id, 50);
            QCOMPARE(records.size(), 1);
            QCOMPARE(records.first().action, QStringLiteral("create"));
            // The actor given to importBatch is the one recorded on each create.
            QCOMPARE(records.first().actor, QStringLiteral("import"));
        }
    }

    // Skip rules. Title keys ignore case, accents and surrounding spaces. Only a live title blocks
    // a draft, but an existing id blocks it even when that entry is in the trash. Created: Apple,
    // fresh-cherry and date (3). Skipped: apple, Äpple, BANANA and Other (4).
    void repeatsAreSkippedAndGathered()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry existing = store->create(withID(QStringLiteral("Banana"), QStringLiteral("banana")), QStringLiteral("desktop"));
        const Entry trashed = store->create(withID(QStringLiteral("Cherry"), QStringLiteral("cherry")), QStringLiteral("desktop"));
        // The trash call passes revision 1, the revision create gives.
        store->trash(trashed.id, 1, QStringLiteral("desktop"));

        ImportBatch batch;
        // The collection title is trimmed, but the subtitle is stored as given, as checked below.
        batch.collectionTitle = QStringLiteral("  水果  ");
        batch.collectionSubtitle = QStringLiteral("  副标题 ");
        batch.entries = {
            draft(QStringLiteral("Apple")),
            draft(QStringLiteral("apple")),                                   // same key as the first
            draft(QStringLiteral(" Äpple ")),                                 // same key too
            withID(QStringLiteral("BANANA"), QStringLiteral("own-banana")),   // title of a live entry
            withID(QStringLiteral("Cherry"), QStringLiteral("fresh-cherry")), // title only in the trash
            withID(QStringLiteral("Other"), QStringLiteral("cherry")),        // id of a trashed entry
            withID(QStringLiteral("Date"), QStringLiteral("date"), {QStringLiteral("own-banana"), QStringLiteral("cherry")}),
        };
        const ImportResult result = store->importBatch(batch, QStringLiteral("import"));
        QCOMPARE(result.created, 3);
        QCOMPARE(result.skipped, 4);

        const QString apple = idOf(*store, QStringLiteral("Apple"));
        const ReadingCollection collection = store->collections(true).first();
        QCOMPARE(*result.collectionID, collection.id);
        QCOMPARE(collection.title, QStringLiteral("水果"));
        QCOMPARE(collection.subtitle, QStringLiteral("  副标题 "));
        // Members follow batch order. A draft skipped for its title maps to the live entry with
        // that title (BANANA to existing). A draft skipped for its id maps to that trashed entry.
        // Apple's two repeats add no second copy.
        QCOMPARE(collection.entryIDs, (QStringList{apple, existing.id, QStringLiteral("fresh-cherry"), QStringLiteral("cherry"),
                                                   QStringLiteral("date")}));
        // A relation to a draft skipped for its title points at the entry that has the title; the
        // mapped ids keep the validated order.
        QCOMPARE(store->entry(QStringLiteral("date")).content.relatedIDs,
                 (QStringList{QStringLiteral("cherry"), existing.id}));
        // The skipped draft "Other" left the trashed entry with its own title and still in the
        // trash.
        QVERIFY(store->entry(QStringLiteral("cherry")).deletedAt);
        QCOMPARE(store->entry(QStringLiteral("cherry")).title(), QStringLiteral("Cherry"));
    }

    // Two drafts may relate to each other, though neither exists until the batch is saved.
    void relationsAcrossTheBatch()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        batch.entries = {withID(QStringLiteral("A"), QStringLiteral("a"), {QStringLiteral("b")}),
                         withID(QStringLiteral("B"), QStringLiteral("b"), {QStringLiteral("a")})};
        QCOMPARE(store->importBatch(batch, QStringLiteral("import")).created, 2);
        QCOMPARE(store->entry(QStringLiteral("a")).content.relatedIDs, QStringList{QStringLiteral("b")});
    }

    // A title that is empty, or blank with spaces, an ideographic space and a newline, makes no
    // collection. A real title makes one even when the batch has no entries.
    void collections_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("made");
        QTest::newRow("blank title") << QStringLiteral(" \u3000\n") << false;
        QTest::newRow("empty title") << QString() << false;
        QTest::newRow("title") << QStringLiteral("空的") << true;
    }

    void collections()
    {
        QFETCH(QString, title);
        QFETCH(bool, made);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        ImportBatch batch;
        batch.collectionTitle = title;
        const ImportResult result = store->importBatch(batch, QStringLiteral("import"));
        QCOMPARE(result.created, 0);
        QCOMPARE(result.skipped, 0);
        QCOMPARE(bool(result.collectionID), made);
        QCOMPARE(store->collections(true).size(), made ? 1 : 0);
        if (made) {
            QVERIFY(store->collections(true).first().entryIDs.isEmpty());
            // A collection made without a subtitle has an empty one.
            QCOMPARE(store->collections(true).first().subtitle, QString());
        }
    }
};

// Builds a main that runs the test slots under a non-GUI application object.
QTEST_GUILESS_MAIN(StoreImportTest)
#include "tst_store_import.moc"
