#pragma once

#include "ui/theme/Appearance.h"

#include <QColor>
#include <QFont>
#include <QList>

// The eleven named colours of the application, each with a light and a dark value, and the two serif
// title fonts. Read colours when painting: the value depends on the appearance at that moment, so a
// switch between light and dark recolours every view on its next repaint.
class Palette {
public:
    enum class Role { Paper, Sidebar, Index, Ink, Secondary, Accent, OnAccent, Selection, Rule, Note, Rust };

    Palette() = delete;

    // Every role, in declaration order.
    static const QList<Role>& roles();
    // The role's name as the design names it ("paper", "onAccent", ...).
    static QString name(Role role);

    // The colour for the current appearance.
    static QColor color(Role role);
    // The colour for a given appearance.
    static QColor color(Role role, Appearance::Mode mode);

    static QColor paper() { return color(Role::Paper); }
    static QColor sidebar() { return color(Role::Sidebar); }
    static QColor index() { return color(Role::Index); }
    static QColor ink() { return color(Role::Ink); }
    static QColor secondary() { return color(Role::Secondary); }
    static QColor accent() { return color(Role::Accent); }
    static QColor onAccent() { return color(Role::OnAccent); }
    static QColor selection() { return color(Role::Selection); }
    static QColor rule() { return color(Role::Rule); }
    static QColor note() { return color(Role::Note); }
    static QColor rust() { return color(Role::Rust); }

    // The serif title fonts ("Songti SC", else Noto Serif CJK SC) at 36 and 25 pixels.
    static QFont title();
    static QFont heading();
};
