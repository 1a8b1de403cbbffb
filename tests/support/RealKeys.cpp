/*
 * Sends real input through one X display connection: `type` turns a Qt key combination into XTest
 * presses and releases, and `requestClose` sends a close request to a window. Both share the
 * connection that `display()` opens on first use, and both call `XSync`, so the X server has
 * handled the events before they return.
 */
#include "RealKeys.h"

#include <QList>

// Xlib's macros (KeyPress, None, Bool…) clash with Qt's names: only this file includes it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace RealKeys {

namespace {

Display* display()
{
    // Opened once for the whole process from $DISPLAY and never closed; it is null when no X
    // server can be reached, which `available()` and `requestClose()` check before using it.
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

KeySym keysym(Qt::Key key)
{
    // Letters map to the lowercase keysyms (`Qt::Key_A` gives `XK_a`), because Shift travels as a
    // separate modifier. Any key not listed here gives `NoSymbol`, so `type` refuses it.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Comma:
        return XK_comma;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    default:
        return NoSymbol;
    }
}

bool send(KeySym symbol, bool down)
{
    const KeyCode code = XKeysymToKeycode(display(), symbol);
    // A keycode of 0 means the server's keyboard map has no key for the symbol, so no event is
    // faked.
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display(), code, down ? True : False, CurrentTime);
    return true;
}

}

bool available()
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return display() && XTestQueryExtension(display(), &event, &error, &major, &minor);
}

bool type(QKeyCombination key)
{
    if (!available())
        return false;
    const KeySym symbol = keysym(key.key());
    if (symbol == NoSymbol)
        return false;
    QList<KeySym> modifiers;
    const Qt::KeyboardModifiers held = key.keyboardModifiers();
    if (held & Qt::ControlModifier)
        modifiers.append(XK_Control_L);
    if (held & Qt::ShiftModifier)
        modifiers.append(XK_Shift_L);
    if (held & Qt::AltModifier)
        modifiers.append(XK_Alt_L);
    bool sent = true;
    // `send` is written first so that every press and release is still sent after an earlier
    // failure. This keeps a modifier from being left held down. For Ctrl+Shift+A the order is
    // Control_L down, Shift_L down, a down, a up, Shift_L up, Control_L up.
    for (KeySym modifier : modifiers)
        sent = send(modifier, true) && sent;
    sent = send(symbol, true) && sent;
    sent = send(symbol, false) && sent;
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        sent = send(*it, false) && sent;
    XSync(display(), False);
    return sent;
}

bool requestClose(unsigned long window)
{
    if (!display())
        return false;
    XEvent event{};
    // This follows the ICCCM form: a 32-bit ClientMessage of type WM_PROTOCOLS whose first word is
    // the WM_DELETE_WINDOW atom. With an empty event mask, the event goes to the client that
    // created the window.
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display(), Window(window), False, NoEventMask, &event) != 0;
    XSync(display(), False);
    return sent;
}

}
