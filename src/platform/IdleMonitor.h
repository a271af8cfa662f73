#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <memory>

class TimeSource;

// Tells when the user left the desk and when they came back, event driven, from
// whatever this desktop offers: GNOME's idle monitor, the compositor's
// ext-idle-notify-v1, the X server's IDLETIME counter, or the screen saver's idle
// time. A locked screen and a sleeping machine count as away from the moment they
// began, whatever the source.
//
// The idle-time source is picked once, at construction, in this order: GNOME's
// monitor where its name is on the session bus; ext-idle-notify-v1 where the app
// runs on Wayland and the compositor offers it; the X server's counter where the
// app runs on X11; the screen saver's GetSessionIdleTime where the desktop answers
// it (the answer comes later: availableChanged tells). Nothing here polls, except
// that last source, once a minute while it is needed.
//
// An away period has reasons: idle time at the threshold, the screen locked, the
// machine asleep, and, after an unlock or a wake, waiting for input. Reasons that
// overlap make one period: `away` comes once, when the first begins; `back` once,
// when none is left. A period's start is the earliest start of its reasons, so
// awaySince() can move earlier while away (idle time that began before the lock
// that was seen first); `back` carries the earliest.
//
// An unlock or a wake with no other reason left ends the period at the next input
// the source reports (a timer's wake with nobody there does not), or at once where
// there is no source to ask. Input while locked or asleep ends the idle reason only.
// A lock or sleep that is going on when the monitor starts counts from then.
class IdleMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)
    Q_PROPERTY(QString source READ source NOTIFY availableChanged)

public:
    // `session` and `system` are the buses to listen on (private ones in tests).
    IdleMonitor(TimeSource& time, const QDBusConnection& session, const QDBusConnection& system,
                QObject* parent = nullptr);
    ~IdleMonitor() override;

    // Idle time counts as away once it reaches `threshold`; zero stops watching
    // idle time (a lock or a sleep still counts). A change applies to the next
    // idle period: one going on ends at the next input, as before.
    void setThreshold(std::chrono::minutes threshold);
    std::chrono::minutes threshold() const;
    // The same to the millisecond, for tests that cannot wait minutes (the X
    // server's idle time is real time). threshold() rounds down.
    void setThresholdForTests(std::chrono::milliseconds threshold);

    // Whether an idle-time source works here, and which ("GNOME", "Wayland", "X11",
    // "ScreenSaver"; empty without one).
    bool isAvailable() const;
    QString source() const;

    bool isAway() const;
    // The start of the away period going on; invalid while not away.
    QDateTime awaySince() const;

signals:
    void availableChanged();
    // Away since `since`: idle for the threshold (then `since` is when the idle
    // time began), the screen locked or the machine gone to sleep.
    void away(const QDateTime& since);
    // Back at `at` from an away period that began at `since`.
    void back(const QDateTime& since, const QDateTime& at);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
