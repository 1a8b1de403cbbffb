#pragma once

#include <QAccessible>
#include <QModelIndex>

#include <functional>

class QAbstractItemView;

// The items of a list view as screen readers see them. Qt's own item-view interface offers every row
// as a check box cell with the action "Toggle", which only changes the view's selection: in our lists,
// which select through the model and not through the view, it does nothing. Here each item says what
// it is and is pressed as it is clicked.
namespace AccessibleItems {

struct Behaviour {
    // What the item is: `ListItem` for a row, `Button` for a button in the list, `StaticText` for a
    // header or a text (no action).
    std::function<QAccessible::Role(const QModelIndex&)> role;
    // What a click on the item does; the action "Press" of every enabled item that is not a text.
    std::function<void(const QModelIndex&)> press;
    // Whether the row is the current one (the selected entry, the collection being read); by default
    // the view's selection.
    std::function<bool(const QModelIndex&)> isCurrent;
};

// Gives `view` this interface. Call it once the view has its model (the items follow that model's rows),
// before anything asks for the view's accessible interface.
void install(QAbstractItemView* view, Behaviour behaviour);

}
