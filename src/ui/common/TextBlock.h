#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

// Plain text that wraps to the width it is given, with extra spacing between lines and an optional
// limit of lines (the last shown line then ends in "…"). Its height follows its width
// (`heightForWidth`). The colour is a palette colour, taken when it is painted.
class TextBlock : public QWidget {
    Q_OBJECT

public:
    explicit TextBlock(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Extra pixels between two lines (0 by default).
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    // At most `lines` lines, the last elided at its end; 0 (the default) shows every line.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }
    void setColor(Palette::Role color);
    Palette::Role color() const { return m_color; }
    void setAlignment(Qt::Alignment alignment);

    // The number of lines drawn at `width`, and whether text had to be cut.
    int lineCount(int width) const;
    bool isElided(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    qreal m_lineSpacing = 0;
    int m_maximumLines = 0;
    Palette::Role m_color = Palette::Role::Ink;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
