/*
 * Places the layout's items by measuring each through a `Measure` callback and running the static
 * `arrange`. `heightForWidth` and `setGeometry` both call it, so the height reported for a width
 * is the height that gets filled. `heightForWidth` keeps up to eight width–height pairs;
 * `invalidate`, which runs on every add and take and whenever Qt invalidates the layout, clears
 * them.
 */
#include "ui/common/ConceptFlowLayout.h"

#include <QWidget>

#include <cmath>

namespace {

// Arranged heights kept for this many widths (a resize asks for a few neighbouring widths at a time).
constexpr qsizetype keptHeights = 8;

}

ConceptFlowLayout::ConceptFlowLayout(qreal spacing, qreal rowSpacing, QWidget* parent)
    : QLayout(parent), m_spacing(spacing), m_rowSpacing(rowSpacing)
{
    // No margins by default.
    setContentsMargins(0, 0, 0, 0);
}

ConceptFlowLayout::~ConceptFlowLayout()
{
    // Deletes the layout items it owns; deleting a widget's layout item does not delete the
    // widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

ConceptFlowLayout::Arrangement ConceptFlowLayout::arrange(qsizetype count, const Measure& measure, qreal width,
                                                          qreal spacing, qreal rowSpacing)
{
    Arrangement result;
    result.size = QSizeF(0, 0);
    if (count <= 0)
        return result;
    // A width that is not a number or is below 1 becomes 1, so at width 0 every chip wider than 1
    // is measured again at 1.
    const qreal available = std::isnan(width) ? 1.0 : std::max(width, 1.0);
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    result.positions.reserve(count);
    result.sizes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QSizeF chip = measure(i, std::nullopt);
        // Too wide for the row: measured again at the available width, and the width is clipped in
        // case the measure returns more.
        if (chip.width() > available) {
            const QSizeF fitted = measure(i, available);
            chip = QSizeF(std::min(fitted.width(), available), fitted.height());
        }
        // Wraps only when the row already holds a chip, so no row is left empty and an oversized
        // chip stands alone.
        if (x > 0 && x + chip.width() > available) {
            y += rowHeight + rowSpacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.append(QPointF(x, y));
        result.sizes.append(chip);
        // Taken before the gap is added, so the widest row has no trailing gap.
        widest = std::max(widest, x + chip.width());
        x += chip.width() + spacing;
        rowHeight = std::max(rowHeight, chip.height());
    }
    // Example: widths 40, 50, 30, all 20 high, spacing 8, row gap 6, width 100: the first row
    // takes 0 and 48 (ending at 98), 30 wraps to y = 26, and the size is 98 × 46.
    result.size = QSizeF(widest, y + rowHeight);
    return result;
}

ConceptFlowLayout::Arrangement ConceptFlowLayout::arrangement(qreal width) const
{
    const Measure measure = [this](qsizetype index, std::optional<qreal> proposed) -> QSizeF {
        QLayoutItem* item = m_items.at(index);
        // A hidden item measures 0 × 0 but still gets a position and the gap after it.
        if (item->isEmpty())
            return QSizeF(0, 0);
        const QSize ideal = item->sizeHint();
        if (!proposed)
            return QSizeF(ideal);
        // The proposed width is floored to whole pixels; the height comes from `heightForWidth`
        // where the item has one, else from its ideal height.
        const int given = static_cast<int>(std::floor(*proposed));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(given) : ideal.height();
        return QSizeF(given, height);
    };
    return arrange(m_items.size(), measure, width, m_spacing, m_rowSpacing);
}

void ConceptFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    // Clears the kept heights, which were for the old items.
    invalidate();
}

QLayoutItem* ConceptFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ConceptFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ConceptFlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

Qt::Orientations ConceptFlowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ConceptFlowLayout::hasHeightForWidth() const
{
    return true;
}

int ConceptFlowLayout::heightForWidth(int width) const
{
    // A linear search over at most eight pairs.
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return height;
    }
    const QMargins margins = contentsMargins();
    // The margins are left out for the arrangement and added back to the height.
    const qreal inner = width - margins.left() - margins.right();
    const int height = static_cast<int>(std::ceil(arrangement(inner).size.height())) + margins.top() + margins.bottom();
    // When all eight slots are full, the oldest width is dropped.
    if (m_heights.size() >= keptHeights)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

QSize ConceptFlowLayout::sizeHint() const
{
    // As wide as the widest widget (all of them in one row would make a parent column as wide as
    // the whole row), and as high as the rows are at that width.
    const QMargins margins = contentsMargins();
    int widest = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            widest = std::max(widest, item->sizeHint().width());
    }
    const int width = widest + margins.left() + margins.right();
    // With no items the height is the margins alone.
    return QSize(width, m_items.isEmpty() ? margins.top() + margins.bottom() : heightForWidth(width));
}

QSize ConceptFlowLayout::minimumSize() const
{
    // Any width will do: chips narrower than the row shrink to it.
    const QMargins margins = contentsMargins();
    // The extra pixel matches the least width that `arrange` works with.
    return QSize(margins.left() + margins.right() + 1, margins.top() + margins.bottom());
}

void ConceptFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // The same arrangement at the inner width that `heightForWidth` used, so the placed rows fill
    // the height reported.
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const Arrangement placed = arrangement(inner.width());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QPointF at = placed.positions.at(i);
        const QSizeF size = placed.sizes.at(i);
        // Positions and sizes are rounded to whole pixels one by one.
        m_items.at(i)->setGeometry(QRect(QPoint(inner.x() + static_cast<int>(std::round(at.x())),
                                                inner.y() + static_cast<int>(std::round(at.y()))),
                                         QSize(static_cast<int>(std::round(size.width())),
                                               static_cast<int>(std::round(size.height())))));
    }
}

void ConceptFlowLayout::invalidate()
{
    // Kept heights can be stale after any change, so they go before Qt's own invalidation.
    m_heights.clear();
    QLayout::invalidate();
}
