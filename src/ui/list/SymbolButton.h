#pragma once

#include "ui/theme/Palette.h"

#include <QAbstractButton>

// A button that is only a symbol of `box` pixels, in a palette colour; its label is its tooltip and
// accessible name. It carries the pointing-hand cursor.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, int box, Palette::Role color, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_box;
    Palette::Role m_color;
};
