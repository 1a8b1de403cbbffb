/*
 * Decides where each entry action goes: reading mode swaps the enter button for the return button
 * and moves favourite, edit and history into the menu above copy and trash-or-restore. Outside
 * reading mode, an entry in the trash shows favourite and edit nowhere.
 */
#include "ui/reading/HeaderActions.h"

HeaderActions headerActions(bool readingMode, bool inTrash)
{
    using Item = HeaderActions::MenuItem;
    HeaderActions actions;
    actions.modeControl = readingMode ? HeaderActions::ModeControl::ReturnButton : HeaderActions::ModeControl::EnterButton;
    actions.favoriteAndEditInBar = !readingMode && !inTrash;
    actions.historyInBar = !readingMode;
    if (readingMode)
        actions.menu = {Item::Favorite, Item::Edit, Item::History, Item::Divider};
    actions.menu += {Item::CopyExplanation, Item::Divider, inTrash ? Item::Restore : Item::Trash};
    return actions;
}
