/*
 * Makes one clickable row for a relation candidate: a plus-circle symbol followed by the title,
 * which wraps inside a TextBlock child. The row's size comes from height-for-width: the title gets
 * the row's width minus the symbol box and its spacing, and the TextBlock reports the height for
 * that width. resizeEvent places the TextBlock to the right of the symbol, and paintEvent draws
 * the symbol level with the first title line and the focus ring around the row.
 */
#include "ui/editor/RelationCandidateRow.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/common/TextBlock.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr double pressedOpacity = 0.6;

int symbolBox()
{
    return Symbols::boxForFont(RelationCandidateRow::fontSize);
}

}

RelationCandidateRow::RelationCandidateRow(const QString& id, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_id(id), m_title(title)
{
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    // Maximum width lets the row shrink but not grow past its natural width; height-for-width
    // makes layouts ask heightForWidth for the row's height.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPointingHand(this);
    const QFont font = Fonts::system(fontSize);
    m_text = new TextBlock(title, this);
    m_text->setFont(font);
    m_text->setColor(Palette::Role::Accent);
    // Clicks on the title pass through to the row, so the whole row acts as the button.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widest line of the title when nothing wraps it.
    qreal widest = 0;
    // Line separators count as line breaks, so the natural width is that of the widest line.
    for (const QString& line : QString(title).replace(QChar::LineSeparator, u'\n').split(u'\n'))
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
    // Rounded up plus one pixel: a widest line of 80.3 pixels gives 82.
    m_naturalTitleWidth = static_cast<int>(std::ceil(widest)) + 1;
}

int RelationCandidateRow::titleWidth(int rowWidth) const
{
    // Clamped to at least 1, so the TextBlock never gets a zero or negative width when the row is
    // narrower than the symbol and its spacing.
    return std::max(1, rowWidth - symbolBox() - symbolSpacing);
}

QSize RelationCandidateRow::sizeHint() const
{
    const int width = symbolBox() + symbolSpacing + m_naturalTitleWidth;
    return {width, heightForWidth(width)};
}

QSize RelationCandidateRow::minimumSizeHint() const
{
    return {symbolBox() + symbolSpacing + 1, std::max(symbolBox(), QFontMetrics(m_text->font()).height())};
}

int RelationCandidateRow::heightForWidth(int width) const
{
    return std::max(symbolBox(), m_text->heightForWidth(titleWidth(width)));
}

void RelationCandidateRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const int width = titleWidth(this->width());
    m_text->setGeometry(symbolBox() + symbolSpacing, 0, width, m_text->heightForWidth(width));
}

void RelationCandidateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(pressedOpacity);
    // The symbol sits beside the first line of the title.
    const int line = QFontMetrics(m_text->font()).height();
    const int box = symbolBox();
    // The symbol is centred in the taller of one text line and the box: with a 20-pixel line and a
    // 16-pixel box it sits at y = 2; with a box taller than the line it sits at 0.
    Symbols::paint(painter, QRectF(0, (std::max(line, box) - box) / 2.0, box, box), QStringLiteral("plus.circle"),
                   Palette::accent());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 4);
}
