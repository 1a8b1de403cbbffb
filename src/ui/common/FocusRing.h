#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The ring that self-painted controls draw while they hold the focus that the keyboard gave them
// (tabbing), not after a click or the window's first focus.
namespace FocusRing {

bool isShown(const QWidget* widget);
// Draws the ring inside `rect` with rounded corners of `radius`, in the accent colour.
void paint(QPainter& painter, const QRectF& rect, qreal radius);

}
