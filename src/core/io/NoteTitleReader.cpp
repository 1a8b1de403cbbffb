/*
 * Reads a written title as plain text. The title is trimmed, its wiki links are replaced by the
 * text they show and its paired bold is removed. It is then parsed as inline Markdown, and the
 * text of the first line is kept together with the first web link.
 */
#include "core/io/NoteTitleReader.h"

#include "core/io/BoldPairs.h"
#include "core/io/InlineText.h"
#include "core/io/NotePattern.h"
#include "core/support/TextRules.h"

NoteTitleReader::NoteTitleReader()
    : m_headingID(notePattern(QStringLiteral("\\s*\\{#[^{}]*\\}$")))
{
}

NoteTitleReader::Title NoteTitleReader::read(const QString& written) const
{
    const QString markdown = BoldPairs::removed(m_wikiLinks.shown(TextRules::trimmedWhiteSpace(written)));
    const InlineText inlines = InlineText::ofLine(markdown);
    // `value(0)` gives an empty line when the parse yields none, so a blank title reads as empty
    // text.
    const InlineText::Line line = inlines.lines.value(0);
    QString text = line.text;
    text.remove(QLatin1Char('`'));
    // The pattern takes the white space before the id with it. Example: "Free energy
    // {#free-energy}" gives "Free energy".
    text.remove(m_headingID);
    text = TextRules::trimmedWhiteSpace(text);
    // A title of an image without alt text is named by the image's address.
    if (text.isEmpty())
        text = TextRules::trimmedWhiteSpace(line.firstImage);
    return {text, inlines.webLink};
}
