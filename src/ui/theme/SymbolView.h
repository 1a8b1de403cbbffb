#pragma once

#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QWidget>

// A symbol on its own, in a palette colour taken when it is painted: a fixed `frame` (by default the
// box) with the `box`-pixel symbol centred in it. Hidden from accessibility (it is decoration).
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& symbol, int box, Palette::Role color, Symbols::Weight weight = Symbols::Weight::Regular,
               QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(Palette::Role color);
    Palette::Role color() const { return m_color; }
    // Sets a frame larger than the box (for example a fixed column width); the symbol stays centred.
    void setFrame(QSize frame);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_box;
    Palette::Role m_color;
    Symbols::Weight m_weight;
};
