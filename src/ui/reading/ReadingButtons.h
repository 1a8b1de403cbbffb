#pragma once

#include "ui/theme/Palette.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

// A button drawn as its label only (the plain button style): an optional symbol before or after the
// text, in one palette colour, faded while disabled. It carries the pointing-hand cursor; its text is
// its accessible name.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class SymbolSide { Before, After };

    TextButton(const QString& text, int fontSize, Palette::Role color, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, SymbolSide side = SymbolSide::Before, int spacing = 6);
    void setColor(Palette::Role color);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    SymbolSide m_side = SymbolSide::Before;
    int m_spacing = 6;
    Palette::Role m_color;
};

// The small bordered button: 12-pixel text in `ink` on `paper` in a rounded rectangle outlined in
// `rule`. Auto-default is off; it carries the pointing-hand cursor.
class BorderedButton : public QPushButton {
    Q_OBJECT

public:
    explicit BorderedButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The "ellipsis" button that opens the more-actions menu: the symbol in a 25 by 30 frame, 27 pixels
// wide, in `secondary`; no menu arrow.
class MoreActionsButton : public QToolButton {
    Q_OBJECT

public:
    explicit MoreActionsButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
