#pragma once

#include <QScrollArea>

// A frameless scroll area on its parent's background that is as tall as its content (a widget whose
// height follows its width) up to `maximumHeight`, and scrolls vertically past that. Hidden content
// takes no height.
class CappedScrollArea : public QScrollArea {
    Q_OBJECT

public:
    CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_maximumHeight;
};
