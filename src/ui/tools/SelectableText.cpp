#include "ui/tools/SelectableText.h"

#include "ui/theme/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>
#include <memory>

SelectableText::SelectableText(const QString& text, QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ThemeColors::bindForeground(this, Palette::Role::Ink);
    m_text = text;
    applyText();
}

void SelectableText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    applyText();
}

void SelectableText::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    applyText();
}

void SelectableText::setColor(Palette::Role color)
{
    ThemeColors::bindForeground(this, color);
}

void SelectableText::setWrapAnywhere(bool anywhere)
{
    setWordWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    measureAgain();
}

void SelectableText::applyText()
{
    // The text goes in as plain text (never rich text); setting it drops block formats, so the line
    // spacing is put on every block afterwards.
    setPlainText(m_text);
    if (m_lineSpacing > 0) {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    setAccessibleName(m_text);
    measureAgain();
}

int SelectableText::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    width = std::max(1, width);
    if (width != m_measuredWidth) {
        const std::unique_ptr<QTextDocument> measure(document()->clone());
        measure->setTextWidth(width);
        // The spacing follows every line, the last one included: take it off once.
        m_measuredHeight = static_cast<int>(std::ceil(measure->size().height() - m_lineSpacing));
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize SelectableText::sizeHint() const
{
    const qreal ideal = std::ceil(document()->idealWidth());
    const int width = std::min(static_cast<int>(ideal) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    // The height comes from `heightForWidth`; a minimum measured at some earlier width would hold the
    // layout too tall (or too short) at the next.
    return {0, m_text.isEmpty() ? 0 : QFontMetrics(font()).height()};
}

void SelectableText::measureAgain()
{
    m_measuredWidth = -1;
    updateGeometry();
    verticalScrollBar()->setValue(0);
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Laid out at a new width, the whole text is shown: nothing to scroll to.
    verticalScrollBar()->setValue(0);
}

void SelectableText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measureAgain();
}

void SelectableText::wheelEvent(QWheelEvent* event)
{
    // Never scrolls itself: the view it sits in scrolls.
    event->ignore();
}
