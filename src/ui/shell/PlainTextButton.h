#pragma once

#include "ui/theme/Palette.h"

#include <QAbstractButton>

// A button that is only its text, in a palette colour (the plain button style): no face, the
// pointing-hand cursor, the focus ring after keyboard focus.
class PlainTextButton : public QAbstractButton {
    Q_OBJECT

public:
    PlainTextButton(const QString& text, const QFont& font, Palette::Role color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette::Role m_color;
};
