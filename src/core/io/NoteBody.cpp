#include "core/io/NoteBody.h"

#include "core/io/NotePattern.h"
#include "core/support/TextRules.h"

#include <QHash>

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

// The spans of inline code in `line`: a run of backticks up to the next run exactly as long. A run
// without such a partner is literal text.
QList<std::pair<qsizetype, qsizetype>> codeSpans(const QString& line)
{
    struct Run {
        qsizetype start;
        qsizetype length;
    };
    QList<Run> runs;
    for (qsizetype i = 0; i < line.size();) {
        if (line.at(i) != u'`') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < line.size() && line.at(i) == u'`')
            ++i;
        runs.append({start, i - start});
    }
    // The next run of the same length, found from the end in one pass.
    QList<qsizetype> partner(runs.size(), -1);
    QHash<qsizetype, qsizetype> nextOfLength;
    for (qsizetype r = runs.size() - 1; r >= 0; --r) {
        partner[r] = nextOfLength.value(runs[r].length, -1);
        nextOfLength.insert(runs[r].length, r);
    }
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (qsizetype r = 0; r < runs.size();) {
        if (partner[r] < 0) {
            ++r;
            continue;
        }
        const Run& close = runs[partner[r]];
        spans.append({runs[r].start, close.start + close.length});
        r = partner[r] + 1;
    }
    return spans;
}

}

NoteBody::NoteBody()
    // One hyphen, asterisk or plus sign with white space (or nothing) after it: "-1℃" and "+1" are
    // numbers, "*注意*" and "**大白话**" are emphasis.
    : m_listMarker(notePattern(QStringLiteral("^\\s*[-*+](?:\\s+|$)")))
    // Images alone on a line, each perhaps inside a link, with balanced parentheses in their targets;
    // or an HTML image element.
    , m_imagesAlone(notePattern(QStringLiteral(
          "^\\s*(?:(?:!\\[[^\\[\\]]*\\](?:\\((?:[^()]|\\([^()]*\\))*\\)|\\[[^\\[\\]]*\\])"
          "|\\[\\s*!\\[[^\\[\\]]*\\]\\((?:[^()]|\\([^()]*\\))*\\)\\s*\\]\\((?:[^()]|\\([^()]*\\))*\\)"
          "|<[iI][mM][gG]\\s[^<>]*>)\\s*)+$")))
{
}

bool NoteBody::carriesText(const QString& line, CodeFence::Line kind)
{
    return !isBlank(line) && (kind != CodeFence::Line::Text || !isThematicBreak(line));
}

NoteBody::Text NoteBody::take()
{
    QList<Line> kept;
    for (Line& line : m_lines) {
        if (carriesText(line.text, line.kind))
            kept.append(std::move(line));
    }
    m_lines.clear();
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
            lines[i] = withoutEmphasis(lines[i]);
    }
    text.explanation = TextRules::trimmed(lines.join(QLatin1Char('\n')));
    text.summary = summaryOf(lines, kinds);
    return text;
}

QString NoteBody::withoutEmphasis(const QString& line)
{
    if (!line.contains(QStringLiteral("**")))
        return line;
    static const QString labels[] = {QStringLiteral("**大白话**："), QStringLiteral("**大白话**:")};

    // The line without its labels, and which of its characters are inline code.
    QString text;
    QList<bool> code;
    qsizetype from = 0;
    const auto appendText = [&](qsizetype end) {
        QString piece = line.mid(from, end - from);
        for (const QString& label : labels)
            piece.remove(label);
        text += piece;
        code.insert(code.size(), piece.size(), false);
    };
    for (const auto& [start, end] : codeSpans(line)) {
        appendText(start);
        text += QStringView(line).mid(start, end - start);
        code.insert(code.size(), end - start, true);
        from = end;
    }
    appendText(line.size());

    // "**" opens emphasis before a character that is not white space and closes it after one; a
    // closing "**" pairs with the nearest open one. What pairs goes.
    QList<qsizetype> open;
    QList<bool> removed(text.size(), false);
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'*' || text.at(i + 1) != u'*' || code[i] || code[i + 1])
            continue;
        const bool canClose = i > 0 && !TextRules::isWhiteSpace(text.at(i - 1).unicode());
        const bool canOpen = i + 2 < text.size() && !TextRules::isWhiteSpace(text.at(i + 2).unicode());
        if (canClose && !open.isEmpty()) {
            const qsizetype opening = open.takeLast();
            removed[opening] = removed[opening + 1] = removed[i] = removed[i + 1] = true;
        } else if (canOpen) {
            open.append(i);
        }
        ++i;
    }
    if (!removed.contains(true))
        return text;
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!removed[i])
            cleaned += text.at(i);
    }
    return cleaned;
}

QString NoteBody::summaryOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const
{
    // The first line of text: code blocks are passed whole, images alone on their line too. A later
    // line is taken without its list marker, as the first one is.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kinds[i] != CodeFence::Line::Text)
            continue;
        QString line = lines[i];
        if (i > 0)
            line.remove(m_listMarker);
        if (!isBlank(line) && !m_imagesAlone.match(line).hasMatch())
            return line;
    }
    // Nothing but code (and images): the code's first line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kinds[i] == CodeFence::Line::Code && !isBlank(lines[i]))
            return lines[i];
    }
    return lines.first();
}
