// Reading notes: JSON batches and the Markdown dialect.
#include "core/io/LibraryImport.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/TextRules.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

QString jsonMessage()
{
    return QStringLiteral("JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。");
}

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
    // One hyphen, or one asterisk that does not open a bold run: "**大白话**：…" keeps its asterisks.
    const QRegularExpression listMarker = notePattern(QStringLiteral("^\\s*(?:-|\\*(?!\\*))\\s*"));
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

// A refused entry is named by its title, so that the user finds it among many; a title too long to be
// one is cut where a title would end.
QString refusalNaming(const QString& title, const QString& message)
{
    if (title.isEmpty())
        return message;
    constexpr qsizetype titleLimit = 200;
    QString shown = title;
    if (TextRules::hasMoreCharactersThan(title, titleLimit)) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
        for (qsizetype i = 0; i < titleLimit; ++i)
            characters.toNextBoundary();
        shown = title.left(characters.position()) + QStringLiteral("…");
    }
    return QStringLiteral("「") + shown + QStringLiteral("」：") + message;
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

class MarkdownParser {
public:
    ImportBatch parse(const QString& text)
    {
        const QStringList lines = splitLines(text);
        bool numbered = false;
        CodeFence styleFence;
        for (const QString& line : lines) {
            if (!styleFence.takes(line) && m_patterns.numberedTitle.match(line).hasMatch()) {
                numbered = true;
                break;
            }
        }

        CodeFence fence;
        for (const QString& line : lines) {
            // Code is body text, whatever it looks like.
            if (fence.takes(line)) {
                if (m_draft)
                    m_body.append(line);
                continue;
            }
            if (line.startsWith(QStringLiteral("# "))) {
                m_collectionTitle = line.mid(2);
                continue;
            }
            const QRegularExpressionMatch title = m_patterns.numberedTitle.match(line);
            if (title.hasMatch()) {
                finish();
                m_draft = draftFromTitle(m_patterns, title.captured(1), m_category);
                continue;
            }
            const QRegularExpressionMatch heading = m_patterns.heading.match(line);
            if (heading.hasMatch()) {
                finish();
                if (numbered)
                    m_category = heading.captured(1);
                else
                    m_draft = draftFromTitle(m_patterns, heading.captured(1), m_category);
                continue;
            }
            if (m_draft)
                m_body.append(line);
        }
        finish();

        if (m_entries.isEmpty())
            throw LibraryError::invalid(QStringLiteral("没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。"));
        ImportBatch batch;
        batch.entries.reserve(m_entries.size());
        for (const EntryDraft& draft : std::as_const(m_entries)) {
            try {
                batch.entries.append(draft.validated());
            } catch (const LibraryError& error) {
                throw LibraryError::invalid(refusalNaming(TextRules::trimmed(draft.title), error.payload()));
            }
        }
        batch.collectionTitle = m_collectionTitle;
        return batch;
    }

private:
    void finish()
    {
        if (!m_draft)
            return;
        QStringList kept;
        for (const QString& line : std::as_const(m_body)) {
            const QString trimmed = TextRules::trimmedWhiteSpace(line);
            if (!trimmed.isEmpty() && trimmed != u"---")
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
    QList<EntryDraft> m_entries;
    std::optional<EntryDraft> m_draft;
    QStringList m_body;
    QString m_collectionTitle = QStringLiteral("导入的阅读笔记");
    QString m_category = EntryDraft::defaultCategory();
};

}

namespace LibraryImport {

ImportBatch decode(QByteArrayView bytes)
{
    QJsonValue value;
    try {
        value = LibraryJSON::parse(bytes);
    } catch (const DescribedError&) {
        throw LibraryError::invalid(jsonMessage());
    }
    try {
        return ImportBatch::fromJson(value);
    } catch (const DescribedError&) {
    }
    if (value.isArray()) {
        try {
            ImportBatch batch;
            const QJsonArray drafts = value.toArray();
            batch.entries.reserve(drafts.size());
            for (const QJsonValue& draft : drafts)
                batch.entries.append(EntryDraft::fromJson(draft));
            return batch;
        } catch (const DescribedError&) {
        }
    }
    throw LibraryError::invalid(jsonMessage());
}

ImportBatch parseMarkdown(const QString& text)
{
    return MarkdownParser().parse(text);
}

}
