// Reading notes in the Markdown dialect: numbered bold titles or headings, each followed by its
// explanation.
#include "core/io/LibraryImport.h"

#include "core/io/CodeFence.h"
#include "core/io/NoteBody.h"
#include "core/io/NotePattern.h"
#include "core/io/NoteTitleReader.h"
#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

#include <QRegularExpression>

#include <optional>

namespace {

struct MarkdownPatterns {
    const QRegularExpression numberedTitle = notePattern(QStringLiteral("^\\s*\\d+[.、]\\s+\\*\\*(.+?)\\*\\*\\s*$"));
    const QRegularExpression heading = notePattern(QStringLiteral("^#{2,4}\\s+(.+)$"));
    const QRegularExpression titleSplit = notePattern(QStringLiteral("^(.+?)[（(]([^）)]+)[）)]$"));

    // The patterns' matches, asked only of lines that can match: most lines are neither, and a look at
    // their first characters costs far less than the pattern. No value when the line does not match.
    std::optional<QRegularExpressionMatch> numberedTitleIn(const QString& line) const
    {
        qsizetype i = 0;
        while (i < line.size() && TextRules::isWhiteSpace(line.at(i).unicode()))
            ++i;
        if (i == line.size())
            return {};
        char32_t first = line.at(i).unicode();
        if (QChar::isHighSurrogate(first) && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
            first = QChar::surrogateToUcs4(line.at(i), line.at(i + 1));
        if (!QChar::isDigit(first) || !line.contains(QStringLiteral("**")))
            return {};
        return matched(numberedTitle, line);
    }
    std::optional<QRegularExpressionMatch> headingIn(const QString& line) const
    {
        if (!line.startsWith(QStringLiteral("##")))
            return {};
        return matched(heading, line);
    }

private:
    static std::optional<QRegularExpressionMatch> matched(const QRegularExpression& pattern, const QString& line)
    {
        QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            return {};
        return match;
    }
};

// A line of the text and its number as an editor counts lines (CR LF ends one line).
struct NoteLine {
    QString text;
    qsizetype number;
};

// Splits at every line-break character; CR LF therefore yields an empty line between the two.
QList<NoteLine> splitLines(const QString& text)
{
    QList<NoteLine> lines;
    qsizetype start = 0;
    qsizetype number = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (TextRules::isLineBreak(c.unicode())) {
            lines.append({text.mid(start, i - start), number});
            if (c != u'\r' || i + 1 == text.size() || text.at(i + 1) != u'\n')
                ++number;
            start = i + 1;
        }
    }
    lines.append({text.mid(start), number});
    return lines;
}

// The text of a heading without a closing run of "#" after white space; empty for a heading of
// nothing but white space or number signs.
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
    return text;
}

// A numbered title is all that follows its number: the bold that holds it, white space inside the bold
// aside ("1. **\u3000熵 **"); nothing when the bold holds nothing else.
QString afterNumber(const QRegularExpressionMatch& numbered)
{
    const QString inner = TextRules::trimmedWhiteSpace(numbered.captured(1));
    return inner.isEmpty() ? QString() : QStringLiteral("**") + inner + QStringLiteral("**");
}

// Only Latin letters make an English name: "熵（Entropy）" and "边际效用（MU）" name one,
// "第二章 消费与要求（消费者角度）" and "甲 (乙) (丙)" are titles as a whole.
bool isEnglishName(const QString& text)
{
    bool latin = false;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            return false;
        case QChar::Script_Latin:
            latin = latin || QChar::isLetter(c);
            break;
        default:
            break;
        }
    }
    return latin;
}

// An entry read so far, with the line its title stands on: an entry without a title is named by it.
struct ReadEntry {
    EntryDraft draft;
    qsizetype line;
    QString written;
};

