/*
 * Fills its whole area with the colour of its palette role and draws nothing else, expanding in
 * both directions to take up a pane's space.
 */
#include "ui/shell/PanePlaceholder.h"

#include <QPainter>

PanePlaceholder::PanePlaceholder(Palette::Role background, QWidget* parent) : QWidget(parent), m_background(background)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PanePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(m_background));
}
