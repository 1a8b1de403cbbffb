/*
 * Gives each widget marked with a dynamic property a heading interface. `mark` installs the
 * factory once and sets the property. The factory answers only for marked widgets, so any other
 * widget keeps the interface Qt or other factories give it.
 */
#include "ui/common/AccessibleHeading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr char headingProperty[] = "varnolyHeading";

bool isHeading(const QObject* object)
{
    return object->property(headingProperty).toBool();
}

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}

    QString text(QAccessible::Text type) const override
    {
        // An explicit accessible name wins. Otherwise a QLabel is named by its own text, and any
        // other widget falls back to the base text.
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(type);
    }
};

// Asked once per class of the widget, most derived first: the first answer for a heading is ours.
QAccessibleInterface* create(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !isHeading(object))
        return nullptr;
    return new HeadingAccessible(static_cast<QWidget*>(object));
}

}

namespace AccessibleHeading {

void mark(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(headingProperty, true);
}

}
