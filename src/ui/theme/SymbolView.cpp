/*
 * Draws one symbol as a fixed-size widget that ignores the mouse. The symbol box is centred and
 * painted in the role's colour for the current appearance on each paint, so the setters only
 * request a repaint.
 */
#include "ui/theme/SymbolView.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbol, int box, Palette::Role color, Symbols::Weight weight, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_box(box), m_color(color), m_weight(weight)
{
    setFixedSize(box, box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(Palette::Role color)
{
    m_color = color;
    update();
}

void SymbolView::setFrame(QSize frame)
{
    // expandedTo never lets the frame fall below the box: box 14 with frame (17, 10) gives 17 ×
    // 14.
    setFixedSize(frame.expandedTo(QSize(m_box, m_box)));
}

QSize SymbolView::sizeHint() const
{
    return size();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF((width() - m_box) / 2.0, (height() - m_box) / 2.0, m_box, m_box), m_symbol,
                   Palette::color(m_color), m_weight);
}
