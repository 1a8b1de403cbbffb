#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class SymbolButton;

// The search box of the index column: a magnifying glass, the search field and, at its end, the
// keyboard hint of the search command while the field is empty or a button that clears it otherwise.
// On a paper-coloured rounded rectangle with a hairline in the rule colour.
class SearchBox : public QWidget {
    Q_OBJECT

public:
    explicit SearchBox(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* hint() const { return m_hint; }
    SymbolButton* clearButton() const { return m_clear; }
    // Shows `text` (when it differs) without reporting an edit.
    void setText(const QString& text);

Q_SIGNALS:
    // The user changed the text (typing, pasting, the clear button).
    void edited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showEnd(const QString& text);

    QLineEdit* m_field;
    QLabel* m_hint;
    SymbolButton* m_clear;
};
