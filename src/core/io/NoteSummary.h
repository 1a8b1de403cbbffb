#pragma once

#include "core/io/CodeFence.h"
#include "core/io/WikiLinks.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The one-line summary of an entry of Markdown notes: the plain text of the first line of its body
// that holds text, as a CommonMark reader reads the body, wiki links read as the text they show. Block
// quotes give their text, list markers of every kind go; tables, HTML comments, lines of tags alone,
// link reference definitions, footnotes, code blocks, thematic breaks and lines of images alone are
// passed.
class NoteSummary {
public:
    NoteSummary();

    // The summary of the body `lines` (as written, with what each line is to the fence tracker). A
    // body without a line of text gives its first code line, a table's first row (its cells joined by
    // " / ") or the first image's alt text, whichever comes first; empty when it has none of these.
    QString of(const QStringList& lines, const QList<CodeFence::Line>& kinds) const;
    // The same, always from a parse of the whole body (`of` passes it by when the first line of text
    // reads as written; the fuzz target checks they agree).
    QString parsedOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const;

private:
    bool holdsText(const QString& outsideImages) const;
    // The summary when the body's first line of text reads as written; empty when only a parse of the
    // whole body tells.
    QString firstLineAsWritten(const QStringList& lines, const QList<CodeFence::Line>& kinds) const;
    // A line of text with its labels and paired bold removed, wiki links read, and nothing unusual
    // before its first character.
    QString readableText(const QString& line) const;
    // The lines as one Markdown text to parse, and whether its tables can be read.
    struct Markdown {
        QByteArray text;
        bool readTables;
    };
    Markdown markdownOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const;

    const QRegularExpression m_imagesAlone;
    const WikiLinks m_wikiLinks;
};
