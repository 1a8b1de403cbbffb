#pragma once

#include <QRegularExpression>
#include <QString>

// A pattern of the Markdown note dialect. The patterns are written for a regex dialect whose `\s` is
// exactly [\t\n\f\r\p{Z}], `\d` any Unicode decimal digit, and whose `^` and `$` anchor at the whole
// subject. PCRE2's `\s` with Unicode properties also takes U+000B, U+0085 and U+180E, so the class is
// spelt out, inside a character class as well. `.` and `$` treat line breaks differently in PCRE2, but
// lines and titles never hold one once the text is split.
QRegularExpression notePattern(QString pattern);
