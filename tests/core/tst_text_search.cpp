// byte_instr and byte_instr_lower give exactly what SQLite's instr(X,Y) and instr(lower(X),lower(Y))
// give: compared by SQLite itself on fixed edge cases and on many random values from a fixed seed
// (valid and invalid UTF-8, NUL bytes, letters with case outside ASCII, needles cut from the body at
// any byte, empty values, blobs, numbers and NULL).
#include "TestSupport.h"
#include "core/sqlite/SQLiteConnection.h"
#include "core/sqlite/TextSearch.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>

namespace {

// One argument: NULL, or bytes bound as text or blob, or a number.
struct Value {
    // Only the field that matches kind is read when binding: bytes for Text and Blob, integer for
    // Integer, real for Real. kind defaults to Text, so a Value built from bytes alone, or built
    // empty, is text.
    enum Kind { Null, Text, Blob, Integer, Real } kind = Text;
    std::string bytes;
    qint64 integer = 0;
    double real = 0;
};

// Shorthand for a text value; integer and real stay 0 and are never read for this kind.
Value text(std::string bytes) { return {Value::Text, std::move(bytes)}; }

// Renders a value for a failure message. Text comes out as space-separated hex so that NUL bytes
// and invalid UTF-8 stay visible, e.g. "ab" gives '61 62'. A blob uses SQLite's x'...' literal
// form, e.g. x'6162'.
QByteArray describe(const Value& value)
{
    switch (value.kind) {
    case Value::Null:
        return "NULL";
    case Value::Integer:
        return QByteArray::number(value.integer);
    case Value::Real:
        return QByteArray::number(value.real);
    case Value::Blob:
        return "x'" + QByteArray::fromStdString(value.bytes).toHex() + "'";
    case Value::Text:
        break;
    }
    return "'" + QByteArray::fromStdString(value.bytes).toHex(' ') + "'";
}

// The four results for one pair: SQLite's two forms and ours, NULL as nullopt.
class Comparison {
public:
    Comparison()
    {
        // A check that fails here records the failure and returns from the constructor.
        QVERIFY(sqlite3_open(":memory:", &m_db) == SQLITE_OK);
        QCOMPARE(TextSearch::registerFunctions(m_db), SQLITE_OK);
        // One statement yields all four results in one step. ?1 and ?2 are each used twice, so
        // SQLite's functions and ours see the very same bound values. Columns 0 and 1 are the
        // plain pair, and 2 and 3 the lowered pair.
        const char* sql = "SELECT instr(?1,?2),byte_instr(?1,?2),instr(lower(?1),lower(?2)),byte_instr_lower(?1,?2)";
        QVERIFY(sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) == SQLITE_OK);
    }
    ~Comparison()
    {
        // The statement is finalized before the connection is closed, since sqlite3_close refuses
        // to close while a prepared statement is still open.
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }

