#include "ui/list/IndexListView.h"

#include "ui/common/AccessibleItems.h"
#include "ui/common/PointingHand.h"
#include "ui/list/ConceptRowDelegate.h"
#include "ui/list/EntryListModel.h"
#include "ui/theme/Palette.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

using Kind = IndexItem::Kind;

}

IndexListView::IndexListView(QWidget* parent)
    : QListView(parent), m_metrics(std::make_unique<ConceptRowMetrics>())
{
    m_model = new EntryListModel(*m_metrics, this);
    m_delegate = new ConceptRowDelegate(*m_model, *m_metrics, this);
    setModel(m_model);
    setItemDelegate(m_delegate);

    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate draws the selected entry; the view's own selection only tells screen readers.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The 4-pixel gaps are part of the items: spacing would also pad the list's edges.
    setSpacing(0);
    // Only the selection scrolls the list, never a change of the current item.
    setAutoScroll(false);
    // Relayout when the width changes (titles wrap at it).
    setWordWrap(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A click on the list gives it the keyboard, as tabbing does.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("词条列表"));
    setPointingHand(this);
    AccessibleItems::install(this, {[this](const QModelIndex& index) {
                                        switch (m_model->item(index.row()).kind) {
                                        case Kind::Row:
                                            return QAccessible::ListItem;
                                        case Kind::Previous:
                                        case Kind::More:
                                            return QAccessible::Button;
                                        default:
                                            return QAccessible::StaticText;
                                        }
                                    },
                                    [this](const QModelIndex& index) { activate(index); }, {}});
}

IndexListView::~IndexListView() = default;

const IndexListState& IndexListView::state() const
{
    return m_model->state();
}

void IndexListView::setState(IndexListState state)
{
    const std::optional<QString> before = m_model->state().selectedID;
    m_model->setState(std::move(state));
    syncSelection();
    const std::optional<QString>& selected = m_model->state().selectedID;
    // A page appended below keeps the list where the user is: its new rows come in under the ones seen.
    if (!selected || (selected == before && (!m_model->rowIDsChanged() || m_model->rowsAppended())))
        return;
    if (const std::optional<qsizetype> item = m_model->itemOfEntry(*selected))
        scrollTo(m_model->index(int(*item)), QAbstractItemView::EnsureVisible);
}

void IndexListView::syncSelection()
{
    // Screen readers read the selected row as selected; nothing is drawn from this selection.
    const std::optional<QString>& selected = m_model->state().selectedID;
    const std::optional<qsizetype> item = selected ? m_model->itemOfEntry(*selected) : std::nullopt;
    QItemSelectionModel* selection = selectionModel();
    if (!item) {
        if (selection->hasSelection())
            selection->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(int(*item));
    if (!selection->isSelected(index) || selection->selectedIndexes().size() != 1)
        selection->select(index, QItemSelectionModel::ClearAndSelect);
    if (currentIndex() != index)
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QModelIndex IndexListView::clickableAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return {};
    return m_delegate->hitRect(m_model->item(index.row()), visualRect(index)).contains(position) ? index : QModelIndex();
}

void IndexListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressed = clickableAt(event->position().toPoint());
    m_delegate->setPressed(m_pressed);
    event->accept();
}

void IndexListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed.isValid())
        m_delegate->setPressed(clickableAt(event->position().toPoint()) == m_pressed ? QModelIndex(m_pressed) : QModelIndex());
    // No dragging and no rubber band: the base only follows the pointer for the hover.
    if (!(event->buttons() & Qt::LeftButton))
        QListView::mouseMoveEvent(event);
}

void IndexListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex pressed = m_pressed;
    m_pressed = QModelIndex();
    m_delegate->setPressed({});
    if (pressed.isValid() && clickableAt(event->position().toPoint()) == pressed)
        activate(pressed);
    event->accept();
}

void IndexListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is a click again (a row is selected once; a button pressed twice asks twice).
    mousePressEvent(event);
}

void IndexListView::activate(const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return;
    const IndexItem& item = m_model->item(index.row());
    switch (item.kind) {
    case Kind::Row:
        Q_EMIT rowActivated(m_model->entry(item).id);
        break;
    case Kind::Previous:
        Q_EMIT previousRequested();
        break;
    case Kind::More:
        Q_EMIT moreRequested();
        break;
    default:
        break;
    }
}

void IndexListView::moveCurrent(int step)
{
    const int count = m_model->rowCount();
    for (int row = currentIndex().isValid() ? currentIndex().row() + step : (step > 0 ? 0 : count - 1);
         row >= 0 && row < count; row += step) {
        const QModelIndex index = m_model->index(row);
        if (index.flags() & Qt::ItemIsEnabled) {
            makeCurrent(index);
            return;
        }
    }
}

void IndexListView::makeCurrent(const QModelIndex& index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    viewport()->update();
    // Arriving on a row selects its entry; on a page button the ring waits for Return or Space.
    const IndexItem& item = m_model->item(index.row());
    if (item.kind == Kind::Row && !item.selected)
        Q_EMIT rowActivated(m_model->entry(item).id);
}

QModelIndex IndexListView::edgeRow(int direction) const
{
    const int count = m_model->rowCount();
    for (int row = direction > 0 ? count - 1 : 0; row >= 0 && row < count; row -= direction) {
        if (m_model->item(row).kind == Kind::Row)
            return m_model->index(row);
    }
    return {};
}

QModelIndex IndexListView::rowAPageAway(int direction) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return edgeRow(-direction);
    // The row that a scroll by the viewport's height would bring to where the current item is: the
    // farthest whose centre is at most that far away, at least the next row, at most the edge.
    const int from = visualRect(current).center().y();
    const int page = viewport()->height();
    QModelIndex target;
    for (int row = current.row() + direction; row >= 0 && row < m_model->rowCount(); row += direction) {
        if (m_model->item(row).kind != Kind::Row)
            continue;
        const QModelIndex index = m_model->index(row);
        if (std::abs(visualRect(index).center().y() - from) > page && target.isValid())
            break;
        target = index;
    }
    return target;
}

void IndexListView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QListView::keyPressEvent(event);
        return;
    }
    QModelIndex target;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1);
        break;
    case Qt::Key_Down:
        moveCurrent(1);
        break;
    case Qt::Key_PageUp:
        target = rowAPageAway(-1);
        break;
    case Qt::Key_PageDown:
        target = rowAPageAway(1);
        break;
    case Qt::Key_Home:
        target = edgeRow(-1);
        break;
    case Qt::Key_End:
        target = edgeRow(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(currentIndex());
        break;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    if (target.isValid())
        makeCurrent(target);
    event->accept();
}

void IndexListView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Palette::index());
    }
    QListView::paintEvent(event);
}
