#include "ui/common/TextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace TextLines {

Wrapped wrap(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    Wrapped result;
    if (text.isEmpty())
        return result;
    width = std::max<qreal>(1, width);
    // One paragraph: the text's line breaks become forced breaks of the layout (same length).
    QString paragraph = text;
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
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

qreal height(const QFont& font, qsizetype lines, qreal spacing)
{
    if (lines <= 0)
        return 0;
    return lines * QFontMetricsF(font).height() + (lines - 1) * spacing;
}

}
