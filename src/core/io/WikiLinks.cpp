/*
 * Rewrites wiki links as the Markdown that reads like them. A single pass over the regex matches
 * copies the text between matches unchanged and substitutes each match in turn.
 */
#include "core/io/WikiLinks.h"

#include "core/io/NotePattern.h"

WikiLinks::WikiLinks()
    : m_link(notePattern(QStringLiteral("(!?)\\[\\[([^\\[\\]|]*)(?:\\|([^\\[\\]]*))?\\]\\]")))
{
}

QString WikiLinks::shown(const QString& text) const
{
    // Text without "[[" holds no link and is returned untouched.
    if (!text.contains(QStringLiteral("[[")))
        return text;
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : m_link.globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        // Capture 1 is "!" only for an embed, which becomes an image with empty alt text. Any "|"
        // part such as a width is dropped: "![[熵 图.png|300]]" gives "![](<熵 图.png>)".
        if (!match.captured(1).isEmpty()) {
            // The target in angle brackets may hold spaces; its own brackets and backslashes are escaped.
            QString target = match.captured(2);
            target.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            target.replace(QLatin1Char('<'), QStringLiteral("\\<"));
            target.replace(QLatin1Char('>'), QStringLiteral("\\>"));
            result += QStringLiteral("![](<") + target + QStringLiteral(">)");
        } else {
            // Capture 3 counts only when a "|" matched, so "[[页面|显示]]" gives 显示 and "[[页面|]]"
            // gives nothing.
            result += match.hasCaptured(3) ? match.captured(3) : match.captured(2);
        }
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}