class MarkdownReader {
public:
    NoteReading read(const QString& text)
    {
        const QList<NoteLine> lines = splitLines(text);
        const bool numbered = usesNumberedTitles(lines);

        CodeFence fence;
        for (const NoteLine& line : lines) {
            // Code is body text, whatever it looks like.
            const CodeFence::Line kind = fence.take(line.text);
            if (kind != CodeFence::Line::Text) {
                body(line.text, kind);
                continue;
            }
            if (line.text.startsWith(QStringLiteral("# "))) {
                m_collectionTitle = m_titles.read(headingText(line.text.mid(2))).text;
                continue;
            }
            if (const auto title = m_patterns.numberedTitleIn(line.text)) {
                openEntry(afterNumber(*title), line);
                continue;
            }
            const auto heading = m_patterns.headingIn(line.text);
            const QString headingTitle = heading ? headingText(heading->captured(1)) : QString();
            if (headingTitle.isEmpty()) {
                body(line.text, kind);
                continue;
            }
            // A heading that holds a numbered bold title is that title, whichever the style.
            if (const auto numberedHeading = m_patterns.numberedTitleIn(headingTitle)) {
                openEntry(afterNumber(*numberedHeading), line);
            } else if (numbered) {
                finish();
                closeCategory();
                m_category = m_titles.read(headingTitle).text;
                m_openCategory = true;
            } else {
                openEntry(headingTitle, line);
            }
        }
        finish();
        closeCategory();

        if (m_entries.isEmpty())
            throw LibraryError::invalid(QStringLiteral("没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。"));
        ImportBatch batch;
        batch.entries.reserve(m_entries.size());
        for (const ReadEntry& entry : std::as_const(m_entries)) {
            try {
                batch.entries.append(entry.draft.validated());
            } catch (const LibraryError& error) {
                m_reading.refused.append(
                    {TextRules::trimmed(entry.draft.title), error.payload(), entry.line, entry.written});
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
    bool usesNumberedTitles(const QList<NoteLine>& lines) const
    {
        CodeFence fence;
        for (const NoteLine& line : lines) {
            if (fence.take(line.text) == CodeFence::Line::Text && m_patterns.numberedTitleIn(line.text))
                return true;
        }
        return false;
    }

    // Closes the entry being read and opens one under `rawTitle`, written on `line`.
    void openEntry(const QString& rawTitle, const NoteLine& line)
    {
        finish();
        m_openCategory = false;
        m_draft = ReadEntry{draftFromTitle(rawTitle), line.number, TextRules::trimmedWhiteSpace(line.text)};
        m_titleSeen = true;
    }

    // The plain text of the title; a bracketed end is its English name.
    EntryDraft draftFromTitle(const QString& rawTitle) const
    {
        const NoteTitleReader::Title title = m_titles.read(rawTitle);

        EntryDraft draft;
        draft.category = m_category;
        draft.kind = EntryKind::Concept;
        draft.sourceURL = title.webLink;
        const QRegularExpressionMatch match = m_patterns.titleSplit.match(title.text);
        if (match.hasMatch() && match.hasCaptured(1) && match.hasCaptured(2) && isEnglishName(match.captured(2))) {
            draft.title = TextRules::trimmedWhiteSpace(match.captured(1));
            draft.english = match.captured(2);
        } else {
            draft.title = title.text;
        }
        return draft;
    }

    // A line that is neither a title nor a collection title: the open entry's, or unread.
    void body(const QString& line, CodeFence::Line kind)
    {
        if (m_draft)
            m_body.append(line, kind);
        else if (NoteBody::carriesText(line, kind))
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
        const NoteBody::Text text = m_body.take();
        EntryDraft& draft = m_draft->draft;
        draft.summary = text.summary;
        draft.analogy = text.explanation;
        draft.sourceExcerpt = text.excerpt;
        draft.sourceTitle = m_collectionTitle;
        m_entries.append(std::move(*m_draft));
        m_draft.reset();
    }

    const MarkdownPatterns m_patterns{};
    const NoteTitleReader m_titles;
    NoteReading m_reading;
    QList<ReadEntry> m_entries;
    std::optional<ReadEntry> m_draft;
    NoteBody m_body;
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
