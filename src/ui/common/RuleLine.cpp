/*
 * Each paint fills the whole one-pixel-high, horizontally expanding area with the palette's rule
 * colour.
 */
#include "ui/common/RuleLine.h"

#include "ui/theme/Palette.h"

#include <QPainter>

RuleLine::RuleLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RuleLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::rule());
}
