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
    setAccessibleName(text);
    forgetHeights();
}

void ReadingText::setColor(Palette::Role color)
{
    ThemeColors::bindForeground(this, color);
}

int ReadingText::heightForWidth(int width) const
{
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return height;
    }
    // Lays the document out at that width; the widget is normally given the width it was asked about
    // next, and the document then keeps this layout.
    QTextDocument* text = document();
    text->setTextWidth(std::max(1, width));
    const int height = static_cast<int>(std::ceil(text->documentLayout()->documentSize().height()));
    if (m_heights.size() >= keptHeights)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

QSize ReadingText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize ReadingText::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ReadingText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Never scrolled inside: the whole text is always shown.
    verticalScrollBar()->setValue(0);
}

void ReadingText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetHeights();
        updateGeometry();
    }
}

void ReadingText::forgetHeights()
{
    m_heights.clear();
    updateGeometry();
}
