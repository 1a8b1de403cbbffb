#include "ui/common/TextBlock.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

// The lines of the text at one width: each line's text range and the elided text of the last shown
// line when the text goes on beyond it.
struct TextBlock::Layout {
    struct Line {
        int start = 0;
        int length = 0;
        qreal width = 0;
    };
    QList<Line> lines;
    QString elidedLast;
    bool elided = false;
    qreal height = 0;
};

TextBlock::TextBlock(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void TextBlock::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextBlock::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    updateGeometry();
    update();
}

void TextBlock::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    updateGeometry();
    update();
}

void TextBlock::setColor(Palette::Role color)
{
    m_color = color;
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

TextBlock::Layout TextBlock::layout(int width) const
{
    Layout result;
    const QFontMetricsF metrics(font());
    const qreal lineHeight = metrics.height();
    if (m_text.isEmpty()) {
        result.height = 0;
        return result;
    }
    // One paragraph: line breaks of the text become forced line breaks of the layout (same length).
    QString paragraph = m_text;
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout text(paragraph, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text.setTextOption(option);
    text.beginLayout();
    while (true) {
        QTextLine line = text.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        if (m_maximumLines > 0 && result.lines.size() == m_maximumLines) {
            result.elided = true;
            break;
        }
        result.lines.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    text.endLayout();
    if (result.elided && !result.lines.isEmpty()) {
        // The last shown line takes the rest of the text, cut to the width with "…".
        Layout::Line& last = result.lines.last();
        QString rest = m_text.mid(last.start);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        result.elidedLast = metrics.elidedText(rest, Qt::ElideRight, std::max(1, width));
        last.width = metrics.horizontalAdvance(result.elidedLast);
    }
    const qsizetype count = result.lines.size();
    result.height = count * lineHeight + std::max<qsizetype>(0, count - 1) * m_lineSpacing;
    return result;
}

int TextBlock::lineCount(int width) const
{
    return static_cast<int>(layout(width).lines.size());
}

bool TextBlock::isElided(int width) const
{
    return layout(width).elided;
}

int TextBlock::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(layout(width).height));
}

QSize TextBlock::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    const int width = std::min(natural, 400);
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return {0, static_cast<int>(std::ceil(metrics.height()))};
}

void TextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    QColor color = Palette::color(m_color);
    if (!isEnabled())
        color.setAlphaF(0.4);
    painter.setPen(color);
    const Layout lines = layout(width());
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        const Layout::Line& line = lines.lines[i];
        const bool last = i == lines.lines.size() - 1;
        QString text = last && lines.elided ? lines.elidedLast : m_text.mid(line.start, line.length);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QChar::LineSeparator))
            text.chop(1);
        qreal x = 0;
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - line.width) / 2.0;
        else if (m_alignment & Qt::AlignRight)
            x = width() - line.width;
        painter.drawText(QPointF(x, y + metrics.ascent()), text);
        y += metrics.height() + m_lineSpacing;
    }
}

void TextBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
