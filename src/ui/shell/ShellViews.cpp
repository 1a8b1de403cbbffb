/*
 * Builds the application's ShellViews, where each factory makes the real view for its place. The
 * index column and the import sheet each get a file-panel object that becomes their child. The
 * panels run a Qt file dialog over the window of their parent at the moment of asking, and pass
 * the chosen path, or none, to the caller's callback.
 */
#include "ui/shell/ShellViews.h"

#include "app/OpenPathChooser.h"
#include "app/SavePathChooser.h"
#include "ui/editor/EntryEditor.h"
#include "ui/list/EntryListView.h"
#include "ui/reading/ReadingPaneHost.h"
#include "ui/review/ReviewView.h"
#include "ui/shell/FileRevealer.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/tools/AgentConnectionSheet.h"
#include "ui/tools/AgentConnectionView.h"
#include "ui/tools/FileDialogOpenPathChooser.h"
#include "ui/tools/FileDialogSavePathChooser.h"
#include "ui/tools/HistoryView.h"
#include "ui/tools/ImportView.h"

namespace {

// The window of the view that owns a file panel (its parent object): the panel's dialog opens over it.
QWidget* ownerWindow(const QObject* panel)
{
    // A panel with no widget parent gives a null owner, and the dialog is then made with no owner
    // window.
    auto* owner = qobject_cast<QWidget*>(panel->parent());
    return owner ? owner->window() : nullptr;
}

// The index column's save panel. A child of the column, so it lives exactly as long as the column.
class ColumnSavePanel : public QObject, public SavePathChooser {
public:
    void chooseSavePath(const QString& proposedName, const QString& defaultSuffix, const QStringList& nameFilters,
                        std::function<void(std::optional<QString>)> done) override
    {
        // A new chooser is made on each call, so the owner window is looked up when the user asks,
        // not when the panel was made.
        FileDialogSavePathChooser(ownerWindow(this)).chooseSavePath(proposedName, defaultSuffix, nameFilters, std::move(done));
    }
};

// The import sheet's open panel, a child of the sheet; it opens over the sheet.
class SheetOpenPanel : public QObject, public OpenPathChooser {
public:
    void chooseOpenPath(const QStringList& nameFilters, std::function<void(std::optional<QString>)> done) override
    {
        FileDialogOpenPathChooser(ownerWindow(this)).chooseOpenPath(nameFilters, std::move(done));
    }
};

}

ShellViews ShellViews::standard()
{
    ShellViews views;
    views.sidebar = [](AppModel& model) { return new SidebarView(model); };
    views.index = [](AppModel& model) -> QWidget* {
        // The panel is made first because the column takes it by reference when it is built. It is
        // then reparented to the column, so deleting the column deletes the panel.
        auto* panel = new ColumnSavePanel;
        auto* column = new EntryListView(model, *panel);
        panel->setParent(column);
        return column;
    };
    views.reviewPane = [](AppModel& model) { return new ReviewView(model); };
    views.entryPane = [](AppModel& model) { return new ReadingPaneHost(model); };
    views.flushEntryPane = [](QWidget* pane) {
        // Only a ReadingPaneHost can report its position; for any other pane the cast gives null
        // and nothing happens.
        if (auto* host = qobject_cast<ReadingPaneHost*>(pane))
            host->reportPosition();
    };
    views.editorSheet = [](AppModel& model, const std::optional<Entry>& existing, QWidget* parent) -> QDialog* {
        return new EntryEditor(model, existing, parent);
    };
    views.importSheet = [](AppModel& model, QWidget* parent) -> QDialog* {
        // The same pattern as the index column. Since the sheet is the panel's parent, the open
        // dialog appears over the sheet.
        auto* panel = new SheetOpenPanel;
        auto* sheet = new ImportView(model, *panel, parent);
        panel->setParent(sheet);
        return sheet;
    };
    views.agentSheet = [](AppModel& model, QWidget* parent) -> QDialog* { return new AgentConnectionSheet(model, parent); };
    views.historySheet = [](AppModel& model, QWidget* parent) -> QDialog* { return new HistoryView(model, parent); };
    // Made without a parent; SettingsWindow's layout adopts it.
    views.settingsContent = [](AppModel& model) { return new AgentConnectionView(model); };
    // One revealer shared by every copy of these views.
    views.revealer = std::make_shared<DesktopFileRevealer>();
    return views;
}
