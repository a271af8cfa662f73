/*
 * Turns a Wayland compositor's idled and resumed events into idle() and active(). create() finds
 * or opens a display, binds the seat and the idle notifier on a private queue, and hands the
 * finished connection to the object. Notifications made by notify() then call back through static
 * functions into onIdled() and onResumed(), which compare the pointer with m_idle and m_probe to
 * know which one spoke. Both paths share m_threshold and m_wantsActivity, and a notification must
 * not outlive the connection it was made on.
 */
#include "platform/IdleWayland.h"

#include "platform/TimeSource.h"
#include "wayland/ext-idle-notify-v1-client-protocol.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstring>
#include <memory>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

struct IdleWayland::Connection {
    wl_display* display = nullptr; // Qt's, or ours where Qt runs elsewhere
    bool own = false;
    std::unique_ptr<QSocketNotifier> readable; // ours only: Qt dispatches its own
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;

    // The socket notifier goes before the descriptor it watches is closed. On Qt's connection the
    // display stays open, so the destroy requests are flushed out instead.
    ~Connection() {
        readable.reset();
        if (notifier)
            ext_idle_notifier_v1_destroy(notifier);
        if (seat) {
            if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
                wl_seat_release(seat);
            else
                wl_seat_destroy(seat);
        }
        if (display && own)
            wl_display_disconnect(display);
        else if (display)
            wl_display_flush(display);
    }
};

// Its address is the listener's data, so it must stay in place on the heap while the object lives.
// `timeout` is what it was created with, which can differ from m_threshold after a change during
// an idle period.
struct IdleWayland::Notification {
    IdleWayland* owner;
    std::chrono::milliseconds timeout;
    ext_idle_notification_v1* object = nullptr;
    bool idled = false;

    ~Notification() {
        if (object)
            ext_idle_notification_v1_destroy(object);
    }

    static void idledEvent(void* data, ext_idle_notification_v1*) {
        auto* n = static_cast<Notification*>(data);
        n->idled = true;
        n->owner->onIdled(n);
    }
    // The owner may delete `n` inside onResumed(), so nothing may touch it after that call.
    static void resumedEvent(void* data, ext_idle_notification_v1*) {
        auto* n = static_cast<Notification*>(data);
        n->idled = false;
        n->owner->onResumed(n);
    }
    static constexpr ext_idle_notification_v1_listener listener{&idledEvent, &resumedEvent};
};

namespace {

// The first seat and the first notifier win; later ones are ignored. The seat's version is capped
// at 5: an offer of 9 binds 5, an offer of 3 binds 3, and the destructor then picks the matching
// way to let go of it.
void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* d = static_cast<IdleWayland::Connection*>(data);
    if (!d->notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        d->notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (!d->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
        d->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 5)));
    }
}

// Needed even though it does nothing: libwayland aborts when an event arrives for a null listener
// entry.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registryListener{&onGlobal, &onGlobalRemove};

} // namespace

std::unique_ptr<IdleWayland> IdleWayland::create(TimeSource& time, QObject* parent) {
    auto d = std::make_unique<Connection>();
    // Checked, not cast: a plain QCoreApplication has no platform at all.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        d->display = static_cast<wl_display*>(
            native ? native->nativeResourceForIntegration(QByteArrayLiteral("wl_display"))
                   : nullptr);
    } else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Qt runs through Xwayland (or offscreen) in a Wayland session: the X server's
        // idle time sees none of the input to Wayland windows, the compositor's does.
        d->display = wl_display_connect(nullptr);
        d->own = d->display != nullptr;
    }
    if (!d->display)
        return nullptr;

    // The globals are read on a queue of our own, so none of Qt's events is
    // dispatched from here; what is bound then moves to the default queue.
    wl_display* display = d->display;
    wl_event_queue* queue = wl_display_create_queue(display);
    // A new proxy inherits the queue of the one it is made from. Setting the queue on a wrapper
    // puts the registry on it from birth, leaving no moment when its events could land on the
    // default queue, and leaves Qt's display itself unchanged.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &registryListener, d.get());
    // One round for the globals, one for what binding the seat sends.
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0 &&
                          wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    // Both proxies inherited the private queue through the registry, so they must leave it before
    // it is destroyed. A null queue means the default one.
    for (void* bound : {static_cast<void*>(d->seat), static_cast<void*>(d->notifier)}) {
        if (bound)
            wl_proxy_set_queue(static_cast<wl_proxy*>(bound), nullptr);
    }
    wl_event_queue_destroy(queue);
    if (!answered || !d->seat || !d->notifier)
        return nullptr;
    if (d->own) {
        d->readable =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
        // The raw `display` stays valid here because Connection deletes the notifier before
        // disconnecting. Without the disabling, a closed socket would stay readable and fire again
        // and again.
        QObject::connect(d->readable.get(), &QSocketNotifier::activated, d->readable.get(),
                         [display, notifier = d->readable.get()] {
                             // A compositor gone leaves nothing to hear.
                             if (wl_display_dispatch(display) < 0)
                                 notifier->setEnabled(false);
                         });
    }
    return std::unique_ptr<IdleWayland>(new IdleWayland(time, std::move(d), parent));
}

