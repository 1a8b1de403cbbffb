#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class SymbolButton;
class SymbolView;

// A search box: a magnifying glass, a frameless line edit and, while the text is not empty, a clear
// button ("xmark.circle.fill"); while it is empty an optional hint (a key text) stands in its place.
// The box is a `paper` rounded rectangle (radius 7), optionally outlined in `rule`.
//
// It owns no search text: `textEdited` reports each user edit (the whole text), `cleared` the clear
// button; `setText` shows the owner's text and changes the field only when it differs, so the cursor
// and an input method's composition survive the owner's echo.
class SearchField : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int padding = 8;
        int spacing = 6;
        int fontPixelSize = 11;
        bool outlined = false;
    };

    SearchField(const QString& placeholder, const QString& accessibleName, const QString& clearToolTip, Look look,
                QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    SymbolButton* clearButton() const { return m_clear; }
    QLabel* hintLabel() const { return m_hint; }
    QString text() const;
    void setText(const QString& text);
    // The text shown right while the field is empty (for example "Ctrl+F"); empty: none.
    void setHint(const QString& hint);

Q_SIGNALS:
    void textEdited(const QString& text);
    void cleared();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTrailing();

    Look m_look;
    SymbolView* m_glass;
    QLineEdit* m_edit;
    SymbolButton* m_clear;
    QLabel* m_hint;
};
