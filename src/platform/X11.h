#pragma once

#include <xcb/xcb.h>

// Small helpers over Qt's own X11 connection, for what Qt does not offer.
namespace X11 {

// Qt's connection, or null when the application does not run on X11.
xcb_connection_t* qtConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
xcb_window_t root(xcb_connection_t* c);

// Whether a compositing manager runs, so windows can let the desktop show through.
// True off X11, where every display composites.
bool hasCompositor();

} // namespace X11
