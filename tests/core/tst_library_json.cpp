/*
 * Checks the library's JSON helpers: the description each LibraryError kind gives, the byte form
 * stored objects take, formatting dates cut to the second and reading them back, and refusing text
 * that is not a single JSON value. Data slots supply rows of inputs and expected results, and the
 * slot of the same name fetches each row and compares.
 */
#include "TestSupport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QTest>

class LibraryJsonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void errorDescriptions_data()
    {
        // The kind is an index into the errors array of errorDescriptions: 0 invalid, 1 database,
        // 2 not found, 3 conflict.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("description");
        QTest::newRow("not found") << 2 << QStringLiteral("abc") << QStringLiteral("找不到词条：abc");
        QTest::newRow("not found, empty id") << 2 << QString() << QStringLiteral("找不到词条：");
        // Invalid and database errors describe themselves by their payload alone, so an empty
        // payload gives an empty description, while not found keeps its prefix.
        QTest::newRow("invalid, empty") << 0 << QString() << QString();
        QTest::newRow("database, empty") << 1 << QString() << QString();
        QTest::newRow("invalid") << 0 << QStringLiteral("词名不能为空") << QStringLiteral("词名不能为空");
        // A conflict takes no payload, so this row's payload is never used.
        QTest::newRow("conflict") << 3 << QString()
                                  << QStringLiteral("词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。");
    }

    void errorDescriptions()
    {
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, description);
        // All four errors are built for every row and only errors[kind] is checked, so this order
        // must match the kind numbers of the rows.
        const LibraryError errors[] = {LibraryError::invalid(payload), LibraryError::database(payload),
                                       LibraryError::notFound(payload), LibraryError::conflict()};
        QCOMPARE(errors[kind].description(), description);
        // what() must carry the same text as the description, in UTF-8.
        QCOMPARE(QString::fromUtf8(errors[kind].what()), description);
    }

    void storedFormIsCompactSortedAndUnescaped()
    {
        QJsonObject object;
        object.insert(QStringLiteral("title"), QStringLiteral("a/b/c"));
        object.insert(QStringLiteral("aliases"), QStringLiteral("未分类\n\"q\"\\\x01"));
        const QByteArray bytes = LibraryJSON::bytes(object);
        QCOMPARE(bytes, QByteArray("{\"aliases\":\"未分类\\n\\\"q\\\"\\\\\\u0001\",\"title\":\"a/b/c\"}"));
    }

    void datesAreCutToTheSecond_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << QStringLiteral("1970-01-01T00:00:00Z");
        // 86399.999 is cut to 86399, not rounded to 86400, so the text shows 23:59:59 of the same
        // day.
        QTest::newRow("23:59:59.999") << 86399.999 << QStringLiteral("1970-01-01T23:59:59Z");
        QTest::newRow("12:00:00.9") << 1780056000.9 << QStringLiteral("2026-05-29T12:00:00Z");
        QTest::newRow("leap day") << 951782400.0 << QStringLiteral("2000-02-29T00:00:00Z");
        // -0.5 becomes -1, one second before the epoch: the cut is a floor, not a truncation
        // towards zero.
        QTest::newRow("before 1970") << -0.5 << QStringLiteral("1969-12-31T23:59:59Z");
    }

    void datesAreCutToTheSecond()
    {
        QFETCH(double, time);
        QFETCH(QString, text);
        QCOMPARE(LibraryJSON::formatDate(time), text);
        // Reading the formatted text gives back the floored time, so a format and parse round trip
        // loses only the fraction.
        QCOMPARE(LibraryJSON::parseDate(text), std::optional<double>(std::floor(time)));
    }

    void dateReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("time");
        QTest::newRow("stored form") << QStringLiteral("2026-03-01T08:15:30Z") << true << 1772352930.0;
        // Reading keeps a fraction that formatting would drop: .25 comes back as 0.25 seconds.
        QTest::newRow("fraction") << QStringLiteral("2026-03-01T08:15:30.25Z") << true << 1772352930.25;
        // 16:15:30 at +08:00 is 08:15:30 in UTC, the same instant as the stored form above.
        QTest::newRow("offset") << QStringLiteral("2026-03-01T16:15:30+08:00") << true << 1772352930.0;
        // From here on every text is refused: a zone is required, the date must exist, hours stop
        // at 23, digits must be ASCII and nothing may follow the zone.
        QTest::newRow("no zone") << QStringLiteral("2026-03-01T08:15:30") << false << 0.0;
        QTest::newRow("date only") << QStringLiteral("2026-03-01") << false << 0.0;
        QTest::newRow("February 30") << QStringLiteral("2026-02-30T00:00:00Z") << false << 0.0;
        QTest::newRow("hour 24") << QStringLiteral("2026-03-01T24:00:00Z") << false << 0.0;
        QTest::newRow("full-width digits") << QStringLiteral("２026-03-01T08:15:30Z") << false << 0.0;
        QTest::newRow("trailing text") << QStringLiteral("2026-03-01T08:15:30Zx") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }

    void dateReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, time);
        const std::optional<double> parsed = LibraryJSON::parseDate(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, time);
    }

    void parsingRejectsNonJson()
    {
        QVERIFY_THROWS_EXCEPTION(DecodingError, LibraryJSON::parse(QByteArrayView("{\"a\":")));
        QVERIFY_THROWS_EXCEPTION(DecodingError, LibraryJSON::parse(QByteArrayView("1 2")));
        // White space around a single value is accepted, and a bare number or string is a value of
        // its own; "1 2" above is refused because it holds two values.
        QCOMPARE(LibraryJSON::parse(QByteArrayView(" 12 ")).toInteger(), 12);
        QCOMPARE(LibraryJSON::parse(QByteArrayView("\"x\"")).toString(), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(LibraryJsonTest)
#include "tst_library_json.moc"
