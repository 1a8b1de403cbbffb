#pragma once

#include <QAccessible>

class QWidget;

// Our own accessible interfaces, chosen by the widget's class name.
namespace AccessibleFactory {

using Make = QAccessibleInterface* (*)(QWidget* widget);

// From now on screen readers see widgets of class `className` (their most derived class, as
// `metaObject()->className()` names it) through the interface `make` returns. Call it before the first
// such widget is made: an interface already handed out stays in Qt's cache.
void add(const char* className, Make make);

// Tells screen readers that `state` (the flags set in it) of `widget` changed.
void stateChanged(QWidget* widget, QAccessible::State state);

}
