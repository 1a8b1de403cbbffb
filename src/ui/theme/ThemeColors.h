#pragma once

#include "ui/theme/Palette.h"

#include <QPalette>

class QWidget;

// Puts palette colours into a widget's own QPalette and keeps them there across appearance changes,
// for the widgets that Qt's style draws (labels, line edits, menus of a tool button, scroll areas).
// Widgets that paint themselves read `Palette` in their paint event instead.
namespace ThemeColors {

// The widget's `role` shows `colour` now and after every change of appearance. Foreground roles get a
// faded value in the disabled group.
void bind(QWidget* widget, QPalette::ColorRole role, Palette::Role colour);
// Text colour of a label, a line edit or a button drawn by the style: WindowText, Text and ButtonText.
void bindForeground(QWidget* widget, Palette::Role colour);
// Fills the widget's background with `colour` (auto-fill on).
void bindBackground(QWidget* widget, Palette::Role colour);
// The colours of a window: paper background, ink text, accent highlight, secondary placeholder.
void applyWindowColors(QWidget* window);

}
