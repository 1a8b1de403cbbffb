#include "ui/shell/MainWindow.h"

#include "app/AppModel.h"
#include "ui/common/AccessibleScrollArea.h"
#include "ui/shell/CommandKeyFilter.h"
#include "ui/shell/CommandMenus.h"
#include "ui/shell/FileRevealer.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/theme/ThemeColors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>

MainWindow::MainWindow(AppModel& model, QWidget* parent) : MainWindow(model, ShellViews::standard(), parent) {}

MainWindow::MainWindow(AppModel& model, ShellViews views, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_views(std::move(views))
{
    setWindowTitle(QStringLiteral("岚页"));
    setObjectName(QStringLiteral("library"));
    ThemeColors::applyWindowColors(this);

    // Our interface for every scroll area of the window, its sheets and its settings window, before
    // the first is made.
    AccessibleScrollArea::install();
    // The menu bar before the content among the window's children: screen readers read them in that
    // order, top to bottom as they are seen.
    QMenuBar* menus = menuBar();
    m_workspace = new Workspace(model, m_views, this);
    setCentralWidget(m_workspace);

    CommandMenus::Handlers handlers;
    handlers.showSettings = [this] { showSettings(); };
    // Quitting closes the windows first, so unsaved notes are asked about in closeEvent.
    handlers.quit = [this] {
        // The user is here: a logout that asked for our data earlier was cancelled.
        m_sessionEnding = false;
        QCoreApplication::quit();
    };
    handlers.revealLibrary = [this] { revealLibrary(); };
    m_menus = new CommandMenus(model, menus, std::move(handlers), this);
    new CommandKeyFilter(this, m_menus->keyedActions());

    QSize size = defaultSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size.expandedTo(minimumContentSize));
    m_workspace->setInitialWidths(width());

#ifndef QT_NO_SESSIONMANAGER
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::sessionEnding);
#endif
}

MainWindow::~MainWindow()
{
    m_model.stopPolling();
    delete m_settings;
}

void MainWindow::showSettings()
{
    if (!m_settings) {
        // A window of its own, not a child of this one: it stays where the user puts it.
        m_settings = new SettingsWindow(m_views.settingsContent(m_model));
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void MainWindow::revealLibrary()
{
    const std::optional<QString> file = FileRevealer::libraryFile(m_model.store());
    if (file && m_views.revealer)
        m_views.revealer->reveal(*file);
}

void MainWindow::flushViewState()
{
    m_workspace->flushViewState();
}

void MainWindow::quitWithoutAsking()
{
    m_closeWithoutAsking = true;
    close();
    QCoreApplication::quit();
}

void MainWindow::sessionEnding()
{
    m_sessionEnding = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The session ends by quitting the application, which closes its windows itself; a close that
    // comes from the window system is the user's (the title bar's close button).
    if (event->spontaneous())
        m_sessionEnding = false;
    const qsizetype unsaved = m_model.noteDrafts().unsavedCount();
    if (unsaved > 0 && !m_closeWithoutAsking && !m_sessionEnding) {
        event->ignore();
        if (!m_unsavedNotesQuestion) {
            m_unsavedNotesQuestion = new UnsavedNotesQuestion(unsaved, this);
            connect(m_unsavedNotesQuestion, &UnsavedNotesQuestion::discardChosen, this, [this] {
                m_closeWithoutAsking = true;
                close();
            });
        }
        m_unsavedNotesQuestion->open();
        m_unsavedNotesQuestion->raise();
        return;
    }
    m_workspace->stop();
    if (m_settings)
        m_settings->close();
    QMainWindow::closeEvent(event);
}
