#pragma once

#include <QList>

// Which entry actions the reading pane's header bar offers where, by reading mode and whether the entry
// is in the trash.
struct HeaderActions {
    enum class ModeControl {
        // The "book" icon button that enters reading mode.
        EnterButton,
        // "返回词库", followed by a flexible space.
        ReturnButton,
    };
    enum class MenuItem { Favorite, Edit, History, Divider, CopyExplanation, Trash, Restore };

    ModeControl modeControl = ModeControl::EnterButton;
    // The favourite and edit buttons in the bar.
    bool favoriteAndEditInBar = false;
    // The change-history button in the bar.
    bool historyInBar = false;
    // The more-actions menu, top to bottom.
    QList<MenuItem> menu;

    friend bool operator==(const HeaderActions&, const HeaderActions&) = default;
};

HeaderActions headerActions(bool readingMode, bool inTrash);