    // Empty when ours agree with SQLite's, else what differs.
    QByteArray differences(const Value& haystack, const Value& needle)
    {
        // Both parameters are bound on every call; the reset below lets the same prepared
        // statement be bound and stepped again.
        bind(1, haystack);
        bind(2, needle);
        // A SELECT without FROM gives exactly one row, so any other result means one of the
        // functions raised an error, which is reported with SQLite's message.
        if (sqlite3_step(m_statement) != SQLITE_ROW)
            return "no row: " + QByteArray(sqlite3_errmsg(m_db));
        // nullopt stands for SQL NULL, so NULL on one side and 0 on the other count as a
        // difference. sqlite3_column_int64 alone would read NULL as 0.
        std::array<std::optional<qint64>, 4> results;
        for (int i = 0; i < 4; ++i) {
            if (sqlite3_column_type(m_statement, i) != SQLITE_NULL)
                results[i] = sqlite3_column_int64(m_statement, i);
        }
        // Binding to a statement that has been stepped and not reset fails, so the reset must come
        // before the next call.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        QByteArray out;
        const auto text = [](const std::optional<qint64>& r) { return r ? QByteArray::number(*r) : QByteArray("NULL"); };
        // Only a pair that disagrees is named, and the inputs are added only then, so an empty
        // result means all four agreed.
        if (results[0] != results[1])
            out += "instr " + text(results[0]) + " byte_instr " + text(results[1]) + "; ";
        if (results[2] != results[3])
            out += "lowered instr " + text(results[2]) + " byte_instr_lower " + text(results[3]) + "; ";
        if (!out.isEmpty())
            out += "haystack " + describe(haystack) + " needle " + describe(needle);
        return out;
    }

private:
    // Text and blob are bound apart because instr counts characters in text but bytes in a blob.
    // The explicit length lets NUL bytes through, and SQLITE_TRANSIENT makes SQLite copy the bytes
    // before the call returns.
    void bind(int index, const Value& value)
    {
        switch (value.kind) {
        case Value::Null:
            sqlite3_bind_null(m_statement, index);
            break;
        case Value::Text:
            sqlite3_bind_text(m_statement, index, value.bytes.data(), int(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Value::Blob:
            sqlite3_bind_blob(m_statement, index, value.bytes.data(), int(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Value::Integer:
            sqlite3_bind_int64(m_statement, index, value.integer);
            break;
        case Value::Real:
            sqlite3_bind_double(m_statement, index, value.real);
            break;
        }
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Pieces the random values are made of: ASCII letters in both cases, É/é, Σ/σ, CJK, NUL, digits and
// bytes that are not UTF-8 (lone continuation bytes, a lead byte without its continuation, 0xFF).
const std::array<std::string, 22> pieces = {
    "a", "A", "b", "B", "z", "Z", "ab", "AB", " ", "1", "\xC3\xA9", "\xC3\x89", "\xCF\x83", "\xCE\xA3",
    "\xE4\xB8\xAD", "\xE6\x96\x87", std::string(1, '\0'), "\x80", "\xA9", "\xC3", "\xFF", "@[`{",
};

// Joins from 0 up to maxPieces pieces, each drawn uniformly. Empty strings therefore come out too,
// and invalid bytes land right next to letters and multi-byte characters.
std::string randomBytes(QRandomGenerator& random, int maxPieces)
{
    std::string out;
    for (int i = 0, count = random.bounded(maxPieces + 1); i < count; ++i)
        out += pieces[random.bounded(int(pieces.size()))];
    return out;
}

// Swaps the case of some ASCII letters, so that the lowered forms meet where the plain ones do not.
std::string swapSomeCase(QRandomGenerator& random, std::string bytes)
{
    // Upper and lower ASCII letters differ only in the 0x20 bit. Bytes of multi-byte characters
    // fall outside both ranges whether char is signed or not, so those characters stay whole.
    for (char& c : bytes) {
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && random.bounded(2))
            c = char(c ^ 0x20);
    }
    return bytes;
}

Value randomHaystack(QRandomGenerator& random)
{
    // Of forty outcomes, 0 gives NULL, 1 an integer, 2 a real and 3 a blob; the other 36 give
    // text.
    const int kind = random.bounded(40);
    if (kind == 0)
        return {Value::Null};
    // The range includes negative numbers, so the text the number is searched as can begin with a
    // minus sign.
    if (kind == 1)
        return {Value::Integer, {}, qint64(random.bounded(-1000, 100000))};
    if (kind == 2)
        return {Value::Real, {}, 0, random.bounded(1000.0) - 10};
    // Long bodies as well as short ones, so that the sixteen-byte steps and the tail both run.
    Value value = text(randomBytes(random, random.bounded(4) == 0 ? 120 : 12));
    // The blob carries the same random bytes the text case would.
    if (kind == 3)
        value.kind = Value::Blob;
    return value;
}

Value randomNeedle(QRandomGenerator& random, const Value& haystack)
{
    // The same forty-way draw applies: 0 gives NULL, 1 an integer and 2 empty text. From 3 to 24
    // the needle is a slice of the haystack's bytes. From 25 up, or when the haystack has no bytes
    // (NULL, numbers, empty text), it is fresh random bytes. Outcomes 3 and 4 turn either kind
    // into a blob.
    const int kind = random.bounded(40);
    if (kind == 0)
        return {Value::Null};
    if (kind == 1)
        return {Value::Integer, {}, qint64(random.bounded(0, 100))};
    if (kind == 2)
        return text({});
    Value value;
    if (kind < 25 && !haystack.bytes.empty()) {
        // A slice of the haystack cut at any byte: at its start, its end, or inside a character.
        const int size = int(haystack.bytes.size());
        // One time in four the slice starts at byte 0, else at any index below size, so from <
        // size always holds.
        const int from = random.bounded(4) == 0 ? 0 : random.bounded(size);
        // One time in four the slice runs to the end; otherwise it is 1 to min(8, size - from)
        // bytes. size - from is at least 1, so the bound is positive. E.g. size 10 and from 7 give
        // 1, 2 or 3 bytes.
        const int length = random.bounded(4) == 0 ? size - from : 1 + random.bounded(std::min(8, size - from));
        value = text(haystack.bytes.substr(std::size_t(from), std::size_t(length)));
        // Half the slices get their case changed; plain instr can then miss while the lowered pair
        // still finds them.
        if (random.bounded(2))
            value.bytes = swapSomeCase(random, value.bytes);
    } else {
        value = text(randomBytes(random, 3));
    }
    if (kind == 3 || kind == 4)
        value.kind = Value::Blob;
    return value;
}

}

class TextSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Fixed edge cases; sameAsInstr runs each of them as text and as blob on both sides.
    void sameAsInstr_data()
    {
        QTest::addColumn<QByteArray>("haystack");
        QTest::addColumn<QByteArray>("needle");
        const QByteArray body = "Σσ É é 中文\xC3\xA9nd";
        QTest::newRow("needle at start") << body << QByteArray("\xCE\xA3");
        QTest::newRow("needle at end") << body << QByteArray("nd");
        QTest::newRow("whole body") << body << body;
        QTest::newRow("longer than body") << QByteArray("ab") << QByteArray("abc");
        QTest::newRow("empty needle") << body << QByteArray();
        QTest::newRow("empty body") << QByteArray() << QByteArray("a");
        QTest::newRow("empty both") << QByteArray() << QByteArray();
        QTest::newRow("capital E acute is not folded") << body << QByteArray("\xC3\xA9 \xE4\xB8\xAD");
        QTest::newRow("sigma is not folded") << QByteArray("\xCE\xA3") << QByteArray("\xCF\x83");
        QTest::newRow("ASCII case") << QByteArray("xxABcd") << QByteArray("abC");
        QTest::newRow("after NUL") << QByteArray("a\0b\0C", 5) << QByteArray("\0c", 2);
        QTest::newRow("NUL needle") << QByteArray("ab\0", 3) << QByteArray("\0", 1);
        QTest::newRow("continuation byte needle, inside") << QByteArray("\xC3\xA9\xC3\xA9") << QByteArray("\xA9");
        QTest::newRow("continuation byte needle, at start") << QByteArray("\xA9\xC3\xA9") << QByteArray("\xA9\xC3");
        QTest::newRow("lone lead byte") << QByteArray("a\xC3\x62") << QByteArray("\xC3");
        QTest::newRow("invalid bytes before the match") << QByteArray("\x80\x80\xFF\x80zz") << QByteArray("z");
        QTest::newRow("place counted in characters") << QByteArray("中文中文AB") << QByteArray("ab");
        QTest::newRow("past sixteen bytes") << QByteArray(40, 'x') + "Yy" << QByteArray("yY");
        QTest::newRow("brackets next to letters") << QByteArray("@[`{AZ") << QByteArray("[`{a");
    }

    void sameAsInstr()
    {
        QFETCH(QByteArray, haystack);
        QFETCH(QByteArray, needle);
        Comparison comparison;
        // All four mixes of text and blob are run, since the kind decides whether positions count
        // characters or bytes.
        for (const Value::Kind haystackKind : {Value::Text, Value::Blob}) {
            for (const Value::Kind needleKind : {Value::Text, Value::Blob}) {
                // toStdString keeps the QByteArray's full size, NUL bytes included.
                const Value h{haystackKind, haystack.toStdString()};
                const Value n{needleKind, needle.toStdString()};
                QCOMPARE(comparison.differences(h, n), QByteArray());
            }
        }
    }

    void nullAndNumbers()
    {
        Comparison comparison;
        // Every ordered pair of these seven, each value with itself too, covers NULL on either
        // side and numbers turned into text before the search, e.g. 23 in 12345, or the real 1.5
        // against the text "1.5".
        const Value values[] = {{Value::Null}, {Value::Integer, {}, 12345}, {Value::Integer, {}, 23},
                                {Value::Real, {}, 0, 1.5}, text("1.5"), text("x"), text({})};
        for (const Value& haystack : values) {
            for (const Value& needle : values)
                QCOMPARE(comparison.differences(haystack, needle), QByteArray());
        }
    }

    void randomValues()
    {
        Comparison comparison;
        // A fixed seed gives the same 100000 pairs on every run, so a failure can be run again. A
        // failure stops at the first difference and names both inputs.
        QRandomGenerator random(19);
        for (int i = 0; i < 100000; ++i) {
            const Value haystack = randomHaystack(random);
            const Value needle = randomNeedle(random, haystack);
            const QByteArray differences = comparison.differences(haystack, needle);
            if (!differences.isEmpty())
                QFAIL(differences.constData());
        }
    }

    // The store's connections have the functions.
    void registeredOnOurConnections()
    {
        QTemporaryDir dir;
        // The connection is opened through the store's own connection class, so this shows the
        // functions are registered there, not only by the explicit call in Comparison.
        SQLiteConnection db(dir.filePath(QStringLiteral("library.sqlite")));
        // The expected 3 counts characters: the two CJK characters before AB are one place each,
        // though each takes three bytes in UTF-8.
        QCOMPARE(db.scalar("SELECT byte_instr('中文AB','AB')"), 3);
        QCOMPARE(db.scalar("SELECT byte_instr_lower('中文AB','ab')"), 3);
    }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "tst_text_search.moc"
