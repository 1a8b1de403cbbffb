/*
 * Decides when a keyboard focus ring is due, and draws it as a 2-pixel accent outline at 70 %
 * opacity.
 */
#include "ui/common/FocusRing.h"

#include "ui/theme/Palette.h"

#include <QPainter>
#include <QWidget>

namespace FocusRing {

bool isShown(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = Palette::accent();
    ring.setAlphaF(0.7);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    // Inset one pixel so that the centred 2-pixel pen stays inside rect.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

}
