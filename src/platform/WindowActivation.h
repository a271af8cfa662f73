#pragma once

#include <QString>

class QWindow;

// Brings a window to the front with the keyboard focus although the application
// has no window in front. On X11 the request says it comes on the user's behalf
// (source indication 2) at the server's current time, so the window manager's
// focus-stealing prevention lets it through; on Wayland Qt asks through
// xdg-activation, with the token of the request that led here when there is one.
namespace WindowActivation {

// Shows `window` if needed, raises it and asks for the focus. `waylandToken` is an
// xdg-activation token handed over by whoever asked for the window (a tray click, a
// shortcut), used once.
void bringToFront(QWindow& window, const QString& waylandToken = QString());

// The X server's current time, or 0 without an X11 connection.
unsigned int x11ServerTime();

} // namespace WindowActivation
