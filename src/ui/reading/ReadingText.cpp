#include "ui/reading/ReadingText.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr qsizetype keptHeights = 8;
// Texts up to this length are laid out for every width a layout asks about; longer ones only for the
// width they have (see heightForWidth).
constexpr qsizetype exactLength = 3000;

}

ReadingText::ReadingText(const QFont& font, Palette::Role color, qreal lineSpacing, QWidget* parent)
    : QTextEdit(parent), m_lineSpacing(lineSpacing)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(font);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    ThemeColors::bindForeground(this, color);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(QString());
}

ReadingText* ReadingText::reading(QWidget* parent)
{
    return new ReadingText(Fonts::system(readingFontSize), Palette::Role::Ink, readingLineSpacing, parent);
}

void ReadingText::setText(const QString& text)
{
    if (text == m_text && !document()->isEmpty())
        return;
    m_text = text;
    setPlainText(text);
    QTextBlockFormat spacing;
    spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    forgetHeights();
}

void ReadingText::setColor(Palette::Role color)
{
    ThemeColors::bindForeground(this, color);
}

int ReadingText::heightForWidth(int width) const
{
    width = std::max(1, width);
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return height;
    }
    const bool ownWidth = isVisible() && width == this->width();
    if (ownWidth)
        return measureShown();
    // A long text takes milliseconds to lay out: while it is not shown, or for a width other than its
    // own, it answers an estimate. When it then gets a width, it is laid out for that width and asks
    // for another layout pass if the estimate was off (resizeEvent).
    if (!isVisible() || m_text.size() > exactLength)
        return estimatedHeight(width);
    // Another width: measured on a copy, so that the text shown keeps its layout at the real width.
    if (!m_measure)
        m_measure.reset(document()->clone());
    m_measure->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(m_measure->documentLayout()->documentSize().height()));
    remember(width, height);
    return height;
}

int ReadingText::measureShown() const
{
    QTextDocument* text = document();
    const int width = std::max(1, viewport()->width());
    if (text->textWidth() != width)
        text->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(text->documentLayout()->documentSize().height()));
    remember(this->width(), height);
    return height;
}

void ReadingText::remember(int width, int height) const
{
    for (auto& [known, kept] : m_heights) {
        if (known == width) {
            kept = height;
            return;
        }
    }
    if (m_heights.size() >= keptHeights)
        m_heights.removeFirst();
    m_heights.append({width, height});
}

QSize ReadingText::sizeHint() const
{
    // Layouts take the height from heightForWidth; the hint only lays the text out for a width that
    // is already known, so that a long text is never laid out for a width it will not get.
    const int width = this->width() > 0 ? this->width() : 400;
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return {width, height};
    }
    return {width, fontMetrics().height()};
}

QSize ReadingText::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

int ReadingText::estimatedHeight(int width) const
{
    const QFontMetrics metrics(font());
    const qsizetype perLine = std::max<qsizetype>(1, width / std::max(1, metrics.averageCharWidth()));
    const qsizetype lines = m_text.size() / perLine + m_text.count(QLatin1Char('\n')) + 1;
    return static_cast<int>(lines * (metrics.height() + m_lineSpacing));
}

void ReadingText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Never scrolled inside: the whole text is always shown.
    verticalScrollBar()->setValue(0);
    // The height a layout gave may have been measured on the copy or estimated: the shown text decides.
    if (isVisible() && height() != measureShown())
        updateGeometry();
}

void ReadingText::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    measureShown();
    updateGeometry();
}

void ReadingText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        forgetHeights();
}

void ReadingText::forgetHeights()
{
    m_heights.clear();
    m_measure.reset();
    updateGeometry();
}
