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
    QString text = inlines.lines.value(0).text;
    text.remove(QLatin1Char('`'));
    text.remove(m_headingID);
    return {TextRules::trimmedWhiteSpace(text), inlines.webLink};
}
