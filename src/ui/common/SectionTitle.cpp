/*
 * Lays out and paints a caption as a single widget: a symbol square at the left, a 6-pixel gap,
 * then the title, all vertically centred and in the secondary colour. Marked as a heading and
 * named after its title.
 */
#include "ui/common/SectionTitle.h"

#include "ui/common/AccessibleHeading.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int fontSize = 13;
constexpr int spacing = 6;

}

SectionTitle::SectionTitle(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent), m_symbol(symbol)
{
    AccessibleHeading::mark(this);
    setFont(Fonts::system(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitle(title);
}

void SectionTitle::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    // The width hint depends on the title, so the layout is told to ask again.
    updateGeometry();
    update();
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int box = Symbols::boxForFont(fontSize);
    // Example: with a symbol box of 16 and a title 80 pixels wide, the hint is 16 + 6 + 80 = 102
    // wide. The height is the taller of the box and the font's line height.
    return {box + spacing + metrics.horizontalAdvance(m_title), std::max(box, metrics.height())};
}

QSize SectionTitle::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout does not squeeze it below the full title. A
    // narrower width is still elided when painted.
    return sizeHint();
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = Palette::secondary();
    const int box = Symbols::boxForFont(fontSize);
    Symbols::paint(painter, QRectF(0, (height() - box) / 2.0, box, box), m_symbol, color);
    painter.setPen(color);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QRect textRect(box + spacing, 0, width() - box - spacing, height());
    // The title is elided at the right to whatever width is left after the symbol and the gap.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(m_title, Qt::ElideRight, textRect.width()));
}
