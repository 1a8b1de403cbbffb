#include "core/support/TextRules.h"

#include <QTextBoundaryFinder>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace TextRules {

bool isWhiteSpace(char32_t c)
{
    return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString trimmed(const QString& text)
{
    // QChar::isSpace is exactly the Zs, Zl and Zp categories, U+0009 to U+000D and U+0085.
    return text.trimmed();
}

QString trimmedWhiteSpace(const QString& text)
{
    // No white-space character lies outside the Basic Multilingual Plane, so UTF-16 units suffice.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1).unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool hasMoreCharactersThan(const QString& text, qsizetype limit)
{
    // Every character takes at least one UTF-16 unit.
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count > limit)
            return true;
    }
    return false;
}

int compareCodePoints(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800 to U+DFFF) encode code points above U+FFFF: lift them above the rest
        // of the Basic Multilingual Plane so that UTF-16 order becomes code-point order.
        auto lift = [](char16_t u) { return u >= 0xD800 ? (u >= 0xE000 ? u - 0x800 : u + 0x2000) : u; };
        return lift(x) < lift(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool codePointLess(const QString& a, const QString& b)
{
    return compareCodePoints(a, b) < 0;
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool canonicallyEqual(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

namespace {

bool isMark(UChar32 c)
{
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// A character whose canonical decomposition is a base followed by marks ("é", "ệ", "ガ") stands for
// that base; any other character for itself.
UChar32 baseOf(UChar32 c, const icu::Normalizer2& nfd)
{
    icu::UnicodeString decomposition;
    if (!nfd.getDecomposition(c, decomposition))
        return c;
    const UChar32 base = decomposition.char32At(0);
    if (decomposition.length() == U16_LENGTH(base) || isMark(base))
        return c;
    for (int32_t j = U16_LENGTH(base); j < decomposition.length();) {
        const UChar32 next = decomposition.char32At(j);
        if (!isMark(next))
            return c;
        j += U16_LENGTH(next);
    }
    return base;
}

// The nonspacing marks a diacritic-insensitive comparison ignores: the generic combining diacritics
// (accents, cedillas, dots, macrons… of Latin, Greek and Cyrillic) and the kana voicing marks.
bool isDiacriticalMark(UChar32 c)
{
    if (u_charType(c) != U_NON_SPACING_MARK)
        return false;
    if (c == 0x3099 || c == 0x309A)
        return true;
    switch (ublock_getCode(c)) {
    case UBLOCK_COMBINING_DIACRITICAL_MARKS:
    case UBLOCK_COMBINING_DIACRITICAL_MARKS_EXTENDED:
    case UBLOCK_COMBINING_DIACRITICAL_MARKS_SUPPLEMENT:
    case UBLOCK_COMBINING_MARKS_FOR_SYMBOLS:
    case UBLOCK_COMBINING_HALF_MARKS:
        return true;
    default:
        return false;
    }
}

}

QString fold(const QString& text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Full case folding of ASCII is lower-casing, and ASCII has no diacritics.
        QString result = text;
        for (QChar& c : result) {
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                c = QChar(char16_t(c.unicode() + 32));
        }
        return result;
    }

    icu::UnicodeString folded(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    folded.foldCase(U_FOLD_CASE_DEFAULT);

    // Diacritics go whether they came precomposed, as marks of their own, or out of the case folding
    // ("İ" folds to "i" and a combining dot). Composing first gives decomposed input the key of its
    // composed form; then a precomposed character made of a base and marks stands for its base, and
    // the diacritical marks left on their own go. Other marks (vowel and tone signs of Thai, Devanagari,
    // Hebrew, Arabic…) are letters of the word and stay.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return QString(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
    const icu::UnicodeString composed = nfc->normalize(folded, status);
    icu::UnicodeString result;
    for (int32_t i = 0; i < composed.length();) {
        const UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        if (isDiacriticalMark(c))
            continue;
        result.append(baseOf(c, *nfd));
    }
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

QString titleKey(const QString& title)
{
    return trimmed(fold(title));
}

}
