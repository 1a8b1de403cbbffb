#include "ui/shell/MainWindow.h"

#include "app/AppModel.h"
#include "ui/list/EntryListView.h"
#include "ui/reading/ReadingPaneHost.h"
#include "ui/shell/PanePlaceholder.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/tools/FileDialogSavePathChooser.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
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
        painter.fillRect(contentsRect(), Palette::rule());
    }
};

class RuleSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new RuleHandle(orientation(), this); }
};

// The save panel the index column's exports use; deleted with the window, after the panes.
class SavePanel : public QObject {
public:
    explicit SavePanel(QWidget* window) : QObject(window), chooser(window) {}
    FileDialogSavePathChooser chooser;
};

// Holds one pane's content and its width rules.
QWidget* makeSlot(MainWindow::Pane pane, QWidget* content, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    const MainWindow::Widths widths = MainWindow::widths(pane);
    slot->setMinimumWidth(widths.minimum);
    slot->setMaximumWidth(widths.maximum);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return slot;
}

}

MainWindow::MainWindow(AppModel& model, QWidget* parent) : QMainWindow(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("岚页"));
    ThemeColors::applyWindowColors(this);

    m_splitter = new RuleSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->setMinimumSize(minimumContentSize);
    m_splitter->addWidget(makeSlot(Pane::Sidebar, new SidebarView(model), m_splitter));
    m_splitter->addWidget(makeSlot(Pane::Index, new PanePlaceholder(Palette::Role::Index), m_splitter));
    m_splitter->addWidget(makeSlot(Pane::Reading, new ReadingPaneHost(model), m_splitter));
    // Only the reading pane takes a change of the window's width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    setCentralWidget(m_splitter);
    setPane(Pane::Index, new EntryListView(model, (new SavePanel(this))->chooser));

    QSize size = defaultSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    size = size.expandedTo(minimumContentSize);
    resize(size);
    const int sidebar = widths(Pane::Sidebar).ideal;
    const int index = widths(Pane::Index).ideal;
    m_splitter->setSizes({sidebar, index, std::max(widths(Pane::Reading).minimum, size.width() - sidebar - index - 2)});

    connect(&m_model, &AppModel::isReadingModeChanged, this, &MainWindow::followReadingMode);
    followReadingMode();
}

MainWindow::~MainWindow()
{
    m_model.stopPolling();
}

MainWindow::Widths MainWindow::widths(Pane pane)
{
    switch (pane) {
    case Pane::Sidebar:
        return {200, 218, 240};
    case Pane::Index:
        return {270, 314, 340};
    case Pane::Reading:
        return {540, 540, QWIDGETSIZE_MAX};
    }
    return {0, 0, QWIDGETSIZE_MAX};
}

QWidget* MainWindow::slot(Pane pane) const
{
    return m_splitter->widget(static_cast<int>(pane));
}

QWidget* MainWindow::pane(Pane pane) const
{
    QLayoutItem* item = slot(pane)->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

void MainWindow::setPane(Pane pane, QWidget* content)
{
    QWidget* holder = slot(pane);
    QWidget* old = this->pane(pane);
    if (old == content)
        return;
    if (old) {
        holder->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    holder->layout()->addWidget(content);
    content->show();
}

void MainWindow::followReadingMode()
{
    const bool readingMode = m_model.isReadingMode();
    slot(Pane::Sidebar)->setVisible(!readingMode);
    slot(Pane::Index)->setVisible(!readingMode);
}

void MainWindow::prepareForQuit()
{
    if (auto* host = qobject_cast<ReadingPaneHost*>(pane(Pane::Reading)))
        host->reportPosition();
    m_model.prepareForQuit();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    startLibrary();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_model.stopPolling();
    m_running = false;
    QMainWindow::closeEvent(event);
}

void MainWindow::startLibrary()
{
    if (m_running)
        return;
    m_running = true;
    // Start-up does its work once per process; a window shown again only resumes polling.
    m_model.bootstrap([window = QPointer<MainWindow>(this)] {
        if (window && window->m_running)
            window->m_model.pollForExternalChanges();
    });
}
