#pragma once

#include <QPushButton>

// The filled action button: 13-pixel medium text in `onAccent` on an `accent` rounded rectangle
// (radius 8), 17 pixels of padding left and right and 10 above and below. The face is `accent` at full
// strength, at 80 % while pressed and at 40 % while disabled. It carries the pointing-hand cursor.
//
// A QPushButton, so that a dialog can make it its default button; auto-default is off (Return presses
// only the button a dialog marks as default).
class MossButton : public QPushButton {
    Q_OBJECT

public:
    explicit MossButton(const QString& text, QWidget* parent = nullptr);

    // An optional symbol before the text (empty: none).
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    // The opacity of the face for a state: 1.0, 0.8 pressed, 0.4 disabled.
    static double faceOpacity(bool enabled, bool pressed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};
