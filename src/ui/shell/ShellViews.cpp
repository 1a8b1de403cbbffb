#include "ui/shell/ShellViews.h"

#include "app/SavePathChooser.h"
#include "ui/list/EntryListView.h"
#include "ui/reading/ReadingPaneHost.h"
#include "ui/shell/FileRevealer.h"
#include "ui/shell/StandInPane.h"
#include "ui/shell/StandInSheet.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/tools/FileDialogSavePathChooser.h"

namespace {

// The index column's save panel: a child of the column, so it lives exactly as long as the column, and
// its file dialog opens over the window that shows the column.
class ColumnSavePanel : public QObject, public SavePathChooser {
public:
    void chooseSavePath(const QString& proposedName, const QString& defaultSuffix, const QStringList& nameFilters,
                        std::function<void(std::optional<QString>)> done) override
    {
        auto* column = qobject_cast<QWidget*>(parent());
        FileDialogSavePathChooser(column ? column->window() : nullptr)
            .chooseSavePath(proposedName, defaultSuffix, nameFilters, std::move(done));
    }
};

}

ShellViews ShellViews::standard()
{
    ShellViews views;
    views.sidebar = [](AppModel& model) { return new SidebarView(model); };
    views.index = [](AppModel& model) -> QWidget* {
        auto* panel = new ColumnSavePanel;
        auto* column = new EntryListView(model, *panel);
        panel->setParent(column);
        return column;
    };
    views.reviewPane = [](AppModel&) { return new StandInPane(QStringLiteral("温故知新")); };
    // One lasting host: it keys its entry panes by "sectionKey:id" itself and keeps note saves in flight
    // across them.
    views.entryPaneKeysItself = true;
    views.entryPane = [](AppModel& model, const Entry&, const QString&) { return new ReadingPaneHost(model); };
    views.flushEntryPane = [](QWidget* pane) {
        if (auto* host = qobject_cast<ReadingPaneHost*>(pane))
            host->reportPosition();
    };
    views.editorSheet = [](AppModel&, const std::optional<Entry>& existing, QWidget* parent) -> QDialog* {
        return new StandInSheet(existing ? QStringLiteral("编辑词条") : QStringLiteral("收录一个新概念"), {760, 780}, parent);
    };
    views.importSheet = [](AppModel&, QWidget* parent) -> QDialog* {
        return new StandInSheet(QStringLiteral("导入阅读笔记"), {720, 700}, parent);
    };
    views.agentSheet = [](AppModel&, QWidget* parent) -> QDialog* {
        return new StandInSheet(QStringLiteral("Agent 连接"), {620, 560}, parent);
    };
    views.historySheet = [](AppModel&, QWidget* parent) -> QDialog* {
        return new StandInSheet(QStringLiteral("变更历史"), {650, 620}, parent);
    };
    views.settingsContent = [](AppModel&) {
        auto* content = new StandInPane(QStringLiteral("Agent 连接"));
        content->setFixedSize(620, 480);
        return content;
    };
    views.revealer = std::make_shared<DesktopFileRevealer>();
    return views;
}
