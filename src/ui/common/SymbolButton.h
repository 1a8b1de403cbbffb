#pragma once

#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QAbstractButton>

// A plain button that is only a symbol (a search field's clear button, a chip's remove button): the
// symbol's box is the whole button and takes clicks; the colour is a palette colour taken when
// painted, faded while disabled. Its tooltip (shown literally) is also its accessible name. It carries
// the pointing-hand cursor.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, int box, Palette::Role color, const QString& toolTip, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(Palette::Role color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_box;
    Palette::Role m_color;
};
