#include "core/io/NoteBody.h"

#include "core/io/BoldPairs.h"
#include "core/io/NotePattern.h"
#include "core/model/EntryDraft.h"
#include "core/support/TextRules.h"

namespace {

bool isBlank(const QString& line)
{
    return TextRules::trimmedWhiteSpace(line).isEmpty();
}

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

const QStringList& NoteBody::labels()
{
    static const QStringList written{QStringLiteral("**大白话**："), QStringLiteral("**大白话**:")};
    return written;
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
    // The excerpt is trimmed: a marker is its first character.
    if (rest.startsWith(u'-') || rest.startsWith(u'*') || rest.startsWith(u'+'))
        rest.remove(m_listMarker);
    QStringList lines = rest.split(QLatin1Char('\n'));
    const qsizetype first = kept.size() - lines.size();
    QList<CodeFence::Line> kinds;
    kinds.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        kinds.append(kept[first + i].kind);
        if (kinds.last() == CodeFence::Line::Text)
            lines[i] = BoldPairs::removed(lines[i], labels());
    }
    text.explanation = TextRules::trimmed(lines.join(QLatin1Char('\n')));
    // An excerpt past the limit of an entry (each UTF-16 unit is a UTF-8 byte at least) has the entry
    // refused whatever its summary: its body is not parsed.
    if (text.excerpt.size() <= EntryDraft::maximumBytes)
        text.summary = m_summary.of(written, writtenKinds);
    // A body with nothing a reader takes for text (an HTML comment, a link definition) keeps the first
    // line of its explanation.
    if (text.summary.isEmpty())
        text.summary = lines.first();
    return text;
}
