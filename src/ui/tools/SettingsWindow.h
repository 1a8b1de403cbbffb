#pragma once

#include <QWidget>

class AgentConnectionView;
class AppModel;

// The settings window: the agent connection view, as tall as its content. "完成" and Escape close it.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);

    AgentConnectionView* view() const { return m_view; }

private:
    AgentConnectionView* m_view;
};
