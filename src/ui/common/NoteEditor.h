#pragma once

#include <QTextEdit>

#include <optional>

// A plain-text editor for long texts that belong to the model: the personal note, and the multi-line
// fields of the entry editor. 14-pixel text in `ink`, 5 pixels between lines, 6 pixels above and below
// the text, no frame or background of its own, a vertical scroll bar only while needed, lines wrapped
// at the width.
//
// The owner keeps the text; the editor only shows it and reports the user's changes:
// - `text()` is the last text the owner set or the editor reported, exactly. QTextEdit's own read-back
//   is lossy (`toPlainText()` turns U+00A0 into a space, U+2028 and CR/CRLF into LF), so the editor
//   reads its document raw (`rawText()`: paragraph breaks as LF, everything else as typed).
// - `setText()` replaces the document only when the text differs from `text()`: handing back what the
//   editor just reported changes nothing, so the cursor, the selection, the undo history and an input
//   method's composition stay. A text that is set while the user is composing waits until the
//   composition ends (replacing the document would drop it).
// - `textEdited` reports each change the user made, with the whole new text; never a text the owner
//   set, a change of formatting or a composition in progress.
//
// Never call QTextEdit's `setText()`, `setPlainText()` or `setHtml()` on it directly.
class NoteEditor : public QTextEdit {
    Q_OBJECT

public:
    enum class PlaceholderStyle {
        // Drawn by the editor while the text is empty and the editor does not have the focus (the
        // personal note: the prompt goes away as soon as the user clicks into it).
        WhileUnfocused,
        // QTextEdit's own placeholder: shown while the text is empty, also while focused; a single
        // space hides it (the entry editor's fields).
        WhileEmpty,
    };

    static constexpr int fontSize = 14;
    static constexpr qreal defaultLineSpacing = 5;
    static constexpr int verticalInset = 6;

    explicit NoteEditor(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // Whether an input method is composing text (its preedit is not part of `text()` yet).
    bool composing() const { return m_composing; }
    // Asks the input method to commit what it is composing, for example before the text is saved.
    void commitComposition();

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);

    void setPlaceholder(const QString& text, PlaceholderStyle style = PlaceholderStyle::WhileUnfocused);
    QString placeholder() const { return m_placeholder; }
    PlaceholderStyle placeholderStyle() const { return m_placeholderStyle; }
    // Whether the editor draws its own placeholder now (style `WhileUnfocused`).
    bool isPlaceholderShown() const;

    // Extra pixels between lines (5 unless changed).
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }

    // The document's text as stored: paragraph breaks as LF, U+00A0 and U+2028 kept.
    static QString rawText(const QTextDocument& document);

Q_SIGNALS:
    void textEdited(const QString& text);
    void compositionChanged(bool composing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void replaceDocument(const QString& text);
    void applyFormats();
    void documentChanged();

    QString m_text;
    std::optional<QString> m_pending;
    QString m_placeholder;
    PlaceholderStyle m_placeholderStyle = PlaceholderStyle::WhileUnfocused;
    qreal m_lineSpacing = defaultLineSpacing;
    bool m_replacing = false;
    bool m_composing = false;
};
