#pragma once

#include <QColor>
#include <array>
#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

class QWindow;

// Small helpers over Qt's own X11 connection, for what Qt does not offer.
namespace X11 {

// Qt's connection, or null when the application does not run on X11.
xcb_connection_t* qtConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
xcb_window_t root(xcb_connection_t* c);

// Sends the window manager a request about `window` (an EWMH client message to the
// root window): `type` names it, `data` are its five values.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, const char* type,
                      std::array<std::uint32_t, 5> data);

// Whether a compositing manager runs, so windows can let the desktop show through.
// True off X11, where every display composites.
bool hasCompositor();

// Asks the window manager to keep `window` on every desktop and out of the
// taskbar, pager and window switcher. Call it while the window is unmapped (before
// each show): managers drop these hints when a window is withdrawn. Nothing off X11.
void keepOnAllDesktops(QWindow& window);
// The same request for a window just shown, as a message to the manager: some
// (KWin) take the desktop a window asks for at map time from its own rules, and
// follow only a request sent once it is managed. Nothing off X11.
void askForAllDesktops(QWindow& window);

// The XEmbed tray manager of `screen`: the owner of _NET_SYSTEM_TRAY_S<screen>, or
// XCB_NONE while no tray runs.
xcb_window_t trayManager(xcb_connection_t* c, int screen);
// The foreground colour the manager asks tray icons to be drawn in: the first of the
// four colours (foreground, error, warning, success) of its _NET_SYSTEM_TRAY_COLORS,
// twelve CARDINALs of 16-bit red, green and blue. None without a manager or where it
// publishes no such property.
std::optional<QColor> trayForeground(xcb_connection_t* c, xcb_window_t manager);
// The same from the property's values as read (any count; fewer than three is none).
std::optional<QColor> trayForeground(const std::uint32_t* values, int count);

} // namespace X11
