/*
 * Paints a fixed-size symbol button, darkened while pressed and with a round focus ring.
 */
#include "ui/list/SymbolButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString& symbol, int box, Palette::Role color, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_box(box), m_color(color)
{
    setFixedSize(box, box);
    setFocusPolicy(Qt::TabFocus);
    PlainText::setToolTip(this, label);
    setAccessibleName(label);
    setPointingHand(this);
}

QSize SymbolButton::sizeHint() const
{
    return {m_box, m_box};
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = Palette::color(m_color);
    // A pressed button draws its palette colour 30% darker.
    if (isDown())
        color = color.darker(130);
    Symbols::paint(painter, QRectF(rect()), m_symbol, color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), m_box / 2.0);
}
