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
    // A new reading pane for `entry` read in the section whose storage key is `sectionKey`. The window
    // makes one for every new "sectionKey:id" and keeps it while only the entry's revision changes.
    std::function<QWidget*(AppModel&, const Entry& entry, const QString& sectionKey)> entryPane;
    // Hands a newer version of the entry to a pane made by `entryPane` (the same "sectionKey:id", unless
    // `entryPaneKeysItself`).
    std::function<void(QWidget* pane, const Entry& entry, const QString& sectionKey)> updateEntryPane;
    // Asks a pane made by `entryPane` to save its view state (reading position) now: before it is
    // replaced, and when the application quits. May be empty.
    std::function<void(QWidget* pane)> flushEntryPane;
    // Set when `entryPane` makes one lasting host that keeps the "sectionKey:id" identity itself (it makes
    // a new inner pane for each new key): the window then makes it once, hands it every selected entry
    // through `updateEntryPane`, keeps it (hidden) while the region shows something else, and flushes it
    // only at quit.
    bool entryPaneKeysItself = false;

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
