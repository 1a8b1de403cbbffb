#pragma once

#include <QWidget>

// The settings window "设置": a window of its own holding one content view (the agent connection), as
// large as that view. When the content is the agent connection, its "完成" and Escape close the window.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("设置"); }

    explicit SettingsWindow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};
