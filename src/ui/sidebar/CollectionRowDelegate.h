#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints and sizes the rows of the sidebar's collection list: "text.book.closed" (14 pixels, 2 below
// the top padding), 9 pixels, then the title (13 pixels, medium, at most 2 lines, cut at the end of the
// second) over the entry count (10 pixels, `secondary`), 5 pixels apart; padded 10 pixels left and
// right and 11 above and below; the selected row on `selection` in a rounded rectangle (radius 8).
// Rows are 4 pixels apart: every row but the first has that gap above it. A height is O(1): it reads
// the title's one-line width that `CollectionListModel` measured.
class CollectionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowGap = 4;

    // `view` gives the width the rows are laid out in.
    explicit CollectionRowDelegate(QAbstractItemView* view);

    static QFont titleFont();
    static QFont countFont();
    // The title's lines in a row of `rowWidth` pixels.
    static QStringList titleLines(const QString& title, int rowWidth);
    // The number of lines `titleLines` gives (1 for an empty title), from the title's one-line width.
    static int titleLineCount(qreal oneLineWidth, int rowWidth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int rowWidth() const;

    QAbstractItemView* m_view;
    // A row's height with a title of one and of two lines, the gap above it not counted.
    int m_rowHeights[2] = {};
};
