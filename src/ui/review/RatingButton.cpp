/*
 * Paints one self-rating button: a rounded face in its palette role, slightly darker while held
 * down, with a focus ring when shown, and the title over the subtitle, each centred and elided to
 * the width between the side paddings. The size hint comes from the same fonts and paddings that
 * painting uses, so the fixed height always fits both lines.
 */
#include "ui/review/RatingButton.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Height in sizeHint is 2 * 17 + title line + 7 + subtitle line; with a 16-pixel title line and a
// 12-pixel subtitle line that is 34 + 16 + 7 + 12 = 69.
constexpr int verticalPadding = 17;
constexpr int lineGap = 7;
constexpr int cornerRadius = 8;
constexpr int horizontalPadding = 8;

QFont titleFont()
{
    return Fonts::system(13, QFont::Medium);
}

QFont subtitleFont()
{
    return Fonts::system(10);
}

}

RatingButton::RatingButton(const QString& title, const QString& subtitle, Palette::Role face, QWidget* parent)
    : QAbstractButton(parent), m_face(face)
{
    setText(title);
    setAccessibleName(title);
    setSubtitle(subtitle);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
    // Equal shares of the row, whatever the texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RatingButton::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

QSize RatingButton::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    // Width is the wider of the two texts plus 8 pixels each side; the Ignored horizontal policy
    // lets the row override it, while the Fixed vertical policy takes this height.
    const int width = std::max(title.horizontalAdvance(text()), subtitle.horizontalAdvance(m_subtitle));
    return {width + 2 * horizontalPadding, 2 * verticalPadding + title.height() + lineGap + subtitle.height()};
}

QSize RatingButton::minimumSizeHint() const
{
    return sizeHint();
}

void RatingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QColor face = Palette::color(m_face);
    // The face darkens only while the button is held down.
    if (isDown())
        face = face.darker(108);
    painter.fillPath(shape, face);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius - 1);

    // When disabled, only the two texts fade to 40% alpha; the face keeps its full colour.
    const double opacity = isEnabled() ? 1.0 : 0.4;
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    const int contentHeight = title.height() + lineGap + subtitle.height();
    // Centres the two-line block vertically: for a height of 69 and content of 35, top is 17.
    const int top = (height() - contentHeight) / 2;
    const QRect textArea = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);

    QColor accent = Palette::accent();
    accent.setAlphaF(opacity);
    painter.setPen(accent);
    painter.setFont(titleFont());
    // Elided to the padded area, so a narrow share of the row cuts the title with an ellipsis
    // rather than drawing past the face.
    painter.drawText(QRect(textArea.left(), top, textArea.width(), title.height()), Qt::AlignCenter,
                     title.elidedText(text(), Qt::ElideRight, textArea.width()));

    QColor secondary = Palette::secondary();
    secondary.setAlphaF(opacity);
    painter.setPen(secondary);
    painter.setFont(subtitleFont());
    // An empty subtitle draws nothing but still takes its line, so the title stays at the same
    // place on every button.
    painter.drawText(QRect(textArea.left(), top + title.height() + lineGap, textArea.width(), subtitle.height()),
                     Qt::AlignCenter, subtitle.elidedText(m_subtitle, Qt::ElideRight, textArea.width()));
}
