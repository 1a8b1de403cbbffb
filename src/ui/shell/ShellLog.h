#pragma once

#include <QLoggingCategory>

// The window's debug lines (off unless QT_LOGGING_RULES="varnoly.shell.debug=true"): what the window
// shows after each list load, for following the application from outside.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
