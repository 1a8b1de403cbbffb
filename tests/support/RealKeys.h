#pragma once

#include <QKeyCombination>

// Real key presses through the X server (the XTest extension), for tests that run under Xvfb: the keys
// reach the application as a user's would, through the window system and Qt's shortcut handling.
namespace RealKeys {

// Whether an X server with XTest is reachable ($DISPLAY).
bool available();
// Presses and releases the key with its modifiers (Ctrl, Shift, Alt), then waits until the X server has
// handled the requests. The focused X window gets them.
bool type(QKeyCombination key);
// Not a key: asks the top-level X window to close as a window manager does when the title bar's close
// button is pressed (a WM_DELETE_WINDOW message sent to it), then waits until the X server has handled
// the request.
bool requestClose(unsigned long window);

}
