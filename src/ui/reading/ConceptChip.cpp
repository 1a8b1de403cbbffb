/*
 * Draws a related-concept chip as a button with a wrapping title in a TextBlock child and an arrow
 * symbol to its right. `setTitle` measures the title's one-line width for `sizeHint`, and
 * `heightForWidth` gives the wrapped height, cached per width. `resizeEvent` places the title
 * block and `paintEvent` draws the outline, the symbol and the focus ring around it.
 */
#include "ui/reading/ConceptChip.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/common/TextBlock.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QTextLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal outlineWidth = 0.7;
constexpr qreal pressedOpacity = 0.6;

}

ConceptChip::ConceptChip(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPointingHand(this);
    m_text = new TextBlock(QString(), this);
    m_text->setFont(Fonts::system(titleFontSize, QFont::Medium));
    m_text->setColor(Palette::Role::Accent);
    m_text->setMaximumLines(maximumTitleLines);
    // Clicks pass through the title block to the button underneath.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTitle(title);
}

void ConceptChip::setTitle(const QString& title)
{
    m_title = title;
    m_text->setText(title);
    // The width of the title on one line, measured as the title block lays it out.
    QString paragraph = title;
    // QTextLayout breaks lines only at LineSeparator, so the line feeds are converted and each
    // line is measured separately.
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(paragraph, m_text->font());
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line width of 1e6 pixels keeps a line from wrapping, so its natural width is its full
        // width.
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // The width is rounded up plus one pixel, so 80.3 becomes 82, and the title fits on one line
    // at the ideal width.
    m_naturalTitleWidth = static_cast<int>(std::ceil(widest)) + 1;
    // A new title invalidates the cached height.
    m_measuredWidth = -1;
    setAccessibleName(title);
    updateGeometry();
    update();
}

int ConceptChip::symbolBox() const
{
    return Symbols::boxForFont(symbolFontSize);
}

int ConceptChip::titleWidth(int chipWidth) const
{
    // The title gets what is left after the padding, the spacing and the symbol, and at least 1
    // pixel.
    return std::max(1, chipWidth - 2 * horizontalPadding - titleSymbolSpacing - symbolBox());
}

bool ConceptChip::isTitleElided() const
{
    return m_text->isElided(titleWidth(width()));
}

QSize ConceptChip::sizeHint() const
{
    const int width = m_naturalTitleWidth + titleSymbolSpacing + symbolBox() + 2 * horizontalPadding;
    return {width, heightForWidth(width)};
}

QSize ConceptChip::minimumSizeHint() const
{
    // The height is the one-line height: given a width, a chip asks for its height (heightForWidth).
    const int width = 2 * horizontalPadding + titleSymbolSpacing + symbolBox() + 1;
    // The height uses the ideal width, which gives the one-line height.
    return {width, heightForWidth(sizeHint().width())};
}

int ConceptChip::heightForWidth(int width) const
{
    // Repeated asks for the same width reuse the last height.
    if (width == m_measuredWidth)
        return m_measuredHeight;
    const int title = m_text->heightForWidth(titleWidth(width));
    m_measuredWidth = width;
    m_measuredHeight = std::max(title, symbolBox()) + 2 * verticalPadding;
    return m_measuredHeight;
}

void ConceptChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const int textWidth = titleWidth(width());
    const int textHeight = m_text->heightForWidth(textWidth);
    // The title block is centred vertically in the chip.
    m_text->setGeometry(horizontalPadding, (height() - textHeight) / 2, textWidth, textHeight);
}

void ConceptChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(pressedOpacity);
    // The face is inset by half the outline width, so the stroke stays inside the widget.
    const QRectF face = QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    QPainterPath path;
    path.addRoundedRect(face, cornerRadius, cornerRadius);
    painter.fillPath(path, Palette::index());
    painter.setPen(QPen(Palette::rule(), outlineWidth));
    painter.drawPath(path);
    const int box = symbolBox();
    const int textWidth = titleWidth(width());
    // The symbol starts right after the title's area and is centred vertically.
    const QRectF symbol(horizontalPadding + textWidth + titleSymbolSpacing, (height() - box) / 2.0, box, box);
    Symbols::paint(painter, symbol, QStringLiteral("arrow.up.right"), Palette::accent());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius);
}
