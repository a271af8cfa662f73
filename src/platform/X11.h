#pragma once

#include <xcb/xcb.h>

class QWindow;

// Small helpers over Qt's own X11 connection, for what Qt does not offer.
namespace X11 {

// Qt's connection, or null when the application does not run on X11.
xcb_connection_t* qtConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
xcb_window_t root(xcb_connection_t* c);

// Whether a compositing manager runs, so windows can let the desktop show through.
// True off X11, where every display composites.
bool hasCompositor();

// Asks the window manager to keep `window` on every desktop and out of the
// taskbar and pager. Call it while the window is unmapped (before each show):
// managers drop these hints when a window is withdrawn. Nothing off X11.
void keepOnAllDesktops(QWindow& window);

} // namespace X11
