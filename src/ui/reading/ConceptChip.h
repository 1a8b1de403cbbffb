#pragma once

#include <QAbstractButton>

class TextBlock;

// A related concept as a clickable chip: its title (12-pixel medium, at most two lines, the second
// elided) and an "arrow.up.right" symbol, in `accent` on `index` in a rounded rectangle outlined in
// `rule`. Its ideal width keeps the title on one line; given less, the title wraps (`heightForWidth`).
// The title is data and shown as it is.
class ConceptChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 11;
    static constexpr int verticalPadding = 8;
    static constexpr int titleSymbolSpacing = 7;
    static constexpr int titleFontSize = 12;
    static constexpr int symbolFontSize = 9;
    static constexpr int maximumTitleLines = 2;

    explicit ConceptChip(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Whether the title is cut at the chip's current width.
    bool isTitleElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int titleWidth(int chipWidth) const;
    int symbolBox() const;

    QString m_title;
    int m_naturalTitleWidth = 0;
    // The last height asked for, by width (the flow layout asks for a width several times a pass).
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    TextBlock* m_text;
};
