#pragma once

#include "core/model/Entry.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class FileRevealer;
class QDialog;
class QWidget;

// The views and services the window places, each made through one function here, so that one place
// decides which view fills which part of the window and tests can put small stand-ins in.
// `ShellViews::standard()` gives the application's own.
struct ShellViews {
    using MakePane = std::function<QWidget*(AppModel&)>;
    using MakeSheet = std::function<QDialog*(AppModel&, QWidget* parent)>;

    // The sidebar and the index column (made once, with the window).
    MakePane sidebar;
    MakePane index;
    // A new review pane, made each time the review section is entered.
    MakePane reviewPane;
    // The reading pane's place, made once, the first time an entry is selected outside the review
    // section. It follows the model's selection itself and decides which pane shows which entry (the
    // window keeps it, hidden, while it shows something else).
    MakePane entryPane;
    // Asks the pane made by `entryPane` to save its view state (reading position) now: the application
    // is quitting. May be empty.
    std::function<void(QWidget* pane)> flushEntryPane;

    // The sheets: a new dialog each time its flag is raised, parented to `parent` (the main window).
    // The editor gets the entry being revised at the moment it is made (none for a new entry).
    std::function<QDialog*(AppModel&, const std::optional<Entry>& existing, QWidget* parent)> editorSheet;
    MakeSheet importSheet;
    MakeSheet agentSheet;
    MakeSheet historySheet;

    // What the settings window shows.
    MakePane settingsContent;

    // Shows the library file in the desktop's file manager.
    std::shared_ptr<FileRevealer> revealer;

    static ShellViews standard();
};
