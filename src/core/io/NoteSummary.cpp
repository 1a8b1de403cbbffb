#include "core/io/NoteSummary.h"

#include "core/io/BoldPairs.h"
#include "core/io/CommonMarkTree.h"
#include "core/io/InlineText.h"
#include "core/io/NoteBody.h"
#include "core/io/NotePattern.h"
#include "core/support/TextRules.h"

#include <algorithm>
#include <limits>

namespace {

// Columns of the spaces and tabs `line` begins with: a tab advances to the next multiple of four.
qsizetype indentOf(const QString& line)
{
    qsizetype columns = 0;
    for (const QChar c : line) {
        if (c == u' ')
            ++columns;
        else if (c == u'\t')
            columns += 4 - columns % 4;
        else
            break;
    }
    return columns;
}

bool isInvisibleOrSpace(QChar c)
{
    return TextRules::isWhiteSpace(c.unicode()) || c == QChar(0x200B) || c == QChar(0x2060) || c == QChar(0xFEFF);
}

// A line of text as the parser is to read it. White space that CommonMark does not count as indentation
// (U+3000, U+00A0) and invisible characters (U+200B, U+2060, U+FEFF) at its start go, with the spaces
// and tabs among them: a list marker or quote after them is read as one.
QString readable(const QString& line)
{
    qsizetype start = 0;
    bool unusual = false;
    while (start < line.size() && isInvisibleOrSpace(line.at(start))) {
        unusual = unusual || (line.at(start) != u' ' && line.at(start) != u'\t');
        ++start;
    }
    return unusual ? line.mid(start) : line;
}

// Rows this wide are no table of notes; cmark-gfm would take time in the square of their cells.
constexpr qsizetype widestTableRow = 256;

// `line` with `columns` columns of its indentation taken away (all of it when it has fewer).
QString dedented(const QString& line, qsizetype columns)
{
    qsizetype taken = 0;
    qsizetype i = 0;
    while (i < line.size() && taken < columns && (line.at(i) == u' ' || line.at(i) == u'\t')) {
        taken += line.at(i) == u'\t' ? 4 - taken % 4 : 1;
        ++i;
    }
    // A tab that went past the columns leaves the rest of its width as spaces.
    return QString(qMax<qsizetype>(0, taken - columns), u' ') + line.mid(i);
}

QString firstCodeLine(cmark_node* block)
{
    const QString code = QString::fromUtf8(cmark_node_get_literal(block));
    for (const QString& line : code.split(QLatin1Char('\n'))) {
        const QString text = InlineText::trimmedVisible(line);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// The cells of a table's first row as text, joined by " / ".
QString firstRow(cmark_node* table)
{
    QStringList cells;
    cmark_node* row = cmark_node_first_child(table);
    for (cmark_node* cell = row ? cmark_node_first_child(row) : nullptr; cell; cell = cmark_node_next(cell)) {
        QStringList texts;
        for (const InlineText::Line& line : InlineText::of(cell).lines)
            texts.append(line.text);
        const QString text = InlineText::trimmedVisible(texts.join(QLatin1Char(' ')));
        if (!text.isEmpty())
            cells.append(text);
    }
    return cells.join(QStringLiteral(" / "));
}

// HTML blocks that hold no text to read: comments, declarations, processing instructions, and the
// elements whose content is code or styles.
bool holdsNoText(const QString& html)
{
    const QString start = TextRules::trimmedWhiteSpace(html).left(10).toLower();
    if (start.startsWith(u"<!") || start.startsWith(u"<?"))
        return true;
    for (const char* name : {"<script", "<style", "<pre", "<textarea"}) {
        const QLatin1String opening(name);
        const QChar after = start.size() > opening.size() ? start.at(opening.size()) : QChar(u' ');
        if (start.startsWith(opening) && (after == u'>' || after.isSpace()))
            return true;
    }
    return false;
}

}

NoteSummary::NoteSummary()
    // Images alone, each perhaps inside a link, with balanced parentheses in their targets (also
    // targets with spaces, which CommonMark does not read as images); or an HTML image element.
    : m_imagesAlone(notePattern(QStringLiteral(
          "^\\s*(?:(?:!\\[[^\\[\\]]*\\](?:\\((?:[^()]|\\([^()]*\\))*\\)|\\[[^\\[\\]]*\\])"
          "|\\[\\s*!\\[[^\\[\\]]*\\]\\((?:[^()]|\\([^()]*\\))*\\)\\s*\\]\\((?:[^()]|\\([^()]*\\))*\\)"
          "|<[iI][mM][gG]\\s[^<>]*>)\\s*)+$")))
{
}

bool NoteSummary::holdsText(const QString& outsideImages) const
{
    if (InlineText::trimmedVisible(outsideImages).isEmpty())
        return false;
    // Images not read as such begin with "!" or "<".
    const bool mayBeImages = outsideImages.contains(u'!') || outsideImages.contains(u'<');
    return !mayBeImages || !m_imagesAlone.match(outsideImages).hasMatch();
}

// The lines as one Markdown text, without the indentation its lines of text share: the lines under a
// numbered title are often indented as its list item's, which would make them code on their own.
// Fences, code and thematic breaks do not count.
NoteSummary::Markdown NoteSummary::markdownOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const
{
    QStringList prepared;
    prepared.reserve(lines.size());
    qsizetype common = std::numeric_limits<qsizetype>::max();
    bool readTables = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].count(u'|') > widestTableRow)
            readTables = false;
        if (kinds[i] != CodeFence::Line::Text) {
            prepared.append(lines[i]);
            continue;
        }
        prepared.append(readableText(lines[i]));
        if (NoteBody::carriesText(prepared.last(), kinds[i]))
            common = qMin(common, indentOf(prepared.last()));
    }
    if (common > 0 && common != std::numeric_limits<qsizetype>::max()) {
        for (QString& line : prepared)
            line = dedented(line, common);
    }
    return {prepared.join(QLatin1Char('\n')).toUtf8(), readTables};
}

