#pragma once

#include "core/io/CodeFence.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The lines under a title of Markdown notes, and what its entry takes from them: the excerpt as
// written, the explanation with its markup of emphasis cleaned away, and a one-line summary that is
// text, not markup. Code (inline or fenced) is kept as written.
class NoteBody {
public:
    NoteBody();

    struct Text {
        QString excerpt;      // the lines that carry text, trimmed as a whole
        QString explanation;  // the excerpt without its first list marker, label and paired emphasis
        QString summary;      // the first line of the explanation that is text
    };

    // Blank lines carry nothing, nor do thematic breaks ("---", "***", "_ _ _") outside code.
    static bool carriesText(const QString& line, CodeFence::Line kind);

    void append(const QString& line, CodeFence::Line kind) { m_lines.append({line, kind}); }
    // What the entry takes from the lines appended since the last call; the lines are then dropped.
    Text take();

private:
    struct Line {
        QString text;
        CodeFence::Line kind;
    };

    // A line outside code without the "**大白话**：" label and without the "**" that pair up as
    // emphasis; inline code keeps its asterisks.
    static QString withoutEmphasis(const QString& line);
    QString summaryOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const;

    QList<Line> m_lines;
    const QRegularExpression m_listMarker;
    const QRegularExpression m_imagesAlone;
};
