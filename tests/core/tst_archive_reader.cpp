/*
 * Tests JSONRecordReader, which reads an open file descriptor in chunks of a given size. byte()
 * returns the next raw byte and peek() the next byte that is not white space, neither consuming
 * it; consume() moves past it; value(limit) cuts out one whole JSON value as raw bytes without
 * decoding it. Each input is written to a numbered file in a temporary folder, opened with ::open
 * and given to the reader, which closes it when destroyed. Every case runs at chunk sizes 1, 2, 7
 * and 65536. Refusals arrive as an Invalid LibraryError carrying the incomplete or tooLarge
 * message, and read failures as FileSystemError.
 */
#include "core/io/JSONRecordReader.h"
#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString incomplete = QStringLiteral("备份 JSON 不完整或格式无效。");
const QString tooLarge = QStringLiteral("备份中的单条记录过大。");
// Sizes 1 and 2 split every escape and bracket pair across reads. At 7, the read boundary falls
// right after the backslash in the case "backslash ending the first chunk of 7", whose first seven
// bytes are a quote, abcde and a backslash.
const QList<qsizetype> chunkSizes = {1, 2, 7, 65536};

QByteArray repeated(const char* piece, int times)
{
    return QByteArray(piece).repeated(times);
}

}

class ArchiveReaderTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // The descriptor can be returned so that a test can inspect it after the reader is gone; the
    // reader remains its owner.
    std::unique_ptr<JSONRecordReader> readerOver(const QByteArray& bytes, qsizetype chunkSize, int* descriptor = nullptr)
    {
        const QString path = m_dir.filePath(QStringLiteral("input-%1").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the input file");
        file.close();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            qFatal("cannot open the input file");
        if (descriptor)
            *descriptor = fd;
        return std::make_unique<JSONRecordReader>(fd, path, chunkSize);
    }

    // Everything the reader has not consumed, white space included.
    static QByteArray rest(JSONRecordReader& reader)
    {
        QByteArray bytes;
        // byte() alone never advances, so each byte is consumed before the next is asked for.
        while (const std::optional<char> c = reader.byte()) {
            bytes.append(*c);
            reader.consume();
        }
        return bytes;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(m_dir.isValid());
    }

    // One value cut from the input: its exact bytes and what stays unread, or the error.
    void cutsOneValue_data()
    {
        QTest::addColumn<qsizetype>("chunkSize");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<QString>("error");

        struct Case {
            const char* name;
            QByteArray input;
            qsizetype limit;
            QByteArray value;
            QByteArray rest;
            QString error;
        };
        // Both values nest 128 deep: nested128 as plain arrays, mixed128 as 64 pairs of an array
        // holding an object with member "a". The 129 cases below show that 128 is the deepest
        // nesting accepted.
        const QByteArray nested128 = repeated("[", 128) + repeated("]", 128);
        const QByteArray mixed128 = repeated("[{\"a\":", 64) + repeated("}]", 64);
        // 199,998 a's plus two quotes make 200,000 bytes, which is accepted at a limit of 200,000
        // and refused at 199,999.
        const QByteArray longString = '"' + QByteArray(199'998, 'a') + '"';
        // A scalar ends at a comma, white space, a bracket, a brace or the end of the file, and
        // that byte stays unread. The bare scalar tr"u e"x is cut at the space even though it
        // contains quotes, because scalars are cut, not checked. The limit counts the value's own
        // bytes, so "abc" with its quotes fits a limit of 5 but not 4. An unterminated string
        // reports tooLarge instead of incomplete once it passes the limit before its end.
        const QList<Case> cases = {
            {"string", "\"abc\"", 100, "\"abc\"", "", {}},
            {"white space before and after", " \t\r\n\"abc\" \n", 100, "\"abc\"", " \n", {}},
            {"string followed directly", "\"a\"b", 100, "\"a\"", "b", {}},
            {"escaped quote", "\"a\\\"b\",1", 100, "\"a\\\"b\"", ",1", {}},
            {"escaped backslash before closing quote", "\"a\\\\\"x", 100, "\"a\\\\\"", "x", {}},
            {"backslash ending the first chunk of 7", "\"abcde\\\"x\"]", 100, "\"abcde\\\"x\"", "]", {}},
            {"brackets inside strings", "[\"]\",\"}{\",\"[[\"],", 100, "[\"]\",\"}{\",\"[[\"]", ",", {}},
            {"object", "{\"a\":[1,{\"b\":null}]}}", 100, "{\"a\":[1,{\"b\":null}]}", "}", {}},
            {"container followed directly", "{}{}", 100, "{}", "{}", {}},
            {"number ended by a comma", "123,4", 100, "123", ",4", {}},
            {"number ended by white space", "-1.5e3\t", 100, "-1.5e3", "\t", {}},
            {"number ended by a bracket", "7]", 100, "7", "]", {}},
            {"number ended by a brace", "7}", 100, "7", "}", {}},
            {"number at the end of the file", "42", 100, "42", "", {}},
            {"literal", "true,false", 100, "true", ",false", {}},
            {"bare scalar keeps a string's spaces", "tr\"u e\"x ", 100, "tr\"u e\"x", " ", {}},
            {"nesting of 128", nested128 + ' ', 1000, nested128, " ", {}},
            {"mixed nesting of 128", mixed128, 1000, mixed128, "", {}},
            {"string of exactly the limit", "\"abc\"", 5, "\"abc\"", "", {}},
            {"container of exactly the limit", "[1,2],", 5, "[1,2]", ",", {}},
            {"scalar of exactly the limit", "12345,", 5, "12345", ",", {}},
            {"scalar of exactly the limit at the end", "12345", 5, "12345", "", {}},
            {"long string of exactly the limit", longString, 200'000, longString, "", {}},
            {"string over the limit", "\"abc\"", 4, {}, {}, tooLarge},
            {"container over the limit", "[1,2]", 4, {}, {}, tooLarge},
            {"scalar over the limit", "12345", 4, {}, {}, tooLarge},
            {"long string over the limit", longString, 199'999, {}, {}, tooLarge},
            {"unterminated string over the limit", "\"abcdefgh", 4, {}, {}, tooLarge},
            {"empty file", "", 100, {}, {}, incomplete},
            {"white space only", " \r\n\t ", 100, {}, {}, incomplete},
            {"unterminated string", "\"abc", 100, {}, {}, incomplete},
            {"backslash as the last byte", "\"abc\\", 100, {}, {}, incomplete},
            {"escaped quote at the end", "\"abc\\\"", 100, {}, {}, incomplete},
            {"unclosed array", "[1,2", 100, {}, {}, incomplete},
            {"unclosed object with a bracket in a string", "{\"a\":\"}\"", 100, {}, {}, incomplete},
            {"closing bracket first", "]", 100, {}, {}, incomplete},
            {"closing brace first", "}", 100, {}, {}, incomplete},
            {"mismatched bracket", "[}", 100, {}, {}, incomplete},
            {"mismatched brace", "{\"a\":1]", 100, {}, {}, incomplete},
            {"nesting of 129", repeated("[", 129) + repeated("]", 129), 1000, {}, {}, incomplete},
            {"mixed nesting of 129", "{\"a\":" + mixed128 + "}", 1000, {}, {}, incomplete},
        };
        for (const qsizetype chunkSize : chunkSizes) {
            for (const Case& c : cases) {
                QTest::addRow("%s, chunk %lld", c.name, static_cast<long long>(chunkSize))
                    << chunkSize << c.input << c.limit << c.value << c.rest << c.error;
            }
        }
    }

    void cutsOneValue()
    {
        QFETCH(qsizetype, chunkSize);
        QFETCH(QByteArray, input);
        QFETCH(qsizetype, limit);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, rest);
        QFETCH(QString, error);
        const auto reader = readerOver(input, chunkSize);
        // An empty error marks a row that must succeed.
        if (error.isEmpty()) {
            QCOMPARE(reader->value(limit), value);
            // Checking the rest proves that value() stops exactly at the value's last byte.
            QCOMPARE(ArchiveReaderTest::rest(*reader), rest);
            return;
        }
        try {
            reader->value(limit);
            QFAIL("the value was cut");
        } catch (const LibraryError& failure) {
            QCOMPARE(failure.kind(), LibraryError::Kind::Invalid);
            QCOMPARE(failure.description(), error);
        }
    }

    // Values read one after another, as the backup reader does between its expected bytes.
    void cutsSuccessiveValues_data()
    {
        QTest::addColumn<qsizetype>("chunkSize");
        for (const qsizetype chunkSize : chunkSizes)
            QTest::addRow("chunk %lld", static_cast<long long>(chunkSize)) << chunkSize;
    }

    void cutsSuccessiveValues()
    {
        QFETCH(qsizetype, chunkSize);
        const auto reader = readerOver("[ \"a\\\\\" , {\"b\":[\"]\"]},12 ,null\n]\n", chunkSize);
        // peek() returns the bracket without consuming it, so consume() is needed before the first
        // value.
        QCOMPARE(reader->peek(), std::optional<char>('['));
        reader->consume();
        QCOMPARE(reader->value(100), QByteArray("\"a\\\\\""));
        QCOMPARE(reader->peek(), std::optional<char>(','));
        reader->consume();
        QCOMPARE(reader->value(100), QByteArray("{\"b\":[\"]\"]}"));
        // The comma follows the object directly, so consume() drops it without a peek() first.
        reader->consume();
        QCOMPARE(reader->value(100), QByteArray("12"));
        QCOMPARE(reader->peek(), std::optional<char>(','));
        reader->consume();
        QCOMPARE(reader->value(100), QByteArray("null"));
        // byte() returns the newline that peek() then skips.
        QCOMPARE(reader->byte(), std::optional<char>('\n'));
        QCOMPARE(reader->peek(), std::optional<char>(']'));
        reader->consume();
        QCOMPARE(reader->peek(), std::nullopt);
        QCOMPARE(reader->byte(), std::nullopt);
    }

    // byte() sees white space, peek() skips it; neither consumes the byte it returns.
    void peekAndByte_data() { cutsSuccessiveValues_data(); }

    void peekAndByte()
    {
        QFETCH(qsizetype, chunkSize);
        const auto reader = readerOver(" \t\r\nx y", chunkSize);
        QCOMPARE(reader->byte(), std::optional<char>(' '));
        // Both calls return the same space, because byte() does not advance.
        QCOMPARE(reader->byte(), std::optional<char>(' '));
        QCOMPARE(reader->peek(), std::optional<char>('x'));
        QCOMPARE(reader->peek(), std::optional<char>('x'));
        // After peek(), byte() returns 'x', so the white space that peek() skipped has been
        // discarded.
        QCOMPARE(reader->byte(), std::optional<char>('x'));
        reader->consume();
        QCOMPARE(reader->byte(), std::optional<char>(' '));
        QCOMPARE(reader->peek(), std::optional<char>('y'));
        reader->consume();
        QCOMPARE(reader->peek(), std::nullopt);
        QCOMPARE(reader->byte(), std::nullopt);
    }

    void readErrorIsTheSystemError()
    {
        // Opening a folder read-only succeeds; the failure comes from the first read. The reader
        // uses its default chunk size here.
        const int fd = ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        JSONRecordReader reader(fd, m_dir.path());
        try {
            // Reading starts only when a byte is first asked for, so peek() is what raises the
            // error.
            reader.peek();
            QFAIL("a folder was read");
        } catch (const FileSystemError& failure) {
            QCOMPARE(failure.code(), EISDIR);
            QCOMPARE(failure.path(), m_dir.path());
        }
    }

    void closesItsFileWhenDestroyed()
    {
        int fd = -1;
        auto reader = readerOver("[1]", 7, &fd);
        QCOMPARE(reader->value(10), QByteArray("[1]"));
        QVERIFY(::fcntl(fd, F_GETFD) != -1);
        reader.reset();
        // errno is cleared so that the check below sees only what this fcntl sets; EBADF means the
        // destructor closed the descriptor.
        errno = 0;
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
        QCOMPARE(errno, EBADF);
    }
};

QTEST_GUILESS_MAIN(ArchiveReaderTest)
#include "tst_archive_reader.moc"
