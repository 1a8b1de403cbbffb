/*
 * Makes enabled command shortcuts win over the editing keys of text widgets in one window. It
 * filters ShortcutOverride events for the whole application and ignores those whose key matches an
 * enabled action's single-key shortcut.
 */
#include "ui/shell/CommandKeyFilter.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

CommandKeyFilter::CommandKeyFilter(QWidget* window, QList<QAction*> actions) : QObject(window), m_window(window)
{
    for (QAction* action : actions)
        m_actions.append(action);
    // Application-wide, so it sees events sent to every widget, not only `window`.
    QCoreApplication::instance()->installEventFilter(this);
}

bool CommandKeyFilter::matches(const QKeyEvent& event, const QAction& action)
{
    const QKeySequence shortcut = action.shortcut();
    // A sequence of several key presses never matches; only single combinations are compared.
    if (shortcut.isEmpty() || shortcut.count() != 1)
        return false;
    // The keypad flag is dropped, so a number-pad key matches the same shortcut as the
    // main-keyboard key.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, Qt::Key(event.key())) == shortcut[0];
}

bool CommandKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !m_window)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets in other top-level windows, such as sheets, keep their own key handling.
    if (!widget || widget->window() != m_window)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    for (const QPointer<QAction>& action : std::as_const(m_actions)) {
        if (action && action->isEnabled() && matches(key, *action)) {
            // Not accepted: the focused widget does not get to claim the key, the shortcut runs.
            event->ignore();
            return true;
        }
    }
    return false;
}
