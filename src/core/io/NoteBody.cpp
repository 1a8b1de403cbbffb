#include "core/io/NoteBody.h"

#include "core/io/BoldPairs.h"
#include "core/io/NotePattern.h"
#include "core/support/TextRules.h"

namespace {

bool isBlank(const QString& line)
{
    return TextRules::trimmedWhiteSpace(line).isEmpty();
}

const QStringList labels{QStringLiteral("**大白话**："), QStringLiteral("**大白话**:")};

// Three or more of one of "-", "*" and "_", and white space only between and around them.
bool isThematicBreak(const QString& line)
{
    QChar mark;
    qsizetype count = 0;
    for (const QChar c : line) {
        if (TextRules::isWhiteSpace(c.unicode()))
            continue;
        if ((c != u'-' && c != u'*' && c != u'_') || (count > 0 && c != mark))
            return false;
        mark = c;
        ++count;
    }
    return count >= 3;
}

}

NoteBody::NoteBody()
    // One hyphen, asterisk or plus sign with white space (or nothing) after it: "-1℃" and "+1" are
    // numbers, "*注意*" and "**大白话**" are emphasis.
    : m_listMarker(notePattern(QStringLiteral("^\\s*[-*+](?:\\s+|$)")))
{
}

bool NoteBody::carriesText(const QString& line, CodeFence::Line kind)
{
    return !isBlank(line) && (kind != CodeFence::Line::Text || !isThematicBreak(line));
}

NoteBody::Text NoteBody::take()
{
    QStringList written;
    QList<CodeFence::Line> writtenKinds;
    written.reserve(m_lines.size());
    writtenKinds.reserve(m_lines.size());
    QList<Line> kept;
    for (Line& line : m_lines) {
        written.append(line.text);
        writtenKinds.append(line.kind);
        if (line.kind == CodeFence::Line::Code || carriesText(line.text, line.kind))
            kept.append(std::move(line));
    }
    m_lines.clear();
    // Blank lines of a code block left open at the end carry nothing either.
    while (!kept.isEmpty() && isBlank(kept.last().text))
        kept.removeLast();
    if (kept.isEmpty())
        return {};

    QStringList texts;
    texts.reserve(kept.size());
    for (const Line& line : std::as_const(kept))
        texts.append(line.text);
    Text text;
    text.excerpt = TextRules::trimmed(texts.join(QLatin1Char('\n')));

    // Removing the marker takes a prefix, at most the first line and the white space after it: the
    // lines left are the last ones kept.
    QString rest = text.excerpt;
    rest.remove(m_listMarker);
    QStringList lines = rest.split(QLatin1Char('\n'));
    const qsizetype first = kept.size() - lines.size();
    QList<CodeFence::Line> kinds;
    kinds.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        kinds.append(kept[first + i].kind);
        if (kinds.last() == CodeFence::Line::Text)
            lines[i] = BoldPairs::removed(lines[i], labels);
    }
    text.explanation = TextRules::trimmed(lines.join(QLatin1Char('\n')));
    text.summary = m_summary.of(written, writtenKinds);
    // A body with nothing a reader would take for text keeps its first line as written.
    if (text.summary.isEmpty())
        text.summary = lines.first();
    return text;
}
