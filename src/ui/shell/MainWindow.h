#pragma once

#include "ui/shell/SettingsWindow.h"
#include "ui/shell/ShellViews.h"
#include "ui/shell/UnsavedNotesQuestion.h"
#include "ui/shell/Workspace.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

class AppModel;
class CommandMenus;
class QSplitter;

// The main window "岚页": the menus "文件", "编辑" and "学习" over the workspace (sidebar, index column and
// reading pane; see `Workspace`). It opens at 1340 by 860, clamped to the screen, and its content is at
// least 1080 by 700. It owns the settings window. Closing it closes the settings window too, so the
// application quits (on Linux closing the main window ends the application). While personal notes are
// unsaved, closing it or "退出" first asks (`UnsavedNotesQuestion`); SIGTERM and the end of the desktop
// session quit without a question, since nobody is there to answer; a logout that was cancelled leaves
// the question in place.
//
// A view replaces a pane's placeholder with `setPane()`, which keeps the pane's width rules.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using Pane = Workspace::Pane;
    using Widths = Workspace::Widths;

    static constexpr QSize minimumContentSize = Workspace::minimumSize;
    static constexpr QSize defaultSize{1340, 860};

    // The window with the application's own views.
    explicit MainWindow(AppModel& model, QWidget* parent = nullptr);
    MainWindow(AppModel& model, ShellViews views, QWidget* parent = nullptr);
    ~MainWindow() override;

    static Widths widths(Pane pane) { return Workspace::widths(pane); }

    AppModel& model() const { return m_model; }
    Workspace* workspace() const { return m_workspace; }
    QSplitter* splitter() const { return m_workspace->splitter(); }
    // What the pane shows now.
    QWidget* pane(Pane pane) const { return m_workspace->pane(pane); }
    // Replaces what the pane shows; the old content is deleted later. The width rules stay.
    void setPane(Pane pane, QWidget* content) { m_workspace->setPane(pane, content); }
    CommandMenus* menus() const { return m_menus; }

    // Shows the settings window (made on first use), raised and active.
    void showSettings();
    SettingsWindow* settingsWindow() const { return m_settings; }
    // Shows the open library file in the file manager; nothing while no library file is open.
    void revealLibrary();
    // Asks the views to save their view state; called when the application is about to quit, before the
    // model writes its settings.
    void flushViewState();
    // Closes the window and quits without asking about unsaved notes (SIGTERM).
    void quitWithoutAsking();
    // The desktop session is ending (its manager asks for our data): the quit that ends it closes
    // without a question, since nobody can answer. A logout can still be cancelled, so a close the user
    // asks for afterwards (the title bar's close button, "退出") asks as before.
    void sessionEnding();
    // The question about unsaved notes while it is open.
    UnsavedNotesQuestion* unsavedNotesQuestion() const { return m_unsavedNotesQuestion; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppModel& m_model;
    ShellViews m_views;
    Workspace* m_workspace;
    CommandMenus* m_menus;
    QPointer<SettingsWindow> m_settings;
    QPointer<UnsavedNotesQuestion> m_unsavedNotesQuestion;
    bool m_closeWithoutAsking = false;
    // Set while the desktop session may be ending; until the user asks to close.
    bool m_sessionEnding = false;
};
