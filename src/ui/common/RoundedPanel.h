#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

#include <optional>

// A background for a group of controls: a rounded rectangle filled with a palette colour, optionally
// outlined with a one-pixel line in another. Lay its content out in it as in any widget.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    RoundedPanel(Palette::Role fill, qreal radius, QWidget* parent = nullptr);

    void setStroke(std::optional<Palette::Role> stroke);
    Palette::Role fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette::Role m_fill;
    qreal m_radius;
    std::optional<Palette::Role> m_stroke;
};
