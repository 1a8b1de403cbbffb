/*
 * Puts one content view in a top-level window with no margins, fixed to the content's size. When
 * the content is an agent connection view, its done request closes the window.
 */
#include "ui/shell/SettingsWindow.h"

#include "ui/theme/ThemeColors.h"
#include "ui/tools/AgentConnectionView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Window), m_content(content)
{
    setWindowTitle(title());
    setAccessibleName(title());
    ThemeColors::applyWindowColors(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The window takes the content's size; the content decides whether it can grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // For any other content, qobject_cast gives null and no close connection is made.
    if (auto* agent = qobject_cast<AgentConnectionView*>(content))
        connect(agent, &AgentConnectionView::doneRequested, this, &QWidget::close);
}
