#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The application's menu commands: one row each, with its title and keyboard shortcut. Menus, tooltips
// and hints all read their titles and key texts here, so that "上一条（Ctrl+Up）" names the key the
// menu really has.
class Commands {
public:
    enum class Id {
        NewEntry,
        ImportNotes,
        SearchEntries,
        EditEntry,
        FavoriteEntry,
        ToggleReadingMode,
        SelectPrevious,
        SelectNext,
        Review,
        Refresh,
        AgentConnection,
        RevealLibrary,
    };

    // Where a command sits: in place of the standard new-item commands (the File menu), after the
    // standard text-editing commands (the Edit menu), or in the menu "学习".
    enum class Group { NewItem, AfterTextEditing, Study };

    struct Command {
        Id id;
        Group group;
        QString title;
        // The title while the command's state is on (reading mode: "退出专注阅读"); else empty.
        QString alternateTitle;
        QKeySequence shortcut;
        // A divider goes before this command in its menu.
        bool dividerBefore = false;
    };

    Commands() = delete;

    // Every command, in menu order.
    static const QList<Command>& all();
    static const Command& command(Id id);
    static QString title(Id id);
    static QKeySequence shortcut(Id id);
    // The title of the menu that holds the group `Study`.
    static QString studyMenuTitle();

    // The shortcut as the platform writes it: "⌘⇧L" on macOS, "Ctrl+Shift+L" elsewhere; empty for a
    // command without one.
    static QString shortcutText(Id id);
    // The same, in the macOS glyph form or in Qt's native text of the platform, whichever is asked.
    static QString shortcutText(const QKeySequence& shortcut, bool macGlyphs);

    // `title` followed by the command's key in full-width brackets: "上一条（Ctrl+Up）"; `title` alone
    // when the command has no key.
    static QString withShortcut(const QString& title, Id id);
};
