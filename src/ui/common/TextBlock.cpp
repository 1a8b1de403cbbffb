/*
 * Wraps and paints its text through TextLines::wrap. It wraps afresh for every line count, elision
 * check and paint, at the width and font current at that moment. Nothing is cached, so each setter
 * only has to update the geometry and repaint. The height is the line count at a given width,
 * which lets layouts use height-for-width. The colour is resolved from the palette when painting.
 */
#include "ui/common/TextBlock.h"

#include "ui/common/PlainToolTip.h"
#include "ui/common/TextLines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TextBlock::TextBlock(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only a real name is announced: a block made empty can still become a heading before its text.
    if (!text.isEmpty())
        setAccessibleName(text);
}

void TextBlock::setText(const QString& text)
{
    // The same text again changes nothing and causes no relayout or repaint.
    if (text == m_text)
        return;
    m_text = text;
    PlainToolTip::setAccessibleName(this, text);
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
    // A negative count is clamped to 0, which wrap reads as no limit.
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

int TextBlock::lineCount(int width) const
{
    return static_cast<int>(TextLines::wrap(m_text, font(), width, m_maximumLines).lines.size());
}

bool TextBlock::isElided(int width) const
{
    return TextLines::wrap(m_text, font(), width, m_maximumLines).elided;
}

int TextBlock::heightForWidth(int width) const
{
    // The height is rounded up so the last line is never clipped. For example, 3 lines with a
    // 16-pixel line height and spacing 2 give 3·16 + 2·2 = 52.
    return static_cast<int>(std::ceil(TextLines::height(font(), lineCount(width), m_lineSpacing)));
}

QSize TextBlock::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The natural width is the whole text on one line plus a pixel, capped at 400. A long text
    // therefore asks for 400 pixels and for as many lines as that width takes.
    const int natural = static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    const int width = std::min(natural, 400);
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // A zero width lets layouts squeeze the block; the height of one line is the least it asks
    // for.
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
    const QFontMetricsF metrics(font());
    qreal y = 0;
    // The text is wrapped again at the widget's actual width, so the painted lines match
    // heightForWidth for the width the layout gave.
    for (const QString& line : TextLines::wrap(m_text, font(), width(), m_maximumLines).lines) {
        const qreal advance = metrics.horizontalAdvance(line);
        qreal x = 0;
        // Centring is checked before right alignment. Any other alignment, AlignLeft included,
        // starts every line at x = 0.
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - advance) / 2.0;
        else if (m_alignment & Qt::AlignRight)
            x = width() - advance;
        // drawText takes a baseline point, so each line's top y is moved down by the ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.height() + m_lineSpacing;
    }
}

void TextBlock::changeEvent(QEvent* event)
{
    // A font change alters every measure, so both the size hints and the drawing are redone.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
