#include "platform/WindowActivation.h"

#include "platform/X11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

namespace {

using X11::atom;

// A connection of our own: its events are ours to wait for, unlike Qt's.
class TimeConnection {
public:
    TimeConnection() {
        const QByteArray display = qgetenv("DISPLAY");
        m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_window = xcb_generate_id(m_c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, X11::root(m_c), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        m_property = atom(m_c, "_TIKLO_TIMESTAMP");
    }
    ~TimeConnection() { xcb_disconnect(m_c); }

    // Appending nothing to a property still makes the server stamp a notify event.
    unsigned int now() {
        if (xcb_connection_has_error(m_c))
            return 0;
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_property, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            const bool stamped = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time =
                stamped ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            free(event);
            if (stamped)
                return time;
        }
        return 0;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

// Whether a window manager runs that takes activation requests.
bool managerActivates(xcb_connection_t* c) {
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, X11::root(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i)
            found = atoms[i] == active;
    }
    free(reply);
    return found;
}

} // namespace

unsigned int WindowActivation::x11ServerTime() {
    if (!X11::qtConnection())
        return 0;
    static TimeConnection connection;
    return connection.now();
}

void WindowActivation::bringToFront(QWindow& window, const QString& waylandToken) {
    if (!window.isVisible())
        window.show();
    window.raise();
    xcb_connection_t* c = X11::qtConnection();
    if (!c && !waylandToken.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland activation takes a token from here and clears it after use.
        qputenv("XDG_ACTIVATION_TOKEN", waylandToken.toUtf8());
    }
    if (!c || !managerActivates(c)) {
        // Without a window manager Qt gives the focus itself.
        window.requestActivate();
        return;
    }
    // Sent on Qt's connection, so the manager sees it after the window was mapped;
    // on the user's behalf, at the server's time.
    X11::askWindowManager(c, xcb_window_t(window.winId()), "_NET_ACTIVE_WINDOW",
                          {2, x11ServerTime(), XCB_NONE, 0, 0});
}
