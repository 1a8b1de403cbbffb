#include "ui/common/TextLines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace TextLines {

namespace {

// One paragraph: the text's line breaks become forced breaks of the layout (same length).
void prepare(QTextLayout& layout, const QString& text)
{
    QString paragraph = text;
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(paragraph);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

}

Wrapped wrap(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    Wrapped result;
    if (text.isEmpty())
        return result;
    width = std::max<qreal>(1, width);
    QTextLayout layout(QString(), font);
    prepare(layout, text);
    layout.beginLayout();
    int lastStart = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (maximumLines > 0 && result.lines.size() == maximumLines) {
            result.elided = true;
            break;
        }
        lastStart = line.textStart();
        QString shown = text.mid(line.textStart(), line.textLength());
        // The break itself is not drawn: a line's own line break and the spaces it was wrapped at.
        while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        result.lines.append(shown);
    }
    layout.endLayout();
    if (result.elided && !result.lines.isEmpty()) {
        QString rest = text.mid(lastStart);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        result.lines.last() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return result;
}

namespace {

// Lays `text` out in lines of `width` and gives the first line's natural width; `more` tells whether
// a second line followed.
qreal firstLine(const QString& text, const QFont& font, qreal width, bool& more)
{
    QTextLayout layout(QString(), font);
    prepare(layout, text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    const qreal natural = line.naturalTextWidth();
    QTextLine next = layout.createLine();
    more = next.isValid();
    if (more)
        next.setLineWidth(width);
    layout.endLayout();
    return natural;
}

}

qreal oneLineWidth(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return 0;
    bool more = false;
    // Wider than any window: only a line break ends this line before the text does.
    const qreal natural = firstLine(text, font, 1e6, more);
    if (more)
        return std::numeric_limits<qreal>::infinity();
    if (!text.back().isSpace()) {
        // The text wraps between any two characters once it is wider than the line, unless it is a
        // single character (one grapheme).
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        return graphemes.toNextBoundary() >= text.size() ? 0 : natural;
    }
    // Spaces at the end hang past the line's end, some of them, by rules of their own (tabs, no-break
    // spaces): search the narrowest width in 1/64 pixels, as the layout measures. Titles rarely end so.
    qint64 low = 64;  // `wrap` lays out at least 1 pixel wide
    firstLine(text, font, 1, more);
    if (!more)
        return 0;
    qint64 high = qint64(std::ceil(natural * 64));
    while (low + 1 < high) {
        const qint64 middle = (low + high) / 2;
        firstLine(text, font, qreal(middle) / 64, more);
        (more ? low : high) = middle;
    }
    return qreal(high) / 64;
}

qreal height(const QFont& font, qsizetype lines, qreal spacing)
{
    if (lines <= 0)
        return 0;
    return lines * QFontMetricsF(font).height() + (lines - 1) * spacing;
}

}
