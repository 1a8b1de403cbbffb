// Imports through the model: note batches (which may open the collection made for them), pasted and
// file backups, files that are not backups, and failed imports that change nothing.
#include "AppTestSupport.h"

#include "core/io/LibraryImport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace AppTestSupport;

namespace {

// The reason expected for any chosen file that parses as notes, a note batch, Markdown or an empty
// object instead of a backup; only the damaged backup row in fileThatIsNotABackup_data expects a
// different message.
const QString notBackup = QStringLiteral("请选择岚页 JSON 备份文件。");

// Records what the model shows at the moment `isSaving` is cleared.
struct SavingEnd {
    bool seen = false;
    // Starts true, so a snapshot that was never taken cannot pass a `!end.loading` check by
    // accident; the tests also check `seen` first.
    bool loading = true;
    std::optional<QString> toast;
    std::optional<QString> error;
    LibrarySection section;
    // Entry IDs loaded when saving ended, in list order, so they can be compared with a
    // collection's `entryIDs` element by element.
    QStringList loaded;
};

// Records a snapshot on every change of `isSaving` to false and ignores changes to true, so a
// later clear overwrites an earlier one. The lambda holds `model` and `end` by reference. The
// tests declare `context` after `end`, so `context` is destroyed first and the connection ends
// before `end` goes away.
void watchSavingEnd(AppModel& model, QObject* context, SavingEnd& end)
{
    QObject::connect(&model, &AppModel::isSavingChanged, context, [&model, &end] {
        if (model.isSaving())
            return;
        end.seen = true;
        end.loading = model.isLoading();
        end.toast = model.toast();
        end.error = model.error();
        end.section = model.section();
        end.loaded = loadedIDs(model);
    });
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // An empty path means the file could not be opened or was written short; callers check
    // `!path.isEmpty()` before they use it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A library of its own, whose backups are imported into the model's library.
struct OtherLibrary {
    // Members are built in declaration order, so the temporary library exists before `store` opens
    // it. They are destroyed in reverse order, so the store is closed before the library goes.
    TestSupport::TemporaryLibrary library;
    std::unique_ptr<DictionaryStore> store = library.open();

    // Exports into the other library's own folder under a fixed name, so each call overwrites the
    // previous backup file.
    QString backupFile()
    {
        const QString path = QDir(library.folder()).filePath(QStringLiteral("backup.json"));
        store->exportArchive(path);
        return path;
    }
};

}

class AppImports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A Markdown import of 5 notes, 2 of them already in the library: the counts in the toast, the window
    // switches to the new collection and selects its first entry; `isSaving` is cleared last.
    void markdownImportOpensNewCollection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        // A search that narrows the list is set before the import, so the test can show the import
        // clears it (`search()` is empty afterwards).
        model.setSearch(QStringLiteral("词e00"));
        QVERIFY(ModelFixture::waitUntil([&] { return !model.isLoading() && model.total() == 3; }));

        // Five notes under one heading. "词e001" matches an existing title exactly and "词E002"
        // differs only in case, so 5 entries parse but only 3 are new.
        const ImportBatch batch = LibraryImport::parseMarkdown(QStringLiteral("# 热力学笔记\n"
                                                                              "## 熵\n系统有多乱\n"
                                                                              "## 词e001\n已经有了\n"
                                                                              "## 焓\n能拿出来做功的热\n"
                                                                              "## 词E002\n大小写不同也算已有\n"
                                                                              "## 功\n力乘以距离\n"));
        QCOMPARE(batch.entries.size(), 5);
        SavingEnd end;
        QObject context;
        watchSavingEnd(model, &context, end);
        Completion result;
        model.importBatch(batch, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);

        const QList<ReadingCollection> collections = fixture.direct().collections(false);
        QCOMPARE(collections.size(), 1);
        const ReadingCollection collection = collections.first();
        QCOMPARE(collection.title, QStringLiteral("热力学笔记"));
        QCOMPARE(collection.entryIDs.size(), 5);
        // Skipped notes still join the collection in their place: position 1 is the existing
        // ids[1], and position 3 is ids[2], matched regardless of case.
        QCOMPARE(collection.entryIDs[1], ids[1]);
        QCOMPARE(collection.entryIDs[3], ids[2]);

