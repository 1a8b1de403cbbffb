#include "ui/shell/ShellViews.h"

#include "ui/shell/FileRevealer.h"
#include "ui/shell/PanePlaceholder.h"
#include "ui/shell/StandInPane.h"
#include "ui/shell/StandInSheet.h"

// Until the views of the library are placed here, each part of the window shows a stand-in in the
// window's own colours.
ShellViews ShellViews::standard()
{
    ShellViews views;
    views.sidebar = [](AppModel&) { return new PanePlaceholder(Palette::Role::Sidebar); };
    views.index = [](AppModel&) { return new PanePlaceholder(Palette::Role::Index); };
    views.reviewPane = [](AppModel&) { return new StandInPane(QStringLiteral("温故知新")); };
    views.entryPane = [](AppModel&, const Entry& entry, const QString&) {
        auto* pane = new StandInPane(QStringLiteral("词条"));
        pane->setEntry(entry);
        return pane;
    };
    views.updateEntryPane = [](QWidget* pane, const Entry& entry, const QString&) {
        if (auto* standIn = qobject_cast<StandInPane*>(pane))
            standIn->setEntry(entry);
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
