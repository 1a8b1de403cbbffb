#pragma once

#include "app/LibrarySection.h"

#include <QAbstractButton>

class AppModel;

// One of the sidebar's section rows: a symbol in a 17-pixel column, 10 pixels, the title (13 pixels,
// semibold while selected), padded 10 pixels; the whole row takes clicks. While its section is the
// model's section it is drawn on `selection` in a rounded rectangle (radius 7).
//
// A click only assigns the row's section to the model, which ignores the section it already has.
class NavRow : public QAbstractButton {
    Q_OBJECT

public:
    NavRow(AppModel& model, const QString& title, const QString& symbol, LibrarySection section,
           QWidget* parent = nullptr);

    const LibrarySection& section() const { return m_section; }
    QString title() const { return m_title; }
    bool isSelected() const;
    // The title's font: semibold while selected, regular otherwise.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    AppModel& m_model;
    QString m_title;
    QString m_symbol;
    LibrarySection m_section;
};
