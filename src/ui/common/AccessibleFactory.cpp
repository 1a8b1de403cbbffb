#include "ui/common/AccessibleFactory.h"

#include <QHash>
#include <QWidget>

namespace AccessibleFactory {

namespace {

QHash<QString, Make>& makers()
{
    static QHash<QString, Make> table;
    return table;
}

QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only for the most derived class: a subclass of ours without an interface of its own keeps Qt's.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const Make make = makers().value(className);
    return make ? make(static_cast<QWidget*>(object)) : nullptr;
}

}

void add(const char* className, Make make)
{
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
    makers().insert(QString::fromLatin1(className), make);
}

void stateChanged(QWidget* widget, QAccessible::State state)
{
    QAccessibleStateChangeEvent event(widget, state);
    QAccessible::updateAccessibility(&event);
}

}
