/*
 * A QTextEdit wrapper that keeps the owner's text as the single copy and reports the user's edits.
 * setText either swaps the document through replaceDocument or, while an input method composes,
 * parks the text in m_pending until inputMethodEvent sees the composition end. documentChanged
 * turns textChanged into textEdited and stays silent while m_replacing is set. applyFormats
 * reapplies margins and line spacing with undo switched off, and paintEvent draws the
 * WhileUnfocused placeholder itself.
 */
#include "ui/common/NoteEditor.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

NoteEditor::NoteEditor(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(Fonts::system(fontSize));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    ThemeColors::bindForeground(this, Palette::Role::Ink);
    ThemeColors::bind(this, QPalette::PlaceholderText, Palette::Role::Secondary);
    // A transparent Base lets the parent's background show through the viewport.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    document()->setDocumentMargin(0);
    applyFormats();
    // Switching undo off and on again clears the undo stack, so the initial formatting cannot be
    // undone.
    document()->setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(true);
    connect(this, &QTextEdit::textChanged, this, &NoteEditor::documentChanged);
}

QString NoteEditor::rawText(const QTextDocument& document)
{
    QString text = document.toRawText();
    // toRawText keeps U+00A0 and U+2028 but marks paragraph breaks with U+2029; only those become
    // LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void NoteEditor::setText(const QString& text)
{
    // The owner asks for what the editor already holds, so any text parked during a composition is
    // dropped: it must not overwrite the document once the composition ends.
    if (text == m_text) {
        m_pending.reset();
        return;
    }
    if (m_composing) {
        m_pending = text;
        return;
    }
    replaceDocument(text);
}

void NoteEditor::replaceDocument(const QString& text)
{
    m_pending.reset();
    // Keeps documentChanged from reporting the owner's own text back as a user edit.
    m_replacing = true;
    // Undo is off around the swap, so neither the new text nor its formatting becomes an undo
    // step.
    document()->setUndoRedoEnabled(false);
    setPlainText(text);
    applyFormats();
    document()->setUndoRedoEnabled(true);
    m_text = text;
    m_replacing = false;
    viewport()->update();
}

void NoteEditor::applyFormats()
{
    // Saves and restores both m_replacing and the undo state, so this works on its own and inside
    // replaceDocument.
    const bool wasReplacing = m_replacing;
    m_replacing = true;
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(0);
    frame.setRightMargin(0);
    frame.setTopMargin(verticalInset);
    frame.setBottomMargin(verticalInset);
    document()->rootFrame()->setFrameFormat(frame);
    QTextBlockFormat spacing;
    // LineDistanceHeight adds m_lineSpacing pixels between lines instead of setting the line
    // height itself.
    spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    // Text typed at the cursor continues in the same format.
    QTextCursor current = textCursor();
    current.mergeBlockFormat(spacing);
    document()->setUndoRedoEnabled(undo);
    m_replacing = wasReplacing;
}

void NoteEditor::documentChanged()
{
    if (m_replacing)
        return;
    const QString raw = rawText(*document());
    // A change of formatting alone leaves the raw text equal, so it emits nothing.
    if (raw == m_text)
        return;
    m_text = raw;
    Q_EMIT textEdited(raw);
}

void NoteEditor::commitComposition()
{
    // Committing ends the preedit; inputMethodEvent then clears m_composing and applies any parked
    // text.
    if (m_composing)
        QGuiApplication::inputMethod()->commit();
}

void NoteEditor::setEditable(bool editable)
{
    if (editable == isEditable())
        return;
    setReadOnly(!editable);
    viewport()->update();
}

void NoteEditor::setPlaceholder(const QString& text, PlaceholderStyle style)
{
    m_placeholder = text;
    m_placeholderStyle = style;
    // For WhileUnfocused, QTextEdit's own placeholder is cleared so that only paintEvent draws the
    // prompt.
    QTextEdit::setPlaceholderText(style == PlaceholderStyle::WhileEmpty ? text : QString());
    viewport()->update();
}

bool NoteEditor::isPlaceholderShown() const
{
    if (m_placeholderStyle != PlaceholderStyle::WhileUnfocused || m_placeholder.isEmpty())
        return false;
    if (!document()->isEmpty())
        return false;
    // Focused means: the focus widget of its window, whether or not that window is active.
    const QWidget* top = window();
    // A hidden editor counts as unfocused even when it is its window's focus widget.
    const bool focused = top && top->focusWidget() == this && isVisible();
    return !focused;
}

void NoteEditor::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    applyFormats();
}

void NoteEditor::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!isPlaceholderShown())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(Palette::secondary());
    // Starts at the top inset and moves with the scroll position, where the first line of text
    // would be.
    const QRectF area(0, verticalInset - verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}

void NoteEditor::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // Repaints so the WhileUnfocused placeholder appears or disappears with the focus.
    viewport()->update();
}

void NoteEditor::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

void NoteEditor::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
    // A non-empty preedit means composing; an event that commits text carries an empty preedit.
    const bool composing = !event->preeditString().isEmpty();
    if (composing == m_composing)
        return;
    m_composing = composing;
    // When the composition ends, the text set meanwhile is applied, unless the committed text
    // already equals it.
    if (!composing && m_pending) {
        const QString pending = *m_pending;
        m_pending.reset();
        if (pending != m_text)
            replaceDocument(pending);
    }
    Q_EMIT compositionChanged(composing);
}

void NoteEditor::keyPressEvent(QKeyEvent* event)
{
    // Shift+Return would insert U+2028, a line break no other part of the library writes: make it an
    // ordinary line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        // Same key, text, repeat and count, minus Shift, so QTextEdit handles it as a plain Return
        // and starts a new paragraph.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QTextEdit::keyPressEvent(&plain);
        // Hands the inner event's acceptance back, so propagation behaves as for the original key.
        event->setAccepted(plain.isAccepted());
        return;
    }
    QTextEdit::keyPressEvent(event);
}
