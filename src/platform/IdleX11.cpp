#include "platform/IdleX11.h"

#include "platform/TimeSource.h"
#include "platform/X11.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/sync.h>

namespace {

xcb_sync_int64_t toWire(std::int64_t v) {
    return {std::int32_t(v >> 32), std::uint32_t(v & 0xffffffff)};
}

std::int64_t fromWire(xcb_sync_int64_t v) {
    return std::int64_t(std::uint64_t(std::uint32_t(v.hi)) << 32 | v.lo);
}

} // namespace

struct IdleX11::Connection {
    xcb_connection_t* c = nullptr;
    std::uint8_t firstEvent = 0;
    xcb_sync_counter_t idleTime = XCB_NONE;
    // Each alarm exists while armed; `value` is what it was armed at, so a
    // notification from an earlier arming (still on its way) is told apart.
    struct Alarm {
        xcb_sync_alarm_t id = XCB_NONE;
        std::int64_t value = 0;
    };
    Alarm idle;   // the counter reaching the threshold
    Alarm active; // the counter falling below what it was: input
    QSocketNotifier* notifier = nullptr;

    ~Connection() {
        delete notifier;
        if (c)
            xcb_disconnect(c);
    }

    void arm(Alarm& alarm, xcb_sync_testtype_t test, std::int64_t value) {
        const std::uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE |
                                   XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA |
                                   XCB_SYNC_CA_EVENTS;
        // A comparison with no delta fires once and turns inactive; changing the
        // alarm arms it again.
        const xcb_sync_create_alarm_value_list_t values{idleTime,      XCB_SYNC_VALUETYPE_ABSOLUTE,
                                                        toWire(value), std::uint32_t(test),
                                                        toWire(0),     1};
        if (alarm.id == XCB_NONE) {
            alarm.id = xcb_generate_id(c);
            xcb_sync_create_alarm_aux(c, alarm.id, mask, &values);
        } else {
            xcb_sync_change_alarm_value_list_t change;
            static_assert(sizeof change == sizeof values);
            std::memcpy(&change, &values, sizeof values);
            xcb_sync_change_alarm_aux(c, alarm.id, mask, &change);
        }
        alarm.value = value;
        xcb_flush(c);
    }

    void disarm(Alarm& alarm) {
        if (alarm.id == XCB_NONE)
            return;
        xcb_sync_destroy_alarm(c, alarm.id);
        xcb_flush(c);
        alarm = {};
    }

    std::optional<std::int64_t> idleNow() {
        xcb_sync_query_counter_reply_t* reply =
            xcb_sync_query_counter_reply(c, xcb_sync_query_counter(c, idleTime), nullptr);
        if (!reply)
            return std::nullopt;
        const std::int64_t value = fromWire(reply->counter_value);
        free(reply);
        return value;
    }
};

