/*
 * Paints one frame of the spinner. Each spoke's opacity comes from how many steps it lies behind
 * `step`, so a caller that advances `step` on a timer makes the ring turn.
 */
#include "ui/common/Spinner.h"

#include <QPainter>

namespace Spinner {

void paint(QPainter& painter, QPointF centre, qreal diameter, int step, QColor colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    // The spokes' width keeps the loading view's proportions (2.2 pixels on a ring of 22).
    const qreal width = std::max<qreal>(1.6, diameter / 10.0);
    for (int i = 0; i < spokes; ++i) {
        // Age 0 is the spoke at `step`, which is opaque. With step 3, spoke 2 has age 1 and spoke
        // 4 has age 11, with alpha 0.25, the faintest.
        const int age = (step - i + spokes) % spokes;
        colour.setAlphaF(1.0 - 0.75 * age / (spokes - 1));
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -diameter / 2.0 + 1), QPointF(0, -diameter / 4.0));
        painter.restore();
    }
    painter.restore();
}

}
