#include "platform/TrayColours.h"

#include "platform/X11.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <cstdlib>

struct TrayColours::Connection {
    xcb_connection_t* c = nullptr;
    int screen = 0;
    xcb_window_t root = XCB_NONE;
    xcb_window_t manager = XCB_NONE;
    xcb_atom_t managerMessage = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t colours = XCB_ATOM_NONE;
    QSocketNotifier* notifier = nullptr;

    ~Connection() {
        delete notifier;
        if (c)
            xcb_disconnect(c);
    }
};

TrayColours::TrayColours(QObject* parent) : QObject(parent) {
    // Only where Qt itself draws on X11: an offscreen or Wayland session has no tray
    // manager to ask, even with a display at hand.
    if (!X11::qtConnection())
        return;
    const QByteArray display = qgetenv("DISPLAY");
    auto connection = std::make_unique<Connection>();
    connection->c =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &connection->screen);
    if (xcb_connection_has_error(connection->c))
        return;
    xcb_connection_t* c = connection->c;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < connection->screen && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    connection->root = screens.data->root;
    connection->managerMessage = X11::atom(c, "MANAGER");
    connection->selection =
        X11::atom(c, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(connection->screen)).constData());
    connection->colours = X11::atom(c, "_NET_SYSTEM_TRAY_COLORS");
    // A new manager announces itself to the root window's structure listeners.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection->root, XCB_CW_EVENT_MASK, &rootMask);

    d = std::move(connection);
    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(d->notifier, &QSocketNotifier::activated, this, &TrayColours::readEvents);
    refresh();
}

TrayColours::~TrayColours() = default;

void TrayColours::refresh() {
    xcb_connection_t* c = d->c;
    const xcb_window_t manager = X11::trayManager(c, d->screen);
    if (manager != d->manager && manager != XCB_NONE) {
        // Its colours changing, and its going away.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, manager, XCB_CW_EVENT_MASK, &mask);
    }
    d->manager = manager;
    // Read after listening, so a change in between is not lost.
    const std::optional<QColor> foreground = X11::trayForeground(c, manager);
    const QColor next = foreground.value_or(QColor());
    if (next != m_foreground) {
        m_foreground = next;
        emit foregroundChanged();
    }
}

void TrayColours::readEvents() {
    if (xcb_connection_has_error(d->c)) {
        // The server is gone; what it said last stays.
        d->notifier->setEnabled(false);
        return;
    }
    // Reading a reply may queue events behind it: drain until none is left, so the
    // socket's next wake-up is not needed for them.
    bool changed = false;
    xcb_generic_event_t* event = xcb_poll_for_event(d->c);
    while (event || changed) {
        if (!event) {
            changed = false;
            refresh();
            event = xcb_poll_for_queued_event(d->c);
            continue;
        }
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == d->managerMessage && message->format == 32 &&
                message->data.data32[1] == d->selection)
                changed = true;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == d->manager && notify->atom == d->colours)
                changed = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == d->manager)
                changed = true;
            break;
        default:
            break;
        }
        free(event);
        event = xcb_poll_for_event(d->c);
    }
}
