/*
 * Lays out the three panes in a splitter with one-pixel dividers. Each pane sits in a slot widget
 * that carries its minimum and maximum width, and the splitter reaches each pane through its slot
 * by the `Pane` value. Over the panes it creates the toast, the sheet host and the error alert. It
 * hides the two side slots in reading mode, logs the shown list when it changes, and starts the
 * model's bootstrap and polling on the first show.
 */
#include "ui/shell/Workspace.h"

#include "app/AppModel.h"
#include "ui/shell/ErrorAlert.h"
#include "ui/shell/ReadingRegion.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/ShellLog.h"
#include "ui/shell/ToastOverlay.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A divider of one pixel in the rule colour; Qt widens its grab area to a few pixels.
class RuleHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Fills the handle's whole one-pixel contents with the rule colour, drawing the divider as
        // a flat line.
        painter.fillRect(contentsRect(), Palette::rule());
    }
};

class RuleSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // This override makes every divider the splitter creates a `RuleHandle`.
    QSplitterHandle* createHandle() override { return new RuleHandle(orientation(), this); }
};

// Holds one pane's content and its width rules.
QWidget* makeSlot(Workspace::Pane pane, QWidget* content, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    const Workspace::Widths widths = Workspace::widths(pane);
    // The splitter respects the slot's minimum and maximum, so dragging a divider never pushes a
    // pane outside its range.
    slot->setMinimumWidth(widths.minimum);
    slot->setMaximumWidth(widths.maximum);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return slot;
}

}

Workspace::Widths Workspace::widths(Pane pane)
{
    switch (pane) {
    case Pane::Sidebar:
        return {200, 218, 240};
    case Pane::Index:
        return {270, 314, 340};
    case Pane::Reading:
        return {540, 540, QWIDGETSIZE_MAX};
    }
    // This is reached only for a value outside the enum, and then it sets no real limit.
    return {0, 0, QWIDGETSIZE_MAX};
}

Workspace::Workspace(AppModel& model, const ShellViews& views, QWidget* parent) : QWidget(parent), m_model(model)
{
    setMinimumSize(minimumSize);
    m_splitter = new RuleSplitter(Qt::Horizontal, this);
    // With collapsing off, a drag stops at a pane's minimum instead of closing the pane.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_region = new ReadingRegion(model, views);
    m_splitter->addWidget(makeSlot(Pane::Sidebar, views.sidebar(model), m_splitter));
    m_splitter->addWidget(makeSlot(Pane::Index, views.index(model), m_splitter));
    m_splitter->addWidget(makeSlot(Pane::Reading, m_region, m_splitter));
    // The splitter puts each pane it is given first among its children, under the dividers (whose grab
    // area overlaps the panes). Screen readers read the children in that order: put the panes back in
    // the order they are seen, still under the dividers.
    for (int i = m_splitter->count() - 1; i >= 0; --i)
        m_splitter->widget(i)->lower();
    // Only the reading pane takes a change of the window's width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The toast is created after the splitter, so it stacks above the panes.
    m_toast = new ToastOverlay(model, this);
    m_sheets = new SheetHost(model, views, this);
    m_alert = new ErrorAlert(model, this);
    connect(m_sheets, &SheetHost::closing, m_alert, &ErrorAlert::sheetClosing);

    connect(&m_model, &AppModel::isReadingModeChanged, this, &Workspace::applyReadingMode);
    connect(&m_model, &AppModel::changed, this, &Workspace::logShownList);
    applyReadingMode();
    // For example, 1080 − 218 − 314 − 2 (two handles, one pixel each) gives 546 for the reading
    // pane, which is above its minimum of 540.
    setInitialWidths(minimumSize.width());
}

Workspace::~Workspace()
{
    // Stops polling so that no poll reaches a workspace that no longer exists.
    m_model.stopPolling();
}

QWidget* Workspace::slot(Pane pane) const
{
    // The index is the enum value, which matches the order in which the constructor added the
    // slots.
    return m_splitter->widget(static_cast<int>(pane));
}

QWidget* Workspace::pane(Pane pane) const
{
    QLayoutItem* item = slot(pane)->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

void Workspace::setPane(Pane pane, QWidget* content)
{
    QWidget* holder = slot(pane);
    QWidget* old = this->pane(pane);
    if (old == content)
        return;
    if (old) {
        holder->layout()->removeWidget(old);
        old->hide();
        // `deleteLater` keeps the old content alive until control returns to the event loop, in
        // case a caller up the stack is still using it.
        old->deleteLater();
    }
    // Once the region is replaced it is no longer shown, so `readingRegion()` and `flushViewState`
    // stop reaching it.
    if (old == m_region)
        m_region = nullptr;
    holder->layout()->addWidget(content);
    content->show();
}

void Workspace::setInitialWidths(int width)
{
    const int sidebar = widths(Pane::Sidebar).ideal;
    const int index = widths(Pane::Index).ideal;
    const int handles = 2 * m_splitter->handleWidth();
    m_splitter->setSizes({sidebar, index, std::max(widths(Pane::Reading).minimum, width - sidebar - index - handles)});
}

ReadingRegion* Workspace::readingRegion() const
{
    return m_region;
}

void Workspace::applyReadingMode()
{
    const bool readingMode = m_model.isReadingMode();
    // Only the side slots are hidden, so the widgets inside them keep their state.
    slot(Pane::Sidebar)->setVisible(!readingMode);
    slot(Pane::Index)->setVisible(!readingMode);
}

void Workspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void Workspace::start()
{
    // A second show while running does nothing, so bootstrap is requested once per run.
    if (m_running)
        return;
    m_running = true;
    // Start-up does its work once per process; a window shown again only resumes polling.
    m_model.bootstrap([workspace = QPointer<Workspace>(this)] {
        if (workspace && workspace->m_running)
            workspace->m_model.pollForExternalChanges();
    });
}

void Workspace::stop()
{
    m_model.stopPolling();
    m_running = false;
}

void Workspace::flushViewState()
{
    if (m_region)
        m_region->flush();
}

void Workspace::logShownList()
{
    // Logging is skipped while the model loads or debug output is off.
    if (m_model.isLoading() || !lcShell().isDebugEnabled())
        return;
    const std::optional<Entry>& entry = m_model.selectedEntry();
    const QString line = QStringLiteral("list shown: total=%1 selected=%2 revision=%3")
                             .arg(m_model.total())
                             .arg(m_model.selectedID().value_or(QStringLiteral("-")))
                             .arg(entry ? QString::number(entry->revision) : QStringLiteral("-"));
    // Only a line that differs from the last one is logged, so repeated `changed` signals with the
    // same list produce one line.
    if (line == m_loggedList)
        return;
    m_loggedList = line;
    qCDebug(lcShell).noquote() << line;
}
