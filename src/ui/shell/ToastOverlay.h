#pragma once

#include <QWidget>

class AppModel;

// The toast: the model's toast text with a check mark on an ink capsule, centred 22 pixels above the
// bottom edge of its parent, over everything else. Clicks pass through it to the views beneath. Screen
// readers see it as an alert named by its text, announced as it appears.
class ToastOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int bottomMargin = 22;

    ToastOverlay(AppModel& model, QWidget* parent);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();

    AppModel& m_model;
    QString m_text;
};
