#pragma once

class QWindow;

// Brings a window to the front with the keyboard focus although the application
// has no window in front. On X11 the request says it comes on the user's behalf
// (source indication 2) at the server's current time, so the window manager's
// focus-stealing prevention lets it through; elsewhere Qt asks the usual way.
namespace WindowActivation {

// Shows `window` if needed, raises it and asks for the focus.
void bringToFront(QWindow& window);

// The X server's current time, or 0 without an X11 connection.
unsigned int x11ServerTime();

} // namespace WindowActivation
