/*
 * Paints the sidebar's collection rows and gives their heights. The constructor works out the two
 * possible row heights, for one title line and for two. `sizeHint` chooses between them from the
 * title's cached one-line width and the viewport width, without laying out any text. `paint` wraps
 * and draws the title, the count and the icon inside the same padding and gap, so the painted row
 * matches its size.
 */
#include "ui/sidebar/CollectionRowDelegate.h"

#include "ui/common/TextLines.h"
#include "ui/sidebar/CollectionListModel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 11;
constexpr int symbolFontSize = 14;
constexpr int symbolTop = 2;
constexpr int spacing = 9;
constexpr int textSpacing = 5;
constexpr int titleLinesAtMost = 2;
constexpr qreal cornerRadius = 8;

// The text column's left edge is the left padding, plus the symbol's box, plus the spacing.
int textLeft()
{
    return horizontalPadding + Symbols::boxForFont(symbolFontSize) + spacing;
}

}

CollectionRowDelegate::CollectionRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view)
{
    // The row height depends only on the line count, so both heights are worked out once here.
    const qreal count = QFontMetricsF(countFont()).height();
    for (int lines : {1, 2}) {
        const qreal text = TextLines::height(titleFont(), lines) + textSpacing + count;
        // The content is as tall as the text block or the offset symbol, whichever is taller. The
        // content height is rounded up and the vertical padding added on both sides.
        const qreal content = std::max<qreal>(text, symbolTop + Symbols::boxForFont(symbolFontSize));
        m_rowHeights[lines - 1] = verticalPadding + static_cast<int>(std::ceil(content)) + verticalPadding;
    }
}

QFont CollectionRowDelegate::titleFont()
{
    return Fonts::system(13, QFont::Medium);
}

QFont CollectionRowDelegate::countFont()
{
    return Fonts::system(10);
}

QStringList CollectionRowDelegate::titleLines(const QString& title, int rowWidth)
{
    // The text gets the row width minus the text's left edge and the right padding.
    const int width = rowWidth - textLeft() - horizontalPadding;
    return TextLines::wrap(title, titleFont(), width, titleLinesAtMost).lines;
}

int CollectionRowDelegate::titleLineCount(qreal oneLineWidth, int rowWidth)
{
    // The width is kept at 1 or more so that a very narrow row gives a usable comparison. The
    // result is 1 only when the whole title fits; otherwise it is the two-line cap.
    const qreal width = std::max<qreal>(1, rowWidth - textLeft() - horizontalPadding);
    return oneLineWidth <= width ? 1 : titleLinesAtMost;
}

int CollectionRowDelegate::rowWidth() const
{
    return m_view->viewport()->width();
}

QSize CollectionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = rowWidth();
    // The cast expects the view's model to be a `CollectionListModel`, which is the model that
    // provides the cached widths.
    const auto* rows = static_cast<const CollectionListModel*>(index.model());
    const int lines = titleLineCount(rows->titleOneLineWidth(index.row()), width);
    // The first row gets no gap, so the list starts flush with the top.
    const int gap = index.row() > 0 ? rowGap : 0;
    return {width, gap + m_rowHeights[lines - 1]};
}

void CollectionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF row = option.rect;
    // This shifts the top down by the gap that `sizeHint` added, so the highlight and the text
    // start below it.
    if (index.row() > 0)
        row.adjust(0, rowGap, 0, 0);

    if (index.data(CollectionListModel::SelectedRole).toBool()) {
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter->fillPath(shape, Palette::selection());
    }

    const QColor ink = Palette::ink();
    const int box = Symbols::boxForFont(symbolFontSize);
    Symbols::paint(*painter, QRectF(row.left() + horizontalPadding, row.top() + verticalPadding + symbolTop, box, box),
                   QStringLiteral("text.book.closed"), ink);

    const qreal left = row.left() + textLeft();
    qreal y = row.top() + verticalPadding;
    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    painter->setFont(title);
    painter->setPen(ink);
    // The title is wrapped at the row's own width, which is the same viewport width `sizeHint`
    // used, so the number of drawn lines matches the height.
    for (const QString& line : titleLines(index.data(CollectionListModel::TitleRole).toString(), static_cast<int>(row.width()))) {
        painter->drawText(QPointF(left, y + titleMetrics.ascent()), line);
        y += titleMetrics.height();
    }
    y += textSpacing;
    const QFont count = countFont();
    painter->setFont(count);
    painter->setPen(Palette::secondary());
    painter->drawText(QPointF(left, y + QFontMetricsF(count).ascent()),
                      CollectionListModel::entryCountText(index.data(CollectionListModel::EntryCountRole).toLongLong()));
    painter->restore();
}
