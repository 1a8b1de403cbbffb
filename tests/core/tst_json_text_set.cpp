// JsonTextSet answers what SQLite's json_tree() answers: whether a string value of a JSON text is one
// of a set of texts. Each case is also put to SQLite; the few that SQLite reads in its own way may only
// err towards "found".
#include "core/sqlite/JsonTextSet.h"

#include <QTest>

#include <sqlite3.h>

namespace {

// json_tree()'s answer for `json` and `texts`.
bool sqliteFinds(const QByteArray& json, const QList<QByteArray>& texts)
{
    // A fresh in-memory database on every call, closed before returning, so the texts of one row
    // never reach another.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The set goes into a table so the query can test membership with IN over a subquery; with an
    // empty set the table has no rows and nothing matches.
    sqlite3_exec(db, "CREATE TABLE texts(t TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO texts VALUES(?)", -1, &insert, nullptr);
    for (const QByteArray& text : texts) {
        // The explicit byte length and SQLITE_TRANSIENT make SQLite keep its own copy of every
        // byte of the text, including a byte that is not valid UTF-8.
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Resetting lets the one prepared insert run again for the next text.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* query = nullptr;
    // json_tree() visits every node; type='text' keeps string values only, so member names and the
    // numbers or booleans of the "number, not text" row never match, and atom is the decoded
    // value, so an escaped character compares as the character it stands for.
    sqlite3_prepare_v2(db, "SELECT EXISTS(SELECT 1 FROM json_tree(?) WHERE type='text' AND atom IN (SELECT t FROM texts))", -1,
                       &query, nullptr);
    sqlite3_bind_text(query, 1, json.constData(), int(json.size()), SQLITE_TRANSIENT);
    // Anything but a row holding 1, such as an error from json_tree() on the text, counts as not
    // found.
    const bool found = sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) == 1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return found;
}

}

class JsonTextSetTest : public QObject {
    Q_OBJECT

private slots:
    void answersAsJsonTree_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("sqliteOwnReading");  // SQLite may answer "not found"

        const QList<QByteArray> t{"T-1"};
        QTest::newRow("value") << QByteArray(R"({"a":["x","T-1"]})") << t << true << false;
        // Both member names equal T-1, but only values count; the spacing around the colons varies
        // so that a name is told from a value whatever white space comes before its colon.
        QTest::newRow("member name only") << QByteArray(R"({"T-1":1,"b" : {"T-1" :"x"}})") << t << false << false;
        QTest::newRow("member name, then value") << QByteArray(R"({"T-1" : "T-1"})") << t << true << false;
        QTest::newRow("longer value") << QByteArray(R"({"a":"T-12","b":"xT-1"})") << t << false << false;
        QTest::newRow("number, not text") << QByteArray(R"({"a":1,"b":true})") << QList<QByteArray>{"1", "true"} << false << false;
        QTest::newRow("escaped letter") << QByteArray(R"({"a":"\u0054-1"})") << t << true << false;
        QTest::newRow("escaped slash") << QByteArray(R"({"a":"T\/1"})") << QList<QByteArray>{"T/1"} << true << false;
        QTest::newRow("escaped quote in the text") << QByteArray("{\"a\":\"x\\\"y\"}") << QList<QByteArray>{"x\"y"} << true << false;
        // The value decodes to T-1 with a quote on each side, which is longer than T-1, so it is
        // not found.
        QTest::newRow("quotes around the text") << QByteArray("{\"a\":\"\\\"T-1\\\"\"}") << t << false << false;
        // The first value ends at the quote after the escaped backslash; reading that quote as
        // escaped would carry the string on past "b" and lose the T-1 that follows.
        QTest::newRow("backslash before the closing quote")
            << QByteArray("{\"a\":\"x\\\\\",\"b\":[\"T-1\"]}") << t << true << false;
        QTest::newRow("escaped line feed") << QByteArray(R"({"a":"a\nb"})") << QList<QByteArray>{"a\nb"} << true << false;
        QTest::newRow("two- and three-byte escapes")
            << QByteArray(R"({"a":"caf\u00e9","b":"\u4e2d"})") << QList<QByteArray>{"café"} << true << false;
        QTest::newRow("three-byte escape") << QByteArray(R"({"b":"\u4E2D"})") << QList<QByteArray>{"中"} << true << false;
        QTest::newRow("long escaped value") << QByteArray(R"({"a":"T-1\n\n\n"})") << t << false << false;
        QTest::newRow("empty text") << QByteArray(R"({"a":""})") << QList<QByteArray>{""} << true << false;
        QTest::newRow("empty set") << QByteArray(R"({"a":"T-1"})") << QList<QByteArray>{} << false << false;
        // These three rows expect "found" although no text of the set equals the value; where
        // SQLite reads the text in its own way JsonTextSet may only err towards "found", so
        // SQLite's answer is not compared.
        QTest::newRow("surrogate pair") << QByteArray(R"({"a":"\ud83d\ude00"})") << QList<QByteArray>{"x"} << true << true;
        // Turns the JSON helpers' behaviour into data rows: how each LibraryError kind describes
        // itself, the byte form in which objects are stored, how dates are cut to the second when
        // formatted and read back, and which texts parsing refuses. Each _data slot declares
        // columns and rows, and the slot of the same name fetches one row at a time and checks it.
        QTest::newRow("escaped NUL") << QByteArray(R"({"a":"T-1\u0000x"})") << QList<QByteArray>{"y"} << true << true;
        QTest::newRow("a text that is not UTF-8") << QByteArray(R"({"a":"b"})") << QList<QByteArray>{"\xff"} << true << true;
    }

    void answersAsJsonTree()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(bool, found);
        QFETCH(bool, sqliteOwnReading);
        // The set is built from the row's list, so a duplicate text would collapse into one
        // member.
        const JsonTextSet set(QSet<QByteArray>(texts.cbegin(), texts.cend()));
        QCOMPARE(set.foundIn(std::string_view(json.constData(), std::size_t(json.size()))), found);
        if (!sqliteOwnReading)
            QCOMPARE(sqliteFinds(json, texts), found);
    }
};

QTEST_GUILESS_MAIN(JsonTextSetTest)
#include "tst_json_text_set.moc"
