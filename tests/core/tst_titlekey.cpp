// The title key is stored in the library file and shared with the agent server: this table freezes it.
#include "SQLiteFaults.h"
#include "StoreTestTools.h"
#include "TestSupport.h"
#include "core/support/TextRules.h"

#include <QTest>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

namespace {

// The key as it was first stored: per code point after full case folding, a character whose canonical
// decomposition is a base and combining marks became that base. Kept to show which composed titles
// changed key when marks of their own began to be dropped.
QString firstKey(const QString& title)
{
    // Case folding runs on the whole title first. Each code point of the folded text is then
    // looked at alone, so marks written as code points of their own stay: E plus U+0301 gives e
    // plus U+0301, as in the first keys stored by storedKeysAreRefreshedOnce.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // All three Unicode mark categories count: nonspacing, spacing combining and enclosing.
    const auto isMark = [](UChar32 c) {
        const int8_t type = u_charType(c);
        return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
    };
    // The UnicodeString aliases the title's UTF-16 read-only; foldCase then writes to a copy of
    // its own, leaving the QString unchanged.
    icu::UnicodeString folded(false, reinterpret_cast<const UChar*>(title.utf16()), int32_t(title.size()));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString key;
    // The loop steps by whole code points, so a character outside the BMP, like an emoji, is a
    // single step.
    for (int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        i += U16_LENGTH(c);
        icu::UnicodeString decomposition;
        UChar32 kept = c;
        // A character is replaced by the first code point of its full canonical decomposition only
        // under three conditions: it decomposes into more than that code point, that code point is
        // no mark, and every later code point is a mark. A non-mark anywhere after the base
        // restores the character. A hangul syllable decomposes into jamo, which are not marks, so
        // it stays.
        if (nfd->getDecomposition(c, decomposition) && decomposition.length() > U16_LENGTH(decomposition.char32At(0))
            && !isMark(decomposition.char32At(0))) {
            kept = decomposition.char32At(0);
            for (int32_t j = U16_LENGTH(kept); j < decomposition.length(); j += U16_LENGTH(decomposition.char32At(j))) {
                if (!isMark(decomposition.char32At(j)))
                    kept = c;
            }
        }
        key.append(kept);
    }
    // Surrounding whitespace is trimmed after the key is built, and QString copies the ICU buffer,
    // so the result outlives key.
    return QString(reinterpret_cast<const QChar*>(key.getBuffer()), key.length()).trimmed();
}

// Returns true when full case folding of c produces a nonspacing mark. İ is one such case: it
// folds to i followed by U+0307. Such characters may change key and are exempted below.
bool foldingYieldsAMark(UChar32 c)
{
    icu::UnicodeString folded(c);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    for (int32_t i = 0; i < folded.length(); i += U16_LENGTH(folded.char32At(i))) {
        if (u_charType(folded.char32At(i)) == U_NON_SPACING_MARK)
            return true;
    }
    return false;
}

}

class TitleKeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        AppTestSupport::SQLiteFaults::install();
    }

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
        // Case folding maps full-width A to full-width a but never to ASCII, so full-width and
        // ASCII titles keep distinct keys, as distinctTitles checks.
        QTest::newRow("full-width letter folds case only") << QStringLiteral("Ａ") << QStringLiteral("ａ");
        QTest::newRow("full-width digits unchanged") << QStringLiteral("１２３") << QStringLiteral("１２３");
        QTest::newRow("han unchanged") << QStringLiteral("汉字") << QStringLiteral("汉字");
        QTest::newRow("hangul syllable unchanged") << QStringLiteral("가") << QStringLiteral("가");
        QTest::newRow("half-width kana unchanged") << QStringLiteral("ｶﾞ") << QStringLiteral("ｶﾞ");
        // The ideographic space U+3000 is trimmed like the ASCII whitespace around it.
        QTest::newRow("surrounding white space") << QStringLiteral(" \t\u3000Apple\n ") << QStringLiteral("apple");
        QTest::newRow("inner spaces kept") << QStringLiteral("A  B") << QStringLiteral("a  b");
        QTest::newRow("punctuation kept") << QStringLiteral("C++（语言）") << QStringLiteral("c++（语言）");
        QTest::newRow("greek") << QStringLiteral("ΩΜΈΓΑ") << QStringLiteral("ωμεγα");
        // The angstrom sign is canonically equivalent to A with a ring above, so it loses the ring
        // like any composed accent.
        QTest::newRow("angstrom sign") << QStringLiteral("\u212B") << QStringLiteral("a");
        QTest::newRow("ligature") << QStringLiteral("ﬁle") << QStringLiteral("file");
        // Ø has no canonical decomposition, so its stroke stays.
        QTest::newRow("stroke is no diacritic") << QStringLiteral("Øre") << QStringLiteral("øre");
        QTest::newRow("emoji") << QStringLiteral("😀A") << QStringLiteral("😀a");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("kana voicing marks") << QStringLiteral("ガギ") << QStringLiteral("カキ");
        // Canonically equivalent titles share a key: marks written as characters of their own go too.
        QTest::newRow("decomposed accents") << QStringLiteral("E\u0301te\u0301") << QStringLiteral("ete");
        QTest::newRow("decomposed kana voicing") << QStringLiteral("\u30AB\u3099") << QStringLiteral("カ");
        QTest::newRow("several marks in any order") << QStringLiteral("e\u0323\u0302") << QStringLiteral("e");
        QTest::newRow("stacked accents") << QStringLiteral("\u1EC7") << QStringLiteral("e");
        QTest::newRow("dotted capital I") << QStringLiteral("İstanbul") << QStringLiteral("istanbul");
        QTest::newRow("greek with folded marks") << QStringLiteral("\u0390") << QStringLiteral("ι");
        QTest::newRow("hangul from jamo") << QStringLiteral("\u1100\u1161") << QStringLiteral("가");
        QTest::newRow("CJK compatibility ideograph") << QStringLiteral("\uF900") << QStringLiteral("\u8C48");
        // Vowel and tone signs are letters of their words, not diacritics.
        QTest::newRow("thai vowel signs kept") << QStringLiteral("ปู") << QStringLiteral("ปู");
        QTest::newRow("thai tone marks kept") << QStringLiteral("ไม้") << QStringLiteral("ไม้");
        QTest::newRow("devanagari vowel sign kept") << QStringLiteral("कुल") << QStringLiteral("कुल");
        QTest::newRow("hebrew points kept") << QStringLiteral("\u05E9\u05B8\u05C1") << QStringLiteral("\u05E9\u05B8\u05C1");
        // The key puts the Hebrew points in one order, so these two canonically equivalent orders
        // give the same key.
        QTest::newRow("hebrew points in another order") << QStringLiteral("\u05E9\u05C1\u05B8") << QStringLiteral("\u05E9\u05B8\u05C1");
        QTest::newRow("decomposed devanagari nukta") << QStringLiteral("\u0928\u093C") << QStringLiteral("\u0928");
    }

    // The comparison is exact, so any change in folding, trimming or mark order fails a row.
    void keys()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(TextRules::titleKey(title), key);
    }

    // Every composed character keeps the key it was first stored with; only those whose case folding
    // itself yields a mark ("İ", "ΐ", "ǰ") lose that mark.
    void composedTitlesKeepTheirKey_data()
    {
        QTest::addColumn<int>("script");
        QTest::newRow("Latin") << int(USCRIPT_LATIN);
        QTest::newRow("Greek") << int(USCRIPT_GREEK);
        QTest::newRow("Cyrillic") << int(USCRIPT_CYRILLIC);
        QTest::newRow("Han") << int(USCRIPT_HAN);
        QTest::newRow("Hiragana") << int(USCRIPT_HIRAGANA);
        QTest::newRow("Katakana") << int(USCRIPT_KATAKANA);
        QTest::newRow("Hangul") << int(USCRIPT_HANGUL);
        QTest::newRow("Bopomofo") << int(USCRIPT_BOPOMOFO);
        QTest::newRow("Common (digits, punctuation, full-width forms)") << int(USCRIPT_COMMON);
        QTest::newRow("Thai") << int(USCRIPT_THAI);
        QTest::newRow("Lao") << int(USCRIPT_LAO);
        QTest::newRow("Devanagari") << int(USCRIPT_DEVANAGARI);
        QTest::newRow("Bengali") << int(USCRIPT_BENGALI);
        QTest::newRow("Tamil") << int(USCRIPT_TAMIL);
        QTest::newRow("Hebrew") << int(USCRIPT_HEBREW);
        QTest::newRow("Arabic") << int(USCRIPT_ARABIC);
        QTest::newRow("Tibetan") << int(USCRIPT_TIBETAN);
        QTest::newRow("Myanmar") << int(USCRIPT_MYANMAR);
        QTest::newRow("Khmer") << int(USCRIPT_KHMER);
        QTest::newRow("Inherited (combining marks)") << int(USCRIPT_INHERITED);
    }

    // Every code point of the script is tried if it is assigned, not private use, not a nonspacing
    // mark and in NFC on its own. Each one becomes a one-letter title followed by x, and today's
    // key is compared with firstKey. checked counts the tries; changed collects the code points
    // whose key moved for any reason other than a mark made by folding.
    void composedTitlesKeepTheirKey()
    {
        QFETCH(int, script);
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        QVERIFY(U_SUCCESS(status));
        int checked = 0;
        QStringList changed;
        // The loop stops at 0x3FFFF. Surrogates, unassigned and private-use code points,
        // nonspacing marks and code points of other scripts are left out.
        for (UChar32 c = 0; c <= 0x3FFFF; ++c) {
            if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED || u_charType(c) == U_PRIVATE_USE_CHAR
                || u_charType(c) == U_NON_SPACING_MARK || uscript_getScript(c, &status) != script)
                continue;
            const icu::UnicodeString character(c);
            if (!nfc->isNormalized(character, status))
                continue;
            ++checked;
            const QString title = QString(reinterpret_cast<const QChar*>(character.getBuffer()), character.length()) + u"x"_qs;
            if (TextRules::titleKey(title) != firstKey(title) && !foldingYieldsAMark(c))
                changed.append(QString::number(c, 16));
        }
        // Without this check, a script whose filter let nothing through would pass with nothing
        // compared.
        QVERIFY(checked > 0);
        // The failure message lists the code points that changed key, in hex.
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u' ')));
    }

    // A library written under the first rule gets today's keys at its next opening, once: a title
    // whose new key another live entry already holds keeps its old key. An opening that cannot write
    // now leaves the keys for a later one.
    void storedKeysAreRefreshedOnce()
    {
        using AppTestSupport::SQLiteFaults;
        TestSupport::TemporaryLibrary library;
        {
            // The store goes out of scope at the end of this block, before the other connection
            // rewrites the rows.
            auto store = library.open();
            for (const QString& title : {u"t1"_qs, u"t2"_qs, u"t3"_qs, u"t4"_qs, u"plain"_qs})
                store->create(TestSupport::draft(title), u"desktop"_qs);
            // t2, row 2, is trashed so that the refresh is also shown on an entry that is not
            // live.
            store->trash(store->list(LibraryQuery::withText(u"t2"_qs, 1)).entries.first().id, 1, u"desktop"_qs);
        }
        TestSupport::OtherConnection other(library.path());
        const auto keys = [&] {
            // The subquery orders by rowid, so the keys come back as one string in row order, rows
            // 1 to 5 as created.
            return other.text(u"SELECT group_concat(title_key,'|') FROM (SELECT title_key FROM entries ORDER BY rowid)"_qs);
        };
        // Titles and keys as the first rule stored them (so the accented café was not refused then).
        other.exec(u"DELETE FROM metadata WHERE key='title-key-version'"_qs);
        const QStringList titles = {u"E\u0301te\u0301"_qs, u"İstanbul"_qs, u"Cafe\u0301"_qs, u"café"_qs};
        const QStringList firstKeys = {u"e\u0301te\u0301"_qs, u"i\u0307stanbul"_qs, u"cafe\u0301"_qs, u"cafe"_qs};
        for (int i = 0; i < titles.size(); ++i) {
            // Rows 1 to 4 get the four titles with their first-rule keys; each update is expected
            // to come back with an empty string.
            QCOMPARE(StoreTest::run(other.handle(), u"UPDATE entries SET title=?,title_key=? WHERE rowid=?"_qs,
                                    {titles.at(i), firstKeys.at(i), i + 1}),
                     QString());
        }
        const QString first = keys();
        QCOMPARE(first, u"e\u0301te\u0301|i\u0307stanbul|cafe\u0301|cafe|plain"_qs);

        {
            // While writes fail, the opening is expected to report no error, and the keys checked
            // next are unchanged: the refresh waits for a later opening.
            SQLiteFaults::Scope failing(SQLiteFaults::Fault::Writes);
            QCOMPARE(StoreTest::failure([&] { library.open(); }), u"<no error>"_qs);
        }
        QCOMPARE(keys(), first);

        auto store = library.open();
        // Traced per row: 1 becomes ete, and 2 becomes istanbul though it is trashed. Row 3 would
        // become cafe, which live row 4 already holds, so it keeps cafe plus U+0301. Rows 4 and 5
        // already had today's key.
        QCOMPARE(keys(), u"ete|istanbul|cafe\u0301|cafe|plain"_qs);
        // The version row now records the refresh, with value 2.
        QCOMPARE(other.scalar(u"SELECT COUNT(*) FROM metadata WHERE key='title-key-version' AND value='2'"_qs), 1);
        // Été now keys to ete, which row 1 holds, so creating it fails with a message that begins
        // with the quoted title.
        QVERIFY(StoreTest::failure([&] { store->create(TestSupport::draft(u"Été"_qs), u"desktop"_qs); }).startsWith(u"“Été”"_qs));
        // Once: a key written later under the first rule (by another program) stays.
        other.exec(u"UPDATE entries SET title_key='i\u0307stanbul' WHERE rowid=2"_qs);
        // With the version row in place, this opening leaves the first-rule key written to row 2
        // as it is.
        library.open();
        QCOMPARE(keys(), u"ete|i\u0307stanbul|cafe\u0301|cafe|plain"_qs);
    }

    void distinctTitles_data()
    {
        // These pairs must keep different keys: the key folds case and drops marks, but does not
        // fold width or map between simplified and traditional forms.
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
