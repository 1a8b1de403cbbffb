#pragma once

#include "ui/theme/Palette.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The application's icons, named as the design names them ("text.book.closed", "chevron.right").
// Each is a single-colour SVG in the resources, drawn in the colour asked for when it is painted.
//
// A symbol is drawn into a square box; `boxForFont()` gives the box that matches a text size, so that
// "the symbol at 14 pixels" next to 14-pixel text reads as the same size. The weight sets the stroke
// width. Rendered pixmaps are cached by name, box, weight, colour and device pixel ratio.
//
// Main thread only.
namespace Symbols {

enum class Weight { UltraLight, Light, Regular, Medium, Semibold, Bold };

// Every name that has a symbol.
const QStringList& names();
bool contains(const QString& name);

// The square box for a symbol that stands beside text of `fontPixelSize` pixels.
int boxForFont(qreal fontPixelSize);

// The symbol in `color`, `box` device-independent pixels square, for `devicePixelRatio`. An unknown name
// warns once and gives a placeholder (a crossed square) in the same colour.
QPixmap pixmap(const QString& name, int box, const QColor& color, Weight weight = Weight::Regular,
               qreal devicePixelRatio = 1.0);

// Paints the symbol centred in `rect` (its box is the smaller side of `rect`).
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
           Weight weight = Weight::Regular);

// An icon that draws the symbol in a palette colour taken when it is painted, so it follows the
// appearance (for tool buttons and menu actions). Disabled icons are faded.
QIcon icon(const QString& name, Palette::Role role, Weight weight = Weight::Regular);

}
