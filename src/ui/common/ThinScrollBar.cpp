/*
 * Keeps QScrollBar's behaviour and its style's geometry but replaces all of its painting with one
 * rounded handle. It narrows the hinted cross size to `thickness` pixels. Hover is tracked in the
 * enter and leave events and changes only the handle's opacity, as dragging does.
 */
#include "ui/common/ThinScrollBar.h"

#include "ui/theme/Palette.h"

#include <QPainter>
#include <QStyleOptionSlider>

ThinScrollBar::ThinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_Hover);
}

QSize ThinScrollBar::sizeHint() const
{
    const QSize hint = QScrollBar::sizeHint();
    // Only the cross size is replaced; the length along the bar stays the one the style hints.
    return orientation() == Qt::Vertical ? QSize(thickness, hint.height()) : QSize(hint.width(), thickness);
}

void ThinScrollBar::paintEvent(QPaintEvent*)
{
    // With nothing to scroll, when the maximum is not above the minimum, the bar paints nothing at
    // all.
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle where the style places the slider, so that dragging it feels right; the arrows'
    // places stay clickable but are not drawn.
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const qreal inset = 2.5;
    // The handle is inset 2.5 pixels from both long edges and 1 pixel at each end of the style's
    // slider rectangle. On a 10-pixel bar, that leaves 5 pixels across.
    const QRectF rect = orientation() == Qt::Vertical ? QRectF(inset, slider.top() + 1, width() - 2 * inset, slider.height() - 2)
                                                      : QRectF(slider.left() + 1, inset, slider.width() - 2, height() - 2 * inset);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Palette::secondary();
    // Dragging takes precedence over hover, giving alpha 0.75, then 0.6, else 0.4.
    color.setAlphaF(isSliderDown() ? 0.75 : m_hovered ? 0.6 : 0.4);
    // A radius of half the shorter side rounds the ends fully, giving a pill shape.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void ThinScrollBar::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QScrollBar::enterEvent(event);
}

void ThinScrollBar::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QScrollBar::leaveEvent(event);
}
