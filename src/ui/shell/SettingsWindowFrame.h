#pragma once

#include <QWidget>

// The settings window "设置": a window of its own holding one content view (the agent connection).
class SettingsWindowFrame : public QWidget {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("设置"); }

    explicit SettingsWindowFrame(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};
