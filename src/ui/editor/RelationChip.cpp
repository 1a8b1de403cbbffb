/*
 * Builds a relation chip: a rounded `selection` rectangle with the title drawn at its left and a
 * child remove button placed by hand at its right edge. The button's click becomes removeRequested
 * carrying the chip's id. Size hints measure the title flattened to one line, while painting
 * elides that line to the width the chip actually has.
 */
#include "ui/editor/RelationChip.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double pressedOpacity = 0.6;

// The button's size and the slot the chip leaves for it both come from this one square, sized for
// the chip's 11-pixel font.
int symbolBox()
{
    return Symbols::boxForFont(RelationChip::fontSize);
}

}

RelationRemoveButton::RelationRemoveButton(QWidget* parent) : QAbstractButton(parent)
{
    const QString label = QStringLiteral("移除关联");
    PlainToolTip::setAccessibleName(this, label);
    PlainToolTip::set(this, label);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    setFixedSize(sizeHint());
}

QSize RelationRemoveButton::sizeHint() const
{
    return {symbolBox(), symbolBox()};
}

void RelationRemoveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While held, the symbol is drawn at 0.6 opacity, and the focus ring after it inherits that
    // opacity.
    if (isDown())
        painter.setOpacity(pressedOpacity);
    Symbols::paint(painter, QRectF(rect()), QStringLiteral("xmark"), Palette::accent());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 3);
}

RelationChip::RelationChip(const QString& id, const QString& title, QWidget* parent)
    : QWidget(parent), m_id(id), m_title(title)
{
    setFont(Fonts::system(fontSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title);
    m_remove = new RelationRemoveButton(this);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
}

QString RelationChip::oneLine() const
{
    // One line at most: line breaks inside a title read as spaces.
    QString line = m_title;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QSize RelationChip::sizeHint() const
{
    // The ceiled advance plus one pixel: an advance of 57.3 gives 59, so with a symbol box b the
    // hint is 8 + 59 + 8 + b + 8 wide.
    const int title = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneLine()))) + 1;
    return {padding + title + spacing + symbolBox() + padding, minimumSizeHint().height()};
}

QSize RelationChip::minimumSizeHint() const
{
    const int line = QFontMetrics(font()).height();
    // Leaves no room for any title. The height is the taller of a text line and the symbol box,
    // plus 8 above and below, and sizeHint reuses it.
    return {padding + spacing + symbolBox() + padding, std::max(line, symbolBox()) + 2 * padding};
}

QRect RelationChip::titleRect() const
{
    // Clamped at zero, so a chip squeezed below its minimum gets an empty title rect, not a
    // negative width.
    return {padding, 0, std::max(0, width() - 2 * padding - spacing - symbolBox()), height()};
}

QString RelationChip::shownTitle() const
{
    return QFontMetrics(font()).elidedText(oneLine(), Qt::ElideRight, titleRect().width());
}

void RelationChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int box = symbolBox();
    // The chip has no layout, so the button is moved on every resize. It sits right-aligned inside
    // the padding and is centred vertically: a 30-pixel-high chip with a 14-pixel box puts it at y
    // 8.
    m_remove->move(width() - padding - box, (height() - box) / 2);
}

void RelationChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(path, Palette::selection());
    painter.setPen(Palette::accent());
    painter.setFont(font());
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
}
