// Restoring backups: the refusals of both import forms, what they accept, damaged and foreign files.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using StoreTest::failure;
using TestSupport::draft;

// Lets QTest::addColumn and QFETCH carry whole archives as data-driven row values in refusals and
// accepted.
Q_DECLARE_METATYPE(LibraryArchive)

namespace {

// The actor name handed to every archive import in this file, in both the memory and the stream
// form.
const QString actor = QStringLiteral("restore-backup");

// A stored entry as a backup holds it: revision 2, reviewed once.
Entry stored(const QString& id, const QString& title, const QStringList& related = {})
{
    Entry entry;
    entry.id = id;
    entry.revision = 2;
    entry.content = draft(title);
    entry.content.id = id;
    entry.content.relatedIDs = related;
    entry.mastery = Mastery::Learning;
    // Fixed timestamps, because accepted() compares each restored entry with the archive's entry
    // by equality, so every field must come back exactly as written here.
    entry.createdAt = 1'770'000'000;
    entry.updatedAt = 1'770'000'100;
    entry.nextReviewAt = 1'770'200'000;
    entry.reviewCount = 1;
    return entry;
}

// Returns a copy with deletedAt set; the accepted rows use it to show that trashed entries take
// part in no title clash.
Entry trashed(Entry entry)
{
    entry.deletedAt = 1'770'000'200;
    return entry;
}

// Returns a copy with another revision; the refusal row with revision 0 relies on it.
Entry withRevision(Entry entry, qint64 revision)
{
    entry.revision = revision;
    return entry;
}

// Subtitle and createdAt are fixed so that accepted() can compare the store's collections with the
// archive's by equality.
ReadingCollection collectionOf(const QString& id, const QStringList& entryIDs, const QString& title = u"备份阅读集"_qs)
{
    ReadingCollection collection;
    collection.id = id;
    collection.title = title;
    collection.subtitle = QStringLiteral("副标题");
    collection.entryIDs = entryIDs;
    collection.createdAt = 1'770'000'000;
    return collection;
}

// schemaVersion keeps the LibraryArchive default; only the "schema version 2" row overrides it.
LibraryArchive archiveOf(const QList<Entry>& entries, const QList<ReadingCollection>& collections = {})
{
    LibraryArchive archive;
    archive.exportedAt = 1'770'000'300;
    archive.entries = entries;
    archive.collections = collections;
    return archive;
}

// The archive as the export writes it: version first, then the date, the entries and the collections.
QByteArray backupText(const LibraryArchive& archive)
{
    // Built by hand rather than through the store, so an archive the store would refuse still
    // reaches the stream parser exactly as given; the `i ? "," : ""` separator turns two entries
    // into [e0,e1] with no trailing comma.
    QByteArray text = "{\"schemaVersion\":" + QByteArray::number(archive.schemaVersion) + ",\"exportedAt\":\""
        + LibraryJSON::formatDate(archive.exportedAt).toUtf8() + "\",\"entries\":[";
    for (qsizetype i = 0; i < archive.entries.size(); ++i)
        text += (i ? "," : "") + LibraryJSON::bytes(archive.entries.at(i).toJson());
    text += "],\"collections\":[";
    for (qsizetype i = 0; i < archive.collections.size(); ++i)
        text += (i ? "," : "") + LibraryJSON::bytes(archive.collections.at(i).toJson());
    return text + "]}\n";
}

// Always the same name, backup.json, truncated on open; a failed open or short write ends the
// whole test run through qFatal.
QString writeFile(const QString& folder, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("backup.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Reads fixture files from the archives folder under the test data directory and aborts the run if
// one is absent.
QByteArray dataFile(const QString& name)
{
    QFile file(QStringLiteral(VARNOLY_TEST_DATA_DIR "/archives/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

// Memory passes the LibraryArchive object to importArchive; Stream writes it out and passes the
// file path, whose overload returns an optional result.
enum class Form { Memory, Stream };

// Imports `archive` by one form; the stream form reads it from a file written beside the library.
ImportResult importBy(Form form, DictionaryStore& store, const LibraryArchive& archive, const QString& folder)
{
    if (form == Form::Memory)
        return store.importArchive(archive, actor);
    const std::optional<ImportResult> result = store.importArchive(writeFile(folder, backupText(archive)), actor);
    // An empty optional means the stream form did not take the text as a backup; throwing turns
    // that into a failure message, so a row expecting success or a specific refusal cannot pass
    // with nothing imported.
    if (!result)
        throw LibraryError::invalid(QStringLiteral("<not a backup>"));
    return *result;
}

}

class StoreBackupImportTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test slot.
    void initTestCase() { TestSupport::isolate(); }

    // Each row lists titles to create beforehand, the archive, and the message each form must fail
    // with; the two messages differ only for the taken title, the shared title key and the unknown
    // relation.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("existingTitles");
        QTest::addColumn<LibraryArchive>("archive");
        QTest::addColumn<QString>("memoryMessage");
        QTest::addColumn<QString>("streamMessage");

        // Every archive begins with an entry that the stream form writes before it meets the fault.
        const Entry ok = stored(QStringLiteral("ok"), QStringLiteral("先写的"));
        const QString ids = QStringLiteral("备份包含重复或无效的词条 ID。");
        const QString revisionOrRelation = QStringLiteral("备份中的版本或关联关系无效。");
        // 201 characters here are 402 UTF-16 code units; accepted_data takes 200 of them (400
        // units), so the limit counts characters rather than code units.
        QString longID;
        for (int i = 0; i < 201; ++i)
            longID += QStringLiteral("e\u0301"); // one character, two code units

        // The id "b" appears twice; the ok entry in front means the stream form has already
        // written a row when it meets the repeat.
        QTest::newRow("repeated id") << QStringList() << archiveOf({ok, stored(u"b"_qs, u"乙"_qs), stored(u"b"_qs, u"丙"_qs)})
                                     << ids << ids;
        QTest::newRow("empty id") << QStringList() << archiveOf({ok, stored(QString(), u"乙"_qs)}) << ids << ids;
        QTest::newRow("id of 201 characters") << QStringList() << archiveOf({ok, stored(longID, u"乙"_qs)}) << ids << ids;
        // A title of two spaces is blank once validated, so the content check refuses it.
        QTest::newRow("invalid content") << QStringList() << archiveOf({ok, stored(u"b"_qs, u"  "_qs)})
                                         << u"词名不能为空，且不能超过 200 个字符。"_qs
                                         << u"词名不能为空，且不能超过 200 个字符。"_qs;
        // " 熵\n" still collides with the library's "熵", so surrounding white space plays no part
        // in the title comparison.
        QTest::newRow("live title taken by the library")
            << QStringList({u"熵"_qs}) << archiveOf({ok, stored(u"b"_qs, u" 熵\n"_qs)})
            << u"备份中的“熵”与现有词名冲突，导入已取消。请导入到空词库，或使用普通导入合并。"_qs
            << u"“熵”已经在词库里了，可以给原词条补充解释。"_qs;
        // Titles that differ only in case collide within the archive itself, and both forms quote
        // the later one, "entropy".
        QTest::newRow("two live entries with one title key")
            << QStringList() << archiveOf({ok, stored(u"b"_qs, u"Entropy"_qs), stored(u"c"_qs, u"entropy"_qs)})
            << u"备份中的“entropy”与现有词名冲突，导入已取消。请导入到空词库，或使用普通导入合并。"_qs
            << u"“entropy”已经在词库里了，可以给原词条补充解释。"_qs;
        QTest::newRow("revision 0") << QStringList() << archiveOf({ok, withRevision(stored(u"b"_qs, u"乙"_qs), 0)})
                                    << revisionOrRelation << revisionOrRelation;
        QTest::newRow("relation to itself") << QStringList() << archiveOf({ok, stored(u"b"_qs, u"乙"_qs, {u"b"_qs})})
                                            << revisionOrRelation << revisionOrRelation;
        // "ok" is a valid target; only "ghost", named by no entry in the archive, makes the
        // relation invalid.
        QTest::newRow("relation to an unknown entry")
            << QStringList() << archiveOf({ok, stored(u"b"_qs, u"乙"_qs, {u"ok"_qs, u"ghost"_qs})}) << revisionOrRelation
            << u"备份中的关联关系无效。"_qs;
        QTest::newRow("collection lists an unknown entry")
            << QStringList() << archiveOf({ok}, {collectionOf(u"c1"_qs, {u"ok"_qs, u"ghost"_qs})})
            << u"阅读集包含不存在的词条。"_qs << u"阅读集包含不存在的词条。"_qs;
        LibraryArchive version2 = archiveOf({ok});
        version2.schemaVersion = 2;
        QTest::newRow("schema version 2") << QStringList() << version2 << u"不支持这个备份版本。"_qs
                                          << u"不支持这个备份版本。"_qs;
    }

    // Each row runs once per form, each time on a fresh library that also holds "已有", so the
    // before-and-after dump covers rows that existed before the import.
    void refusals()
    {
        QFETCH(QStringList, existingTitles);
        QFETCH(LibraryArchive, archive);
        QFETCH(QString, memoryMessage);
        QFETCH(QString, streamMessage);
        for (const Form form : {Form::Memory, Form::Stream}) {
            TestSupport::TemporaryLibrary library;
            auto store = library.open();
            for (const QString& title : existingTitles)
                store->create(draft(title), QStringLiteral("desktop"));
            store->create(draft(QStringLiteral("已有")), QStringLiteral("desktop"));
            TestSupport::OtherConnection other(library.path());
            // Read through a second handle opened on the library path; an unchanged dump after the
            // refusal shows that nothing stayed, not even the ok entry the stream form had already
            // written.
            const QString before = StoreTest::dump(other.handle());
            // failure runs the lambda and yields the caught error's message, or "<no error>" when
            // nothing was thrown, as accepted() relies on.
            const QString message = failure([&] { importBy(form, *store, archive, library.folder()); });
            QCOMPARE(message, form == Form::Memory ? memoryMessage : streamMessage);
            QCOMPARE(StoreTest::dump(other.handle()), before);
        }
    }

    void accepted_data()
    {
        QTest::addColumn<QStringList>("existingTitles");
        QTest::addColumn<LibraryArchive>("archive");
        // The count ImportResult.created must report; trashed entries are counted too, as the
        // fourth row expects 2.
        QTest::addColumn<qint64>("created");

        QString longID;
        for (int i = 0; i < 200; ++i)
            longID += QStringLiteral("e\u0301");
        // Exactly at the limit: 200 combining pairs, 400 code units.
        QTest::newRow("id of 200 characters") << QStringList() << archiveOf({stored(longID, u"甲"_qs)}) << qint64(1);
        // Entry a relates to b and c, which come after it, so relations are checked against the
        // whole archive, not against entries read so far; the collection also lists members out of
        // archive order.
        QTest::newRow("relation to a later entry")
            << QStringList()
            << archiveOf({stored(u"a"_qs, u"甲"_qs, {u"b"_qs, u"c"_qs}), stored(u"b"_qs, u"乙"_qs, {u"a"_qs}),
                          stored(u"c"_qs, u"丙"_qs)},
                         {collectionOf(u"c1"_qs, {u"c"_qs, u"a"_qs})})
            << qint64(3);
        // The library already holds a live "熵", yet a trashed backup entry with that title is
        // restored.
        QTest::newRow("trashed entry with a taken title")
            << QStringList({u"熵"_qs}) << archiveOf({trashed(stored(u"a"_qs, u"熵"_qs))}) << qint64(1);
        QTest::newRow("two entries with one title key, one trashed")
            << QStringList() << archiveOf({stored(u"a"_qs, u"熵"_qs), trashed(stored(u"b"_qs, u"熵"_qs))}) << qint64(2);
        // Nothing is created and, with no collections, result.collectionID must stay empty.
        QTest::newRow("empty backup") << QStringList() << archiveOf({}) << qint64(0);
    }

    void accepted()
    {
        QFETCH(QStringList, existingTitles);
        QFETCH(LibraryArchive, archive);
        QFETCH(qint64, created);
        for (const Form form : {Form::Memory, Form::Stream}) {
            TestSupport::TemporaryLibrary library;
            auto store = library.open();
            for (const QString& title : existingTitles)
                store->create(draft(title), QStringLiteral("desktop"));
            ImportResult result;
            // result is assigned only inside the lambda, so it is read only after failure has
            // confirmed that no error was thrown.
            QCOMPARE(failure([&] { result = importBy(form, *store, archive, library.folder()); }), u"<no error>"_qs);
            QCOMPARE(result.created, created);
            QCOMPARE(result.skipped, qint64(0));
            // A collection id is reported exactly when the archive brings at least one collection.
            QCOMPARE(result.collectionID.has_value(), !archive.collections.isEmpty());
            // Restored as backed up, the content normalised.
            for (Entry entry : archive.entries) {
                entry.content = entry.content.validated();
                QCOMPARE(store->entry(entry.id), entry);
                // One history record per restored entry, although each entry keeps the revision 2
                // it was backed up with.
                QCOMPARE(store->history(entry.id, 10).size(), 1);
            }
            // Collections come back equal to the archive's, in the same order.
            QCOMPARE(store->collections(true), archive.collections);
        }
    }

    void existingCollectionIsLeftAlone()
    {
        for (const Form form : {Form::Memory, Form::Stream}) {
            TestSupport::TemporaryLibrary library;
            auto store = library.open();
            ImportBatch batch;
            batch.entries = {draft(QStringLiteral("熵"))};
            batch.collectionTitle = QStringLiteral("原来的");
            // importBatch with a collection title creates that collection and returns its id,
            // which the archive below reuses.
            const QString existing = *store->importBatch(batch, QStringLiteral("import")).collectionID;
            // The library's own entry id, taken from the collection's only member, so the new
            // backup collection can list it.
            const QString entropy = store->collections(true).first().entryIDs.first();
            const ReadingCollection before = store->collections(true).first();

            // The same id with another title and members, then a new collection over a backup entry
            // that lists it twice and a library entry.
            const LibraryArchive archive = archiveOf(
                {stored(u"b"_qs, u"乙"_qs)},
                {collectionOf(existing, {u"b"_qs}, u"备份里的"_qs), collectionOf(u"new"_qs, {u"b"_qs, entropy, u"b"_qs})});
            const ImportResult result = importBy(form, *store, archive, library.folder());
            QCOMPARE(result.created, qint64(1));
            // The reported id is that of the archive's first collection, even though the existing
            // one was kept rather than replaced.
            QCOMPARE(result.collectionID, std::optional<QString>(existing));
            const QList<ReadingCollection> after = store->collections(true);
            QCOMPARE(after.size(), 2);
            // The existing collection keeps its title and members; the backup's version under that
            // id is dropped.
            QCOMPARE(after.at(0), before);
            QCOMPARE(after.at(1), archive.collections.at(1));
            TestSupport::OtherConnection other(library.path());
            // The repeated "b" yields one member row, and the library entry sits at position 1, so
            // positions count from 0.
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM collection_entries WHERE collection_id='new'")), 2);
            QCOMPARE(other.text(QStringLiteral("SELECT entry_id FROM collection_entries WHERE collection_id='new' "
                                               "AND position=1")),
                     entropy);
        }
    }

    // The backup comes from a real export, so the cut points below fall on the layout the stream
    // parser actually reads.
    void truncatedBackupImportsNothing_data()
    {
        // A backup of three entries, the last one trashed, and two collections.
        TestSupport::TemporaryLibrary source;
        auto store = source.open();
        ImportBatch batch;
        batch.entries = {draft(QStringLiteral("熵")), draft(QStringLiteral("梯度下降")), draft(QStringLiteral("过拟合"))};
        batch.collectionTitle = QStringLiteral("机器学习");
        store->importBatch(batch, QStringLiteral("import"));
        batch.collectionTitle = QStringLiteral("第二集");
        store->importBatch(batch, QStringLiteral("import"));
        const EntryPage page = store->list(LibraryQuery());
        // The last listed entry is trashed, so the backup also carries a deleted entry.
        store->trash(page.entries.last().id, 1, QStringLiteral("desktop"));
        const QString file = source.folder() + QStringLiteral("/backup.json");
        store->exportArchive(file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray backup = input.readAll();

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString malformed = QStringLiteral("备份 JSON 不完整或格式无效。");
        // 11 is the length of "\"entries\":[" and 15 that of "\"collections\":[", so each offset
        // points just past the opening bracket; adding 2 to the "},{" match points at the next
        // object's opening brace.
        const qsizetype entries = backup.indexOf("\"entries\":[") + 11;
        const qsizetype secondEntry = backup.indexOf("},{\"content\"", entries) + 2;
        const qsizetype collections = backup.indexOf("\"collections\":[") + 15;
        const qsizetype secondCollection = backup.indexOf("},{", collections) + 2;
        // indexOf returns -1 when an anchor is missing, leaving entries at 10, so this fails the
        // data function whenever the export layout no longer matches the cut points.
        QVERIFY(entries > 11 && secondEntry > entries && collections > secondEntry && secondCollection > collections);
        QTest::newRow("inside the first entry") << backup.left(entries + 40) << malformed;
        QTest::newRow("after the first entry") << backup.left(secondEntry - 1) << malformed;
        QTest::newRow("after a comma between entries") << backup.left(secondEntry) << malformed;
        QTest::newRow("inside the last entry") << backup.left(collections - 40) << malformed;
        // collections - 15 is the opening quote of "collections"; one byte less also drops the
        // comma, so the text ends with the entries array's closing bracket.
        QTest::newRow("after the entries") << backup.left(collections - 16) << malformed;
        QTest::newRow("inside the collections") << backup.left(secondCollection + 20) << malformed;
        // Drops the last two bytes, the closing brace and the newline that follows it.
        QTest::newRow("before the final brace") << backup.left(backup.size() - 2) << malformed;
        QTest::newRow("complete") << backup << QStringLiteral("<no error>");
    }

    // Every truncated row must leave the library unchanged; only the complete row restores the
    // three entries and both collections.
    void truncatedBackupImportsNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(draft(QStringLiteral("已有")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        const QString before = StoreTest::dump(other.handle());
        const QString file = writeFile(library.folder(), bytes);
        std::optional<ImportResult> result;
        QCOMPARE(failure([&] { result = store->importArchive(file, actor); }), message);
        // Success is recognised by the sentinel message failure() yields when nothing was thrown.
        if (message == u"<no error>") {
            QVERIFY(result);
            QCOMPARE(result->created, qint64(3));
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM collections")), 2);
        } else {
            QCOMPARE(StoreTest::dump(other.handle()), before);
        }
    }

    // Files that are not backups must be declined without an error and without a change.
    void notABackupChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("notes array") << dataFile(QStringLiteral("notes-array.json"));
        QTest::newRow("notes batch") << dataFile(QStringLiteral("notes-batch.json"));
        QTest::newRow("markdown") << dataFile(QStringLiteral("notes.md"));
        QTest::newRow("empty file") << dataFile(QStringLiteral("empty.json"));
        QTest::newRow("white space") << dataFile(QStringLiteral("whitespace.json"));
        QTest::newRow("empty object") << dataFile(QStringLiteral("empty-object.json"));
        // Stored entries are written as they are read, before the file turns out not to be a backup.
        const QByteArray entry = LibraryJSON::bytes(stored(QStringLiteral("a"), QStringLiteral("甲")).toJson());
        QTest::newRow("stored entry, then a note") << "{\"entries\":[" + entry + ",{\"title\":\"乙\",\"summary\":\"一句话。\"}]}";
        // Laid out like a backup, but without schemaVersion it is still not taken as one.
        QTest::newRow("no version at all")
            << "{\"exportedAt\":\"2026-03-01T08:15:30Z\",\"entries\":[" + entry + "],\"collections\":[]}";
    }

    void notABackupChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(draft(QStringLiteral("已有")), QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        const QString before = StoreTest::dump(other.handle());
        // Starts out holding a value, so QVERIFY(!result) proves the import returned an empty
        // optional rather than leaving the variable untouched.
        std::optional<ImportResult> result = ImportResult();
        QCOMPARE(failure([&] { result = store->importArchive(writeFile(library.folder(), bytes), actor); }),
                 u"<no error>"_qs);
        QVERIFY(!result);
        QCOMPARE(StoreTest::dump(other.handle()), before);
        // The transaction is over: the library takes a change again.
        store->create(draft(QStringLiteral("之后")), QStringLiteral("desktop"));
    }

    void missingFileIsAnError()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        bool fileError = false;
        try {
            store->importArchive(library.folder() + QStringLiteral("/missing.json"), actor);
        } catch (const FileSystemError& error) {
            // Only a FileSystemError carrying ENOENT counts; any other exception escapes and fails
            // the test.
            fileError = error.code() == ENOENT;
        }
        QVERIFY(fileError);
        // The store still takes a change after the failed open.
        store->create(draft(QStringLiteral("之后")), QStringLiteral("desktop"));
    }
};

// Runs the slots without a GUI application; the moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(StoreBackupImportTest)
#include "tst_store_backup_import.moc"
