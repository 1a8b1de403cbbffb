#include "core/io/WikiLinks.h"

#include "core/io/NotePattern.h"

namespace WikiLinks {

QString shown(const QString& text)
{
    if (!text.contains(QStringLiteral("[[")))
        return text;
    static const QRegularExpression link = notePattern(QStringLiteral("\\[\\[([^\\[\\]|]*)(?:\\|([^\\[\\]]*))?\\]\\]"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += match.hasCaptured(2) ? match.captured(2) : match.captured(1);
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

}