QString NoteSummary::readableText(const QString& line) const
{
    return readable(BoldPairs::removed(m_wikiLinks.shown(line), NoteBody::labels()));
}

QString NoteSummary::firstLineAsWritten(const QStringList& lines, const QList<CodeFence::Line>& kinds) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (kinds[i] != CodeFence::Line::Text)
            return {};
        const QString line = readableText(lines[i]);
        const QString text = TextRules::trimmedWhiteSpace(line);
        if (text.isEmpty())
            continue;
        // A paragraph begins here, whatever follows, unless the line is indented as code, starts with
        // what may mark another block (any ASCII character but a letter: "#", ">", "-", "1.", "|", …),
        // or heads a table.
        const char16_t first = text.front().unicode();
        const bool asciiLetter = (first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z');
        if (indentOf(line) >= 4 || (first < 0x80 && !asciiLetter) || !InlineText::readsAsWritten(text)
            || InlineText::trimmedVisible(text).isEmpty())
            return {};
        if (i + 1 < lines.size()) {
            const QString next = TextRules::trimmedWhiteSpace(lines[i + 1]);
            if (!next.isEmpty() && std::all_of(next.cbegin(), next.cend(), [](QChar c) {
                    return c == u'|' || c == u':' || c == u'-' || TextRules::isWhiteSpace(c.unicode());
                }))
                return {};
        }
        return InlineText::trimmedVisible(text);
    }
    return {};
}

QString NoteSummary::of(const QStringList& lines, const QList<CodeFence::Line>& kinds) const
{
    const QString asWritten = firstLineAsWritten(lines, kinds);
    return asWritten.isEmpty() ? parsedOf(lines, kinds) : asWritten;
}

QString NoteSummary::parsedOf(const QStringList& lines, const QList<CodeFence::Line>& kinds) const
{
    const Markdown markdown = markdownOf(lines, kinds);
    const CommonMarkTree tree(markdown.text,
                              markdown.readTables ? CommonMarkTree::Tables::Read : CommonMarkTree::Tables::Ignored);
    QString fallback;
    CommonMarkWalk walk(tree.root());
    while (walk.next()) {
        if (!walk.entering())
            continue;
        cmark_node* node = walk.node();
        if (CommonMarkTree::isTable(node)) {
            walk.skipChildren();
            if (fallback.isEmpty())
                fallback = firstRow(node);
            continue;
        }
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            walk.skipChildren();
            for (const InlineText::Line& line : InlineText::of(node).lines) {
                if (holdsText(line.outsideImages))
                    return InlineText::trimmedVisible(line.text);
                if (fallback.isEmpty())
                    fallback = InlineText::trimmedVisible(line.firstImage);
            }
            break;
        case CMARK_NODE_CODE_BLOCK:
            walk.skipChildren();
            if (fallback.isEmpty())
                fallback = firstCodeLine(node);
            break;
        case CMARK_NODE_HTML_BLOCK: {
            walk.skipChildren();
            const QString html = QString::fromUtf8(cmark_node_get_literal(node));
            if (holdsNoText(html))
                break;
            for (const QString& written : html.split(QLatin1Char('\n'))) {
                const InlineText::Line line = InlineText::ofLine(written).lines.value(0);
                if (holdsText(line.outsideImages))
                    return InlineText::trimmedVisible(line.text);
            }
            break;
        }
        case CMARK_NODE_FOOTNOTE_DEFINITION:
        case CMARK_NODE_THEMATIC_BREAK:
            walk.skipChildren();
            break;
        default:
            // The document, block quotes, lists and their items hold blocks to read.
            break;
        }
    }
    return fallback;
}
