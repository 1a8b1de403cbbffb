/*
 * Builds the three command menus from Commands::all(), adds settings and quit to the file menu,
 * and routes every item through perform. Handlers supply the window-side actions. The
 * reading-mode, previous and next items are rechecked by refresh after each model change.
 */
#include "ui/shell/CommandMenus.h"

#include "app/AppModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

CommandMenus::CommandMenus(AppModel& model, QMenuBar* bar, Handlers handlers, QObject* parent)
    : QObject(parent), m_model(model), m_handlers(std::move(handlers))
{
    using Group = Commands::Group;
    QMenu* file = bar->addMenu(fileMenuTitle());
    QMenu* edit = bar->addMenu(editMenuTitle());
    QMenu* study = bar->addMenu(Commands::studyMenuTitle());
    for (const Commands::Command& command : Commands::all()) {
        // NewItem commands go to the file menu, AfterTextEditing commands to the edit menu, and
        // every other group to the study menu.
        QMenu* menu = command.group == Group::NewItem ? file : command.group == Group::AfterTextEditing ? edit : study;
        addCommand(menu, command);
    }

    file->addSeparator();
    m_settings = file->addAction(settingsTitle());
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setMenuRole(QAction::PreferencesRole);
    // These two also answer in the settings window (not in a sheet, which blocks the main window).
    m_settings->setShortcutContext(Qt::ApplicationShortcut);
    // Each handler is optional: an empty std::function makes the item do nothing.
    connect(m_settings, &QAction::triggered, this, [this] {
        if (m_handlers.showSettings)
            m_handlers.showSettings();
    });
    file->addSeparator();
    m_quit = file->addAction(quitTitle());
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_handlers.quit)
            m_handlers.quit();
    });

    connect(&m_model, &AppModel::changed, this, &CommandMenus::refresh);
    // Sets the titles and enabled states before the menus are first shown.
    refresh();
}

QAction* CommandMenus::addCommand(QMenu* menu, const Commands::Command& command)
{
    if (command.dividerBefore)
        menu->addSeparator();
    QAction* action = menu->addAction(command.title);
    action->setShortcut(command.shortcut);
    action->setMenuRole(QAction::NoRole);
    const Commands::Id id = command.id;
    // The id is captured by value, so each action runs its own command even though the loop
    // variable is reused.
    connect(action, &QAction::triggered, this, [this, id] { perform(id); });
    // Keyed by id. action(), keyedActions() and refresh look actions up here.
    m_actions.insert(id, action);
    return action;
}

QList<QAction*> CommandMenus::keyedActions() const
{
    QList<QAction*> actions;
    for (const Commands::Command& command : Commands::all()) {
        if (!command.shortcut.isEmpty())
            actions.append(m_actions.value(command.id));
    }
    actions.append(m_settings);
    actions.append(m_quit);
    return actions;
}

void CommandMenus::perform(Commands::Id id)
{
    using Id = Commands::Id;
    switch (id) {
    case Id::NewEntry:
        m_model.editNewEntry();
        break;
    case Id::ImportNotes:
        m_model.setImportPresented(true);
        break;
    case Id::SearchEntries:
        m_model.searchEntries();
        break;
    case Id::EditEntry:
        m_model.editSelected();
        break;
    case Id::FavoriteEntry:
        m_model.toggleFavorite();
        break;
    case Id::ToggleReadingMode:
        if (m_model.canToggleReadingMode())
            m_model.setReadingMode(!m_model.isReadingMode());
        break;
    case Id::SelectPrevious:
        m_model.selectPrevious();
        break;
    case Id::SelectNext:
        m_model.selectNext();
        break;
    case Id::Review:
        m_model.setSection(LibrarySection::review());
        break;
    case Id::Refresh:
        m_model.refreshLibrary();
        break;
    case Id::AgentConnection:
        m_model.setAgentPresented(true);
        break;
    case Id::RevealLibrary:
        // Revealing the library is the window's work; with no handler set, nothing happens.
        if (m_handlers.revealLibrary)
            m_handlers.revealLibrary();
        break;
    }
}

void CommandMenus::refresh()
{
    using Id = Commands::Id;
    QAction* readingMode = m_actions.value(Id::ToggleReadingMode);
    const Commands::Command& command = Commands::command(Id::ToggleReadingMode);
    // The reading-mode item shows its alternate title while reading mode is on.
    readingMode->setText(m_model.isReadingMode() ? command.alternateTitle : command.title);
    readingMode->setEnabled(m_model.canToggleReadingMode());
    m_actions.value(Id::SelectPrevious)->setEnabled(m_model.canSelectPrevious());
    m_actions.value(Id::SelectNext)->setEnabled(m_model.canSelectNext());
}
