/*
 * Draws the index list's items from the model's IndexItem records and the shared
 * ConceptRowMetrics. sizeHint uses precomputed heights and each item's cached title advances,
 * while paint works out the row layout through rowGeometry. hitRect exposes the clickable part of
 * each item from the same rectangles. Any item may carry a gap above it, which withoutGap keeps
 * out of backgrounds, hit areas and drawing. The pressed button is kept as a persistent index, and
 * setPressed repaints both the old and the new one.
 */
#include "ui/list/ConceptRowDelegate.h"

#include "ui/common/FocusRing.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

using Kind = IndexItem::Kind;

constexpr double disabledOpacity = 0.4;
constexpr double pressedOpacity = 0.6;

QRect withoutGap(const IndexItem& item, const QRect& rect)
{
    // Example: with gapAbove, a rect at y 100 of height 60 becomes y 100 + gap with height 60 −
    // gap, and the gap stays blank.
    return item.gapAbove ? rect.adjusted(0, ConceptRowMetrics::gap, 0, 0) : rect;
}

}

ConceptRowDelegate::ConceptRowDelegate(const EntryListModel& model, const ConceptRowMetrics& metrics,
                                       QAbstractItemView* view)
    : QStyledItemDelegate(view), m_model(model), m_metrics(metrics), m_view(view)
{
}

int ConceptRowDelegate::width() const
{
    // Every item spans the list, so the viewport's width decides how much room a title has.
    return m_view->viewport()->width();
}

void ConceptRowDelegate::setPressed(const QModelIndex& index)
{
    // Setting the same index again repaints nothing.
    if (index == m_pressed)
        return;
    const QModelIndex before = m_pressed;
    m_pressed = index;
    if (before.isValid())
        m_view->update(before);
    if (index.isValid())
        m_view->update(index);
}

QSize ConceptRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const IndexItem& item = m_model.item(index.row());
    const int gap = item.gapAbove ? ConceptRowMetrics::gap : 0;
    int height = 0;
    switch (item.kind) {
    case Kind::Row: {
        // A selected title is counted with its semibold advance, so selecting a row can change its
        // line count and therefore its height.
        const qreal room = m_metrics.titleWidth(item.hasNumber, item.favorite, item.understood, width());
        const int lines = ConceptRowMetrics::titleLines(item.selected ? item.advance.semibold : item.advance.medium, room);
        height = m_metrics.rowHeight(lines, m_model.state().concealsSummary, item.hasNumber);
        break;
    }
    case Kind::Header:
        // A header whose row is 0 uses headerAboveFirst as its space above.
        height = m_metrics.headerHeight(item.row == 0);
        break;
    case Kind::Previous:
        height = m_metrics.previousHeight();
        break;
    case Kind::More:
        height = m_metrics.moreHeight();
        break;
    case Kind::EmptyText:
        // The empty text is wrapped at the current width to count its lines.
        height = m_metrics.emptyHeight(m_model.emptyText(), width());
        break;
    case Kind::BottomPadding:
        height = ConceptRowMetrics::bottomPadding;
        break;
    }
    // No width of its own: every item is as wide as the list.
    return {0, gap + height};
}

