#pragma once

#include <QAbstractButton>

// The icon-only button: a symbol (15 pixels, regular) centred in a 30 by 30 square whose whole area
// takes clicks, in `accent` while active and `secondary` otherwise, faded while disabled. Its label is
// its tooltip and its accessible name. It carries the pointing-hand cursor.
class QuietIconButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 30;

    QuietIconButton(const QString& symbol, const QString& label, bool active = false, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    bool isActive() const { return m_active; }
    // Changes only the colour.
    void setActive(bool active);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_label;
    bool m_active = false;
};
