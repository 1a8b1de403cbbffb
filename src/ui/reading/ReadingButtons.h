#pragma once

#include "ui/theme/Palette.h"

#include <QPushButton>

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
