#include "ui/shell/SettingsWindowFrame.h"

#include "ui/theme/ThemeColors.h"

#include <QVBoxLayout>

SettingsWindowFrame::SettingsWindowFrame(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Window), m_content(content)
{
    setWindowTitle(title());
    setAccessibleName(title());
    ThemeColors::applyWindowColors(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The window takes the content's size; the content decides whether it can grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