        QVERIFY(end.seen);
        // 3 new + 2 skipped gives the 5 notes of the batch.
        QCOMPARE(end.toast, QStringLiteral("收录 3 个词条，跳过 2 个已有词条"));
        QCOMPARE(end.section, LibrarySection::collection(collection.id));
        QVERIFY(!end.loading);
        // The collection's entries are already loaded when `isSaving` clears, so the reload
        // finishes before saving ends, not after.
        QCOMPARE(end.loaded, collection.entryIDs);
        QCOMPARE(model.search(), QString());
        QCOMPARE(model.heading(), QStringLiteral("热力学笔记"));
        // 3 entries before + 3 new = 6.
        QCOMPARE(model.stats().entries, 6);
        QVERIFY(settledOn(model, collection.entryIDs.first()));
        QCOMPARE(model.selectedEntry()->title(), QStringLiteral("熵"));
        QCOMPARE(model.currentPosition(), 0);
        QVERIFY(!model.error());
    }

    // A JSON batch without a collection title: the toast, the section stays, the selection is kept.
    void jsonBatchKeepsSection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        // Favouriting ids[1] and ids[2] makes the favourites section hold two entries, so a
        // selection can be kept inside a non-default section.
        EntryPatch favourite;
        favourite.favorite = true;
        fixture.direct().update(ids[1], favourite, 1, QStringLiteral("mcp"));
        fixture.direct().update(ids[2], favourite, 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::favorites());
        QVERIFY(settledOn(model, ids[1]));
        model.select(ids[2]);
        QVERIFY(settledOn(model, ids[2]));

        // Two new titles and one ("词e000") that repeats the first existing entry's title.
        const ImportBatch batch = LibraryImport::decode(QByteArrayLiteral(
            R"([{"title":"新词甲","summary":"第一个。"},{"title":"新词乙","summary":"第二个。"},{"title":"词e000","summary":"重复。"}])"));
        // With no collection title the import has no collection to open, so the section and
        // selection must stay as they were.
        QVERIFY(!batch.collectionTitle);
        LoadCounter loads(model);
        ToastLog toasts(model);
        Completion result;
        model.importBatch(batch, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("收录 2 个词条，跳过 1 个已有词条")});
        QCOMPARE(model.section(), LibrarySection::favorites());
        // Exactly one reload after the import, even though the section did not change.
        QCOMPARE(loads.count(), 1);
        QVERIFY(settledOn(model, ids[2]));
        // 3 existing + 2 new = 5.
        QCOMPARE(model.stats().entries, 5);
        QVERIFY(fixture.direct().collections(true).isEmpty());
    }

    // A pasted backup of the library itself: nothing restored, every entry kept; the section stays
    // although the result names the backup's collection.
    void pastedBackupOfExistingEntries()
    {
        ModelFixture fixture;
        // Three entries in one collection plus a fourth entry outside it, so the backup holds 4
        // entries and 1 collection.
        const QStringList ids = addEntries(fixture.direct(), 3, QStringLiteral("e"), QStringLiteral("已有阅读集"));
        addEntries(fixture.direct(), 1, QStringLiteral("x"));
        const LibraryArchive archive = fixture.direct().exportArchive(true);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        model.select(ids[1]);
        QVERIFY(settledOn(model, ids[1]));

        ToastLog toasts(model);
        Completion result;
        model.importArchive(archive, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        // Every entry of the backup is already present: 0 restored, all 4 kept.
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("恢复 0 个词条，保留 4 个已有词条")});
        QCOMPARE(model.section(), LibrarySection::all());
        QVERIFY(settledOn(model, ids[1]));
        // The backup's collection is not added a second time.
        QCOMPARE(fixture.direct().collections(true).size(), 1);
        QVERIFY(!model.error());
    }

    void backupImport_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("pasted") << false;
        QTest::newRow("file") << true;
    }

    // A backup of another library: its entries and collection are restored, the counters and
    // collections follow, the section and the selection stay.
    void backupImport()
    {
        QFETCH(bool, fromFile);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        OtherLibrary other;
        // The other library holds 3 entries in one collection; none of them is in the model's
        // library.
        addEntries(*other.store, 3, QStringLiteral("b"), QStringLiteral("备份阅读集"));
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));

        SavingEnd end;
        QObject context;
        watchSavingEnd(model, &context, end);
        Completion result;
        if (fromFile)
            model.importArchiveFile(other.backupFile(), result.callback());
        else
            model.importArchive(other.store->exportArchive(true), result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        QVERIFY(end.seen);
        // 3 restored; the 2 existing entries are not in the backup, so 0 are counted as kept.
        QCOMPARE(end.toast, QStringLiteral("恢复 3 个词条，保留 0 个已有词条"));
        QVERIFY(!end.loading);
        // 2 existing + 3 restored = 5 entries loaded when saving ends.
        QCOMPARE(end.loaded.size(), 5);
        QCOMPARE(model.section(), LibrarySection::all());
        QCOMPARE(model.stats().entries, 5);
        QCOMPARE(model.collections().size(), 1);
        QCOMPARE(model.collections().first().title, QStringLiteral("备份阅读集"));
        QVERIFY(settledOn(model, ids[0]));
        QVERIFY(!model.error());
    }

    void fileThatIsNotABackup_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON notes") << QByteArrayLiteral(R"([{"title":"笔记","summary":"解释。"}])") << notBackup;
        QTest::newRow("note batch object")
            << QByteArrayLiteral(R"({"entries":[{"title":"笔记","summary":"解释。"}],"collectionTitle":"集"})")
            << notBackup;
        QTest::newRow("Markdown") << QByteArray("## 笔记\n解释。\n") << notBackup;
        QTest::newRow("empty object") << QByteArrayLiteral("{}") << notBackup;
        QTest::newRow("damaged backup")
            << QByteArrayLiteral(R"({"schemaVersion":1,"exportedAt":"2026-01-01T00:00:00Z","entries":[)")
            << QStringLiteral("备份 JSON 不完整或格式无效。");
    }

    // A chosen file the stream reader does not take as a backup imports nothing and names the reason;
    // `isSaving` is cleared after the reason is set.
    void fileThatIsNotABackup()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        // The folder and the written file are removed when `folder` goes out of scope at the end
        // of the test.
        QTemporaryDir folder;
        const QString path = writeFile(folder.path(), QStringLiteral("chosen.json"), bytes);
        QVERIFY(!path.isEmpty());

        SavingEnd end;
        QObject context;
        watchSavingEnd(model, &context, end);
        LoadCounter loads(model);
        Completion result;
        model.importArchiveFile(path, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(!result.succeeded);
        QVERIFY(end.seen);
        // The error is already set when `isSaving` clears, as the snapshot shows.
        QCOMPARE(end.error, message);
        QCOMPARE(model.error(), message);
        QVERIFY(!model.toast());
        // A refused file reloads nothing, and the counts at 515 show nothing was written.
        QCOMPARE(loads.count(), 0);
        QCOMPARE(fixture.direct().stats().entries, 2);
        QVERIFY(fixture.direct().collections(true).isEmpty());
    }

    void failingBackupImportChangesNothing_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QString>("message");
        // The reason differs with the route: a pasted backup and a chosen file report the same
        // title conflict with different messages.
        QTest::newRow("pasted") << false
                                << QStringLiteral("备份中的“词e001”与现有词名冲突，导入已取消。请导入到空词库，或使用普通导入合并。");
        QTest::newRow("file") << true << QStringLiteral("“词e001”已经在词库里了，可以给原词条补充解释。");
    }

    // A backup whose live entry takes the title of a live entry of the library is refused as a whole:
    // the library stays as it was, the reason is shown, the gate opens again.
    void failingBackupImportChangesNothing()
    {
        QFETCH(bool, fromFile);
        QFETCH(QString, message);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        OtherLibrary other;
        // One title the library lacks and one ("词e001") that collides with ids[1]'s title; the
        // import must be refused as a whole.
        other.store->create(TestSupport::draft(QStringLiteral("备份里的新词")), QStringLiteral("mcp"));
        other.store->create(TestSupport::draft(QStringLiteral("词e001")), QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        // Captured before the import, so the later comparison covers every counter and not only
        // the entry count.
        const LibraryStats before = fixture.direct().stats();

        LoadCounter loads(model);
        Completion result;
        if (fromFile)
            model.importArchiveFile(other.backupFile(), result.callback());
        else
            model.importArchive(other.store->exportArchive(true), result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(!result.succeeded);
        QVERIFY(!model.isSaving());
        QCOMPARE(model.error(), message);
        QVERIFY(!model.toast());
        QCOMPARE(loads.count(), 0);
        QCOMPARE(fixture.direct().stats(), before);
        // The entry without a conflict was not imported either, so nothing partial was committed.
        QCOMPARE(fixture.direct().list(LibraryQuery::withText(QStringLiteral("备份里的新词"), 60)).total, 0);
        // The selection made before the import is kept after it is refused.
        QCOMPARE(model.selectedID(), ids[0]);

        // The error is cleared so that the outcome of the next import stands on its own; its
        // success shows imports are accepted again.
        model.setError(std::nullopt);
        Completion next;
        ImportBatch batch;
        batch.entries = {TestSupport::draft(QStringLiteral("之后的新词"))};
        model.importBatch(batch, next.callback());
        QVERIFY(ModelFixture::wait(next.called));
        QVERIFY(next.succeeded);
    }
};

// Runs the test functions under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(AppImports)
#include "tst_app_imports.moc"
