/*
 * Puts large texts into a plain-text editor in pieces, one per event-loop turn, driven by a
 * zero-interval single-shot timer. fill() and oversized pastes both go through start(), which
 * makes the editor read-only. insertNextPiece ends each piece at a line break and schedules itself
 * again until all the text is in. finish() then restores the read-only state, undo and the cursor.
 */
#include "ui/tools/ImportEditor.h"

#include <QMimeData>
#include <QTextDocument>

ImportEditor::ImportEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    m_nextPiece.setSingleShot(true);
    m_nextPiece.setInterval(0);
    connect(&m_nextPiece, &QTimer::timeout, this, &ImportEditor::insertNextPiece);
}

void ImportEditor::fill(const QString& text)
{
    // A fill still running stops here: the timer is halted and finish() restores state before the
    // new text replaces everything.
    if (m_filling) {
        m_nextPiece.stop();
        finish();
    }
    // Undo history would keep every piece: the file's text replaces it, as setting the text would.
    document()->setUndoRedoEnabled(false);
    clear();
    // Small text goes in at once, and undo comes back on with an empty history.
    if (text.size() <= pieceSize) {
        setPlainText(text);
        document()->setUndoRedoEnabled(true);
        return;
    }
    start(QTextCursor(document()), text, false);
}

void ImportEditor::insertFromMimeData(const QMimeData* source)
{
    // Pastes are refused during a fill, and while the editor is read-only.
    if (m_filling || isReadOnly())
        return;
    const QString text = source->hasText() ? source->text() : QString();
    if (text.size() <= pieceSize) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    start(textCursor(), text, true);
}

void ImportEditor::start(const QTextCursor& at, const QString& text, bool undoable)
{
    m_pending = text;
    m_position = 0;
    m_cursor = at;
    m_undoable = undoable;
    m_firstPiece = true;
    m_filling = true;
    m_wasReadOnly = isReadOnly();
    setReadOnly(true);
    Q_EMIT fillingChanged(true);
    insertNextPiece();
}

void ImportEditor::insertNextPiece()
{
    // Up to the last line break within the piece; a longer line goes in whole.
    qsizetype end = m_position + pieceSize;
    if (end >= m_pending.size()) {
        end = m_pending.size();
    } else {
        // With a 65536 piece size from position 0: a last '\n' at 60000 ends the piece at 60001;
        // with no '\n' before 65536, the piece runs to the next '\n' or to the end of the text.
        const qsizetype lastBreak = m_pending.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (lastBreak >= m_position) {
            end = lastBreak + 1;
        } else {
            const qsizetype nextBreak = m_pending.indexOf(QLatin1Char('\n'), end);
            end = nextBreak < 0 ? m_pending.size() : nextBreak + 1;
        }
    }
    // One undo step for the whole paste.
    if (m_undoable && !m_firstPiece)
        m_cursor.joinPreviousEditBlock();
    else
        m_cursor.beginEditBlock();
    m_cursor.insertText(m_pending.mid(m_position, end - m_position));
    m_cursor.endEditBlock();
    m_firstPiece = false;
    m_position = end;
    if (m_position < m_pending.size()) {
        m_nextPiece.start();
        return;
    }
    // After a paste the visible cursor moves to the end of the inserted text.
    if (m_undoable)
        setTextCursor(m_cursor);
    finish();
}

void ImportEditor::finish()
{
    m_pending.clear();
    m_filling = false;
    // A fill turns undo back on only after its last piece, so no piece enters the history.
    if (!m_undoable)
        document()->setUndoRedoEnabled(true);
    setReadOnly(m_wasReadOnly);
    // A fill leaves the cursor at the start; a paste keeps the cursor set above.
    moveCursor(m_undoable ? QTextCursor::NoMove : QTextCursor::Start);
    Q_EMIT fillingChanged(false);
}
