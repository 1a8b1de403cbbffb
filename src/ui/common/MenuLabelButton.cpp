/*
 * A tool button that opens its menu on press and paints itself: an optional label, then a symbol,
 * in a palette colour, with a focus ring after keyboard focus. The setters store state and request
 * a relayout or repaint. sizeHint and paintEvent measure the text width and the symbol box the
 * same way, so the content painted centred fits the size asked for, unless a fixed frame replaces
 * that size.
 */
#include "ui/common/MenuLabelButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/ThemeColors.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// Gap between the label's text and the symbol; counted only when there is a label.
constexpr int labelSpacing = 4;

}

MenuLabelButton::MenuLabelButton(const QString& symbol, const QFont& font, Palette::Role color, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_font(font), m_color(color)
{
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(font);
    setPointingHand(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuLabelButton::setLabel(const QString& label)
{
    // An unchanged label returns early, so the accessible name is not set again and no relayout is
    // requested.
    if (label == m_label)
        return;
    m_label = label;
    PlainToolTip::setAccessibleName(this, m_namePrefix + label);
    updateGeometry();
    update();
}

void MenuLabelButton::setNamePrefix(const QString& prefix)
{
    m_namePrefix = prefix;
    // Only the accessible name changes: the prefix is not painted, so the size stays as it is.
    PlainToolTip::setAccessibleName(this, m_namePrefix + m_label);
}

void MenuLabelButton::setFrame(QSize frame)
{
    m_frame = frame;
    updateGeometry();
}

void MenuLabelButton::setPressedFades(bool fades)
{
    m_pressedFades = fades;
    update();
}

void MenuLabelButton::setFocusRingRadius(qreal radius)
{
    m_ringRadius = radius;
    update();
}

void MenuLabelButton::setMenu(QMenu* menu)
{
    // Applies the window theme colours to the menu before QToolButton takes it.
    ThemeColors::applyWindowColors(menu);
    QToolButton::setMenu(menu);
}

QSize MenuLabelButton::sizeHint() const
{
    // A valid frame (both sides non-negative) replaces the content size entirely.
    if (m_frame.isValid())
        return m_frame;
    const QFontMetricsF metrics(m_font);
    const int box = Symbols::boxForFont(m_font.pixelSize());
    const qreal text = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label) + labelSpacing;
    // E.g. a label advance of 30.4 plus the 4-pixel gap gives 34.4, rounded up to 35, plus the
    // symbol box; the height is the larger of the box and the rounded-up font height.
    return {int(std::ceil(text)) + box, std::max(box, int(std::ceil(metrics.height())))};
}

QSize MenuLabelButton::minimumSizeHint() const
{
    return sizeHint();
}

void MenuLabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Palette::color(m_color);
    // Disabled fades to 40 %; a press fades to 60 % when setPressedFades is on, otherwise it
    // darkens the colour with darker(130).
    if (!isEnabled())
        color.setAlphaF(0.4);
    else if (isDown() && m_pressedFades)
        color.setAlphaF(0.6);
    else if (isDown())
        color = color.darker(130);
    const QFontMetricsF metrics(m_font);
    const int box = Symbols::boxForFont(m_font.pixelSize());
    const qreal textWidth = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label) + labelSpacing;
    // Text and symbol are centred as one block; in a wider frame the extra space is split on both
    // sides, and in a narrower one x goes negative.
    qreal x = (width() - (textWidth + box)) / 2.0;
    if (!m_label.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QPointF(x, (height() - metrics.height()) / 2.0 + metrics.ascent()), m_label);
        x += textWidth;
    }
    Symbols::paint(painter, QRectF(x, (height() - box) / 2.0, box, box), m_symbol, color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), m_ringRadius);
}
