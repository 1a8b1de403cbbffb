/*
 * Tests ArchiveFile::read, which streams a backup file and hands each entry and each reading
 * collection to one of two callbacks in file order, and LibraryImport::previewArchive, which
 * reports whether a file is a backup with its record count and first titles. Fixture files are
 * read at chunk sizes 1, 7 and 65536, so records and tokens split across read boundaries are
 * covered. Each read records the ids that reached the handlers before it ended, which shows how
 * far the reader got before a failure. A read ends one of four ways: normally, with
 * ArchiveFileError::notArchive for files that are not backups, with an Invalid LibraryError
 * carrying a fixed message for damaged backups, or with DecodingError for records that fail to
 * decode. Open failures surface as FileSystemError. Files built by the tests go into one temporary
 * folder under numbered names.
 */
#include "core/io/ArchiveFile.h"
#include "core/io/ArchiveFileError.h"
#include "core/io/ArchiveWriter.h"
#include "core/io/LibraryImport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// The reader's messages for damaged backups; the tests compare description() with these exactly,
// so any change to the reader's wording must be made here too.
const QString incomplete = QStringLiteral("备份 JSON 不完整或格式无效。");
const QString tooLarge = QStringLiteral("备份中的单条记录过大。");
const QString unsupported = QStringLiteral("不支持这个备份版本。");
// A backup is built as opening + entries + middle + collections + closing, so opening + middle +
// closing alone is a valid empty library.
const QByteArray opening = "{\"schemaVersion\":1,\"exportedAt\":\"2026-03-01T08:15:30Z\",\"entries\":[";
const QByteArray middle = "],\"collections\":[";
const QByteArray closing = "]}\n";

// How one read ended, with one value for each error type the tests catch; Read means nothing was
// thrown.
enum class Outcome { Read, NotArchive, Invalid, Decoding };

// VARNOLY_TEST_DATA_DIR is a string literal, so the folder prefix is joined at compile time.
QString fixture(const char* name)
{
    return QStringLiteral(VARNOLY_TEST_DATA_DIR "/archives/") + QString::fromLatin1(name);
}

// Fixed timestamps make two entries built with the same id and title compare equal. sizeLimits
// relies on this entry's JSON holding an empty "details" member that it can widen.
Entry makeEntry(const QString& id, const QString& title)
{
    Entry entry;
    entry.id = id;
    entry.content = TestSupport::draft(title);
    entry.createdAt = 1'780'000'000;
    entry.updatedAt = 1'780'000'100;
    entry.nextReviewAt = 1'780'000'200;
    return entry;
}

// The title is derived from the id, so each collection has a distinct title without extra
// arguments.
ReadingCollection makeCollection(const QString& id, const QStringList& entryIDs)
{
    ReadingCollection collection;
    collection.id = id;
    collection.title = QStringLiteral("阅读集 ") + id;
    collection.entryIDs = entryIDs;
    collection.createdAt = 1'780'000'000;
    return collection;
}

// What one read handed over, and how it ended.
struct ReadResult {
    // The ids are kept beside the full records so that delivery order can be compared as plain
    // lists.
    QStringList entryIDs;
    QStringList collectionIDs;
    QList<Entry> entries;
    QList<ReadingCollection> collections;
};

// Collects everything both handlers receive. Any error thrown by the read passes through to the
// caller.
ReadResult readArchive(const QString& path, qsizetype chunkSize = 65536)
{
    ReadResult result;
    ArchiveFile::read(
        path,
        [&](const Entry& entry) {
            result.entryIDs.append(entry.id);
            result.entries.append(entry);
        },
        [&](const ReadingCollection& collection) {
            result.collectionIDs.append(collection.id);
            result.collections.append(collection);
        },
        chunkSize);
    return result;
}

}

class ArchiveFileTest : public QObject {
    Q_OBJECT

private:
    // Holds every file that writeFile creates; m_files numbers them file-1.json, file-2.json and
    // so on, so no test overwrites another's input.
    QTemporaryDir m_dir;
    int m_files = 0;

