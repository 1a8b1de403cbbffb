/*
 * Draws the icon-only button itself. The constructor fixes the 30 by 30 size, gives it tab-only
 * focus, sets the hand cursor and sets the label. Each paint then picks the colour from the active
 * flag and the enabled and pressed state, draws the symbol centred, and adds the focus ring when
 * FocusRing reports it shown.
 */
#include "ui/common/QuietIconButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QPainter>

namespace {

constexpr int symbolFontSize = 15;
constexpr double disabledOpacity = 0.4;

}

QuietIconButton::QuietIconButton(const QString& symbol, const QString& label, bool active, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_active(active)
{
    setFixedSize(side, side);
    // Tab focus only: a mouse click does not give it keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    setLabel(label);
}

void QuietIconButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void QuietIconButton::setLabel(const QString& label)
{
    m_label = label;
    PlainToolTip::setAccessibleName(this, label);
    PlainToolTip::set(this, label);
}

void QuietIconButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

QSize QuietIconButton::sizeHint() const
{
    return {side, side};
}

void QuietIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = m_active ? Palette::accent() : Palette::secondary();
    // Disabled takes precedence over pressed, so a disabled button is only faded and never
    // darkened. A pressed one is drawn with darker(130), its value divided by 1.3.
    if (!isEnabled())
        color.setAlphaF(disabledOpacity);
    else if (isDown())
        color = color.darker(130);
    const int box = Symbols::boxForFont(symbolFontSize);
    // The symbol's square is centred in the button: with side 30 and a box of 20, it starts at 5,
    // 5.
    Symbols::paint(painter, QRectF((width() - box) / 2.0, (height() - box) / 2.0, box, box), m_symbol, color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 6);
}
