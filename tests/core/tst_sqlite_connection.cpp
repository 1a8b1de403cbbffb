#include "TestSupport.h"
#include "core/model/LibraryError.h"
#include "core/sqlite/SQLiteConnection.h"
#include "core/support/DescribedError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the description of a Database-kind LibraryError, "<other>" for any other LibraryError
// kind, and an empty string when the call throws nothing; other exception types pass straight
// through.
QString databaseMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LibraryError& error) {
        return error.kind() == LibraryError::Kind::Database ? error.description() : QStringLiteral("<other>");
    }
    return QString();
}

}

class SQLiteConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void opensFileWithPragmas()
    {
        QTemporaryDir dir;
        // Three folders that do not exist yet show that opening creates every missing parent
        // folder.
        const QString path = dir.filePath(QStringLiteral("a/b/c/lib.sqlite"));
        SQLiteConnection db(path);
        QVERIFY(QFile::exists(path));
        // The file is switched to write-ahead logging, synchronous is set to 1, and foreign key
        // checks are turned on.
        QCOMPARE(db.rows("PRAGMA journal_mode").first().text("journal_mode"), QStringLiteral("wal"));
        QCOMPARE(db.scalar("PRAGMA synchronous"), 1);
        QCOMPARE(db.scalar("PRAGMA foreign_keys"), 1);
    }

    void opensMemory()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        // SQLite treats ":memory:" as a special name, so no file of that name appears in the
        // working folder.
        QVERIFY(!QFile::exists(QStringLiteral(":memory:")));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master"), 0);
    }

    void folderThatIsAFileFails()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file named blocker stands where a parent folder is needed, so the folder cannot
        // be made and the constructor throws a FileSystemError.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, SQLiteConnection(dir.filePath(QStringLiteral("blocker/lib.sqlite"))));
    }

    void uriLikeNameIsAPlainFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            // The name is resolved against the working folder set just above, and the block closes
            // the connection before the file check.
            SQLiteConnection db(QStringLiteral("file:lib.sqlite?mode=ro"));
            db.execute("CREATE TABLE t(x)"); // a read-only URI would refuse this
        }
        // The whole URI-like name, scheme and query included, became the file's name.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("file:lib.sqlite?mode=ro"))));
    }

    void scalar_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<qint64>("value");
        // Rows with no result, NULL, a real, non-numeric text and empty text all give 0; text with
        // a leading plus sign converts to 7.
        QTest::newRow("no row") << QByteArray("SELECT 1 WHERE 0") << qint64(0);
        QTest::newRow("null") << QByteArray("SELECT NULL") << qint64(0);
        QTest::newRow("12") << QByteArray("SELECT 12") << qint64(12);
        QTest::newRow("-3") << QByteArray("SELECT -3") << qint64(-3);
        QTest::newRow("2.5") << QByteArray("SELECT 2.5") << qint64(0);
        QTest::newRow("letters") << QByteArray("SELECT 'x1'") << qint64(0);
        QTest::newRow("plus sign") << QByteArray("SELECT '+7'") << qint64(7);
        QTest::newRow("largest") << QByteArray("SELECT 9223372036854775807") << qint64(9223372036854775807LL);
        // The literal -9223372036854775808 is written in C++ as a negated positive value too big
        // for qint64, so numeric_limits supplies the smallest value instead.
        QTest::newRow("smallest") << QByteArray("SELECT -9223372036854775808") << qint64(std::numeric_limits<qint64>::min());
        // Given as text one past the largest qint64, this gives 0 rather than a clamped or wrapped
        // value.
        QTest::newRow("out of range") << QByteArray("SELECT '9223372036854775808'") << qint64(0);
        QTest::newRow("empty text") << QByteArray("SELECT ''") << qint64(0);
    }

    void scalar()
    {
        QFETCH(QByteArray, sql);
        QFETCH(qint64, value);
        // Each data row opens its own in-memory database.
        SQLiteConnection db(QStringLiteral(":memory:"));
        QCOMPARE(db.scalar(sql), value);
    }

    void rowMaps()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        // Column a appears twice, and the later value 'x' replaces 1 in the map; the NULL column b
        // gets no key, and the real 2.5 reads back as the text "2.5".
        const QList<SQLRow> rows = db.rows("SELECT 1 AS a, NULL AS b, 'x' AS a, 2.5 AS c");
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.first().contains("b"));
        QCOMPARE(rows.first().text("a"), QStringLiteral("x"));
        QCOMPARE(rows.first().text("c"), QStringLiteral("2.5"));
        // A query that yields no rows gives an empty list, not an error.
        QVERIFY(db.rows("SELECT 1 WHERE 0").isEmpty());
    }

    void bindingsAndTexts()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        db.execute("CREATE TABLE t(v)");
        // The first value is three UTF-16 units long with a NUL in the middle; the empty QString
        // is bound as empty text, and null() is bound as SQL NULL.
        db.execute("INSERT INTO t VALUES(?),(?),(?),(?),(?)",
                   {SQLValue::text(QString::fromUtf16(u"a\0b", 3)), SQLValue::text(QString()), SQLValue::integer(-5),
                    SQLValue::real(0.5), SQLValue::null()});
        const QList<SQLRow> rows = db.rows("SELECT v, typeof(v) AS type FROM t ORDER BY rowid");
        QCOMPARE(rows.at(0).text("v"), QStringLiteral("a")); // stored up to the NUL character
        QCOMPARE(rows.at(1).text("type"), QStringLiteral("text")); // an empty text is not NULL
        QCOMPARE(rows.at(2).text("v"), QStringLiteral("-5"));
        QCOMPARE(rows.at(3).text("v"), QStringLiteral("0.5"));
        // A NULL value leaves no key in the row map.
        QVERIFY(!rows.at(4).contains("v"));
    }

    void tooManyValuesFinalizesTheStatement()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        const qsizetype opened = db.cachedStatementCount(); // the opening pragmas
        QCOMPARE(db.scalar("SELECT ?", {SQLValue::integer(4)}), 4);
        // One new SQL text adds exactly one cached statement.
        QCOMPARE(db.cachedStatementCount(), opened + 1);
        // Two values for one placeholder: binding the second fails with SQLite's range error.
        const QString message = databaseMessage([&] { db.scalar("SELECT ?", {SQLValue::integer(1), SQLValue::integer(2)}); });
        QCOMPARE(message, QStringLiteral("column index out of range"));
        // The failed statement is dropped from the cache rather than kept with half its values
        // bound, and the next run of the same text compiles it afresh and returns 5.
        QCOMPARE(db.cachedStatementCount(), opened);
        QCOMPARE(db.scalar("SELECT ?", {SQLValue::integer(5)}), 5);
    }

    void errorsKeepTheConnectionUsable()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        // The description is SQLite's own message text.
        QCOMPARE(databaseMessage([&] { db.execute("SELEKT 1"); }), QStringLiteral("near \"SELEKT\": syntax error"));
        // Even the empty text, which SQLite compiles to no statement, is raised as a Database
        // error carrying SQLite's message.
        QCOMPARE(databaseMessage([&] { db.execute(""); }), QStringLiteral("not an error"));
        db.execute("CREATE TABLE t(x NOT NULL)");
        // The NOT NULL failure happens while stepping; the count below shows nothing was inserted
        // and that the connection still runs queries.
        QVERIFY(databaseMessage([&] { db.execute("INSERT INTO t VALUES(NULL)"); }).contains(QStringLiteral("NOT NULL")));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM t"), 0);
    }

    void handlerErrorsArriveUnchanged()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        db.execute("CREATE TABLE t(x)");
        db.execute("INSERT INTO t VALUES(1),(2),(3)");
        int seen = 0;
        try {
            // The handler throws on the second row, and the caller must receive the same
            // LibraryError with its text, not one rewrapped as a database error.
            db.forEachRow("SELECT x FROM t", {}, [&](const SQLRow&) {
                if (++seen == 2)
                    throw LibraryError::invalid(QStringLiteral("stop"));
            });
            QFAIL("no error");
        } catch (const LibraryError& error) {
            QCOMPARE(error.description(), QStringLiteral("stop"));
        }
        // The third row never reached the handler.
        QCOMPARE(seen, 2);
        QCOMPARE(db.rows("SELECT x FROM t").size(), 3); // the same text runs again at once
    }

    void nestedRunOfTheSameText()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        db.execute("CREATE TABLE t(x)");
        db.execute("INSERT INTO t VALUES(1),(2)");
        const qsizetype before = db.cachedStatementCount();
        int inner = 0;
        // While the outer statement is still stepping, rows() runs the same text again, and both
        // runs succeed: each of the 2 outer rows sees 2 inner rows, 4 in all.
        db.forEachRow("SELECT x FROM t", {}, [&](const SQLRow&) { inner += int(db.rows("SELECT x FROM t").size()); });
        QCOMPARE(inner, 4);
        // Running the same text at two levels still adds only one cache entry.
        QCOMPARE(db.cachedStatementCount(), before + 1);
    }

    void cacheHoldsAtMost64Texts()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        // Seventy distinct texts, SELECT 0 through SELECT 69, each returning its own number.
        for (int i = 0; i < 70; ++i)
            QCOMPARE(db.scalar("SELECT " + QByteArray::number(i)), i);
        // However many texts have passed through, the cache holds no more than 64.
        QCOMPARE(db.cachedStatementCount(), 64);
        QCOMPARE(db.scalar("SELECT 69"), 69); // compiled again, still right
        QCOMPARE(db.cachedStatementCount(), 64);
    }

    void onlyTheFirstStatementRuns()
    {
        SQLiteConnection db(QStringLiteral(":memory:"));
        // Two statements in one text: only the first, creating t, runs, and the rest is ignored
        // without an error.
        db.execute("CREATE TABLE t(x); CREATE TABLE u(x)");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='u'"), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='t'"), 1);
    }

    void statementsAreResetSoOthersSeeCommits()
    {
        // An un-reset statement would keep a read snapshot open and hide other connections' commits.
        TestSupport::TemporaryLibrary library;
        // A file is needed here because a second connection can never reach another connection's
        // in-memory database.
        SQLiteConnection db(library.path());
        db.execute("CREATE TABLE t(x)");
        // Completes a read and leaves its statement in the cache, where it must already have been
        // reset.
        db.rows("SELECT x FROM t");
        // data_version changes, as this connection sees it, only when another connection commits
        // to the same file.
        const qint64 before = db.scalar("PRAGMA data_version");
        TestSupport::OtherConnection other(library.path());
        other.exec(QStringLiteral("INSERT INTO t VALUES(1)"));
        QVERIFY(db.scalar("PRAGMA data_version") != before);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM t"), 1);
    }
};

QTEST_GUILESS_MAIN(SQLiteConnectionTest)
#include "tst_sqlite_connection.moc"
