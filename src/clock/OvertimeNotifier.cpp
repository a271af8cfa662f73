#include "clock/OvertimeNotifier.h"

#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "platform/Notifications.h"
#include "platform/UserDefaults.h"

#include <cmath>

OvertimeNotifier::OvertimeNotifier(Notifications& notifications, UserDefaults& defaults,
                                   QObject* parent)
    : QObject(parent), m_notifications(notifications), m_defaults(defaults) {}

void OvertimeNotifier::requestPermissionIfNeeded() {
    // Only once there is a limit to remind of (reminder on, hours above 0).
    if (m_asked || !ClockStore::overtimeLimit(m_defaults))
        return;
    m_asked = true;
}

void OvertimeNotifier::check(const ClockStore& store) {
    if (!store.hasToken() || store.errorMessage() || store.state() != ClockState::running)
        return;
    const auto limit = ClockStore::overtimeLimit(m_defaults);
    const qint64 worked = store.workSeconds();
    if (!limit || worked < *limit)
        return;
    const auto started = store.startedAt();
    if (!started)
        return;
    // The session's own start, in seconds with the milliseconds as fraction.
    const double session = started->toMSecsSinceEpoch() / 1000.0;
    if (m_defaults.doubleValue(Prefs::overtimeAlertedSession) == session)
        return;
    // Recorded first, so a failed post is not repeated every second.
    m_defaults.setValue(Prefs::overtimeAlertedSession, session);

    //: Notification. %1 and %3 are durations like 8:05, %2 a clock time like 08:05
    const QString body =
        tr("You've worked %1 since %2, past your %3 h. Time to wrap up?")
            .arg(Fmt::hm(worked), Fmt::clockTime(store.workStart().value_or(*started)),
                 Fmt::hm(*limit));
    const QString identifier = QStringLiteral("tiklo-overtime-") +
                               QString::number(static_cast<qint64>(std::trunc(session)));
    //: Notification title
    m_notifications.post(identifier, tr("Overtime"), body);
}