IdleWayland::IdleWayland(TimeSource& time, std::unique_ptr<Connection> connection, QObject* parent)
    : IdleSource(parent), m_time(time), d(std::move(connection)) {}

IdleWayland::~IdleWayland() {
    m_idle.reset();
    m_probe.reset();
    d.reset();
}

std::unique_ptr<IdleWayland::Notification> IdleWayland::notify(std::chrono::milliseconds after) {
    // The temporary is copied and destroyed while `object` is still null, so its destructor
    // destroys nothing. The real object is set only afterwards.
    auto n = std::make_unique<Notification>(Notification{this, after});
    n->object =
        ext_idle_notifier_v1_get_idle_notification(d->notifier, uint32_t(after.count()), d->seat);
    ext_idle_notification_v1_add_listener(n->object, &Notification::listener, n.get());
    // Sends the request now; otherwise it could sit in the client's buffer and the compositor
    // would start counting late.
    wl_display_flush(d->display);
    return n;
}

void IdleWayland::setThreshold(std::chrono::milliseconds threshold) {
    if (threshold == m_threshold)
        return;
    // Stored before the early return, since onResumed() compares it with the running
    // notification's timeout to see whether a new one is due.
    m_threshold = threshold;
    // While idle, the running notification tells when the period ends; the new
    // threshold applies from then on.
    if (m_idle && m_idle->idled)
        return;
    m_idle.reset();
    if (threshold > std::chrono::milliseconds::zero())
        m_idle = notify(threshold);
    else
        wl_display_flush(d->display);
}

void IdleWayland::watchActivity() {
    if (m_wantsActivity)
        return;
    m_wantsActivity = true;
    if (m_idle && m_idle->idled)
        return; // its resumed event tells
    // The answer arrives only through event dispatch, so active() cannot be emitted from within
    // this call.
    m_probe = notify(std::chrono::milliseconds(1));
}

// The probe's idled event is dropped here, as it marks no idle period. For the other, the last
// input lies one timeout back: with 300000 ms, an event at 12:05:00 reports 12:00:00.
void IdleWayland::onIdled(Notification* n) {
    if (n != m_idle.get())
        return;
    emit idle(m_time.now().addMSecs(-n->timeout.count()));
}

void IdleWayland::onResumed(Notification* n) {
    const QDateTime at = m_time.now();
    if (n == m_idle.get()) {
        // This input answers a pending watchActivity() too; a probe left alive would report it
        // again.
        m_probe.reset();
        m_wantsActivity = false;
        // A threshold changed and then changed back during the idle period keeps the same
        // notification. Otherwise `n` is deleted by the reset and must not be used below.
        if (n->timeout != m_threshold) {
            m_idle.reset();
            if (m_threshold > std::chrono::milliseconds::zero())
                m_idle = notify(m_threshold);
        }
        // Emitted last, so a slot calling setThreshold() or watchActivity() finds the state
        // settled.
        emit active(at);
    } else if (n == m_probe.get()) {
        m_probe.reset();
        if (!m_wantsActivity)
            return;
        m_wantsActivity = false;
        emit active(at);
    }
}
