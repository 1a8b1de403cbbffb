#pragma once

#include "ui/theme/Palette.h"

#include <QAbstractButton>

// One self-rating of the review card: a title over a smaller subtitle, centred on a rounded face in
// a palette colour. The whole face is the button; it stretches to the width it is given.
class RatingButton : public QAbstractButton {
    Q_OBJECT

public:
    RatingButton(const QString& title, const QString& subtitle, Palette::Role face, QWidget* parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    Palette::Role face() const { return m_face; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
    Palette::Role m_face;
};
