#pragma once

#include "ui/common/Commands.h"

#include <QHash>
#include <QObject>

#include <functional>

class AppModel;
class QAction;
class QMenu;
class QMenuBar;

// The menus "文件", "编辑" and "学习", built from the command table. Every command acts on the model;
// the enabled states of "专注阅读", "上一条" and "下一条" and the title of the reading-mode item follow the
// model after each of its changes, and the actions check again when they run, so a key that reaches a
// stale item does nothing.
//
// Linux has no application menu: "文件" also holds "设置…" (Ctrl+,) and "退出" (Ctrl+Q).
class CommandMenus : public QObject {
    Q_OBJECT

public:
    // What the menus ask of the window.
    struct Handlers {
        std::function<void()> showSettings;
        std::function<void()> quit;
        std::function<void()> revealLibrary;
    };

    static QString fileMenuTitle() { return QStringLiteral("文件"); }
    static QString editMenuTitle() { return QStringLiteral("编辑"); }
    static QString settingsTitle() { return QStringLiteral("设置…"); }
    static QString quitTitle() { return QStringLiteral("退出"); }

    CommandMenus(AppModel& model, QMenuBar* bar, Handlers handlers, QObject* parent = nullptr);

    QAction* action(Commands::Id id) const { return m_actions.value(id); }
    QAction* settingsAction() const { return m_settings; }
    QAction* quitAction() const { return m_quit; }
    // Every action that has a key, the two additions of "文件" included.
    QList<QAction*> keyedActions() const;

    // Runs the command as its menu item does.
    void perform(Commands::Id id);

private:
    void refresh();
    QAction* addCommand(QMenu* menu, const Commands::Command& command);

    AppModel& m_model;
    Handlers m_handlers;
    QHash<Commands::Id, QAction*> m_actions;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
};
