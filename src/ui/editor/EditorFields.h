#pragma once

#include <QString>
#include <QWidget>

class NoteEditor;
class QLabel;
class QLineEdit;

// The pieces the entry editor builds its form from: a caption over a box, the box of a single-line
// field and the box of a multi-line field.
namespace EditorFields {

constexpr int captionFontSize = 12;
constexpr int captionSpacing = 8;
constexpr int lineFontSize = 13;

// A field's caption: 12-pixel medium text in `ink`.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// The caption over `box`, 8 pixels apart, both as wide as the column.
QWidget* labelled(const QString& caption, QWidget* box);

}

// A single-line text field in a rounded box: `index` fill, `rule` outline (in `accent`, a little
// thicker, while the field has the focus). The line edit takes any length (QLineEdit's default limit of
// 32,767 characters is lifted), so a long stored text is shown whole and never cut.
class LineFieldBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 6;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 5;

    explicit LineFieldBox(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
};

// The box of a multi-line field: a NoteEditor (14-pixel text, 5 pixels between lines, the prompt
// shown while the text is empty, also while focused) with 5 pixels of padding (10 on the leading edge,
// where the text starts), on `index` in a rounded rectangle outlined in `rule`. The box is exactly
// `height` pixels high.
class TextFieldBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 6;
    static constexpr int padding = 5;
    static constexpr int leadingPadding = 10;

    TextFieldBox(const QString& placeholder, int height, QWidget* parent = nullptr);

    NoteEditor* editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteEditor* m_editor;
};
