// Reading notes in the Markdown dialect: numbered bold titles or headings, each followed by its
// explanation.
#include "core/io/LibraryImport.h"

#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

#include <QRegularExpression>

namespace {

// The note patterns are written for a regex dialect whose `\s` is exactly [\t\n\f\r\p{Z}], `\d` any
// Unicode decimal digit, and whose `^` and `$` anchor at the whole subject. PCRE2's `\s` with Unicode
// properties also takes U+000B, U+0085 and U+180E, so the class is spelt out. `.` and `$` treat line
// breaks differently in PCRE2, but lines and titles never hold one once the text is split.
QRegularExpression notePattern(QString pattern)
{
    pattern.replace(QStringLiteral("\\s"), QStringLiteral("[\\t\\n\\f\\r\\p{Z}]"));
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

struct MarkdownPatterns {
    const QRegularExpression numberedTitle = notePattern(QStringLiteral("^\\s*\\d+[.、]\\s+\\*\\*(.+?)\\*\\*\\s*$"));
    const QRegularExpression heading = notePattern(QStringLiteral("^#{2,4}\\s+(.+)$"));
    // One hyphen or asterisk with white space (or nothing) after it: "-1℃" is a number, "*注意*" and
    // "**大白话**" are emphasis.
    const QRegularExpression listMarker = notePattern(QStringLiteral("^\\s*[-*](?:\\s+|$)"));
    const QRegularExpression titleSplit = notePattern(QStringLiteral("^(.+?)[（(]([^）)]+)[）)]$"));
};

// Splits at every line-break character; CR LF therefore yields an empty line between the two.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (TextRules::isLineBreak(text.at(i).unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

// Blank lines and "---" rules carry nothing: an entry drops them from its body.
bool carriesText(const QString& line)
{
    const QString trimmed = TextRules::trimmedWhiteSpace(line);
    return !trimmed.isEmpty() && trimmed != u"---";
}

// Tracks fenced code blocks line by line: an opening fence of three or more backticks or tildes,
// indented by at most three spaces, and a closing fence of the same character, at least as long, with
// nothing but white space after it. A fence left open runs to the end of the text.
class CodeFence {
public:
    // True when `line` opens, belongs to or closes a code block.
    bool takes(const QString& line)
    {
        const qsizetype indent = leadingSpaces(line);
        if (indent > 3)
            return m_length > 0;
        const QChar marker = indent < line.size() ? line.at(indent) : QChar();
        if (marker != u'`' && marker != u'~')
            return m_length > 0;
        qsizetype end = indent;
        while (end < line.size() && line.at(end) == marker)
            ++end;
        const qsizetype length = end - indent;
        if (m_length > 0) {
            if (marker == m_marker && length >= m_length && TextRules::trimmedWhiteSpace(line.mid(end)).isEmpty())
                m_length = 0;
            return true;
        }
        // The info string of a backtick fence holds no backtick (otherwise the line is inline code).
        if (length < 3 || (marker == u'`' && line.indexOf(marker, end) >= 0))
            return false;
        m_marker = marker;
        m_length = length;
        return true;
    }

private:
    static qsizetype leadingSpaces(const QString& line)
    {
        qsizetype count = 0;
        while (count < line.size() && line.at(count) == u' ')
            ++count;
        return count;
    }

    QChar m_marker;
    qsizetype m_length = 0;
};

// The text of a heading as written: without a closing run of "#" after white space, and without
// asterisks that wrap all of it ("**熵**", "*熵*", "***熵***"). Underscores stay: "__init__" is a name.
// Empty for a heading of nothing but white space or number signs.
QString headingText(const QString& captured)
{
    QString text = TextRules::trimmedWhiteSpace(captured);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u'#')
        --end;
    if (end == 0)
        return {};
    if (end < text.size() && TextRules::isWhiteSpace(text.at(end - 1).unicode()))
        text = TextRules::trimmedWhiteSpace(text.left(end));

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

EntryDraft draftFromTitle(const MarkdownPatterns& patterns, const QString& rawTitle, const QString& category)
{
    QString title = rawTitle;
    title.remove(QLatin1Char('`'));
    title = TextRules::trimmedWhiteSpace(title);

    EntryDraft draft;
    draft.category = category;
    draft.kind = EntryKind::Concept;
    const QRegularExpressionMatch match = patterns.titleSplit.match(title);
    if (match.hasMatch() && match.hasCaptured(1) && match.hasCaptured(2)) {
        draft.title = TextRules::trimmedWhiteSpace(match.captured(1));
        draft.english = match.captured(2);
    } else {
        draft.title = title;
    }
    return draft;
}

class MarkdownReader {
public:
    NoteReading read(const QString& text)
    {
        const QStringList lines = splitLines(text);
        const bool numbered = usesNumberedTitles(lines);

        CodeFence fence;
        for (const QString& line : lines) {
            // Code is body text, whatever it looks like.
            if (fence.takes(line)) {
                body(line);
                continue;
            }
            if (line.startsWith(QStringLiteral("# "))) {
                m_collectionTitle = line.mid(2);
                continue;
            }
            const QRegularExpressionMatch title = m_patterns.numberedTitle.match(line);
            if (title.hasMatch()) {
                finish();
                m_openCategory = false;
                m_draft = draftFromTitle(m_patterns, title.captured(1), m_category);
                m_titleSeen = true;
                continue;
            }
            const QRegularExpressionMatch heading = m_patterns.heading.match(line);
            const QString headingTitle = heading.hasMatch() ? headingText(heading.captured(1)) : QString();
            if (!headingTitle.isEmpty()) {
                finish();
                if (numbered) {
                    closeCategory();
                    m_category = headingTitle;
                    m_openCategory = true;
                } else {
                    m_draft = draftFromTitle(m_patterns, headingTitle, m_category);
                    m_titleSeen = true;
                }
                continue;
            }
            body(line);
        }
        finish();
        closeCategory();

        if (m_entries.isEmpty())
            throw LibraryError::invalid(QStringLiteral("没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。"));
        ImportBatch batch;
        batch.entries.reserve(m_entries.size());
        for (const EntryDraft& draft : std::as_const(m_entries)) {
            try {
                batch.entries.append(draft.validated());
            } catch (const LibraryError& error) {
                m_reading.refused.append({TextRules::trimmed(draft.title), error.payload()});
            }
        }
        if (m_reading.refused.isEmpty()) {
            batch.collectionTitle = m_collectionTitle;
            m_reading.batch = std::move(batch);
        }
        return std::move(m_reading);
    }

private:
    // The style is chosen once, before the pass; a numbered title inside code does not count.
    bool usesNumberedTitles(const QStringList& lines) const
    {
        CodeFence fence;
        for (const QString& line : lines) {
            if (!fence.takes(line) && m_patterns.numberedTitle.match(line).hasMatch())
                return true;
        }
        return false;
    }

    // A line that is neither a title nor a collection title: the open entry's, or unread.
    void body(const QString& line)
    {
        if (m_draft)
            m_body.append(line);
        else if (carriesText(line))
            ++unreadCount();
    }

    qsizetype& unreadCount()
    {
        return m_titleSeen ? m_reading.unreadUnderCategories : m_reading.unreadBeforeFirstTitle;
    }

    // A category heading that no title took is unread as well.
    void closeCategory()
    {
        if (m_openCategory)
            ++unreadCount();
        m_openCategory = false;
    }

    void finish()
    {
        if (!m_draft)
            return;
        QStringList kept;
        for (const QString& line : std::as_const(m_body)) {
            if (carriesText(line))
                kept.append(line);
        }
        const QString body = TextRules::trimmed(kept.join(QLatin1Char('\n')));

        QString cleaned = body;
        cleaned.remove(m_patterns.listMarker);
        cleaned.remove(QStringLiteral("**大白话**："));
        cleaned.remove(QStringLiteral("**大白话**:"));
        cleaned.remove(QStringLiteral("**"));

        qsizetype lineEnd = 0;
        while (lineEnd < cleaned.size() && !TextRules::isLineBreak(cleaned.at(lineEnd).unicode()))
            ++lineEnd;

        EntryDraft draft = *m_draft;
        draft.summary = cleaned.left(lineEnd);
        draft.analogy = cleaned;
        draft.sourceExcerpt = body;
        draft.sourceTitle = m_collectionTitle;
        m_entries.append(draft);
        m_draft.reset();
        m_body.clear();
    }

    const MarkdownPatterns m_patterns{};
    NoteReading m_reading;
    QList<EntryDraft> m_entries;
    std::optional<EntryDraft> m_draft;
    QStringList m_body;
    QString m_collectionTitle = QStringLiteral("导入的阅读笔记");
    QString m_category = EntryDraft::defaultCategory();
    // A title has been read: lines without an entry from here on stand under a category heading.
    bool m_titleSeen = false;
    // A category heading that no numbered title has taken yet.
    bool m_openCategory = false;
};

}

namespace LibraryImport {

NoteReading readMarkdown(const QString& text)
{
    return MarkdownReader().read(text);
}

ImportBatch parseMarkdown(const QString& text)
{
    NoteReading reading = readMarkdown(text);
    if (!reading.batch)
        throw LibraryError::invalid(reading.refusalMessage());
    return std::move(*reading.batch);
}

}
