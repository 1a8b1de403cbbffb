#pragma once

#include <QString>
#include <QStringList>

// Text rules shared by the library core: the white-space classes, character counts, code-point
// order, canonical equivalence and the title key.
namespace TextRules {

// White space: the Unicode space separators (Zs) and the tab.
bool isWhiteSpace(char32_t c);
// Line breaks: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(char32_t c);

// Removes white space and line breaks from both ends.
QString trimmed(const QString& text);
// Removes white space (not line breaks) from both ends.
QString trimmedWhiteSpace(const QString& text);

// User-perceived characters (extended grapheme clusters).
qsizetype characterCount(const QString& text);
// True when `text` has more than `limit` user-perceived characters; stops counting early.
bool hasMoreCharactersThan(const QString& text, qsizetype limit);

// Order of Unicode code points (the order of the UTF-8 bytes), not of UTF-16 units.
int compareCodePoints(const QString& a, const QString& b);
bool codePointLess(const QString& a, const QString& b);

// Equal as Unicode text: canonically equivalent texts are equal.
bool canonicallyEqual(const QString& a, const QString& b);
bool canonicallyEqual(const QStringList& a, const QStringList& b);

// Case- and diacritic-insensitive folding: full case folding, then canonical decomposition, every
// nonspacing mark (Mn) dropped, and canonical composition. Canonically equivalent texts fold alike;
// CJK, full-width forms and digits stay as they are.
QString fold(const QString& text);
// The title key: the folded title, trimmed of white space and line breaks. Stored in the library file
// and shared with the agent server: the table in tst_titlekey freezes it.
QString titleKey(const QString& title);

}
