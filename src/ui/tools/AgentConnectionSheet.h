#pragma once

#include <QDialog>

class AgentConnectionView;
class AppModel;

// The agent connection as a sheet: the view alone, 620 pixels wide and as tall as its content. "完成"
// and Escape close it.
class AgentConnectionSheet : public QDialog {
    Q_OBJECT

public:
    explicit AgentConnectionSheet(AppModel& model, QWidget* parent = nullptr);

    AgentConnectionView* view() const { return m_view; }

private:
    AgentConnectionView* m_view;
};
