#pragma once

#include <QIcon>

// The application's icon: the installed theme icon "varnoly-desktop" when the desktop has one, else
// the copy built into the program.
namespace AppIcon {

QString themeName();
// The built-in copy's resource path.
QString resourcePath();
QIcon icon();

}
