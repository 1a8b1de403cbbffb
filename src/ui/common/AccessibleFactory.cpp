/*
 * Routes Qt's accessibility lookups to makers registered by class name. `add` binds a maker to
 * widgets whose most derived class has that name, and `addForDerived` binds one to any class Qt
 * asks about for a widget. The first call of either installs a single factory with Qt.
 * PressableButton exposes a button's click as the press action and lets its creator add state
 * flags, and stateChanged announces flag changes.
 */
#include "ui/common/AccessibleFactory.h"

#include <QAbstractButton>
#include <QHash>

namespace AccessibleFactory {

namespace {

QHash<QString, Make>& makers()
{
    static QHash<QString, Make> table;
    return table;
}

QHash<QString, Make>& derivedMakers()
{
    static QHash<QString, Make> table;
    return table;
}

// Qt asks for each class of the widget in turn, most derived first.
QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A class of `add` only as the most derived: a subclass of ours without an interface of its own
    // keeps Qt's.
    if (className == QLatin1String(object->metaObject()->className())) {
        // The exact table answers only when Qt asks for the object's own class name.
        if (const Make make = makers().value(className))
            return make(widget);
    }
    // Consulted for every class name Qt asks about, so a base-class maker also serves subclasses.
    const Make make = derivedMakers().value(className);
    return make ? make(widget) : nullptr;
}

void install()
{
    // The static initializer runs once, so repeated add calls install the factory only one time.
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
}

}

void add(const char* className, Make make)
{
    install();
    makers().insert(QString::fromLatin1(className), make);
}

void addForDerived(const char* className, Make make)
{
    install();
    derivedMakers().insert(QString::fromLatin1(className), make);
}

PressableButton::PressableButton(QAbstractButton* button, QAccessible::Role role,
                                 std::function<void(QAccessible::State&)> addState)
    : QAccessibleWidget(button, role), m_addState(std::move(addState))
{
}

QAccessible::State PressableButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (m_addState)
        m_addState(state);
    return state;
}

QStringList PressableButton::actionNames() const
{
    // A disabled button offers only the base actions.
    if (!widget()->isEnabled())
        return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PressableButton::doAction(const QString& action)
{
    if (action != pressAction()) {
        QAccessibleWidget::doAction(action);
        return;
    }
    // A press arriving while the button is disabled does nothing.
    if (widget()->isEnabled())
        static_cast<QAbstractButton*>(widget())->click();
}

void stateChanged(QWidget* widget, QAccessible::State state)
{
    QAccessibleStateChangeEvent event(widget, state);
    QAccessible::updateAccessibility(&event);
}

}
