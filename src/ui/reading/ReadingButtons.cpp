#include "ui/reading/ReadingButtons.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double disabledOpacity = 0.4;
constexpr double pressedOpacity = 0.6;

QColor stateColor(const QAbstractButton* button, QColor color)
{
    if (!button->isEnabled())
        color.setAlphaF(disabledOpacity);
    else if (button->isDown())
        color.setAlphaF(pressedOpacity);
    return color;
}

}

TextButton::TextButton(const QString& text, int fontSize, Palette::Role color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(text);
    setFont(Fonts::system(fontSize));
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

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_symbol.isEmpty()) {
        const int box = Symbols::boxForFont(font().pixelSize());
        width += box + (text().isEmpty() ? 0 : m_spacing);
        height = std::max(height, box);
    }
    return {width + 2, height};
}

QSize TextButton::minimumSizeHint() const
{
    return sizeHint();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = stateColor(this, Palette::color(m_color));
    const QFontMetrics metrics(font());
    const int box = m_symbol.isEmpty() ? 0 : Symbols::boxForFont(font().pixelSize());
    const int gap = m_symbol.isEmpty() || text().isEmpty() ? 0 : m_spacing;
    const int textWidth = metrics.horizontalAdvance(text());
    int x = 1;
    if (box > 0 && m_side == SymbolSide::Before) {
        Symbols::paint(painter, QRectF(x, (height() - box) / 2.0, box, box), m_symbol, color);
        x += box + gap;
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + gap;
    if (box > 0 && m_side == SymbolSide::After)
        Symbols::paint(painter, QRectF(x, (height() - box) / 2.0, box, box), m_symbol, color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 4);
}

namespace {

constexpr int borderedFontSize = 12;
constexpr int borderedPaddingX = 10;
constexpr int borderedPaddingY = 4;
constexpr qreal borderedRadius = 5;

}

BorderedButton::BorderedButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFont(Fonts::system(borderedFontSize));
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPointingHand(this);
}

QSize BorderedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * borderedPaddingX, metrics.height() + 2 * borderedPaddingY};
}

QSize BorderedButton::minimumSizeHint() const
{
    return sizeHint();
}

void BorderedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(face, borderedRadius, borderedRadius);
    painter.fillPath(path, isDown() ? Palette::selection() : Palette::paper());
    painter.setPen(QPen(Palette::rule(), 1));
    painter.drawPath(path);
    painter.setPen(stateColor(this, Palette::ink()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), borderedRadius);
}

namespace {

constexpr int moreWidth = 27;
constexpr int moreFrameWidth = 25;
constexpr int moreHeight = 30;
constexpr int moreSymbolFontSize = 15;

}

MoreActionsButton::MoreActionsButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(moreWidth, moreHeight);
    setPointingHand(this);
}

QSize MoreActionsButton::sizeHint() const
{
    return {moreWidth, moreHeight};
}

void MoreActionsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = stateColor(this, Palette::secondary());
    const int box = Symbols::boxForFont(moreSymbolFontSize);
    const QRectF frame((width() - moreFrameWidth) / 2.0, (height() - moreHeight) / 2.0, moreFrameWidth, moreHeight);
    Symbols::paint(painter, QRectF(frame.center().x() - box / 2.0, frame.center().y() - box / 2.0, box, box),
                   QStringLiteral("ellipsis"), color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 6);
}
