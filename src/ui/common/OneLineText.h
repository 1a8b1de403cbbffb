#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

// Plain text kept on one line: line breaks in it show as spaces, and when the line is wider than the
// widget it is cut at its end with "…". It asks for the width of the whole line and gives way down to
// the width of "…". The colour is a palette colour, taken when it is painted; the accessible name is
// the whole text.
class OneLineText : public QWidget {
    Q_OBJECT

public:
    explicit OneLineText(const QFont& font, Palette::Role color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The line drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QString m_line;  // m_text with its line breaks made spaces
    Palette::Role m_color;
};
