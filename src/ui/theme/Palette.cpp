/*
 * Maps each Palette role to a name and a light and dark RGB value through one constant table
 * indexed by the role's enum value. The table's rows must therefore stay in the same order as
 * Role. color picks the dark or light value for a given mode or, without one, for
 * Appearance::current at the call. The two title fonts are built once and returned as copies.
 */
#include "ui/theme/Palette.h"

#include "ui/theme/Fonts.h"

#include <array>

namespace {

struct Pair {
    Palette::Role role;
    const char16_t* name;
    QRgb light;
    QRgb dark;
};

constexpr std::array<Pair, 11> pairs{{
    {Palette::Role::Paper, u"paper", 0xFCFBF7, 0x20231F},
    {Palette::Role::Sidebar, u"sidebar", 0xEEEFE7, 0x191D19},
    {Palette::Role::Index, u"index", 0xF6F6F0, 0x1C201C},
    {Palette::Role::Ink, u"ink", 0x27332C, 0xE5E9DF},
    {Palette::Role::Secondary, u"secondary", 0x596456, 0xA2AC9F},
    {Palette::Role::Accent, u"accent", 0x3E624C, 0xA6C4A2},
    {Palette::Role::OnAccent, u"onAccent", 0xFFFFFF, 0x18271C},
    {Palette::Role::Selection, u"selection", 0xE5EBDF, 0x303F31},
    {Palette::Role::Rule, u"rule", 0xDDDFD4, 0x3B4339},
    {Palette::Role::Note, u"note", 0xF0F0E7, 0x2B3128},
    {Palette::Role::Rust, u"rust", 0x9B553B, 0xE8AF91},
}};

const Pair& pairOf(Palette::Role role)
{
    // The enum value is the index: Role::Ink, the fourth role, reads pairs[3].
    return pairs[static_cast<std::size_t>(role)];
}

}

const QList<Palette::Role>& Palette::roles()
{
    static const QList<Role> all = [] {
        QList<Role> list;
        // Walking the table gives the roles in declaration order only because the rows follow the
        // enum.
        for (const Pair& pair : pairs)
            list.append(pair.role);
        return list;
    }();
    return all;
}

QString Palette::name(Role role)
{
    return QString::fromUtf16(pairOf(role).name);
}

QColor Palette::color(Role role, Appearance::Mode mode)
{
    const Pair& pair = pairOf(role);
    // fromRgb with a QRgb ignores the alpha byte, so every palette colour is opaque.
    return QColor::fromRgb(mode == Appearance::Mode::Dark ? pair.dark : pair.light);
}

QColor Palette::color(Role role)
{
    return color(role, Appearance::current());
}

QFont Palette::title()
{
    static const QFont font = Fonts::serif(36);
    return font;
}

QFont Palette::heading()
{
    static const QFont font = Fonts::serif(25);
    return font;
}