    QString writeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("file-%1.json").arg(++m_files));
        QFile file(path);
        // A failed or short write stops the whole run, because every later read would otherwise
        // test the wrong bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(m_dir.isValid());
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qsizetype>("chunkSize");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("entryIDs");
        QTest::addColumn<QStringList>("collectionIDs");

        struct Case {
            const char* file;
            Outcome outcome;
            QString message;
            QStringList entryIDs;
            QStringList collectionIDs;
        };
        // The id lists that most fixtures are expected to hand over.
        const QStringList all = {u"e1"_qs, u"e2"_qs, u"e3"_qs};
        const QStringList first = {u"e1"_qs};
        const QStringList c1 = {u"c1"_qs};
        // Each case lists the ids handed over before the read ended. For example, truncated.json
        // delivers e1 and then fails as Invalid, and missing-version.json delivers e1 before it
        // turns out not to be a backup. The first id in tricky-strings.json contains a quote,
        // brackets, a brace and a backslash, which tests that string scanning does not end the
        // value early.
        const QList<Case> cases = {
            {"backup.json", Outcome::Read, {}, all, c1},
            {"empty-library.json", Outcome::Read, {}, {}, {}},
            {"reordered.json", Outcome::Read, {}, {u"e1"_qs, u"e2"_qs}, c1},
            {"trailing-whitespace.json", Outcome::Read, {}, all, c1},
            {"tricky-strings.json", Outcome::Read, {}, {u"x\"]},{\\"_qs, u"e1"_qs}, {}},
            {"trailing-object.json", Outcome::Invalid, incomplete, all, c1},
            {"trailing-byte.json", Outcome::Invalid, incomplete, all, c1},
            {"truncated.json", Outcome::Invalid, incomplete, first, {}},
            {"missing-comma.json", Outcome::Invalid, incomplete, first, {}},
            {"duplicate-member.json", Outcome::Invalid, incomplete, {}, {}},
            {"missing-collections.json", Outcome::Invalid, incomplete, first, {}},
            {"missing-exported-at.json", Outcome::Invalid, incomplete, {}, {}},
            {"version-2.json", Outcome::Invalid, unsupported, first, {}},
            {"notes-batch-versioned.json", Outcome::Decoding, {}, {}, {}},
            {"bad-collection.json", Outcome::Decoding, {}, first, {}},
            {"bad-unknown-member.json", Outcome::Decoding, {}, {}, {}},
            {"name-not-string.json", Outcome::Decoding, {}, {}, {}},
            {"empty.json", Outcome::NotArchive, {}, {}, {}},
            {"whitespace.json", Outcome::NotArchive, {}, {}, {}},
            {"notes.md", Outcome::NotArchive, {}, {}, {}},
            {"notes-array.json", Outcome::NotArchive, {}, {}, {}},
            {"notes-batch.json", Outcome::NotArchive, {}, {}, {}},
            {"empty-object.json", Outcome::NotArchive, {}, {}, {}},
            {"missing-version.json", Outcome::NotArchive, {}, first, {}},
        };
        // Every fixture runs at three chunk sizes. A size of 1 splits every token across reads, 7
        // splits at uneven places, and 65536 takes a small file in one read. Rows are named like
        // "backup.json, chunk 7".
        for (const qsizetype chunkSize : {qsizetype(1), qsizetype(7), qsizetype(65536)}) {
            for (const Case& c : cases) {
                QTest::addRow("%s, chunk %lld", c.file, static_cast<long long>(chunkSize))
                    << fixture(c.file) << chunkSize << c.outcome << c.message << c.entryIDs << c.collectionIDs;
            }
        }
    }

    void fixtures()
    {
        QFETCH(QString, path);
        QFETCH(qsizetype, chunkSize);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        QFETCH(QStringList, entryIDs);
        QFETCH(QStringList, collectionIDs);

        QStringList entries;
        QStringList collections;
        Outcome actual = Outcome::Read;
        QString actualMessage;
        // An ArchiveFileError must be notArchive, and a LibraryError must be of kind Invalid, with
        // its description kept. A DecodingError is checked by type only. Any other exception
        // escapes and fails the row.
        try {
            ArchiveFile::read(
                path, [&](const Entry& entry) { entries.append(entry.id); },
                [&](const ReadingCollection& collection) { collections.append(collection.id); }, chunkSize);
        } catch (const ArchiveFileError& error) {
            QVERIFY(error == ArchiveFileError::notArchive());
            actual = Outcome::NotArchive;
        } catch (const LibraryError& error) {
            QCOMPARE(error.kind(), LibraryError::Kind::Invalid);
            actual = Outcome::Invalid;
            actualMessage = error.description();
        } catch (const DecodingError&) {
            actual = Outcome::Decoding;
        }
        QCOMPARE(actual, outcome);
        // actualMessage is filled only for Invalid, so rows with any other outcome expect an empty
        // message.
        QCOMPARE(actualMessage, message);
        // The ids are compared even after a failure: records before the damage must already have
        // been delivered, and none after it.
        QCOMPARE(entries, entryIDs);
        QCOMPARE(collections, collectionIDs);
    }

    void decodesEveryField()
    {
        // Indexes follow file order. The third entry is trashed, since its deletedAt is set, yet
        // it is still handed over.
        const ReadResult result = readArchive(fixture("backup.json"));
        QCOMPARE(result.entries.size(), 3);
        const Entry& second = result.entries.at(1);
        QCOMPARE(second.title(), u"梯度下降"_qs);
        QCOMPARE(second.revision, 3);
        QCOMPARE(second.mastery, Mastery::Learning);
        QVERIFY(second.favorite);
        QCOMPARE(second.reviewCount, 2);
        QCOMPARE(second.lastOpenedAt, LibraryJSON::parseDate(u"2026-03-02T09:00:00Z"));
        QVERIFY(!second.deletedAt);
        QCOMPARE(result.entries.at(2).deletedAt, LibraryJSON::parseDate(u"2026-03-03T10:00:00Z"));
        QCOMPARE(result.entries.at(0).title(), u"熵"_qs);
        const ReadingCollection& collection = result.collections.at(0);
        QCOMPARE(collection.title, u"机器学习"_qs);
        QCOMPARE(collection.entryIDs, QStringList({u"e1"_qs, u"e2"_qs}));
        QCOMPARE(collection.createdAt, *LibraryJSON::parseDate(u"2026-03-01T08:00:00Z"));

        const ReadResult tricky = readArchive(fixture("tricky-strings.json"));
        // Escaped backslashes and quotes, and brackets inside strings, decode to the literal
        // characters.
        QCOMPARE(tricky.entries.at(0).title(), u"a\\"_qs);
        QCOMPARE(tricky.entries.at(0).content.details, u"[[[{\"}}}"_qs);
    }

    // The limits count raw JSON bytes: a record of exactly the limit is read, one byte more is not.
    void sizeLimits_data()
    {
        // Each limit is paired with one byte more. The limit is 16,000,000 bytes for an entry and
        // for another member's value, 4,096 for a member name, and 64,000,000 for a collection.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("entry of 16,000,000 bytes") << u"entry"_qs << qsizetype(16'000'000) << true;
        QTest::newRow("entry of 16,000,001 bytes") << u"entry"_qs << qsizetype(16'000'001) << false;
        QTest::newRow("member name of 4,096 bytes") << u"name"_qs << qsizetype(4096) << true;
        QTest::newRow("member name of 4,097 bytes") << u"name"_qs << qsizetype(4097) << false;
        QTest::newRow("other member of 16,000,000 bytes") << u"member"_qs << qsizetype(16'000'000) << true;
        QTest::newRow("other member of 16,000,001 bytes") << u"member"_qs << qsizetype(16'000'001) << false;
        QTest::newRow("collection of 64,000,000 bytes") << u"collection"_qs << qsizetype(64'000'000) << true;
        QTest::newRow("collection of 64,000,001 bytes") << u"collection"_qs << qsizetype(64'000'001) << false;
    }

    void sizeLimits()
    {
        QFETCH(QString, kind);
        QFETCH(qsizetype, size);
        QFETCH(bool, accepted);

        QByteArray file;
        qsizetype padding = 0; // the length of the entry's padded details
        if (kind == u"entry") {
            // Replacing the empty details with padding 'a's adds exactly padding bytes. For
            // example, a 300-byte bare entry and a size of 16,000,000 give 15,999,700 a's, and the
            // total equals size, as the next check confirms.
            const QByteArray bare = LibraryJSON::bytes(makeEntry(u"e1"_qs, u"熵"_qs).toJson());
            padding = size - bare.size();
            QByteArray entry = bare;
            entry.replace("\"details\":\"\"", "\"details\":\"" + QByteArray(padding, 'a') + '"');
            QCOMPARE(entry.size(), size);
            file = opening + entry + middle + closing;
        } else if (kind == u"collection") {
            // White space inside the object counts towards the limit and decodes cheaply.
            const QByteArray bare = LibraryJSON::bytes(makeCollection(u"c1"_qs, {}).toJson());
            // chopped(1) drops the closing brace; the spaces are inserted before it is put back,
            // so the object is bare.size() plus the spaces, which equals size.
            const QByteArray collection = bare.chopped(1) + QByteArray(size - bare.size(), ' ') + '}';
            QCOMPARE(collection.size(), size);
            file = opening + middle + collection + closing;
        } else if (kind == u"name") {
            // The name of size-2 'n's plus its two quotes is exactly size bytes, so the limit
            // counts the quotes. It is an unknown top-level member with the value 0, placed
            // between the entries and the collections.
            file = opening + "],\"" + QByteArray(size - 2, 'n') + "\":0,\"collections\":[" + closing;
        } else {
            // As with the name, the quoted string value is size bytes including its quotes.
            file = opening + "],\"padding\":\"" + QByteArray(size - 2, 'a') + "\",\"collections\":[" + closing;
        }
        const QString path = writeFile(file);
        // Releases up to 64 MB before the read, so the test does not hold two copies.
        file = QByteArray();

        QStringList handed;
        // -1 marks that no handler ran. The collection handler sets 0, which equals padding, and
        // padding stays 0 in the collection case.
        qsizetype paddingRead = -1;
        try {
            ArchiveFile::read(
                path,
                [&](const Entry& entry) {
                    handed.append(entry.id);
                    paddingRead = entry.content.details.size();
                },
                [&](const ReadingCollection& collection) {
                    handed.append(collection.id);
                    paddingRead = 0;
                });
            QVERIFY2(accepted, "a record over the limit was read");
        } catch (const LibraryError& error) {
            // When a record under the limit is refused, the failure shows the reader's own
            // description.
            QVERIFY2(!accepted, qPrintable(error.description()));
            QCOMPARE(error.description(), tooLarge);
        }
        // The large file is removed at once, so the files of several rows do not pile up in the
        // temporary folder.
        QFile::remove(path);
        // The name and member files contain no records, so nothing is handed over even when they
        // are accepted.
        if (accepted && (kind == u"entry" || kind == u"collection")) {
            QCOMPARE(handed.size(), 1);
            QCOMPARE(paddingRead, padding);
        } else {
            QVERIFY(handed.isEmpty());
        }
    }

    // A handler's error ends the reading and arrives unchanged, even where a decoding error of the
    // reader itself would mean "not a backup".
    void handlerErrorsPassThrough()
    {
        QStringList handed;
        try {
            ArchiveFile::read(
                fixture("backup.json"),
                [&](const Entry& entry) {
                    handed.append(entry.id);
                    if (entry.id == u"e2")
                        throw LibraryError::invalid(u"停下"_qs);
                },
                [&](const ReadingCollection& collection) { handed.append(collection.id); });
            QFAIL("the handler's error was lost");
        } catch (const LibraryError& error) {
            QCOMPARE(error.description(), u"停下"_qs);
        }
        // e3 and c1 never arrive: reading stops at the handler's throw.
        QCOMPARE(handed, QStringList({u"e1"_qs, u"e2"_qs}));

        // reordered.json has its entries before its version.
        try {
            // The handler's DecodingError comes before the version has been read. It must reach
            // the caller as that same error, not be turned into notArchive as the reader's own
            // early decoding failure would be.
            ArchiveFile::read(
                fixture("reordered.json"), [](const Entry&) { throw DecodingError(u"处理失败"_qs); }, {});
            QFAIL("the handler's error was lost");
        } catch (const DecodingError& error) {
            QCOMPARE(error.detail(), u"处理失败"_qs);
        }

        try {
            ArchiveFile::read(
                fixture("backup.json"), {}, [](const ReadingCollection&) { throw LibraryError::conflict(); });
            QFAIL("the handler's error was lost");
        } catch (const LibraryError& error) {
            QCOMPARE(error.kind(), LibraryError::Kind::Conflict);
        }
    }

    void openFailuresAreTheSystemErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        // Each row gives the errno expected from that path: ENOENT for a missing file and EISDIR
        // for a folder.
        QTest::newRow("missing file") << m_dir.filePath(u"missing.json"_qs) << ENOENT;
        QTest::newRow("folder") << m_dir.path() << EISDIR;
    }

    // Both read and previewArchive must report the operating system's error code, and read also
    // keeps the path.
    void openFailuresAreTheSystemErrors()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        try {
            readArchive(path);
            QFAIL("the file was read");
        } catch (const FileSystemError& error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.path(), path);
        }
        try {
            LibraryImport::previewArchive(path);
            QFAIL("the file was previewed");
        } catch (const FileSystemError& error) {
            QCOMPARE(error.code(), code);
        }
    }

    // What the writer produces in the backup's exact layout reads back as the same records.
    void readsWhatTheWriterWrote()
    {
        QList<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries.append(makeEntry(QStringLiteral("id-%1").arg(i), QStringLiteral("词条 “%1” \\ [/]").arg(i)));
        entries[1].deletedAt = 1'780'000'300;
        entries[2].lastOpenedAt = 1'780'000'400;
        entries[2].content.relatedIDs = {u"id-1"_qs};
        entries[3].content.details = u"第一行\n第二行\t\"引号\" {}"_qs;
        const QList<ReadingCollection> collections = {makeCollection(u"c1"_qs, {u"id-0"_qs, u"id-2"_qs}),
                                                      makeCollection(u"c2"_qs, {})};

        const QString path = m_dir.filePath(u"written.json"_qs);
        {
            ArchiveWriter writer(path);
            // Same layout as opening, but with the writer's own formatting of the export time.
            writer.write(QByteArray("{\"schemaVersion\":1,\"exportedAt\":\"")
                         + LibraryJSON::formatDate(1'780'000'500).toUtf8() + "\",\"entries\":[");
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (i > 0)
                    writer.write(",");
                writer.write(LibraryJSON::bytes(entries.at(i).toJson()));
            }
            writer.write(middle);
            for (qsizetype i = 0; i < collections.size(); ++i) {
                if (i > 0)
                    writer.write(",");
                writer.write(LibraryJSON::bytes(collections.at(i).toJson()));
            }
            writer.write(closing);
            // finish() runs, and the writer goes out of scope, before the file is read back.
            writer.finish();
        }

        for (const qsizetype chunkSize : {qsizetype(1), qsizetype(65536)}) {
            const ReadResult result = readArchive(path, chunkSize);
            QCOMPARE(result.entries, entries);
            QCOMPARE(result.collections.size(), collections.size());
            for (qsizetype i = 0; i < collections.size(); ++i) {
                // Collections are compared through their JSON.
                QCOMPARE(result.collections.at(i).toJson(), collections.at(i).toJson());
            }
        }
    }

    void preview_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isArchive");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("titles");
        // The count includes the trashed entry, and the titles follow file order.
        QTest::newRow("backup, trashed entry counted")
            << fixture("backup.json") << true << qint64(3) << QStringList({u"熵"_qs, u"梯度下降"_qs, u"过拟合"_qs});
        QTest::newRow("empty library") << fixture("empty-library.json") << true << qint64(0) << QStringList();
        QTest::newRow("notes array") << fixture("notes-array.json") << false << qint64(0) << QStringList();
        QTest::newRow("notes batch") << fixture("notes-batch.json") << false << qint64(0) << QStringList();
        QTest::newRow("markdown") << fixture("notes.md") << false << qint64(0) << QStringList();
        QTest::newRow("empty file") << fixture("empty.json") << false << qint64(0) << QStringList();
    }

    void preview()
    {
        QFETCH(QString, path);
        QFETCH(bool, isArchive);
        QFETCH(qint64, count);
        QFETCH(QStringList, titles);
        const std::optional<ArchivePreview> preview = LibraryImport::previewArchive(path);
        QCOMPARE(preview.has_value(), isArchive);
        if (preview) {
            QCOMPARE(preview->count, count);
            QCOMPARE(preview->titles, titles);
        }
    }

    void previewShowsTheFirstEightTitles()
    {
        QByteArray file = opening;
        QStringList titles;
        // Of 20 entries, every third one (e0, e3, ...) is trashed. The preview still counts all 20
        // and lists the first eight titles whether trashed or not.
        for (int i = 0; i < 20; ++i) {
            Entry entry = makeEntry(QStringLiteral("e%1").arg(i), QStringLiteral("词条%1").arg(i));
            if (i % 3 == 0)
                entry.deletedAt = 1'780'000'300;
            if (i > 0)
                file += ',';
            file += LibraryJSON::bytes(entry.toJson());
            if (titles.size() < 8)
                titles.append(entry.title());
        }
        file += middle + LibraryJSON::bytes(makeCollection(u"c1"_qs, {u"e1"_qs}).toJson()) + closing;
        const std::optional<ArchivePreview> preview = LibraryImport::previewArchive(writeFile(file));
        QVERIFY(preview);
        QCOMPARE(preview->count, 20);
        QCOMPARE(preview->titles, titles);
    }

    void previewOfDamagedBackupThrows()
    {
        // A damaged backup throws the same errors as read instead of returning no value; the
        // preview rows show files that are not backups return no value.
        try {
            LibraryImport::previewArchive(fixture("version-2.json"));
            QFAIL("a damaged backup was previewed");
        } catch (const LibraryError& error) {
            QCOMPARE(error.description(), unsupported);
        }
        try {
            LibraryImport::previewArchive(fixture("truncated.json"));
            QFAIL("a damaged backup was previewed");
        } catch (const LibraryError& error) {
            QCOMPARE(error.description(), incomplete);
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, LibraryImport::previewArchive(fixture("notes-batch-versioned.json")));
        QVERIFY_THROWS_EXCEPTION(DecodingError, LibraryImport::previewArchive(fixture("bad-collection.json")));
    }
};

// Runs the tests without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ArchiveFileTest)
#include "tst_archive_file.moc"
