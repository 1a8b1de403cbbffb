#include "ui/common/SelectableText.h"

#include "ui/common/AccessibleFactory.h"
#include "ui/common/SelectableTextAccessible.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

constexpr qsizetype keptHeights = 8;
// Column texts up to this length are laid out for every width a layout asks about; longer ones only for
// the width they have (see heightForWidth).
constexpr qsizetype exactLength = 3000;
// The widest a text sized by its content asks to be.
constexpr int widestNaturalWidth = 400;
// The width a column text asks for before it has one.
constexpr int unknownWidth = 400;
// Quoted runs up to this many characters are kept on one line; a longer one moved whole to the next
// line would leave most of its line empty.
constexpr qsizetype wholeQuoteLength = 20;
// `quoted` with a word joiner between its characters, when it is short enough to be kept whole.
QString joinedQuote(QStringView quoted)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, quoted.data(), quoted.size());
    QString joined;
    qsizetype start = 0;
    qsizetype count = 0;
    while (characters.toNextBoundary() >= 0) {
        if (++count > wholeQuoteLength)
            return quoted.toString();
        if (start > 0)
            joined += SelectableText::wordJoiner;
        joined += quoted.mid(start, characters.position() - start);
        start = characters.position();
    }
    return joined;
}

// `text` with each short 「…」 run (on one line, nothing quoted inside) joined.
QString withQuotesWhole(const QString& text)
{
    QString shown;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'「', from);
        if (open < 0)
            break;
        qsizetype end = open + 1;
        while (end < text.size() && text.at(end) != u'」' && text.at(end) != u'「' && text.at(end) != u'\n')
            ++end;
        shown += QStringView(text).mid(from, open + 1 - from);
        from = open + 1;
        if (end < text.size() && text.at(end) == u'」') {
            shown += joinedQuote(QStringView(text).mid(from, end - from));
            from = end;
        }
    }
    shown += QStringView(text).mid(from);
    return shown;
}

}

SelectableText::SelectableText(const QFont& font, Palette::Role color, qreal lineSpacing, QWidget* parent)
    : QTextEdit(parent), m_lineSpacing(lineSpacing)
{
    static const bool accessible = [] {
        AccessibleFactory::add("SelectableText",
                               [](QWidget* widget) -> QAccessibleInterface* { return new SelectableTextAccessible(widget); });
        return true;
    }();
    Q_UNUSED(accessible);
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
    viewport()->setCursor(Qt::IBeamCursor);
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

SelectableText* SelectableText::reading(QWidget* parent)
{
    return new SelectableText(Fonts::system(readingFontSize), Palette::Role::Ink, readingLineSpacing, parent);
}

void SelectableText::setText(const QString& text)
{
    if (text == m_text && !document()->isEmpty())
        return;
    m_text = text;
    // Setting the text drops block formats: the spacing is put on every block afterwards.
    setPlainText(m_keepsQuotesWhole ? withQuotesWhole(text) : text);
    m_joiners.clear();
    if (m_keepsQuotesWhole) {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const QString blockText = block.text();
            for (qsizetype at = blockText.indexOf(wordJoiner); at >= 0; at = blockText.indexOf(wordJoiner, at + 1))
                m_joiners.append(block.position() + int(at));
        }
    }
    if (m_lineSpacing > 0) {
        QTextBlockFormat spacing;
        spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spacing);
    }
    setAccessibleName(text);
    forgetHeights();
}

void SelectableText::setColor(Palette::Role color)
{
    ThemeColors::bindForeground(this, color);
}

void SelectableText::setWrapAnywhere(bool anywhere)
{
    setWordWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    forgetHeights();
}

void SelectableText::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(fits ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    setSizePolicy(policy);
    forgetHeights();
}

void SelectableText::setKeepsQuotesWhole(bool whole)
{
    m_keepsQuotesWhole = whole;
    const QString text = std::exchange(m_text, QString());
    setText(text);
}

int SelectableText::heightForWidth(int width) const
{
    if (m_fitsContent && m_text.isEmpty())
        return 0;
    width = std::max(1, width);
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return height;
    }
    if (!m_fitsContent) {
        if (isVisible() && width == this->width())
            return measureShown();
        // A long text takes milliseconds to lay out: while it is not shown, or for a width other than
        // its own, it answers an estimate. When it then gets a width, it is laid out for that width and
        // asks for another layout pass if the estimate was off (resizeEvent).
        if (!isVisible() || m_text.size() > exactLength)
            return estimatedHeight(width);
    }
    // Measured on a copy, so that the text shown keeps its layout at the real width.
    if (!m_measure)
        m_measure.reset(document()->clone());
    m_measure->setTextWidth(width);
    const int height = heightOf(m_measure.get());
    remember(width, height);
    return height;
}

int SelectableText::heightOf(QTextDocument* document) const
{
    qreal height = document->documentLayout()->documentSize().height();
    // The spacing follows every line, the last one included: a text sized by its content takes it off.
    if (m_fitsContent)
        height -= m_lineSpacing;
    return static_cast<int>(std::ceil(height));
}

int SelectableText::measureShown() const
{
    QTextDocument* text = document();
    const int width = std::max(1, viewport()->width());
    if (text->textWidth() != width)
        text->setTextWidth(width);
    const int height = heightOf(text);
    remember(this->width(), height);
    return height;
}

void SelectableText::remember(int width, int height) const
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

QSize SelectableText::sizeHint() const
{
    if (m_fitsContent) {
        const int ideal = static_cast<int>(std::ceil(document()->idealWidth()));
        const int width = std::min(ideal + 1, widestNaturalWidth);
        return {width, heightForWidth(width)};
    }
    // Layouts take the height from heightForWidth; the hint only lays the text out for a width that
    // is already known, so that a long text is never laid out for a width it will not get.
    const int width = this->width() > 0 ? this->width() : unknownWidth;
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return {width, height};
    }
    return {width, fontMetrics().height()};
}

QSize SelectableText::minimumSizeHint() const
{
    // The height comes from `heightForWidth`; a minimum measured at some earlier width would hold the
    // layout too tall (or too short) at the next.
    return {0, m_fitsContent && m_text.isEmpty() ? 0 : fontMetrics().height()};
}

int SelectableText::estimatedHeight(int width) const
{
    const QFontMetrics metrics(font());
    const qsizetype perLine = std::max<qsizetype>(1, width / std::max(1, metrics.averageCharWidth()));
    const qsizetype lines = m_text.size() / perLine + m_text.count(QLatin1Char('\n')) + 1;
    return static_cast<int>(lines * (metrics.height() + m_lineSpacing));
}

QMimeData* SelectableText::createMimeDataFromSelection() const
{
    if (!m_keepsQuotesWhole)
        return QTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText().remove(wordJoiner));
    return data;
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Never scrolled inside: the whole text is always shown.
    verticalScrollBar()->setValue(0);
    // The height a column's layout gave may have been estimated: the shown text decides.
    if (!m_fitsContent && isVisible() && height() != measureShown())
        updateGeometry();
}

void SelectableText::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    if (m_fitsContent)
        return;
    measureShown();
    updateGeometry();
}

void SelectableText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        forgetHeights();
}

void SelectableText::wheelEvent(QWheelEvent* event)
{
    // Never scrolls (nor zooms) itself: the view it sits in scrolls.
    event->ignore();
}

void SelectableText::forgetHeights()
{
    m_heights.clear();
    m_measure.reset();
    updateGeometry();
    verticalScrollBar()->setValue(0);
}
