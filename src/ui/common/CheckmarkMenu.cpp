/*
 * A proxy style draws every checkable menu item as a plain one, with the checkmark symbol as its
 * icon while it is checked; `useCheckmarks` gives a menu that style.
 */
#include "ui/common/CheckmarkMenu.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

class CheckmarkMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Other elements, other options and items that cannot be checked go to the base style
        // unchanged.
        if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain(*item);
        if (item->checked)
            plain.icon = Symbols::icon(QStringLiteral("checkmark"), Palette::Role::Ink);
        // Only the drawing copy loses its check type, so the base style draws no box or dot while
        // the action stays checked.
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        QProxyStyle::drawControl(element, &plain, painter, widget);
    }
};

}

void useCheckmarks(QMenu* menu)
{
    auto* style = new CheckmarkMenuStyle;
    // Parented to the menu, so the style is deleted with it.
    style->setParent(menu);
    menu->setStyle(style);
}
