#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QWidget;

// Lets the menu commands' keys reach the menus while the focus is in a text field of the main window.
//
// Before a key becomes a shortcut, Qt asks the focused widget whether it wants the key itself
// (ShortcutOverride). Under X11 line and text edits claim Ctrl+E (end of line), Ctrl+D (delete) and
// Ctrl+Up/Down, so "编辑当前词条" and the others would never fire from the search field or the note
// editor. This application-wide filter answers "no" for an enabled command's key whenever the focus is
// inside `window`, so the command wins as it does on macOS. Inside sheets (other windows) the keys keep
// their editing meaning.
class CommandKeyFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on the application; goes with `window`.
    CommandKeyFilter(QWidget* window, QList<QAction*> actions);

    // Whether the key event is the shortcut of `action`.
    static bool matches(const QKeyEvent& event, const QAction& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
};
