#include "core/io/NoteTitleReader.h"

#include "core/io/NotePattern.h"
#include "core/model/EntryDraft.h"
#include "core/support/TextRules.h"

namespace {

// `text` with every match of `pattern` replaced by what `shown` makes of it.
template <typename Shown>
QString replaced(const QString& text, const QRegularExpression& pattern, Shown&& shown)
{
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += shown(match);
        from = match.capturedEnd();
    }
    if (from == 0)
        return text;
    result += QStringView(text).mid(from);
    return result;
}

}

NoteTitleReader::NoteTitleReader()
    : m_headingID(notePattern(QStringLiteral("\\s*\\{#[^{}]*\\}$")))
    , m_emptyAnchor(notePattern(QStringLiteral("<[aA](?:\\s[^<>]*)?>\\s*</[aA]\\s*>|<[aA]\\s[^<>]*/>")))
    , m_wikiLink(notePattern(QStringLiteral("\\[\\[([^\\[\\]|]*)(?:\\|([^\\[\\]]*))?\\]\\]")))
    // Text without brackets, then the target: in angle brackets, or without white space and with
    // balanced parentheses; an optional quoted link title.
    , m_link(notePattern(QStringLiteral("\\[([^\\[\\]]*)\\]\\(\\s*(<[^<>]*>|[^()\\s]*(?:\\([^()\\s]*\\)[^()\\s]*)*)"
                                        "(?:\\s+(?:\"[^\"]*\"|'[^']*'))?\\s*\\)")))
{
}

NoteTitleReader::Title NoteTitleReader::read(const QString& written) const
{
    Title title;
    QString text = TextRules::trimmedWhiteSpace(written);
    text.remove(m_headingID);
    text.remove(m_emptyAnchor);
    text = replaced(text, m_wikiLink, [](const QRegularExpressionMatch& link) {
        return link.hasCaptured(2) ? link.captured(2) : link.captured(1);
    });
    text = replaced(text, m_link, [&title](const QRegularExpressionMatch& link) {
        QString target = link.captured(2);
        if (target.startsWith(u'<'))
            target = target.mid(1, target.size() - 2);
        if (title.webLink.isEmpty() && EntryDraft::isWebLink(target))
            title.webLink = target;
        return link.captured(1);
    });
    title.text = unwrapped(TextRules::trimmedWhiteSpace(text));
    return title;
}

QString NoteTitleReader::unwrapped(const QString& text)
{
    qsizetype opening = 0;
    while (opening < text.size() && text.at(opening) == u'*')
        ++opening;
    qsizetype closing = 0;
    while (closing < text.size() - opening && text.at(text.size() - 1 - closing) == u'*')
        ++closing;
    if (opening == 0 || opening > 3 || opening != closing)
        return text;
    const QString inner = text.mid(opening, text.size() - opening - closing);
    if (inner.isEmpty() || inner.contains(u'*') || TextRules::isWhiteSpace(inner.front().unicode())
        || TextRules::isWhiteSpace(inner.back().unicode()))
        return text;
    return inner;
}
