/*
 * Hosts the agent connection view in a top-level window that closes itself when the view reports
 * it is done.
 */
#include "ui/tools/SettingsWindow.h"

#include "ui/theme/ThemeColors.h"
#include "ui/tools/AgentConnectionView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("设置"));
    ThemeColors::applyWindowColors(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is held at its layout's size, so it follows the view's content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new AgentConnectionView(model, this);
    layout->addWidget(m_view);
    connect(m_view, &AgentConnectionView::doneRequested, this, &QWidget::close);
}
