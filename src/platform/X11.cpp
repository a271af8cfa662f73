/*
 * Wraps raw xcb requests into small blocking helpers that hold no state between calls. Callers
 * pass a connection or, for the helpers taking a QWindow, let Qt's be looked up; without one those
 * do nothing, and the compositor check answers true. Names become atoms first, then a property or
 * selection is read or written under them. Replies are malloc'd by xcb, so each is freed here
 * after its values are copied out, and a null reply reads as "none".
 */
#include "platform/X11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace X11 {

// Null before the application object exists, for an application without a GUI, and on any other
// platform. Qt keeps ownership, so callers must not disconnect it.
xcb_connection_t* qtConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, a round trip per call. The 0 passed is only_if_exists, so an
// unknown name is created instead of coming back as NONE; NONE means the request failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// The root of the first screen in the setup data. The connection must be free of errors, since the
// setup is dereferenced unchecked.
xcb_window_t root(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

void askWindowManager(xcb_connection_t* c, xcb_window_t window, const char* type,
                      std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, type);
    std::copy(data.begin(), data.end(), event.data.data32);
    // A window manager listens with these two masks on the root window; with an empty mask the
    // event would go to the client that created the root instead.
    xcb_send_event(c, 0, root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

bool hasCompositor() {
    xcb_connection_t* c = qtConnection();
    if (!c)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const QByteArray display = qgetenv("DISPLAY");
    // The screen number follows a dot after the last colon: ":0.1" gives "1", while ":0" and
    // "my.host:0" give "0", the latter because its dot comes before the colon.
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    const QByteArray screen = dot > colon ? display.mid(dot + 1) : QByteArray("0");
    const xcb_atom_t selection = atom(c, ("_NET_WM_CM_S" + screen).constData());
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

void keepOnAllDesktops(QWindow& window) {
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    // winId() creates the native window if there is none yet, so the hints can be set before the
    // first show.
    const auto id = xcb_window_t(window.winId());
    // 0xFFFFFFFF: every desktop.
    const quint32 all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &all);

    // Added to the states already set (Qt's "above" among them), each once.
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr);
    // An unset property comes back with format 0 and leaves the list empty. The length is in
    // bytes: 8 bytes are two atoms.
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    for (const char* name :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
          // KWin's own state for Alt+Tab; other managers ignore what they don't know.
          "_KDE_NET_WM_STATE_SKIP_SWITCHER"}) {
        const xcb_atom_t a = atom(c, name);
        if (std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    }
    // Replaces the whole property, so the states read above have to be in the list or they would
    // be lost.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(c);
}

void askForAllDesktops(QWindow& window) {
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    // Every desktop, asked by an application.
    askWindowManager(c, xcb_window_t(window.winId()), "_NET_WM_DESKTOP", {0xFFFFFFFF, 1, 0, 0, 0});
}

xcb_window_t trayManager(xcb_connection_t* c, int screen) {
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    const xcb_atom_t selection = atom(c, name.constData());
    // NONE names no selection, so asking for its owner would only bring an error from the server.
    if (selection == XCB_ATOM_NONE)
        return XCB_NONE;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    free(reply);
    return owner;
}

std::optional<QColor> trayForeground(xcb_connection_t* c, xcb_window_t manager) {
    if (manager == XCB_NONE)
        return std::nullopt;
    const xcb_atom_t colours = atom(c, "_NET_SYSTEM_TRAY_COLORS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, manager, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr);
    std::optional<QColor> colour;
    // The type is checked as well because the server reports the actual type, without data, when
    // it differs from the one asked for.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL)
        colour = trayForeground(static_cast<const std::uint32_t*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply) / 4);
    free(reply);
    return colour;
}

std::optional<QColor> trayForeground(const std::uint32_t* values, int count) {
    if (!values || count < 3)
        return std::nullopt;
    // 16 bits a channel; a CARDINAL is wider, so a bad value is clamped, not wrapped.
    const auto channel = [](std::uint32_t v) {
        // 70000 becomes 65535; a plain cast would wrap it to 4464, turning a bright channel dark.
        return quint16(std::min<std::uint32_t>(v, 0xFFFF));
    };
    return QColor(
        QRgba64::fromRgba64(channel(values[0]), channel(values[1]), channel(values[2]), 0xFFFF));
}

} // namespace X11
