#pragma once

#include "ui/list/EntryListModel.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Sizes and paints every item of the index list: the entry rows (position number, title of one or two
// lines, bookmark and checkmark, summary line, the selected or hovered background), the category
// headers, the page buttons, the text of an empty list and the padding below.
//
// `sizeHint` is O(1): it is asked for every item whenever the list changes (see `ConceptRowMetrics`).
class ConceptRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Where the parts of a row are drawn within its item rectangle.
    struct RowGeometry {
        QRect background;  // the rounded rectangle: the item without the gap above it
        QRectF number;     // empty without a position
        QRectF title;
        int titleLines = 1;
        QRectF bookmark;   // empty unless a favourite
        QRectF checkmark;  // empty unless understood
        QRectF summary;    // empty when concealed
    };

    ConceptRowDelegate(const EntryListModel& model, const ConceptRowMetrics& metrics, QAbstractItemView* view);

    RowGeometry rowGeometry(const IndexItem& item, const QRect& rect) const;
    // The part of an item that takes clicks: a row's background, the previous button's row, the more
    // button's padded title; empty for the others.
    QRect hitRect(const IndexItem& item, const QRect& rect) const;
    // The button drawn pressed.
    void setPressed(const QModelIndex& index);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int width() const;
    void paintRow(QPainter& painter, const IndexItem& item, const QRect& rect, bool hovered) const;
    void paintButton(QPainter& painter, const IndexItem& item, const QRect& rect, bool pressed) const;
    QRect moreFace(const QRect& rect) const;

    const EntryListModel& m_model;
    const ConceptRowMetrics& m_metrics;
    QAbstractItemView* m_view;
    QPersistentModelIndex m_pressed;
};
