/*
 * Paints a button from its stored symbol and palette role on every paint, so the setters only
 * store a value and repaint. The colour is looked up from the palette at paint time, then changed
 * for the disabled or pressed state.
 */
#include "ui/common/SymbolButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString& symbol, int box, Palette::Role color, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_box(box), m_color(color)
{
    setFixedSize(box, box);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    PlainToolTip::setAccessibleName(this, toolTip);
    PlainToolTip::set(this, toolTip);
}

void SymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolButton::setColor(Palette::Role color)
{
    m_color = color;
    update();
}

QSize SymbolButton::sizeHint() const
{
    return {m_box, m_box};
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = Palette::color(m_color);
    // Disabled takes precedence over pressed. A disabled button is only faded; a pressed one is
    // drawn darker, by a factor of 130.
    if (!isEnabled())
        color.setAlphaF(0.4);
    else if (isDown())
        color = color.darker(130);
    Symbols::paint(painter, QRectF(rect()), m_symbol, color);
    // The ring is painted after the symbol, so it lies on top. Its radius is half the box, and the
    // button is fixed to box by box, so the ring is a circle.
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), m_box / 2.0);
}
