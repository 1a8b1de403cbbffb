#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

// Sets its widgets left to right in rows, starting a new row when the next one would pass the width
// it is given; the related-concept chips and the chosen relations are laid out with it. A widget whose
// own width exceeds the available width gets exactly that width and the height it asks for there
// (`heightForWidth`), and stands alone in its row.
//
// Its height follows its width; its size hint is the widest widget's width and the rows' height there. Both passes run the same arrangement: the height a parent asks of
// `heightForWidth(w)` is the height `setGeometry()` fills at width w. Arranged heights are kept per
// width until an item or its size changes, so a parent asking several times for one width measures
// the chips once.
class ConceptFlowLayout : public QLayout {
    Q_OBJECT

public:
    // Where the chips go: one position (top-left, relative to the layout's top-left) and one size per
    // chip, in order, and the size of the whole arrangement (the widest row's right edge without a
    // trailing gap, the last row's bottom without a trailing row gap).
    struct Arrangement {
        QSizeF size;
        QList<QPointF> positions;
        QList<QSizeF> sizes;
        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };
    // Measures chip `index`: with no width its ideal size, with a width its size when given that width
    // and an open height.
    using Measure = std::function<QSizeF(qsizetype index, std::optional<qreal> width)>;

    // `spacing`: between neighbours in a row; `rowSpacing`: between the bottom of a row's tallest chip
    // and the next row.
    ConceptFlowLayout(qreal spacing, qreal rowSpacing, QWidget* parent = nullptr);
    ~ConceptFlowLayout() override;

    // The arrangement of `count` chips in `width` (a width below 1 or not a number counts as 1).
    static Arrangement arrange(qsizetype count, const Measure& measure, qreal width, qreal spacing, qreal rowSpacing);
    // The arrangement of this layout's items at `width` (the contents width, margins excluded).
    Arrangement arrangement(qreal width) const;

    qreal chipSpacing() const { return m_spacing; }
    qreal rowSpacing() const { return m_rowSpacing; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    QList<QLayoutItem*> m_items;
    qreal m_spacing;
    qreal m_rowSpacing;
    mutable QList<std::pair<int, int>> m_heights;  // (width, height) pairs arranged since the last change
};
