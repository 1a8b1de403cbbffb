#pragma once

#include <QTimer>
#include <QWidget>

// "正在清空废纸篓…" after the turning ring of the loading view, in the place where the user started a
// long piece of work. It appears only once the work has run for `delayMs`: shorter work is over before
// anyone waits for it. Screen readers hear it come (an alert with its text, the busy state set) and go
// (the busy state cleared as it hides).
class WorkingIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int delayMs = 500;

    explicit WorkingIndicator(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Starts or ends the work: the indicator shows after the delay and hides at once at the end.
    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    // Shown (the work has run longer than the delay).
    bool isShowing() const { return m_showing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void appear();
    void announceBusy();

    QString m_text;
    QTimer m_delay;
    QTimer m_turn;
    int m_step = 0;
    bool m_working = false;
    bool m_showing = false;
};