ConceptRowDelegate::RowGeometry ConceptRowDelegate::rowGeometry(const IndexItem& item, const QRect& rect) const
{
    using M = ConceptRowMetrics;
    RowGeometry geometry;
    const EntrySummary& entry = m_model.entry(item);
    geometry.background = withoutGap(item, rect);
    const QRect inner = geometry.background.adjusted(M::rowPaddingH, M::rowPaddingV, -M::rowPaddingH, -M::rowPaddingV);
    qreal x = inner.left();
    if (entry.position) {
        geometry.number = QRectF(x, inner.top() + M::numberTop, M::numberWidth, QFontMetricsF(m_metrics.numberFont()).height());
        // A positioned entry gets a fixed-width number column, and both the title and the summary
        // start after it.
        x += M::numberWidth + M::numberSpacing;
    }
    const qreal titleWidth = m_metrics.titleWidth(entry, rect.width());
    geometry.titleLines = m_metrics.titleLines(entry, item.advance, item.selected, rect.width());
    const QFontMetricsF titleMetrics(m_metrics.titleFont(item.selected));
    // The title box covers only the title lines: textHeight with the summary concealed leaves the
    // summary line out.
    geometry.title = QRectF(x, inner.top(), titleWidth, m_metrics.textHeight(geometry.titleLines, true));

    // The symbols sit at the end of the title line, on the title's first baseline.
    const qreal baseline = inner.top() + titleMetrics.ascent();
    // Symbols stack from the inner right edge. The checkmark takes the corner when the entry is
    // understood, and the bookmark sits symbolSpacing to its left, or in the corner without a
    // checkmark. Each box ends one pixel below the baseline: a baseline at 30 and a 12-pixel box
    // give a top of 19.
    qreal right = inner.left() + inner.width();
    if (entry.mastery == Mastery::Understood) {
        const int box = m_metrics.checkmarkBox();
        geometry.checkmark = QRectF(right - box, baseline + 1 - box, box, box);
        right -= box + M::symbolSpacing;
    }
    if (entry.favorite) {
        const int box = m_metrics.bookmarkBox();
        geometry.bookmark = QRectF(right - box, baseline + 1 - box, box, box);
    }
    if (!m_model.state().concealsSummary) {
        const qreal top = geometry.title.bottom() + M::lineSpacing;
        // The summary runs from the title's x to the inner right edge and is one summary line
        // high.
        geometry.summary = QRectF(x, top, inner.left() + inner.width() - x, QFontMetricsF(m_metrics.summaryFont()).height());
    }
    return geometry;
}

QRect ConceptRowDelegate::moreFace(const QRect& rect) const
{
    using M = ConceptRowMetrics;
    const QFontMetrics metrics(m_metrics.buttonFont());
    const int textWidth = metrics.horizontalAdvance(m_model.buttonText(Kind::More));
    const int faceWidth = textWidth + 2 * M::morePaddingH;
    const int top = rect.top() + M::moreTop;
    // Example: a 60-wide text, a morePaddingH of 12 and a 300-wide rect give an 84-wide face at x
    // 108. The face reaches rect.bottom() + 1 because QRect's bottom is its last pixel row.
    return QRect(rect.left() + (rect.width() - faceWidth) / 2, top, faceWidth, rect.bottom() + 1 - top);
}

QRect ConceptRowDelegate::hitRect(const IndexItem& item, const QRect& rect) const
{
    switch (item.kind) {
    case Kind::Row:
    case Kind::Previous:
        return withoutGap(item, rect);
    case Kind::More:
        return moreFace(withoutGap(item, rect));
    default:
        // Headers, the empty text and the bottom padding take no clicks.
        return {};
    }
}

void ConceptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const IndexItem& item = m_model.item(index.row());
    // Saved and restored around every item, so the fonts, pens and hints set here do not carry
    // into the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (item.kind) {
    case Kind::Row:
        paintRow(*painter, item, option.rect, option.state & QStyle::State_MouseOver);
        break;
    case Kind::Header: {
        const QRect content = withoutGap(item, option.rect);
        const int above = item.row == 0 ? ConceptRowMetrics::headerAboveFirst : ConceptRowMetrics::headerAbove;
        const QFontMetricsF metrics(m_metrics.headerFont());
        const qreal width = content.width() - ConceptRowMetrics::headerLeading;
        painter->setFont(m_metrics.headerFont());
        painter->setPen(Palette::secondary());
        // The baseline is the item's top, plus the space above the header, plus the font's ascent.
        // The category is elided to the width left after the leading.
        painter->drawText(QPointF(content.left() + ConceptRowMetrics::headerLeading, content.top() + above + metrics.ascent()),
                          metrics.elidedText(m_model.entry(item).category, Qt::ElideRight, width));
        break;
    }
    case Kind::Previous:
    case Kind::More:
        paintButton(*painter, item, option.rect, index == m_pressed);
        break;
    case Kind::EmptyText: {
        const QRect content = withoutGap(item, option.rect);
        const QFontMetricsF metrics(m_metrics.emptyFont());
        painter->setFont(m_metrics.emptyFont());
        painter->setPen(Palette::secondary());
        qreal y = content.top() + ConceptRowMetrics::emptyPaddingV;
        // Each wrapped line advances by the font height plus emptyLineSpacing, the same sum
        // emptyHeight uses.
        for (const QString& line : m_metrics.emptyLines(m_model.emptyText(), option.rect.width())) {
            painter->drawText(QPointF(content.left() + ConceptRowMetrics::emptyPaddingH, y + metrics.ascent()), line);
            y += metrics.height() + ConceptRowMetrics::emptyLineSpacing;
        }
        break;
    }
    case Kind::BottomPadding:
        break;
    }
    // The ring is drawn only for clickable kinds at the view's current index. It follows hitRect,
    // so on the more button it fits the face rather than the whole item.
    if (item.kind != Kind::Header && item.kind != Kind::EmptyText && item.kind != Kind::BottomPadding
        && index == m_view->currentIndex() && FocusRing::isShown(m_view))
        FocusRing::paint(*painter, QRectF(hitRect(item, option.rect)), ConceptRowMetrics::radius);
    painter->restore();
}

