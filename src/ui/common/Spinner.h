#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// The turning ring of the waiting states: twelve spokes, the newest darkest, fading behind it.
namespace Spinner {

constexpr int spokes = 12;
// Milliseconds from one spoke to the next.
constexpr int stepMs = 80;

// Draws the ring of `diameter` pixels around `centre` at `step` (0 to spokes - 1) in `colour`.
void paint(QPainter& painter, QPointF centre, qreal diameter, int step, QColor colour);

}
