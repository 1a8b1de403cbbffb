/*
 * Compiles a pattern of the note dialect after rewriting every `\s` as the explicit class of tab,
 * line feed, form feed, carriage return and Unicode separators. A single scan copies the pattern
 * one character at a time and tracks whether it is inside a character class, so the members go in
 * bare there and get brackets of their own outside.
 */
#include "core/io/NotePattern.h"

QRegularExpression notePattern(QString pattern)
{
    static const QString spaces = QStringLiteral("\\t\\n\\f\\r\\p{Z}");
    QString spelt;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Any other escape is copied as a pair, so "\]" never closes a class. Example: "[\s-]"
        // becomes "[\t\n\f\r\p{Z}-]", while "a\sb" becomes "a[\t\n\f\r\p{Z}]b".
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar escaped = pattern.at(++i);
            if (escaped == u's')
                spelt += inClass ? spaces : u'[' + spaces + u']';
            else
                spelt += c + QString(escaped);
            continue;
        }
        // A "]" right after "[" or "[^" is a member of the class, not its end.
        if (c == u'[' && !inClass) {
            inClass = true;
            spelt += c;
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'^')
                spelt += pattern.at(++i);
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u']')
                spelt += pattern.at(++i);
            continue;
        }
        // A "]" outside a class is a literal character, and clearing the flag again has no effect.
        if (c == u']')
            inClass = false;
        spelt += c;
    }
    return QRegularExpression(spelt, QRegularExpression::UseUnicodePropertiesOption);
}
