// The title key is stored in the library file and shared with the agent server: this table freezes it.
#include "TestSupport.h"
#include "core/support/TextRules.h"

#include <QTest>

class TitleKeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void keys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("accents removed") << QStringLiteral("Été") << QStringLiteral("ete");
        QTest::newRow("plain ascii") << QStringLiteral("ete") << QStringLiteral("ete");
        QTest::newRow("upper case") << QStringLiteral("APPLE") << QStringLiteral("apple");
        QTest::newRow("umlaut") << QStringLiteral("Äpple") << QStringLiteral("apple");
        QTest::newRow("sharp s folds fully") << QStringLiteral("straße") << QStringLiteral("strasse");
        QTest::newRow("STRASSE") << QStringLiteral("STRASSE") << QStringLiteral("strasse");
        QTest::newRow("full-width letter folds case only") << QStringLiteral("Ａ") << QStringLiteral("ａ");
        QTest::newRow("full-width digits unchanged") << QStringLiteral("１２３") << QStringLiteral("１２３");
        QTest::newRow("han unchanged") << QStringLiteral("汉字") << QStringLiteral("汉字");
        QTest::newRow("hangul syllable unchanged") << QStringLiteral("가") << QStringLiteral("가");
        QTest::newRow("half-width kana unchanged") << QStringLiteral("ｶﾞ") << QStringLiteral("ｶﾞ");
        QTest::newRow("surrounding white space") << QStringLiteral(" \t\u3000Apple\n ") << QStringLiteral("apple");
        QTest::newRow("inner spaces kept") << QStringLiteral("A  B") << QStringLiteral("a  b");
        QTest::newRow("punctuation kept") << QStringLiteral("C++（语言）") << QStringLiteral("c++（语言）");
        QTest::newRow("greek") << QStringLiteral("ΩΜΈΓΑ") << QStringLiteral("ωμεγα");
        QTest::newRow("angstrom sign") << QStringLiteral("\u212B") << QStringLiteral("a");
        QTest::newRow("ligature") << QStringLiteral("ﬁle") << QStringLiteral("file");
        QTest::newRow("stroke is no diacritic") << QStringLiteral("Øre") << QStringLiteral("øre");
        QTest::newRow("emoji") << QStringLiteral("😀A") << QStringLiteral("😀a");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("decomposed accents") << QStringLiteral("E\u0301te\u0301") << QStringLiteral("ete");
    }

    void keys()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        // Canonically equivalent titles should share a key, but a combining mark that follows its base
        // as a code point of its own is kept: reported, and left until the key is changed on purpose
        // together with the agent server.
        QEXPECT_FAIL("decomposed accents", "combining marks written separately are not removed", Continue);
        QCOMPARE(TextRules::titleKey(title), key);
    }

    void distinctTitles_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("full-width and ascii") << QStringLiteral("Ａ") << QStringLiteral("A");
        QTest::newRow("full-width and ascii words") << QStringLiteral("ＡＰＩ") << QStringLiteral("API");
        QTest::newRow("simplified and traditional") << QStringLiteral("汉字") << QStringLiteral("漢字");
        QTest::newRow("ideographic and ascii digits") << QStringLiteral("１") << QStringLiteral("1");
    }

    void distinctTitles()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(TextRules::titleKey(a) != TextRules::titleKey(b));
    }
};

QTEST_GUILESS_MAIN(TitleKeyTest)
#include "tst_titlekey.moc"