std::unique_ptr<IdleX11> IdleX11::create(TimeSource& time, QObject* parent) {
    // Only where Qt itself runs on X11, and not through Xwayland: an offscreen or
    // Wayland session's DISPLAY sees none of the input to Wayland windows.
    if (!X11::qtConnection() || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    const QByteArray display = qgetenv("DISPLAY");
    auto d = std::make_unique<Connection>();
    d->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(d->c))
        return nullptr;
    xcb_connection_t* c = d->c;
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c, &xcb_sync_id);
    if (!sync || !sync->present)
        return nullptr;
    d->firstEvent = sync->first_event;
    free(xcb_sync_initialize_reply(c, xcb_sync_initialize(c, 3, 1), nullptr));

    xcb_sync_list_system_counters_reply_t* counters =
        xcb_sync_list_system_counters_reply(c, xcb_sync_list_system_counters(c), nullptr);
    if (!counters)
        return nullptr;
    // Each entry is its counter, resolution, name length and name, padded to four
    // bytes; libxcb's iterator steps over the padding wrongly, so the entries are
    // read here.
    const auto* entry = reinterpret_cast<const std::uint8_t*>(
        xcb_sync_list_system_counters_counters_iterator(counters).data);
    const std::uint8_t* end =
        reinterpret_cast<const std::uint8_t*>(counters + 1) + std::size_t(counters->length) * 4;
    for (std::uint32_t i = 0; i < counters->counters_len; ++i) {
        constexpr std::size_t head = 14; // counter 4, resolution 8, name length 2
        if (entry + head > end)
            break;
        xcb_sync_counter_t id;
        std::uint16_t length;
        std::memcpy(&id, entry, sizeof id);
        std::memcpy(&length, entry + 12, sizeof length);
        if (entry + head + length > end)
            break;
        const QByteArray name(reinterpret_cast<const char*>(entry + head), length);
        if (name == "IDLETIME") {
            d->idleTime = id;
            break;
        }
        entry += (head + length + 3) & ~std::size_t(3);
    }
    free(counters);
    if (d->idleTime == XCB_NONE)
        return nullptr;
    return std::unique_ptr<IdleX11>(new IdleX11(time, std::move(d), parent));
}

IdleX11::IdleX11(TimeSource& time, std::unique_ptr<Connection> connection, QObject* parent)
    : IdleSource(parent), m_time(time), d(std::move(connection)) {
    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->c), QSocketNotifier::Read);
    connect(d->notifier, &QSocketNotifier::activated, this, &IdleX11::readEvents);
}

IdleX11::~IdleX11() = default;

void IdleX11::setThreshold(std::chrono::milliseconds threshold) {
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    // While idle, the active alarm tells when the period ends; the idle alarm is
    // armed with the new threshold then.
    if (!m_idle)
        armIdle();
}

void IdleX11::watchActivity() {
    if (m_wantsActivity)
        return;
    m_wantsActivity = true;
    if (m_idle)
        return; // the active alarm is armed
    const std::optional<std::int64_t> idle = d->idleNow();
    if (!idle)
        return;
    if (*idle > 0) {
        armActive(*idle);
        return;
    }
    // Input this very millisecond.
    const QDateTime at = m_time.now();
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            if (!m_wantsActivity)
                return;
            m_wantsActivity = false;
            emit active(at);
        },
        Qt::QueuedConnection);
}

void IdleX11::armIdle() {
    if (m_threshold > std::chrono::milliseconds::zero())
        d->arm(d->idle, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON, m_threshold.count());
    else
        d->disarm(d->idle);
}

void IdleX11::armActive(std::int64_t below) {
    // The counter only ever grows, until input sets it back to zero.
    d->arm(d->active, XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON, below - 1);
}

void IdleX11::readEvents() {
    if (xcb_connection_has_error(d->c)) {
        // The server is gone; nothing more will come.
        d->notifier->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->c)) {
        if ((event->response_type & 0x7f) == d->firstEvent + XCB_SYNC_ALARM_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_sync_alarm_notify_event_t*>(event);
            if (notify->state != XCB_SYNC_ALARMSTATE_DESTROYED)
                onAlarm(notify->alarm, fromWire(notify->counter_value),
                        fromWire(notify->alarm_value));
        }
        free(event);
    }
}

void IdleX11::onAlarm(std::uint32_t alarm, std::int64_t counter, std::int64_t value) {
    const QDateTime now = m_time.now();
    if (alarm == d->idle.id && value == d->idle.value) {
        if (m_idle || m_threshold <= std::chrono::milliseconds::zero())
            return;
        m_idle = true;
        armActive(counter);
        // The counter is the time since the last input, as the server saw it.
        emit idle(now.addMSecs(-counter));
    } else if (alarm == d->active.id && value == d->active.value) {
        if (!m_idle && !m_wantsActivity)
            return;
        m_idle = false;
        m_wantsActivity = false;
        armIdle();
        emit active(now.addMSecs(-counter));
    }
}
