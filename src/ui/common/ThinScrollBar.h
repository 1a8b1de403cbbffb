#pragma once

#include <QScrollBar>

// A slim scroll bar in the palette's colours: no arrows, no groove, a rounded handle in `secondary`
// (stronger under the pointer and while dragged). For scroll areas inside the window's panes:
// `view->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));`.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int thickness = 10;

    explicit ThinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};
