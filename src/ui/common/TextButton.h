#pragma once

#include "ui/theme/Palette.h"

#include <QAbstractButton>
#include <QMargins>

// A button drawn as its label only (the plain button style): the text with an optional symbol before
// or after it, in one palette colour, faded while pressed or disabled. It carries the pointing-hand
// cursor; its text is its accessible name. After keyboard focus a ring follows its edge.
//
// Its size is the label's plus the padding (one pixel left and right by default). A link is underlined
// under the mouse, fades less while pressed and keeps its focus ring beneath the text.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class SymbolSide { Before, After };

    TextButton(const QString& text, const QFont& font, Palette::Role color, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, SymbolSide side = SymbolSide::Before, int spacing = 6);
    void setColor(Palette::Role color);
    QString symbol() const { return m_symbol; }
    // Room around the label inside the button (and its focus ring).
    void setPadding(const QMargins& padding);
    // The focus ring's corner radius (4 by default) and how far inside the button's edge it lies.
    void setFocusRing(qreal radius, qreal inset = 0);
    void setLink(bool link);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    SymbolSide m_side = SymbolSide::Before;
    int m_spacing = 6;
    Palette::Role m_color;
    QMargins m_padding{1, 0, 1, 0};
    qreal m_ringRadius = 4;
    qreal m_ringInset = 0;
    bool m_link = false;
};
