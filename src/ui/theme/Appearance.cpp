/*
 * Keeps one process-wide Appearance that decides between light and dark and announces changes. The
 * effective mode is cached in m_effective. detect prefers the override, falls back to Light
 * without a GUI application, and otherwise reads the palette's window colour. recheck alone
 * updates the cache. It emits changed and repaints every widget only when the mode actually
 * differs. recheck is reached from setOverride and from palette or theme events caught by the
 * filter installed on the application.
 */
#include "ui/theme/Appearance.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QWidget>

Appearance& Appearance::instance()
{
    // Heap-allocated so that the application, when one exists, becomes its parent and owns it.
    static Appearance* watcher = new Appearance;
    return *watcher;
}

Appearance::Appearance()
{
    // Without an application the watcher has no parent and gets no events, so the mode changes
    // only through setOverride.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        setParent(application);
        application->installEventFilter(this);
    }
    m_effective = detect();
}

Appearance::Mode Appearance::fromWindowColor(const QColor& window)
{
    if (!window.isValid())
        return Mode::Light;
    // For example, lightness 127 gives Dark and lightness 128 gives Light.
    return window.lightness() < 128 ? Mode::Dark : Mode::Light;
}

Appearance::Mode Appearance::detect() const
{
    if (m_override)
        return *m_override;
    // With only a QCoreApplication there is no GUI palette to read, so Light is assumed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Mode::Light;
    return fromWindowColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

Appearance::Mode Appearance::current()
{
    return instance().m_effective;
}

void Appearance::setOverride(std::optional<Mode> mode)
{
    Appearance& watcher = instance();
    watcher.m_override = mode;
    watcher.recheck();
}

std::optional<Appearance::Mode> Appearance::override()
{
    return instance().m_override;
}

void Appearance::recheck()
{
    const Mode mode = detect();
    if (mode == m_effective)
        return;
    m_effective = mode;
    Q_EMIT changed();
    // Widgets that paint with palette colours read them at paint time: a repaint is all they need.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets)
            widget->update();
    }
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Palette changes count only when sent to the application object, and theme changes only when
    // sent to window objects. This limits how often one change triggers recheck, which still
    // returns early on an unchanged mode.
    if ((type == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        || (type == QEvent::ThemeChange && watched->isWindowType()))
        recheck();
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}
