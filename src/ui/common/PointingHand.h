#pragma once

#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QWidget;

// The pointing-hand cursor over clickable controls.
//
// A widget only needs the cursor set: Qt shows the arrow while the widget is disabled and the hand
// again as soon as it is enabled, without the pointer having to leave and come back.
void setPointingHand(QWidget* widget);

// Rows of an item view are not widgets: the view's viewport shows the hand while the pointer is over a
// row for which `isClickable` holds (by default: a valid, enabled index) and the arrow elsewhere (empty
// space, headers, disabled rows). The cursor is updated as the pointer moves, as the view scrolls
// under a still pointer and as the rows change.
void setPointingHand(QAbstractItemView* view, std::function<bool(const QModelIndex&)> isClickable = {});
