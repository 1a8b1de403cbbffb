#include "ui/common/PointingHand.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// Watches an item view's viewport and sets its cursor from the index under the pointer.
class RowCursor : public QObject {
public:
    RowCursor(QAbstractItemView* view, std::function<bool(const QModelIndex&)> isClickable)
        : QObject(view), m_view(view), m_isClickable(std::move(isClickable))
    {
        if (!m_isClickable) {
            m_isClickable = [](const QModelIndex& index) {
                return index.isValid() && (index.flags() & Qt::ItemIsEnabled);
            };
        }
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, [this] { update(); });
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
        const auto refresh = [this] { update(); };
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, refresh);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
        watchModel();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            update(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverMove:
            update(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::Enter:
            update(static_cast<QEnterEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            m_view->viewport()->unsetCursor();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchModel()
    {
        QAbstractItemModel* model = m_view->model();
        if (!model || model == m_model)
            return;
        m_model = model;
        // After the changes of this turn of the event loop: asking for the row under the pointer lays the
        // view out at once, and a view of many rows should do that once, not once per signal.
        const auto refresh = [this] { m_pending.start(); };
        connect(model, &QAbstractItemModel::modelReset, this, refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, refresh);
        connect(model, &QAbstractItemModel::dataChanged, this, refresh);
    }

    // From the pointer's place in the viewport; without one, from where the pointer is now.
    void update(std::optional<QPoint> at = std::nullopt)
    {
        watchModel();
        QWidget* viewport = m_view->viewport();
        const QPoint position = at ? *at : viewport->mapFromGlobal(QCursor::pos());
        if (!viewport->rect().contains(position)) {
            viewport->unsetCursor();
            return;
        }
        if (m_isClickable(m_view->indexAt(position)))
            viewport->setCursor(Qt::PointingHandCursor);
        else
            viewport->unsetCursor();
    }

    QAbstractItemView* m_view;
    QAbstractItemModel* m_model = nullptr;
    std::function<bool(const QModelIndex&)> m_isClickable;
    QTimer m_pending;
};

}

void setPointingHand(QWidget* widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

void setPointingHand(QAbstractItemView* view, std::function<bool(const QModelIndex&)> isClickable)
{
    new RowCursor(view, std::move(isClickable));
}
