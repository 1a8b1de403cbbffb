/*
 * Paints a rounded rectangle in the fill role and, while a stroke role is set, a one-pixel outline
 * over it in that role. setStroke repaints.
 */
#include "ui/common/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(Palette::Role fill, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius)
{
}

void RoundedPanel::setStroke(std::optional<Palette::Role> stroke)
{
    m_stroke = stroke;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With an outline, the shape is inset half a pixel, so the pen centred on the edge falls
    // inside the widget instead of being cut off.
    const QRectF box = m_stroke ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(shape, Palette::color(m_fill));
    if (m_stroke) {
        painter.setPen(QPen(Palette::color(*m_stroke), 1));
        painter.drawPath(shape);
    }
}
