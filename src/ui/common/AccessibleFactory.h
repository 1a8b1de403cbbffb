#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <functional>

class QAbstractButton;

// Our own accessible interfaces, chosen by the widget's class name.
namespace AccessibleFactory {

using Make = QAccessibleInterface* (*)(QWidget* widget);

// From now on screen readers see widgets of class `className` (their most derived class, as
// `metaObject()->className()` names it) through the interface `make` returns. Call it before the first
// such widget is made: an interface already handed out stays in Qt's cache.
void add(const char* className, Make make);
// The same for widgets of `className` and of the classes derived from it, unless an interface answers
// for a class between theirs and `className` first (Qt's for its item views and text edits, or one
// added above).
void addForDerived(const char* className, Make make);

// A button of ours as screen readers see it: `role` (a tab, a radio button), pressed as it is clicked;
// `addState` adds what the button shows of its state (selected, checked).
class PressableButton : public QAccessibleWidget {
public:
    PressableButton(QAbstractButton* button, QAccessible::Role role,
                    std::function<void(QAccessible::State&)> addState);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    std::function<void(QAccessible::State&)> m_addState;
};

// Tells screen readers that `state` (the flags set in it) of `widget` changed.
void stateChanged(QWidget* widget, QAccessible::State state);

}
