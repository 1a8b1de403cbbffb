#pragma once

#include "ui/theme/Palette.h"

#include <QTextEdit>

// Plain text that the user can select and copy, wrapping to the width it is given and always shown at
// its full height (it never scrolls on its own): its height follows its width (`heightForWidth`).
// Extra spacing between lines is optional; the colour is a palette colour that follows the appearance.
//
// Long words and paths wrap anywhere when they must, so a command or a file path is never cut off.
class SelectableText : public QTextEdit {
    Q_OBJECT

public:
    explicit SelectableText(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Extra pixels between two lines (0 by default).
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setColor(Palette::Role color);
    // Wraps only where it must, at any character (for commands and paths), instead of at word boundaries.
    void setWrapAnywhere(bool anywhere);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyText();
    // The text, its font or its wrapping changed: its height must be measured again.
    void measureAgain();

    QString m_text;
    qreal m_lineSpacing = 0;
    // The last height measured, for its width (layouts ask for the same width many times).
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
