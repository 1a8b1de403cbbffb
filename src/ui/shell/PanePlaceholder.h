#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

// An empty pane in a palette colour, standing in for a view that is not placed yet.
class PanePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit PanePlaceholder(Palette::Role background, QWidget* parent = nullptr);

    Palette::Role background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette::Role m_background;
};
