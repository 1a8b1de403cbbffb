/*
 * Strips the paired "**" from a Markdown line: codeSpans finds the inline code spans, then removed
 * rebuilds the line with labels cut outside those spans, flags each character as code or not,
 * pairs "**" outside code through a stack of open positions, and drops the four characters of each
 * pair.
 */
#include "core/io/BoldPairs.h"

#include "core/support/TextRules.h"

#include <QHash>
#include <QList>

namespace {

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
    // A span runs from a run with a partner to the end of that partner, and the runs between are
    // skipped: in "a`b``c`d" the runs are 1, 2 and 1 long, so the span is "`b``c`".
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

namespace BoldPairs {

QString removed(const QString& line, const QStringList& labels)
{
    if (!line.contains(QStringLiteral("**")))
        return line;

    // The line without its labels, and which of its characters are inline code.
    QString text;
    QList<bool> code;
    qsizetype from = 0;
    // Labels are cut from each piece before its characters are flagged, so `code` stays exactly as
    // long as `text`.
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

    QList<qsizetype> open;
    QList<bool> removed(text.size(), false);
    // A "**" closes before it opens: in "**a** b" the first opens (nothing precedes it) and the
    // second, after "a", closes it, giving "a b"; one between spaces does neither and stays.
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
        // Steps past the second "*" of the pair just handled.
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

}
