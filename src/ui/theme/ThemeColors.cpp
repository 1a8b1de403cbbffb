/*
 * Writes palette colours into a widget's own QPalette and keeps them there. Each widget gets at
 * most one Binding child, which Binding::of finds or makes. The public functions record roles into
 * it with set() and then call apply() at once, so the colours show immediately. The binding also
 * listens to Appearance::changed and calls apply() again, reading each Palette role afresh, so the
 * widget follows every change of appearance for as long as the binding lives.
 */
#include "ui/theme/ThemeColors.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// Foreground roles keep 40% of their opacity in the Disabled group: an opaque ink colour gives
// disabled text at alpha 0.4.
constexpr double disabledForegroundAlpha = 0.4;

// Only these text roles get the faded disabled value; Window, Base, Button, Highlight and the rest
// show the same colour in all three groups.
bool isForeground(QPalette::ColorRole role)
{
    switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
    case QPalette::BrightText:
    case QPalette::PlaceholderText:
    case QPalette::HighlightedText:
        return true;
    default:
        return false;
    }
}

// Lives as a child of its widget and re-applies the widget's bound roles after every appearance change.
class Binding : public QObject {
public:
    explicit Binding(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        setObjectName(QStringLiteral("ThemeColorsBinding"));
        connect(&Appearance::instance(), &Appearance::changed, this, &Binding::apply);
    }

    // Searches the direct children, so repeated bind calls on one widget add roles to the same
    // list and share one connection instead of stacking bindings.
    static Binding* of(QWidget* widget)
    {
        for (QObject* child : widget->children()) {
            if (auto* binding = dynamic_cast<Binding*>(child))
                return binding;
        }
        return new Binding(widget);
    }

    // Records the role; `apply()` puts the recorded roles into the widget's palette.
    void set(QPalette::ColorRole role, Palette::Role colour)
    {
        // A role already recorded takes the new colour in place. For example, bindForeground
        // followed by bind(Text, Accent) leaves Text on Accent while WindowText and ButtonText
        // stay as they were.
        for (auto& entry : m_roles) {
            if (entry.first == role) {
                entry.second = colour;
                return;
            }
        }
        m_roles.append({role, colour});
    }

    void apply()
    {
        if (!m_widget)
            return;
        // Starts from the widget's current palette, so roles never recorded keep whatever they
        // had.
        QPalette palette = m_widget->palette();
        for (const auto& [role, colour] : std::as_const(m_roles)) {
            const QColor value = Palette::color(colour);
            // Active and Inactive get the same colour, so a window that loses focus keeps its
            // look.
            palette.setColor(QPalette::Active, role, value);
            palette.setColor(QPalette::Inactive, role, value);
            QColor disabled = value;
            if (isForeground(role))
                disabled.setAlphaF(disabledForegroundAlpha);
            palette.setColor(QPalette::Disabled, role, disabled);
        }
        m_widget->setPalette(palette);
    }

private:
    QPointer<QWidget> m_widget;
    QList<std::pair<QPalette::ColorRole, Palette::Role>> m_roles;
};

}

namespace ThemeColors {

void bind(QWidget* widget, QPalette::ColorRole role, Palette::Role colour)
{
    Binding* binding = Binding::of(widget);
    binding->set(role, colour);
    binding->apply();
}

void bindForeground(QWidget* widget, Palette::Role colour)
{
    Binding* binding = Binding::of(widget);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        binding->set(role, colour);
    binding->apply();
}

void bindBackground(QWidget* widget, Palette::Role colour)
{
    // Without auto-fill, the Window role would not be painted behind the widget.
    widget->setAutoFillBackground(true);
    Binding* binding = Binding::of(widget);
    binding->set(QPalette::Window, colour);
    binding->set(QPalette::Base, colour);
    binding->apply();
}

void applyWindowColors(QWidget* window)
{
    using R = Palette::Role;
    window->setAutoFillBackground(true);
    Binding* binding = Binding::of(window);
    const std::pair<QPalette::ColorRole, R> roles[] = {
        {QPalette::Window, R::Paper},          {QPalette::WindowText, R::Ink},   {QPalette::Base, R::Paper},
        {QPalette::AlternateBase, R::Note},    {QPalette::Text, R::Ink},         {QPalette::Button, R::Note},
        {QPalette::ButtonText, R::Ink},        {QPalette::Highlight, R::Accent}, {QPalette::HighlightedText, R::OnAccent},
        {QPalette::PlaceholderText, R::Secondary}, {QPalette::Link, R::Accent},  {QPalette::LinkVisited, R::Accent},
        {QPalette::ToolTipBase, R::Paper},     {QPalette::ToolTipText, R::Ink},  {QPalette::Mid, R::Rule},
        {QPalette::Midlight, R::Note},         {QPalette::Light, R::Paper},      {QPalette::Dark, R::Rule},
    };
    for (const auto& [role, colour] : roles)
        binding->set(role, colour);
    binding->apply();
}

}
