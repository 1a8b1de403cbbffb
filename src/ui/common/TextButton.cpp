/*
 * Measures and paints a button that is only its label. sizeHint adds the text's advance, an
 * optional symbol box and its gap, then the padding. paintEvent lays the same pieces out left to
 * right inside the padded rectangle. Setters that change the size call updateGeometry, while those
 * that change only the look just repaint. The colour is fetched from the palette when painting and
 * faded by alpha when disabled or pressed. A link's underline follows the pointer, which is why
 * links repaint on enter and leave.
 */
#include "ui/common/TextButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// These are alphas applied to the palette colour. A pressed link keeps 0.7, other pressed buttons
// 0.6.
constexpr double disabledOpacity = 0.4;
constexpr double pressedOpacity = 0.6;
constexpr double linkPressedOpacity = 0.7;

}

TextButton::TextButton(const QString& text, const QFont& font, Palette::Role color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(text);
    setFont(font);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    setPointingHand(this);
}

void TextButton::setSymbol(const QString& symbol, SymbolSide side, int spacing)
{
    m_symbol = symbol;
    m_side = side;
    m_spacing = spacing;
    updateGeometry();
    update();
}

void TextButton::setColor(Palette::Role color)
{
    m_color = color;
    update();
}

void TextButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void TextButton::setFocusRing(qreal radius, qreal inset)
{
    m_ringRadius = radius;
    m_ringInset = inset;
    update();
}

void TextButton::setLink(bool link)
{
    m_link = link;
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_symbol.isEmpty()) {
        // The symbol box is sized from the font's pixel size, and the gap counts only when there
        // is text. For example, text 40 wide, a 14-pixel box, spacing 6 and the default padding
        // give 40 + 14 + 6 + 1 + 1 = 62.
        const int box = Symbols::boxForFont(font().pixelSize());
        width += box + (text().isEmpty() ? 0 : m_spacing);
        height = std::max(height, box);
    }
    return QSize(width, height).grownBy(m_padding);
}

QSize TextButton::minimumSizeHint() const
{
    // The minimum equals the hint, so together with the fixed size policy a layout never shrinks
    // the label.
    return sizeHint();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = Palette::color(m_color);
    if (!isEnabled())
        color.setAlphaF(disabledOpacity);
    else if (isDown())
        color.setAlphaF(m_link ? linkPressedOpacity : pressedOpacity);
    const bool ring = FocusRing::isShown(this);
    const QRectF ringRect = QRectF(rect()).adjusted(m_ringInset, m_ringInset, -m_ringInset, -m_ringInset);
    // A link's ring is drawn first, beneath the symbol and text; other buttons draw the ring last,
    // over the label.
    if (ring && m_link)
        FocusRing::paint(painter, ringRect, m_ringRadius);
    QFont font = this->font();
    // The underline is set on a copy of the font, and only for a link under the pointer; the
    // widget's own font stays unchanged.
    font.setUnderline(m_link && underMouse());
    const QFontMetrics metrics(font);
    const QRect label = rect().marginsRemoved(m_padding);
    const int box = m_symbol.isEmpty() ? 0 : Symbols::boxForFont(font.pixelSize());
    // This is the same gap rule as in sizeHint, so the painted pieces fill exactly the measured
    // size.
    const int gap = m_symbol.isEmpty() || text().isEmpty() ? 0 : m_spacing;
    const int textWidth = metrics.horizontalAdvance(text());
    int x = label.x();
    if (box > 0 && m_side == SymbolSide::Before) {
        Symbols::paint(painter, QRectF(x, label.y() + (label.height() - box) / 2.0, box, box), m_symbol, color);
        x += box + gap;
    }
    painter.setPen(color);
    painter.setFont(font);
    // The text's box reaches into the right padding, as far as the text may draw.
    painter.drawText(QRect(x, label.y(), textWidth + m_padding.right(), label.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    // x moves past the text and gap even when no symbol follows; the new x is used only for a
    // symbol placed after the text.
    x += textWidth + gap;
    if (box > 0 && m_side == SymbolSide::After)
        Symbols::paint(painter, QRectF(x, label.y() + (label.height() - box) / 2.0, box, box), m_symbol, color);
    if (ring && !m_link)
        FocusRing::paint(painter, ringRect, m_ringRadius);
}

void TextButton::enterEvent(QEnterEvent* event)
{
    // Only links look different under the mouse, so only they repaint on enter and leave.
    if (m_link)
        update();
    QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent* event)
{
    if (m_link)
        update();
    QAbstractButton::leaveEvent(event);
}
