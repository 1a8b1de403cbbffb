#pragma once

#include <QWidget>

// A divider: one pixel across the full width, in the rule colour.
class RuleLine : public QWidget {
    Q_OBJECT

public:
    explicit RuleLine(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
