// Reading notes: JSON batches and the Markdown dialect.
#include "core/io/LibraryImport.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/TextRules.h"

#include <QJsonArray>
#include <QRegularExpression>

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
        for (const QString& line : lines) {
            if (m_patterns.numberedTitle.match(line).hasMatch()) {
                numbered = true;
                break;
            }
        }

        for (const QString& line : lines) {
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
        for (const EntryDraft& draft : std::as_const(m_entries))
            batch.entries.append(draft.validated());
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
