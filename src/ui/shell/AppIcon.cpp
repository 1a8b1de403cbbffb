/*
 * Resolves the application icon: the desktop theme's icon, else the SVG built into the resources.
 */
#include "ui/shell/AppIcon.h"

static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}

namespace AppIcon {

QString themeName()
{
    return QStringLiteral("varnoly-desktop");
}

QString resourcePath()
{
    initShellResources();
    return QStringLiteral(":/icons/varnoly-desktop.svg");
}

QIcon icon()
{
    return QIcon::fromTheme(themeName(), QIcon(resourcePath()));
}

}
