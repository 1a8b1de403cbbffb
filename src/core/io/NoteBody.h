#pragma once

#include "core/io/CodeFence.h"
#include "core/io/NoteSummary.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The lines under a title of Markdown notes, and what its entry takes from them: the excerpt as
// written, the explanation with its markup of emphasis cleaned away, and a one-line summary that is
// text, not markup. Code (inline or fenced) is kept as written, fenced code with its blank lines.
class NoteBody {
public:
    NoteBody();

    struct Text {
        QString excerpt;      // the lines that carry text, and every line of code, trimmed as a whole
        QString explanation;  // the excerpt without its first list marker, label and paired emphasis
        QString summary;      // the plain text of the first line of the body that holds text
    };

    // Blank lines carry nothing, nor do thematic breaks ("---", "***", "_ _ _") outside code.
    static bool carriesText(const QString& line, CodeFence::Line kind);
    // The labels removed from every line outside code: "**大白话**：" and "**大白话**:".
    static const QStringList& labels();

    void append(const QString& line, CodeFence::Line kind) { m_lines.append({line, kind}); }
    // What the entry takes from the lines appended since the last call; the lines are then dropped.
    Text take();

private:
    struct Line {
        QString text;
        CodeFence::Line kind;
    };

    QList<Line> m_lines;
    const QRegularExpression m_listMarker;
    const NoteSummary m_summary;
};
