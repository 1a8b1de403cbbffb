/*
 * Shows AgentConnectionView alone in a window-modal dialog with the window colours. The
 * margin-free, fixed-size layout makes the dialog exactly the view's size, and the view's
 * doneRequested accepts the dialog.
 */
#include "ui/tools/AgentConnectionSheet.h"

#include "ui/theme/ThemeColors.h"
#include "ui/tools/AgentConnectionView.h"

#include <QVBoxLayout>

AgentConnectionSheet::AgentConnectionSheet(AppModel& model, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Agent 连接"));
    setWindowModality(Qt::WindowModal);
    ThemeColors::applyWindowColors(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new AgentConnectionView(model, this);
    layout->addWidget(m_view);
    connect(m_view, &AgentConnectionView::doneRequested, this, &QDialog::accept);
}
