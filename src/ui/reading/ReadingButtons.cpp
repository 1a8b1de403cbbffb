/*
 * Draws the bordered push button by hand. sizeHint() measures the text in the widget's font and
 * adds fixed padding; paintEvent() fills a rounded face, outlines it, draws the label with an
 * alpha that drops when disabled or pressed, and adds a focus ring when one should show.
 */
#include "ui/reading/ReadingButtons.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double disabledOpacity = 0.4;
constexpr double pressedOpacity = 0.6;

QColor stateColor(const QAbstractButton* button, QColor color)
{
    // Disabled takes priority: a disabled button that is somehow down still uses 0.4, never 0.6.
    if (!button->isEnabled())
        color.setAlphaF(disabledOpacity);
    else if (button->isDown())
        color.setAlphaF(pressedOpacity);
    return color;
}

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
    // Example: text 60 pixels wide in a font 15 pixels high gives 60 + 2 × 10 by 15 + 2 × 4, that
    // is 80 by 23.
    return {metrics.horizontalAdvance(text()) + 2 * borderedPaddingX, metrics.height() + 2 * borderedPaddingY};
}

QSize BorderedButton::minimumSizeHint() const
{
    // With the fixed size policy this means layouts never squeeze the button below the width of
    // its text.
    return sizeHint();
}

void BorderedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels instead of blurring it across
    // two.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(face, borderedRadius, borderedRadius);
    // The face switches to the selection colour while pressed; the text fades at the same time
    // through stateColor().
    painter.fillPath(path, isDown() ? Palette::selection() : Palette::paper());
    painter.setPen(QPen(Palette::rule(), 1));
    painter.drawPath(path);
    painter.setPen(stateColor(this, Palette::ink()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), borderedRadius);
}
