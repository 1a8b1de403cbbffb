/*
 * Draws the button's text centred in its palette colour, fainter while pressed or disabled, and
 * sizes itself to that text plus a margin for the focus ring.
 */
#include "ui/shell/PlainTextButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"

#include <QPainter>

namespace {

// Space in pixels between the text and each edge of the widget; the focus ring is drawn in it.
constexpr int ringMargin = 3;

}

PlainTextButton::PlainTextButton(const QString& text, const QFont& font, Palette::Role color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(text);
    setFont(font);
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // For example, text 40 wide and 17 high gives a size hint of 46 by 23, with 3 pixels on every
    // side.
    return QSize(metrics.horizontalAdvance(text()), metrics.height()) + QSize(2 * ringMargin, 2 * ringMargin);
}

void PlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Palette::color(m_color);
    // Pressed is checked before disabled, so a pressed button is drawn at 0.6 opacity and a
    // disabled one at 0.4.
    if (isDown())
        color.setAlphaF(0.6);
    else if (!isEnabled())
        color.setAlphaF(0.4);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
}
