// Backups of the store: the streamed export and its guard, the in-memory archive, and the round trip
// through both import forms.
#include "StoreTestTools.h"
#include "TestSupport.h"
#include "core/io/ArchiveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// The actor name recorded on the history rows of restored entries; the round trip checks for it.
const QString actor = QStringLiteral("restore-backup");

// Builds a draft with a fixed id and relations, so entries can be named the same way in both
// libraries.
EntryDraft withID(const QString& id, const QString& title, const QStringList& related = {})
{
    EntryDraft d = draft(title);
    d.id = id;
    d.relatedIDs = related;
    return d;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as the marker text, so before-and-after comparisons still
    // work when no file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE return only from this helper, so the calling test carries on after a
    // failure here.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Names in a folder, hidden ones included: a temporary export file left behind shows here.
QStringList folderListing(const QString& folder)
{
    // Sorted by name, so two listings are equal only when exactly the same names exist.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A library with six entries in row order e1..e6: e2 reviewed and a favourite, e3 in the trash, e4
// opened (its payload carries the time) and related to e1 and e3; two collections, "机器学习" over
// e1-e4 and "第二集" over e5 and e6.
struct Source {
    // Whole seconds: the payload keeps whole seconds while the columns keep the clock's value.
    TestSupport::FakeClock clock{1'780'000'000};
    TestSupport::TemporaryLibrary library;
    // The store opens with the fake clock, so every time it writes is a known value.
    std::unique_ptr<DictionaryStore> store = library.open(clock);
    QString firstCollection;
    QString secondCollection;

    Source()
    {
        ImportBatch first;
        first.entries = {withID(QStringLiteral("e1"), QStringLiteral("熵"), {QStringLiteral("e2")}),
                         withID(QStringLiteral("e2"), QStringLiteral("梯度下降")),
                         withID(QStringLiteral("e3"), QStringLiteral("过拟合")),
                         withID(QStringLiteral("e4"), QStringLiteral("正则化"), {QStringLiteral("e1"), QStringLiteral("e3")})};
        first.collectionTitle = QStringLiteral("机器学习");
        first.collectionSubtitle = QStringLiteral("第一章");
        // This batch's collection id is kept; here e1 relates to e2, and e4 relates to e1 and e3.
        firstCollection = *store->importBatch(first, QStringLiteral("import")).collectionID;

        // Advancing the clock between steps gives each group of changes its own timestamp.
        clock.advance(60);
        ImportBatch second;
        second.entries = {withID(QStringLiteral("e5"), QStringLiteral("交叉熵"), {QStringLiteral("e1")})};
        second.collectionTitle = QStringLiteral("第二集");
        secondCollection = *store->importBatch(second, QStringLiteral("import")).collectionID;
        // e6 is created straight into the second collection, so that collection lists e5 and then
        // e6.
        store->create(withID(QStringLiteral("e6"), QStringLiteral("损失函数")), QStringLiteral("desktop"), secondCollection);

        clock.advance(60);
        // The review takes e2 from revision 1 to 2, which the favourite update must then name;
        // after that update e2 is at revision 3.
        store->recordReview(QStringLiteral("e2"), 2, 1, QStringLiteral("desktop"));
        EntryPatch favourite;
        favourite.favorite = true;
        store->update(QStringLiteral("e2"), favourite, 2, QStringLiteral("desktop"));
        // Trashing e3 leaves e4's relation to it and its place in the first collection untouched
        // in the store.
        store->trash(QStringLiteral("e3"), 1, QStringLiteral("desktop"));

        // The opening time as the agent server records it: in the payload and in its column.
        Entry opened = store->entry(QStringLiteral("e4"));
        // Thirty whole seconds before now, so the payload and the column can hold the same value.
        opened.lastOpenedAt = clock.now() - 30;
        TestSupport::OtherConnection other(library.path());
        // The change is written through a second connection, as another process would write it,
        // not through the store.
        QCOMPARE(StoreTest::writePayload(other.handle(), opened), QString());
        QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE entries SET opened_at=? WHERE id='e4'"),
                                {*opened.lastOpenedAt}),
                 QString());
    }

    // The entries in row order, which the exports follow.
    QStringList ids() const { return {u"e1"_qs, u"e2"_qs, u"e3"_qs, u"e4"_qs, u"e5"_qs, u"e6"_qs}; }
};

}

class StoreBackupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void emptyLibraryExportsTheBareFrame()
    {
        // The clock has a fraction of .75 of a second, which the exported time leaves out.
        TestSupport::FakeClock clock(1'780'000'000.75);
        TestSupport::TemporaryLibrary library;
        auto store = library.open(clock);
        const QString destination = library.folder() + QStringLiteral("/backup.json");
        // Returns the number of entries written, here zero, with empty arrays and a closing
        // newline in the file.
        QCOMPARE(store->exportArchive(destination), qint64(0));
        QCOMPARE(readFile(destination),
                 QByteArray("{\"schemaVersion\":1,\"exportedAt\":\"2026-05-28T20:26:40Z\",\"entries\":[],\"collections\":[]}"
                            "\n"));
    }

    void exportCopiesStoredPayloadsByteForByte()
    {
        Source source;
        TestSupport::OtherConnection other(source.library.path());
        // A payload written by another program in another layout is copied as it stands, not re-encoded.
        const QByteArray pretty = LibraryJSON::bytes(source.store->entry(QStringLiteral("e5")).toJson(), true);
        QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE entries SET payload=? WHERE id='e5'"), {pretty}),
                 QString());

        const QString destination = source.library.folder() + QStringLiteral("/backup.json");
        // Six entries: the file export includes the trashed e3.
        QCOMPARE(source.store->exportArchive(destination), qint64(6));

        QByteArray expected = "{\"schemaVersion\":1,\"exportedAt\":\""
            + LibraryJSON::formatDate(source.clock.now()).toUtf8() + "\",\"entries\":[";
        // Each row from StoreTest::rows ends in "|\n"; replacing those with commas and chopping
        // the last one joins the payloads as the body of a JSON array.
        expected += StoreTest::rows(other.handle(), "SELECT payload FROM entries ORDER BY rowid").toUtf8().replace("|\n", ",");
        expected.chop(1);
        expected += "],\"collections\":[";
        expected += StoreTest::rows(other.handle(), "SELECT payload FROM collections ORDER BY rowid").toUtf8().replace("|\n", ",");
        expected.chop(1);
        expected += "]}\n";
        const QByteArray written = readFile(destination);
        QCOMPARE(written, expected);
        QVERIFY(written.contains(pretty));

        QStringList entryIDs;
        QStringList collectionIDs;
        // Reading the file back through ArchiveFile shows that the copied bytes still parse, with
        // entries and collections in row order.
        ArchiveFile::read(
            destination, [&](const Entry& entry) { entryIDs.append(entry.id); },
            [&](const ReadingCollection& collection) { collectionIDs.append(collection.id); });
        QCOMPARE(entryIDs, source.ids());
        QCOMPARE(collectionIDs, QStringList({source.firstCollection, source.secondCollection}));
    }

    void exportReplacesAnExistingFile()
    {
        Source source;
        const QString destination = source.library.folder() + QStringLiteral("/backup.json");
        // An existing file at the destination is replaced.
        writeFile(destination, "old backup");
        const QStringList before = folderListing(source.library.folder());
        QCOMPARE(source.store->exportArchive(destination), qint64(6));
        QVERIFY(readFile(destination).startsWith("{\"schemaVersion\":1,"));
        // No temporary file is left in the folder and no name appears or disappears.
        QCOMPARE(folderListing(source.library.folder()), before);
    }

    void guardRefusesTheOpenLibrary_data()
    {
        QTest::addColumn<QString>("destination");
        // A link made in the library's folder; a plain folder when it has no target.
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("linkTarget");
        QTest::addColumn<bool>("fromLibraryFolder");
        // The guard's refusal, no error (the backup is written), or another error.
        QTest::addColumn<QString>("outcome");
        // An empty outcome means the backup is written; none and written are both empty and differ
        // only in what they name.
        const QString none;
        const QString refused = u"备份文件不能覆盖正在使用的词库。"_qs;
        const QString written;
        QTest::newRow("library file") << u"library.sqlite"_qs << none << none << false << refused;
        QTest::newRow("write-ahead log") << u"library.sqlite-wal"_qs << none << none << false << refused;
        QTest::newRow("shared memory") << u"library.sqlite-shm"_qs << none << none << false << refused;
        QTest::newRow("dot segments") << u"./library.sqlite"_qs << none << none << false << refused;
        // With no target given, alias is made as a plain folder, so alias/.. leads back to the
        // library folder and the name reaches the log file.
        QTest::newRow("dot-dot segments") << u"alias/../library.sqlite-wal"_qs << u"alias"_qs << none << false << refused;
        // The system cannot pass through a folder that does not exist, so the name is never the library.
        QTest::newRow("dot segments after a missing folder") << u"missing/../library.sqlite"_qs << none << none << false
                                                             << u"无法创建导出文件。"_qs;
        QTest::newRow("relative to the working folder") << u"library.sqlite-wal"_qs << none << none << true << refused;
        // A symbolic link named copy.json that points at the library file.
        QTest::newRow("link to the library") << u"copy.json"_qs << u"copy.json"_qs << u"library.sqlite"_qs << false
                                             << refused;
        QTest::newRow("link to the log") << u"log.json"_qs << u"log.json"_qs << u"library.sqlite-wal"_qs << false << refused;
        // The target "." makes alias a link to the library folder itself, so this name is the
        // shared memory file.
        QTest::newRow("through a linked folder") << u"alias/library.sqlite-shm"_qs << u"alias"_qs << u"."_qs << false
                                                 << refused;
        // Names that only start with a library file's name are other files, and the backup is
        // written to them.
        QTest::newRow("beside the library") << u"library.sqlite.bak"_qs << none << none << false << written;
        QTest::newRow("suffix of the library") << u"library.sqlite-wal.json"_qs << none << none << false << written;
    }

    void guardRefusesTheOpenLibrary()
    {
        QFETCH(QString, destination);
        QFETCH(QString, linkName);
        QFETCH(QString, linkTarget);
        QFETCH(bool, fromLibraryFolder);
        QFETCH(QString, outcome);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        store->create(draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        const QString folder = library.folder();
        // A change has been saved, so the log and shared memory files exist for the guard to be
        // checked against.
        QVERIFY(QFileInfo::exists(library.path() + QStringLiteral("-wal")));
        QVERIFY(QFileInfo::exists(library.path() + QStringLiteral("-shm")));
        // A relative link target is resolved from the folder the link sits in.
        if (!linkName.isEmpty() && !linkTarget.isEmpty())
            QVERIFY(QFile::link(linkTarget, QDir(folder).filePath(linkName)));
        else if (!linkName.isEmpty())
            QVERIFY(QDir(folder).mkdir(linkName));

        // The working folder belongs to the whole process, so it is put back right after the
        // export, before any check can return early.
        const QString previous = QDir::currentPath();
        if (fromLibraryFolder)
            QVERIFY(QDir::setCurrent(folder));
        const QString target = fromLibraryFolder ? destination : QDir(folder).filePath(destination);
        const QStringList before = folderListing(folder);
        const QByteArray libraryBytes = readFile(library.path());
        // failure() gives the error's text, or "<no error>" when the call throws nothing.
        const QString message = failure([&] { store->exportArchive(target); });
        QDir::setCurrent(previous);

        if (outcome.isEmpty()) {
            QCOMPARE(message, QStringLiteral("<no error>"));
            QVERIFY(readFile(QDir(folder).filePath(destination)).startsWith("{\"schemaVersion\":1,"));
        } else {
            QCOMPARE(message, outcome);
            // After a refusal or any other error, the folder holds the same names as before and
            // the library file's bytes are unchanged.
            QCOMPARE(folderListing(folder), before);
            QCOMPARE(readFile(library.path()), libraryBytes);
        }
        // Whatever the outcome, the store still holds its one entry.
        QCOMPARE(store->stats().entries, 1);
    }

    void guardResolvesTheLibraryPathToo()
    {
        // The library opened through a linked folder is the same file as the one in the real folder.
        QTemporaryDir links;
        TestSupport::TemporaryLibrary library;
        const QString alias = links.filePath(QStringLiteral("alias"));
        QVERIFY(QFile::link(library.folder(), alias));
        // The store's path passes through the link, so it differs in text from library.path(); the
        // guard must resolve both sides before comparing them.
        DictionaryStore store(alias + QStringLiteral("/library.sqlite"), false);
        store.create(draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        QCOMPARE(failure([&] { store.exportArchive(library.path() + QStringLiteral("-wal")); }),
                 QStringLiteral("备份文件不能覆盖正在使用的词库。"));
        QCOMPARE(failure([&] { store.exportArchive(library.path()); }),
                 QStringLiteral("备份文件不能覆盖正在使用的词库。"));
    }

    void memoryLibraryGuardRefusesNothing()
    {
        // An in-memory library has no file: nothing resolves to it, not even a destination named
        // ":memory:" or one whose folder does not exist.
        QTemporaryDir folder;
        DictionaryStore store(QStringLiteral(":memory:"), false);
        store.create(draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        // These names would match the library's own file and its log if the in-memory name were
        // taken for a file.
        for (const QString& name : {u"/:memory:"_qs, u"/:memory:-wal"_qs}) {
            // Joined by hand: QDir takes a name that begins with ":" for a resource path.
            const QString destination = folder.path() + name;
            qint64 count = -1;
            // count starts at -1, so reading 1 afterwards shows the export returned its count.
            QCOMPARE(failure([&] { count = store.exportArchive(destination); }), QStringLiteral("<no error>"));
            QCOMPARE(count, qint64(1));
            QVERIFY(readFile(destination).startsWith("{\"schemaVersion\":1,"));
        }
        // A destination in a missing folder still fails with the same creation error that file
        // libraries give.
        QCOMPARE(failure([&] { store.exportArchive(folder.filePath(QStringLiteral("missing/backup.json"))); }),
                 QStringLiteral("无法创建导出文件。"));
    }

    void failedExportLeavesTheDestination_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString cannotCreate = QStringLiteral("无法创建导出文件。");
        QTest::newRow("missing folder") << u"missing folder"_qs << cannotCreate;
        QTest::newRow("read-only folder") << u"read-only folder"_qs << cannotCreate;
        // The rename fails after every byte was written.
        QTest::newRow("destination is a folder") << u"destination is a folder"_qs << QStringLiteral("errno %1").arg(EISDIR);
        QTest::newRow("write fails halfway") << u"write fails halfway"_qs << QStringLiteral("errno %1").arg(EFBIG);
    }

    void failedExportLeavesTheDestination()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        // Enough entries that the backup is well past the size limit of the halfway case.
        ImportBatch batch;
        // Forty entries with 3000 three-byte UTF-8 characters each in details come to about
        // 360,000 bytes, well past 64 KiB.
        for (int i = 0; i < 40; ++i) {
            EntryDraft entry = draft(QStringLiteral("概念 %1").arg(i));
            entry.details = QString(3000, QChar(u'字'));
            batch.entries.append(entry);
        }
        store->importBatch(batch, QStringLiteral("import"));

        QTemporaryDir out;
        QString folder = out.path();
        QString destination = out.filePath(QStringLiteral("backup.json"));
        if (kind == u"missing folder") {
            folder = out.filePath(QStringLiteral("missing"));
            destination = folder + QStringLiteral("/backup.json");
        } else if (kind == u"destination is a folder") {
            // A folder stands at the destination name, holding a file that must survive the
            // attempt.
            QVERIFY(QDir(folder).mkpath(QStringLiteral("backup.json")));
            writeFile(destination + QStringLiteral("/inside"), "kept");
        } else {
            writeFile(destination, "old backup");
        }
        if (kind == u"read-only folder") {
            // The super-user's writes ignore folder permissions, so this case could not fail for
            // it.
            if (geteuid() == 0)
                QSKIP("the super-user writes into read-only folders");
            // Owner read and execute only, so no new file can be made in the folder.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QStringList before = folderListing(folder);
        const QByteArray destinationBefore = readFile(destination);

        // A file-size limit makes the temporary file's writes fail once it passes 64 KiB.
        rlimit previousLimit {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        const bool limited = kind == u"write fails halfway";
        // When a write passes the limit, SIGXFSZ would otherwise end the process; with the signal
        // ignored, the write instead fails with EFBIG.
        const auto previousHandler = limited ? std::signal(SIGXFSZ, SIG_IGN) : SIG_DFL;
        if (limited) {
            rlimit limit = previousLimit;
            // Only the soft limit is lowered; the hard limit stays as it was, so the old limit can
            // be set again.
            limit.rlim_cur = 64 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        QString message = QStringLiteral("<no error>");
        try {
            store->exportArchive(destination);
        } catch (const FileSystemError& error) {
            // Caught ahead of DescribedError, so a file system failure is reported by its errno
            // value.
            message = QStringLiteral("errno %1").arg(error.code());
        } catch (const DescribedError& error) {
            message = error.description();
        }
        if (limited) {
            // The limit and the signal handler are restored before any QCOMPARE can return early.
            setrlimit(RLIMIT_FSIZE, &previousLimit);
            std::signal(SIGXFSZ, previousHandler);
        }
        // Owner write permission is given back so QTemporaryDir can remove the folder.
        QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(message, expected);
        QCOMPARE(folderListing(folder), before);
        QCOMPARE(readFile(destination), destinationBefore);
        if (kind == u"destination is a folder")
            QCOMPARE(readFile(destination + QStringLiteral("/inside")), QByteArray("kept"));
        // The read transaction is over: the library takes a change again.
        store->create(draft(QStringLiteral("之后")), QStringLiteral("desktop"));
        // The 40 imported entries plus the one just created.
        QCOMPARE(store->stats().entries, qint64(41));
    }

    void inMemoryArchiveWithoutTrash()
    {
        Source source;
        source.clock.advance(5);
        // With false, trashed entries are left out, so e3 is missing.
        const LibraryArchive archive = source.store->exportArchive(false);
        QCOMPARE(archive.schemaVersion, 1);
        // exportedAt is the clock's value at the time of export, five seconds after setup.
        QCOMPARE(archive.exportedAt, source.clock.now());
        QStringList ids;
        for (const Entry& entry : archive.entries)
            ids.append(entry.id);
        QCOMPARE(ids, QStringList({u"e1"_qs, u"e2"_qs, u"e4"_qs, u"e5"_qs, u"e6"_qs}));
        // The trashed e3 leaves e4's relations; everything else is as stored.
        Entry e4 = source.store->entry(QStringLiteral("e4"));
        // The store itself still keeps e4's relation to the trashed e3.
        QCOMPARE(e4.content.relatedIDs, QStringList({u"e1"_qs, u"e3"_qs}));
        e4.content.relatedIDs = {QStringLiteral("e1")};
        // e4 is the third archive entry because e3 is left out.
        QCOMPARE(archive.entries.at(2), e4);
        QCOMPARE(archive.entries.at(0), source.store->entry(QStringLiteral("e1")));
        QCOMPARE(archive.entries.at(1), source.store->entry(QStringLiteral("e2")));

        QCOMPARE(archive.collections.size(), 2);
        QCOMPARE(archive.collections.at(0).id, source.firstCollection);
        // The trashed e3 is dropped from the collection's members too.
        QCOMPARE(archive.collections.at(0).entryIDs, QStringList({u"e1"_qs, u"e2"_qs, u"e4"_qs}));
        QCOMPARE(archive.collections.at(1).entryIDs, QStringList({u"e5"_qs, u"e6"_qs}));
    }

    void inMemoryArchiveWithTrash()
    {
        Source source;
        // A collection payload that names an entry no longer in the library, as another program may leave it.
        ReadingCollection second = source.store->collections(true).at(1);
        // The unknown id goes between e5 and e6.
        second.entryIDs.insert(1, QStringLiteral("gone"));
        TestSupport::OtherConnection other(source.library.path());
        QCOMPARE(StoreTest::run(other.handle(), QStringLiteral("UPDATE collections SET payload=? WHERE id=?"),
                                {LibraryJSON::bytes(second.toJson()), second.id}),
                 QString());

        const LibraryArchive archive = source.store->exportArchive(true);
        // With trash included, all six entries come back exactly as the store returns them, in row
        // order.
        QCOMPARE(archive.entries.size(), 6);
        for (qsizetype i = 0; i < archive.entries.size(); ++i)
            QCOMPARE(archive.entries.at(i), source.store->entry(source.ids().at(i)));
        QCOMPARE(archive.entries.at(3).content.relatedIDs, QStringList({u"e1"_qs, u"e3"_qs}));
        QCOMPARE(archive.collections.at(0).entryIDs, QStringList({u"e1"_qs, u"e2"_qs, u"e3"_qs, u"e4"_qs}));
        // The unknown id is dropped from the members, while the collection itself is kept with its
        // title.
        QCOMPARE(archive.collections.at(1).entryIDs, QStringList({u"e5"_qs, u"e6"_qs}));
        QCOMPARE(archive.collections.at(1).title, QStringLiteral("第二集"));
    }

    void inMemoryArchiveFailsOnAnUnreadablePayload()
    {
        Source source;
        TestSupport::OtherConnection other(source.library.path());
        // A payload holding only an id cannot be decoded into an entry.
        other.exec(QStringLiteral("UPDATE entries SET payload='{\"id\":\"e2\"}' WHERE id='e2'"));
        bool decodingFailed = false;
        try {
            source.store->exportArchive(false);
        } catch (const DecodingError&) {
            decodingFailed = true;
        }
        QVERIFY(decodingFailed);
        // Rolled back: the library takes a change again.
        source.store->create(draft(QStringLiteral("之后")), QStringLiteral("desktop"));
    }

    void roundTripRestoresEverything_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("from a file") << true;
        QTest::newRow("in memory") << false;
    }

    void roundTripRestoresEverything()
    {
        QFETCH(bool, stream);
        Source source;
        // The target has its own, later clock, so times set by the import can be told apart from
        // times copied from the source.
        TestSupport::FakeClock clock(1'790'000'000);
        TestSupport::TemporaryLibrary target;
        auto store = target.open(clock);

        ImportResult result;
        if (stream) {
            const QString file = source.library.folder() + QStringLiteral("/backup.json");
            source.store->exportArchive(file);
            const std::optional<ImportResult> imported = store->importArchive(file, actor);
            QVERIFY(imported);
            result = *imported;
        } else {
            // The in-memory form includes the trash, so both forms bring in the same six entries.
            result = store->importArchive(source.store->exportArchive(true), actor);
        }
        QCOMPARE(result.created, 6);
        QCOMPARE(result.skipped, 0);
        // The import reports the id of the first collection it restored.
        QCOMPARE(result.collectionID, std::optional<QString>(source.firstCollection));

        for (const QString& id : source.ids()) {
            const Entry restored = store->entry(id);
            QCOMPARE(restored, source.store->entry(id));
            const QList<ChangeRecord> history = store->history(id, 10);
            QCOMPARE(history.size(), 1);
            // Each restored entry gets one new history row holding its snapshot, instead of the
            // source's history.
            QCOMPARE(history.first().action, QStringLiteral("import-backup"));
            QCOMPARE(history.first().actor, actor);
            QCOMPARE(history.first().timestamp, clock.now());
            QCOMPARE(history.first().snapshot, restored);
        }
        QVERIFY(store->entry(QStringLiteral("e3")).deletedAt);
        // e2 keeps revision 3 from the source (review, then favourite) rather than starting again
        // at 1.
        QCOMPARE(store->entry(QStringLiteral("e2")).revision, 3);

        // Every column, the search rows and the collections with their member positions.
        TestSupport::OtherConnection from(source.library.path());
        TestSupport::OtherConnection to(target.path());
        // Each query's rows from the two files must match, covering every column, the search rows
        // and each member's position in its collection.
        for (const char* sql : {"SELECT id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,"
                                "updated_at,opened_at,deleted_at,revision,payload FROM entries ORDER BY rowid",
                                "SELECT id,body FROM entries_fts ORDER BY rowid",
                                "SELECT id,title,payload FROM collections ORDER BY rowid",
                                "SELECT * FROM collection_entries ORDER BY collection_id,position"})
            QCOMPARE(StoreTest::rows(to.handle(), sql), StoreTest::rows(from.handle(), sql));
        // The opened_at column holds the exact value Source wrote, 30 seconds before the source
        // clock's time.
        QCOMPARE(to.text(QStringLiteral("SELECT opened_at FROM entries WHERE id='e4'")).toDouble(),
                 source.clock.now() - 30);
        QCOMPARE(store->collections(true), source.store->collections(true));
        QCOMPARE(store->collections(false), source.store->collections(false));
    }

    void importIntoTheSourceSkipsEverything_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("from a file") << true;
        QTest::newRow("in memory") << false;
    }

    void importIntoTheSourceSkipsEverything()
    {
        QFETCH(bool, stream);
        Source source;
        const QString file = source.library.folder() + QStringLiteral("/backup.json");
        source.store->exportArchive(file);
        const LibraryArchive archive = source.store->exportArchive(true);
        TestSupport::OtherConnection other(source.library.path());
        const QString before = StoreTest::dump(other.handle());

        // value_or gives zero counts if the file import returns nothing, so the comparisons below
        // fail visibly.
        const ImportResult result = stream ? source.store->importArchive(file, actor).value_or(ImportResult())
                                           : source.store->importArchive(archive, actor);
        QCOMPARE(result.created, 0);
        // All six entries already exist, so each is skipped, and the dump below shows that nothing
        // in the file changed.
        QCOMPARE(result.skipped, 6);
        QCOMPARE(result.collectionID, std::optional<QString>(source.firstCollection));
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }
};

QTEST_GUILESS_MAIN(StoreBackupTest)
#include "tst_store_backup.moc"
