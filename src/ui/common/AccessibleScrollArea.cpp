#include "ui/common/AccessibleScrollArea.h"

#include "ui/common/AccessibleFactory.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        for (QWidget* child : children()) {
            if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        }
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    // What the area shows now, in Qt's order.
    QWidgetList children() const
    {
        QWidgetList list;
        QAbstractScrollArea* scrollArea = area();
        if (QWidget* viewport = scrollArea->viewport())
            list.append(viewport);
        // A shown scroll bar is offered through its container, as Qt does.
        for (QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget())
                list.append(bar->parentWidget());
        }
        if (QWidget* corner = scrollArea->cornerWidget(); corner && corner->isVisible())
            list.append(corner);
        return list;
    }
};

QAccessibleInterface* make(QWidget* widget)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

}

namespace AccessibleScrollArea {

void install()
{
    // The two classes Qt answers with its scroll-area interface. Item views and text edits are answered
    // at their own classes, before Qt's walk through a widget's classes comes to these.
    AccessibleFactory::addForDerived("QScrollArea", &make);
    AccessibleFactory::addForDerived("QAbstractScrollArea", &make);
}

}
