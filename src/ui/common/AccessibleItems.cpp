#include "ui/common/AccessibleItems.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace AccessibleItems {

namespace {

class ListAccessible;

// Carries the behaviour on the view, so that the factory finds it and it ends with the view. It watches
// the view's model for its list interfaces: when the rows change, their items go.
class BehaviourHolder : public QObject {
public:
    BehaviourHolder(Behaviour behaviour, QAbstractItemView* view);
    const Behaviour behaviour;
    // The view's list interfaces (usually one), which register themselves.
    QList<ListAccessible*> lists;

private:
    void rowsChanged();
};

BehaviourHolder* holderOf(QObject* view)
{
    // Not `findChild()`: without a meta-object of its own the holder would match any child.
    for (QObject* child : view->children()) {
        if (auto* holder = dynamic_cast<BehaviourHolder*>(child))
            return holder;
    }
    return nullptr;
}

// One item of the view, for the row it was made for: the list drops its items as soon as the rows
// change, so that no item outlives its row or is found at a place that shows another.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(QAbstractItemView* view, const QModelIndex& index) : m_view(view), m_index(index) {}

    bool isValid() const override { return m_view && holderOf(m_view) && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_view ? m_view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->visualRect(m_index);
        if (!local.isValid())
            return {};
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        const BehaviourHolder* holder = m_view ? holderOf(m_view) : nullptr;
        if (!holder || !m_index.isValid())
            return QAccessible::NoRole;
        return holder->behaviour.role ? holder->behaviour.role(m_index) : QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QAccessible::Role itemRole = role();
        if (!(m_index.flags() & Qt::ItemIsEnabled))
            state.disabled = true;
        if (itemRole != QAccessible::StaticText) {
            state.focusable = m_view->focusPolicy() != Qt::NoFocus;
            state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        }
        if (itemRole == QAccessible::ListItem) {
            state.selectable = true;
            state.selected = isCurrent();
        }
        const QRect local = m_view->visualRect(m_index);
        if (!m_view->isVisible() || !m_view->viewport()->rect().intersects(local)) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!canPress())
            return {};
        return {pressAction()};
    }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !canPress())
            return;
        // The behaviour may change the rows, which drops this item: keep what the call needs.
        const QModelIndex index = m_index;
        const std::function<void(const QModelIndex&)> press = holderOf(m_view)->behaviour.press;
        press(index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QPersistentModelIndex& index() const { return m_index; }

private:
    bool canPress() const
    {
        return isValid() && holderOf(m_view)->behaviour.press && role() != QAccessible::StaticText
            && (m_index.flags() & Qt::ItemIsEnabled);
    }
    bool isCurrent() const
    {
        const Behaviour& behaviour = holderOf(m_view)->behaviour;
        if (behaviour.isCurrent)
            return behaviour.isCurrent(m_index);
        return m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

// The view: a list whose children are its items, one per row, in order (the rows of the model's first
// column; our lists have no other).
class ListAccessible : public QAccessibleWidget {
public:
    ListAccessible(QAbstractItemView* view, BehaviourHolder* holder)
        : QAccessibleWidget(view, QAccessible::List), m_holder(holder)
    {
        holder->lists.append(this);
    }
    ~ListAccessible() override
    {
        if (m_holder)
            m_holder->lists.removeOne(this);
        dropItems();
    }

    void dropItems()
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
        m_items.clear();
    }

    int childCount() const override
    {
        QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const QModelIndex modelIndex = view()->model()->index(index, 0, view()->rootIndex());
        // An item made before a change the list was not told of (a model set later) gives way too.
        if (const auto found = m_items.constFind(index); found != m_items.constEnd()) {
            auto* item = static_cast<ItemAccessible*>(QAccessible::accessibleInterface(*found));
            if (item && item->index() == modelIndex)
                return item;
            QAccessible::deleteAccessibleInterface(*found);
        }
        auto* item = new ItemAccessible(view(), modelIndex);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) != child)
                continue;
            const QPersistentModelIndex& index = static_cast<const ItemAccessible*>(child)->index();
            return child->isValid() && index.row() == it.key() ? it.key() : -1;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!view()->hasFocus() || !view()->currentIndex().isValid())
            return nullptr;
        return child(view()->currentIndex().row());
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    QPointer<BehaviourHolder> m_holder;
    mutable QHash<int, QAccessible::Id> m_items;
};

BehaviourHolder::BehaviourHolder(Behaviour behaviour, QAbstractItemView* view)
    : QObject(view), behaviour(std::move(behaviour))
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &BehaviourHolder::rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &BehaviourHolder::rowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &BehaviourHolder::rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &BehaviourHolder::rowsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &BehaviourHolder::rowsChanged);
}

void BehaviourHolder::rowsChanged()
{
    for (ListAccessible* list : std::as_const(lists))
        list->dropItems();
}

QAccessibleInterface* create(const QString&, QObject* object)
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    BehaviourHolder* holder = view ? holderOf(view) : nullptr;
    if (!holder)
        return nullptr;
    return new ListAccessible(view, holder);
}

}

void install(QAbstractItemView* view, Behaviour behaviour)
{
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
    new BehaviourHolder(std::move(behaviour), view);
    // Qt may already have made and kept its own interface for the view (a change of its name asks for
    // it): give it up, so that the next request makes ours.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(view);
    if (current && !dynamic_cast<ListAccessible*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

}
