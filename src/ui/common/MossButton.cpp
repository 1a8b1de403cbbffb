/*
 * A filled accent push button that paints its own rounded face, an optional symbol and centred
 * text. sizeHint and paintEvent derive the label width the same way: the text advance, plus the
 * symbol box and spacing when a symbol is set. faceOpacity maps the enabled and pressed state to
 * the face's alpha, and the focus ring is drawn over the face before the label.
 */
#include "ui/common/MossButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 17;
constexpr int verticalPadding = 10;
constexpr int cornerRadius = 8;
constexpr int symbolSpacing = 6;
constexpr int fontSize = 13;

}

MossButton::MossButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFont(Fonts::system(fontSize, QFont::Medium));
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MossButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

double MossButton::faceOpacity(bool enabled, bool pressed)
{
    if (!enabled)
        return 0.4;
    return pressed ? 0.8 : 1.0;
}

QSize MossButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += Symbols::boxForFont(fontSize) + symbolSpacing;
    // E.g. a text advance of 60 and a font height of 16 give 60 + 34 = 94 by 16 + 20 = 36.
    return {width + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize MossButton::minimumSizeHint() const
{
    return sizeHint();
}

void MossButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor face = Palette::accent();
    face.setAlphaF(faceOpacity(isEnabled(), isDown()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, face);

    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius - 1);

    // The label is centred in the face; a wider face (a caller's minimum width) keeps it centred.
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int box = m_symbol.isEmpty() ? 0 : Symbols::boxForFont(fontSize);
    const int labelWidth = textWidth + (box > 0 ? box + symbolSpacing : 0);
    // Integer division: an odd leftover pixel ends up on the right.
    int x = (width() - labelWidth) / 2;
    const QColor ink = Palette::onAccent();
    if (box > 0) {
        Symbols::paint(painter, QRectF(x, (height() - box) / 2.0, box, box), m_symbol, ink);
        x += box + symbolSpacing;
    }
    painter.setPen(ink);
    painter.setFont(font());
    // The box is one pixel wider than the measured advance, which leaves slack at the text's right
    // edge.
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
