// Reading the import sheet's text and note files: what a text is taken for, the size limits, and
// files that are not plain readable text.
#include "TestSupport.h"

#include "app/ImportText.h"
#include "app/NoteFile.h"
#include "core/support/DescribedError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each text is compared exactly with the description of the DescribedError thrown, so any change
// in wording must be made here too.
const QString tooLargeText = u"单次导入最多 64 MB，请拆分文件。"_qs;
const QString tooLargeFile = u"普通笔记文件最多 64 MB；整库迁移请使用岚页 JSON 备份。"_qs;
const QString notRegular = u"只能导入普通文件；文件夹、管道和设备无法读取。"_qs;
const QString notUtf8 = u"文件不是有效的 UTF-8 文本，无法导入。"_qs;
const QString badJson = u"JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。"_qs;
const QString noEntries = u"没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。"_qs;

QString fixture(const QString& name)
{
    // Reads from the archives folder of the test data as UTF-8. It is called while the data rows
    // are built, so a missing file stops the whole run through qFatal.
    QFile file(QStringLiteral(VARNOLY_TEST_DATA_DIR "/archives/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test file %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// The description of what `call` throws; empty when it throws nothing.
template <typename Call>
QString failureOf(Call call)
{
    // Only DescribedError is caught; any other exception escapes and fails the test function.
    try {
        call();
    } catch (const DescribedError& error) {
        return error.description();
    }
    return {};
}

}

class ImportTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::isolate(); }

    void utf8Size_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("ASCII") << u"abc"_qs << qint64(3);
        QTest::newRow("two-byte") << u"é"_qs << qint64(2);
        QTest::newRow("CJK") << u"熵字"_qs << qint64(6);
        // The emoji is a surrogate pair that encodes to 4 bytes, plus 1 for "a" gives 5.
        QTest::newRow("outside the BMP") << u"😀a"_qs << qint64(5);
        // A lone surrogate counts 1, the same size `toUtf8` produces, as the test checks both.
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) << qint64(1);
        // U+00A0 takes 2 bytes and U+2028 takes 3, giving 5.
        QTest::newRow("no-break space and line separator") << u"\u00A0\u2028"_qs << qint64(5);
    }
    // The count agrees with the encoder.
    void utf8Size()
    {
        QFETCH(QString, text);
        QFETCH(qint64, size);
        QCOMPARE(::utf8Size(text), size);
        QCOMPARE(qint64(text.toUtf8().size()), size);
    }

    void whatATextIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");  // "batch", "archive" or the failure
        QTest::addColumn<int>("entries");
        const QString note = uR"({"entries":[{"title":"熵","summary":"无序程度。"}],"collectionTitle":"物理"})"_qs;
        QTest::newRow("note object") << note << u"batch"_qs << 1;
        // Leading and trailing blanks, including the ideographic space U+3000, are passed over
        // before the text is judged to be JSON.
        QTest::newRow("blanks before {") << u"\n\t  \u3000"_qs + note + u"\n\u3000 "_qs << u"batch"_qs << 1;
        QTest::newRow("array of contents") << uR"( [{"title":"熵","summary":"无序程度。"},{"title":"焓","summary":"热含量。"}])"_qs
                                           << u"batch"_qs << 2;
        QTest::newRow("empty array") << u"[]"_qs << u"batch"_qs << 0;
        // Backups are read as an archive, not a batch. Their entry counts of 3 and 1 come from the
        // fixture files.
        QTest::newRow("backup") << fixture(u"backup.json"_qs) << u"archive"_qs << 3;
        QTest::newRow("backup of another version") << fixture(u"version-2.json"_qs) << u"archive"_qs << 1;
        QTest::newRow("broken JSON") << u"{\"entries\": [}"_qs << badJson << 0;
        QTest::newRow("JSON without entries") << u"{\"title\":\"熵\"}"_qs << badJson << 0;
        QTest::newRow("Markdown") << u"## 熵\n无序程度。\n\n## 焓\n热含量。"_qs << u"batch"_qs << 2;
        QTest::newRow("Markdown after blank lines") << u"\n\n## 熵\n无序程度。"_qs << u"batch"_qs << 1;
        // Not trimmed: indented, the heading is no heading.
        QTest::newRow("Markdown, indented heading") << u"   ## 熵\n无序程度。"_qs << noEntries << 0;
        QTest::newRow("Markdown without entries") << u"只是一段话。"_qs << noEntries << 0;
        // Markdown that begins with "[" or "{" is no JSON; JSON that is truncated or broken still is.
        QTest::newRow("Markdown after [toc]") << u"[toc]\n\n## 熵\n无序程度。"_qs << u"batch"_qs << 1;
        QTest::newRow("Markdown after a wiki link") << u" [[熵]]\n## 熵\n无序程度。"_qs << u"batch"_qs << 1;
        QTest::newRow("Markdown after a task box") << u"[ ] 复习\n## 熵\n无序程度。"_qs << u"batch"_qs << 1;
        QTest::newRow("Markdown after a template tag") << u"{% raw %}\n## 熵\n无序程度。\n{% endraw %}"_qs << u"batch"_qs << 1;
        // Text that is no JSON, has no entry and was written as JSON gets the JSON error; other text
        // Markdown's.
        QTest::newRow("[toc] without entries") << u"[toc]\n只是一段话。"_qs << noEntries << 0;
        QTest::newRow("wiki link without entries") << u"[[熵]] 只是一段话。"_qs << noEntries << 0;
        QTest::newRow("task box without entries") << u"[ ] 复习熵"_qs << noEntries << 0;
        QTest::newRow("nested array, broken") << u"[[1, 2],"_qs << badJson << 0;
        QTest::newRow("Python dict") << u"{'title': '熵', 'summary': '无序程度'}"_qs << badJson << 0;
        QTest::newRow("unquoted keys") << u"{ title: \"熵\", summary: \"乱\" }"_qs << badJson << 0;
        QTest::newRow("comment in JSON")
            << u"[\n  // 注释\n  {\"title\": \"熵\", \"summary\": \"乱\"}\n]"_qs << badJson << 0;
        // U+3000 is not JSON whitespace, so this array fails to parse and gets the JSON error.
        QTest::newRow("ideographic space after [") << u"[\u3000{\"title\": \"熵\", \"summary\": \"乱\"}]"_qs << badJson << 0;
        // The first heading is followed directly by another, so that entry has no explanation. The
        // refusal names it instead of falling back to the no-entries message.
        QTest::newRow("Markdown entries that refuse, after [toc]") << u"[toc]\n## 熵\n## 焓\n热含量。"_qs
                                                                   << u"「熵」：请写下一句话解释。"_qs << 0;
        QTest::newRow("truncated batch") << u"{\"entries\":[{\"title\":\"熵\",\"summary\":\"无序"_qs << badJson << 0;
        QTest::newRow("truncated array") << u"[\n  {\"title\": \"熵\","_qs << badJson << 0;
        // Valid JSON whose items are not entry objects still gets the JSON error.
        QTest::newRow("array of numbers") << u"[1, 2]"_qs << badJson << 0;
        QTest::newRow("empty object") << u"{}"_qs << badJson << 0;
    }
    void whatATextIs()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(int, entries);
        ParsedImportText parsed;
        // `parsed` keeps its default when the call throws, so it is read only when there is no
        // failure.
        const QString failure = failureOf([&] { parsed = parseImportText(text); });
        if (kind == u"batch" || kind == u"archive") {
            QCOMPARE(failure, QString());
            // Exactly one of the two results is set, and the entry count is read from whichever it
            // is.
            QCOMPARE(parsed.batch.has_value(), kind == u"batch");
            QCOMPARE(parsed.archive.has_value(), kind == u"archive");
            QCOMPARE(parsed.batch ? parsed.batch->entries.size() : parsed.archive->entries.size(), entries);
        } else {
            QCOMPARE(failure, kind);
        }
    }

    // What the sheet shows of Markdown notes: a refusal names every entry, and the preview says which
    // lines were not read.
    void whatTheSheetSays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("unread");
        QTest::newRow("five entries without a line")
            << u"## 甲\n## 乙\n## 丙\n## 丁\n## 戊\n## 己\n解释"_qs
            << u"「甲」「乙」「丙」等 5 个词条：请写下一句话解释。\n全部：「甲」「乙」「丙」「丁」「戊」"_qs << QString();
        // With exactly three missing, the first line already names each one, so no second line is
        // added.
        QTest::newRow("three entries are all named") << u"## 甲\n## 乙\n## 丙\n## 丁\n解释"_qs
                                                     << u"「甲」「乙」「丙」等 3 个词条：请写下一句话解释。"_qs << QString();
        // The one line before the first heading is reported as unread.
        QTest::newRow("[toc] before the first title")
            << u"[toc]\n## 熵\n无序程度。"_qs << QString() << u"有 1 行没有读入：第一个词条之前的文字。"_qs;
        // A top-level heading, blank lines and a rule count as read, so nothing is reported.
        QTest::newRow("every line read") << u"# 笔记\n\n## 熵\n无序程度。\n\n---\n"_qs << QString() << QString();
        QTest::newRow("JSON") << uR"([{"title":"熵","summary":"无序程度。"}])"_qs << QString() << QString();
    }
    void whatTheSheetSays()
    {
        QFETCH(QString, text);
        QFETCH(QString, issue);
        QFETCH(QString, unread);
        ParsedImportText parsed;
        QCOMPARE(failureOf([&] { parsed = parseImportText(text); }), issue);
        // Checked in every row: after a refusal, `parsed` stays default and `unread` stays empty.
        QCOMPARE(parsed.unread, unread);
    }

    // No-break spaces and line separators inside JSON strings reach the drafts as they are.
    void rawCharactersSurvive()
    {
        const ParsedImportText parsed =
            parseImportText(u"{\"entries\":[{\"title\":\"熵\u00A0值\",\"summary\":\"一\u2028二\"}]}"_qs);
        QVERIFY(parsed.batch);
        QCOMPARE(parsed.batch->entries.at(0).title, u"熵\u00A0值"_qs);
        QCOMPARE(parsed.batch->entries.at(0).summary, u"一\u2028二"_qs);
    }

    // 64,000,000 UTF-8 bytes are parsed; one more is refused before anything is parsed.
    void sizeLimit()
    {
        QString text = QStringLiteral("[");
        // One bracket, limit minus 2 spaces and a closing bracket make a valid empty array of
        // exactly `importTextLimit` ASCII bytes.
        text += QString(importTextLimit - 2, QLatin1Char(' '));
        text += QStringLiteral("]");
        QCOMPARE(::utf8Size(text), importTextLimit);
        const ParsedImportText parsed = parseImportText(text);
        QVERIFY(parsed.batch);
        QCOMPARE(parsed.batch->entries.size(), 0);

        // One more space makes the text `importTextLimit` + 1 bytes.
        text.insert(1, QLatin1Char(' '));
        QCOMPARE(failureOf([&] { parseImportText(text); }), tooLargeText);
        // Counted in bytes, not characters: a third of the characters in three-byte form is as much.
        const QString wide(importTextLimit / 3 + 1, QChar(u'熵'));
        QCOMPARE(failureOf([&] { parseImportText(wide); }), tooLargeText);
    }

    void readingNoteFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A per-row limit lets small files test the boundary: 10 bytes pass a limit of 10 and fail
        // a limit of 9.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Markdown") << QByteArray("## 熵\n无序程度。\r\n") << noteFileLimit << u"## 熵\n无序程度。\r\n"_qs
                                  << QString();
        QTest::newRow("empty") << QByteArray() << noteFileLimit << QString() << QString();
        // One leading byte order mark is dropped; the next row shows that a second one is kept as
        // U+FEFF.
        QTest::newRow("byte order mark dropped") << QByteArray("\xEF\xBB\xBF## 熵") << noteFileLimit << u"## 熵"_qs
                                                 << QString();
        QTest::newRow("only a second mark kept") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << noteFileLimit
                                                 << u"\uFEFFa"_qs << QString();
        QTest::newRow("exactly the limit") << QByteArray("0123456789") << qint64(10) << u"0123456789"_qs << QString();
        QTest::newRow("one byte over the limit") << QByteArray("0123456789") << qint64(9) << QString() << tooLargeFile;
        // Invalid, overlong, truncated and surrogate-encoding sequences are all refused, not
        // replaced.
        QTest::newRow("invalid byte") << QByteArray("ab\xFF" "cd") << noteFileLimit << QString() << notUtf8;
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << noteFileLimit << QString() << notUtf8;
        QTest::newRow("sequence cut at the end") << QByteArray("熵").left(2) << noteFileLimit << QString() << notUtf8;
        QTest::newRow("lone surrogate encoded") << QByteArray("\xED\xA0\xBD") << noteFileLimit << QString() << notUtf8;
    }
    void readingNoteFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir, u"notes.md"_qs, bytes);
        QString read;
        QCOMPARE(failureOf([&] { read = readNoteFile(path, limit); }), failure);
        // The text is compared only when reading succeeded.
        if (failure.isEmpty())
            QCOMPARE(read, text);
    }

    // The size a file reports is checked first: a sparse file one byte over the real limit is
    // refused without being read.
    void sparseFileOverTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.md"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing without writing makes a file that reports one byte over the default limit.
        QVERIFY(file.resize(noteFileLimit + 1));
        file.close();
        QCOMPARE(failureOf([&] { readNoteFile(path); }), tooLargeFile);
        // The regular-file check accepts it; refusing it is up to the size check.
        QCOMPARE(failureOf([&] { requireRegularFile(path); }), QString());
    }

    // A file that reports no size (as under /proc) is read only up to one byte past the limit.
    void fileOfUnknownSize()
    {
        const QString path = u"/proc/self/status"_qs;
        struct stat status {};
        // Some systems report size 0 for this file; where one does not, or the file is absent, the
        // test is skipped.
        if (::stat("/proc/self/status", &status) != 0 || status.st_size != 0)
            QSKIP("no /proc file that reports size 0");
        // The status text is longer than 16 bytes, so reading stops past the limit and refuses it.
        // With the default limit it is read whole.
        QCOMPARE(failureOf([&] { readNoteFile(path, 16); }), tooLargeFile);
        QString text;
        QCOMPARE(failureOf([&] { text = readNoteFile(path); }), QString());
        QVERIFY(text.contains(u"Name:"_qs));
    }

    // Pipes, devices and folders are refused at once, by the check and by the reader alike.
    void notRegularFiles_data()
    {
        // "/dev/zero" is used as a path. The other two values are markers for a FIFO or folder
        // created in the temporary directory.
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_qs;
        QTest::newRow("/dev/zero") << u"/dev/zero"_qs;
        QTest::newRow("folder") << u"folder"_qs;
    }
    void notRegularFiles()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = kind;
        if (kind == u"fifo") {
            path = dir.filePath(u"pipe.md"_qs);
            // Opening a FIFO for reading blocks until a writer appears, so this row only finishes
            // if the type is checked before the file is opened.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            // The temporary directory itself serves as the folder.
            path = dir.path();
        }
        QCOMPARE(failureOf([&] { requireRegularFile(path); }), notRegular);
        QCOMPARE(failureOf([&] { readNoteFile(path); }), notRegular);
    }

    // A missing file reports the system's error with the path.
    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gone.md"_qs);
        const QString failure = failureOf([&] { readNoteFile(path); });
        QVERIFY2(failure.contains(path), qPrintable(failure));
        // The check and the reader give the same message for a missing file.
        QCOMPARE(failureOf([&] { requireRegularFile(path); }), failure);
    }
};

QTEST_GUILESS_MAIN(ImportTextTest)
#include "tst_import_text.moc"
