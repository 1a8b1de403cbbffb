#pragma once

#include <QList>
#include <QString>

struct cmark_node;

// Inline Markdown as a reader sees it: the text of emphasis of every form, code spans, links and
// entities, with backslash escapes resolved; an image reads as its alt text; the tags of HTML elements
// and comments are dropped, the text between them kept ("<vector>" is no element: it stays). Line
// breaks in the source end a line.
struct InlineText {
    struct Line {
        QString text;
        QString outsideImages;  // the text without what images give
        QString firstImage;     // the first image's alt text, or its address when it has none
    };

    QList<Line> lines;
    QString webLink;  // the first link target that is an http(s) address

    // The inlines of a paragraph, a heading or a table cell.
    static InlineText of(cmark_node* block);
    // One line of inline Markdown, read as a paragraph's text whatever it begins with ("1. ", "> ",
    // "- ", "#"); emphasis at its start reads as at the start of a line. A line that reads as written
    // is not parsed.
    static InlineText ofLine(const QString& markdown);
    // The same, always parsed (what `ofLine` gives for every line; the fuzz target checks they agree).
    static InlineText parsedLine(const QString& markdown);

    // `text` without white space and invisible characters (U+200B, U+2060, U+FEFF) at its ends.
    static QString trimmedVisible(const QString& text);
    // Whether inline Markdown reads `text` as it stands: it holds none of the characters that start
    // emphasis, code, links, images, HTML, entities or escapes (nor NUL, which a reader replaces).
    static bool readsAsWritten(QStringView text);
};
