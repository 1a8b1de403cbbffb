#include "ui/common/PlainToolTip.h"

#include "ui/common/PlainText.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

PlainToolTip::PlainToolTip(QWidget* widget) : QObject(widget), m_widget(widget)
{
    widget->installEventFilter(this);
}

PlainToolTip* PlainToolTip::of(const QWidget* widget)
{
    return widget->findChild<PlainToolTip*>(QString(), Qt::FindDirectChildrenOnly);
}

void PlainToolTip::set(QWidget* widget, const QString& text)
{
    PlainToolTip* tip = of(widget);
    if (!tip) {
        if (text.isEmpty())
            return;
        tip = new PlainToolTip(widget);
    }
    if (!widget->toolTip().isEmpty())
        widget->setToolTip(QString());
    tip->m_text = text;
    tip->describe();
}

QString PlainToolTip::text(const QWidget* widget)
{
    const PlainToolTip* tip = of(widget);
    return tip ? tip->m_text : QString();
}

void PlainToolTip::setAccessibleName(QWidget* widget, const QString& name)
{
    widget->setAccessibleName(name);
    if (PlainToolTip* tip = of(widget))
        tip->describe();
}

void PlainToolTip::describe()
{
    // "前往学习单元 7" already says "学习单元 7"; "返回词库" does not say "退出专注阅读（Ctrl+Shift+L）".
    const QString description = m_widget->accessibleName().contains(m_text) ? QString() : m_text;
    // Views set their labels again on every change of the model: tell screen readers only of a real change.
    if (m_widget->accessibleDescription() != description)
        m_widget->setAccessibleDescription(description);
}

bool PlainToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget || event->type() != QEvent::ToolTip || m_text.isEmpty())
        return QObject::eventFilter(watched, event);
    // As QWidget shows its own tooltip. Accepted, so that the parent shows none over it.
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), PlainText::toolTip(m_text), m_widget, QRect(), m_widget->toolTipDuration());
    event->accept();
    return true;
}
