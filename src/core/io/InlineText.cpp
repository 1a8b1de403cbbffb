#include "core/io/InlineText.h"

#include "core/io/CommonMarkTree.h"
#include "core/model/EntryDraft.h"
#include "core/support/TextRules.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

QString literalOf(cmark_node* node)
{
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

bool isInvisible(char16_t c)
{
    return c == 0x200B || c == 0x2060 || c == 0xFEFF;
}

// The elements of HTML (with a few old ones notes still use): only their tags are markup. Other
// words in angle brackets are text, as in "std::vector<int>", "#include <iostream>" or "Option<T>".
constexpr std::string_view htmlElements[] = {
    "a", "abbr", "acronym", "address", "area", "article", "aside", "audio", "b", "base", "basefont", "bdi", "bdo",
    "big", "blink", "blockquote", "body", "br", "button", "canvas", "caption", "center", "cite", "code", "col",
    "colgroup", "data", "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em", "embed",
    "fieldset", "figcaption", "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
    "h6", "head", "header", "hgroup", "hr", "html", "i", "iframe", "img", "input", "ins", "kbd", "label", "legend",
    "li", "link", "main", "map", "mark", "marquee", "math", "menu", "meta", "meter", "nav", "nobr", "noscript",
    "object", "ol", "optgroup", "option", "output", "p", "param", "picture", "pre", "progress", "q", "rp", "rt",
    "ruby", "s", "samp", "script", "search", "section", "select", "slot", "small", "source", "span", "strike",
    "strong", "style", "sub", "summary", "sup", "svg", "table", "tbody", "td", "template", "textarea", "tfoot", "th",
    "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var", "video", "wbr"};

// Whether inline HTML as written is markup: a comment, a declaration, a processing instruction, or the
// tag of an element of HTML.
bool isMarkup(const QString& html)
{
    if (html.startsWith(u"<!") || html.startsWith(u"<?"))
        return true;
    std::string name;
    for (qsizetype i = html.startsWith(u"</") ? 2 : 1; i < html.size(); ++i) {
        const char16_t c = html.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'))
            break;
        name += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return std::binary_search(std::begin(htmlElements), std::end(htmlElements), std::string_view(name));
}

// A paragraph's text may start with any of these without changing what it means, and CommonMark
// counts it as white space beside a delimiter run, so emphasis at the start still opens.
constexpr char16_t paragraphStart = 0x00A0;

}

InlineText InlineText::of(cmark_node* block)
{
    InlineText read;
    read.lines.append(Line{});
    // Inside an image everything is its alt text: `image` is the image being read, null outside.
    cmark_node* image = nullptr;
    QString alt;
    const auto append = [&](const QString& text) {
        if (image) {
            alt += text;
        } else {
            read.lines.last().text += text;
            read.lines.last().outsideImages += text;
        }
    };
    const auto breakLine = [&] {
        if (image)
            alt += u' ';
        else
            read.lines.append(Line{});
    };
    CommonMarkWalk walk(block);
    walk.next();  // the block itself
    while (walk.next() && walk.node() != block) {
        cmark_node* node = walk.node();
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            append(literalOf(node));
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            breakLine();
            break;
        case CMARK_NODE_HTML_INLINE: {
            // Words in angle brackets may run over lines as a tag does: each line break ends a line.
            const QString html = literalOf(node);
            if (isMarkup(html))
                break;
            const QStringList pieces = html.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    breakLine();
                append(pieces[i]);
            }
            break;
        }
        case CMARK_NODE_LINK:
            if (walk.entering() && read.webLink.isEmpty()) {
                const QString target = QString::fromUtf8(cmark_node_get_url(node));
                if (EntryDraft::isWebLink(target))
                    read.webLink = target;
            }
            break;
        case CMARK_NODE_IMAGE:
            if (walk.entering() && !image) {
                image = node;
                alt.clear();
            } else if (!walk.entering() && node == image) {
                image = nullptr;
                Line& line = read.lines.last();
                line.text += alt;
                if (line.firstImage.isEmpty())
                    line.firstImage = alt.isEmpty() ? QString::fromUtf8(cmark_node_get_url(node)) : alt;
            }
            break;
        default:
            // Emphasis gives its children; footnote references give nothing.
            break;
        }
    }
    return read;
}

InlineText InlineText::ofLine(const QString& markdown)
{
    if (!readsAsWritten(markdown))
        return parsedLine(markdown);
    InlineText read;
    read.lines.append(Line{markdown, markdown, {}});
    return read;
}

InlineText InlineText::parsedLine(const QString& markdown)
{
    const CommonMarkTree tree((QString(paragraphStart) + markdown).toUtf8());
    cmark_node* paragraph = cmark_node_first_child(tree.root());
    if (!paragraph)
        return {};
    InlineText read = of(paragraph);
    QString& first = read.lines.first().text;
    if (first.startsWith(paragraphStart)) {
        first.remove(0, 1);
        read.lines.first().outsideImages.remove(0, 1);
    }
    return read;
}

QString InlineText::trimmedVisible(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return isInvisible(c.unicode()) || TextRules::isWhiteSpace(c.unicode()); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool InlineText::readsAsWritten(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'*':
        case u'_':
        case u'`':
        case u'[':
        case u']':
        case u'<':
        case u'&':
        case u'\\':
        case u'\0':
            return false;
        default:
            break;
        }
    }
    return true;
}
