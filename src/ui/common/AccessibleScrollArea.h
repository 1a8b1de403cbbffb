#pragma once

// Scroll areas as screen readers see them. A reader reads a scroll area's child count, then asks for
// each child by index, while the window goes on changing: when the content gets shorter in between, a
// scroll bar hides and takes its place in the list of children with it. Qt 6.4's own interface then
// reads past the end of that list and hands the bridge a pointer to nothing. Ours gives the same role,
// name and children in the same order (the viewport, each shown scroll bar, the shown corner widget) and
// no interface for an index the list does not hold now.
namespace AccessibleScrollArea {

// From now on every scroll area that would get Qt's scroll-area interface gets ours: `QScrollArea` and its
// subclasses, and `QAbstractScrollArea` subclasses without an interface of their own (item views and text
// edits keep theirs). Call it before the first scroll area is asked for; calling it again does nothing.
void install();

}
