#include "core/io/WikiLinks.h"

#include "core/io/NotePattern.h"

WikiLinks::WikiLinks()
    : m_link(notePattern(QStringLiteral("\\[\\[([^\\[\\]|]*)(?:\\|([^\\[\\]]*))?\\]\\]")))
{
}

QString WikiLinks::shown(const QString& text) const
{
    if (!text.contains(QStringLiteral("[[")))
        return text;
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : m_link.globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += match.hasCaptured(2) ? match.captured(2) : match.captured(1);
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}
