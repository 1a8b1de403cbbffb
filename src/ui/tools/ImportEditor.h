#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

// The import sheet's text editor. Large texts (a chosen file, a big paste or drop) go in a piece per
// turn of the event loop, ending at line breaks, so that the window keeps answering while megabytes
// of notes are laid out; the editor is read-only meanwhile. A single line is never cut (text laid out
// in one paragraph costs the same whichever way it arrives).
class ImportEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    // About this many characters go in per turn.
    static constexpr qsizetype pieceSize = 64 * 1024;

    explicit ImportEditor(QWidget* parent = nullptr);

    // Replaces everything with `text` (undo history cleared); a fill still running is abandoned.
    void fill(const QString& text);
    bool isFilling() const { return m_filling; }

Q_SIGNALS:
    // A fill or a large paste started or ended.
    void fillingChanged(bool filling);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void start(const QTextCursor& at, const QString& text, bool undoable);
    void insertNextPiece();
    void finish();

    QTimer m_nextPiece;
    QString m_pending;
    qsizetype m_position = 0;
    QTextCursor m_cursor;
    bool m_filling = false;
    bool m_undoable = false;
    bool m_firstPiece = true;
    bool m_wasReadOnly = false;
};