void ConceptRowDelegate::paintRow(QPainter& painter, const IndexItem& item, const QRect& rect, bool hovered) const
{
    const RowGeometry geometry = rowGeometry(item, rect);
    const EntrySummary& entry = m_model.entry(item);
    // Selection wins over hover: a selected row is filled with selection, a hovered one with
    // paper, and any other row is not filled.
    if (item.selected || hovered) {
        QPainterPath background;
        background.addRoundedRect(QRectF(geometry.background), ConceptRowMetrics::radius, ConceptRowMetrics::radius);
        painter.fillPath(background, item.selected ? Palette::selection() : Palette::paper());
    }
    if (entry.position) {
        painter.setFont(m_metrics.numberFont());
        painter.setPen(item.selected ? Palette::accent() : Palette::secondary());
        painter.drawText(geometry.number, Qt::AlignHCenter | Qt::AlignTop, ConceptRowMetrics::numberText(*entry.position));
    }
    const QFont& titleFont = m_metrics.titleFont(item.selected);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(Palette::ink());
    // The title is wrapped again here with the line count rowGeometry derived, so the lines fill
    // the height sizeHint reserved.
    const QStringList lines = m_metrics.titleText(entry.title, item.selected, geometry.title.width(), geometry.titleLines);
    qreal y = geometry.title.top() + titleMetrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(geometry.title.left(), y), line);
        y += titleMetrics.lineSpacing();
    }
    if (!geometry.bookmark.isEmpty())
        Symbols::paint(painter, geometry.bookmark, QStringLiteral("bookmark.fill"), Palette::accent());
    if (!geometry.checkmark.isEmpty())
        Symbols::paint(painter, geometry.checkmark, QStringLiteral("checkmark"), Palette::accent());
    if (!geometry.summary.isEmpty()) {
        const QFontMetricsF metrics(m_metrics.summaryFont());
        QString summary = entry.summary;
        // Only '\n' becomes a space; the summary is then elided to one line.
        summary.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter.setFont(m_metrics.summaryFont());
        painter.setPen(Palette::secondary());
        painter.drawText(QPointF(geometry.summary.left(), geometry.summary.top() + metrics.ascent()),
                         metrics.elidedText(summary, Qt::ElideRight, geometry.summary.width()));
    }
}

void ConceptRowDelegate::paintButton(QPainter& painter, const IndexItem& item, const QRect& rect, bool pressed) const
{
    const QRect content = withoutGap(item, rect);
    // The previous button centres its text in the whole row, the more button in its narrower face.
    const QRect face = item.kind == Kind::More ? moreFace(content) : content;
    QColor color = Palette::accent();
    // Disabled wins over pressed: a disabled button stays at 0.4 alpha even while held.
    if (!item.enabled)
        color.setAlphaF(disabledOpacity);
    else if (pressed)
        color.setAlphaF(pressedOpacity);
    painter.setFont(m_metrics.buttonFont());
    painter.setPen(color);
    painter.drawText(face, Qt::AlignCenter, m_model.buttonText(item.kind));
}
