#pragma once

#include "ui/theme/Palette.h"

#include <QFont>
#include <QToolButton>

class QMenu;

// A menu shown from a borderless label: an optional text followed by a symbol (a QToolButton would put
// the icon first), in a palette colour, with no indicator arrow. The menu opens on press. It carries
// the pointing-hand cursor; while pressed its colour darkens (or fades, `setPressedFades`).
class MenuLabelButton : public QToolButton {
    Q_OBJECT

public:
    MenuLabelButton(const QString& symbol, const QFont& font, Palette::Role color, QWidget* parent = nullptr);

    // The text before the symbol (none by default); also the accessible name, after the name's prefix.
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // What the menu does with the value its label shows, as the start of the accessible name ("筛选学习状态："
    // before "全部状态"); none by default.
    void setNamePrefix(const QString& prefix);
    // A fixed frame in place of the natural size of text and symbol; the content is centred in it.
    void setFrame(QSize frame);
    void setPressedFades(bool fades);
    // The focus ring's corner radius (5 by default).
    void setFocusRingRadius(qreal radius);
    void setMenu(QMenu* menu);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_namePrefix;
    QString m_symbol;
    QFont m_font;
    Palette::Role m_color;
    QSize m_frame;
    bool m_pressedFades = false;
    qreal m_ringRadius = 5;
};
