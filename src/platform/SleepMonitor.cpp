/*
 * Turns logind's PrepareForSleep into sleeping() and woke(), with m_asleep making the two
 * alternate: true, true, false, false emits one of each.
 */
#include "platform/SleepMonitor.h"

SleepMonitor::SleepMonitor(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    // connect() isn't const, so it is called on a copy, which shares the same underlying
    // connection.
    QDBusConnection connection(bus);
    // QtDBus only offers string-based signal hook-ups; the slot is checked at connect.
    m_listening = connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void SleepMonitor::onPrepareForSleep(bool goingToSleep) {
    if (goingToSleep) {
        if (m_asleep)
            return;
        m_asleep = true;
        emit sleeping();
        return;
    }
    if (!m_asleep)
        return;
    m_asleep = false;
    emit woke();
}
