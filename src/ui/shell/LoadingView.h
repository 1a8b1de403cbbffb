#pragma once

#include <QTimer>
#include <QWidget>

// A turning progress ring with a label under it, centred: "正在打开词库…". It turns only while shown.
class LoadingView : public QWidget {
    Q_OBJECT

public:
    explicit LoadingView(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_label;
    QTimer m_timer;
    int m_step = 0;
};
