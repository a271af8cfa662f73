#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the computer goes to sleep and when it has woken from suspend, from
// logind's PrepareForSleep signal. Only signals from org.freedesktop.login1 count;
// a repeated "going to sleep" is one sleep, and a wake counts only after the
// matching "going to sleep", so a repeated wake signal is one wake.
class SleepMonitor : public QObject {
    Q_OBJECT
public:
    // Listens on `bus` (the system bus in the app; a private bus in tests).
    explicit SleepMonitor(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isListening() const { return m_listening; }

signals:
    void sleeping();
    void woke();

private slots:
    void onPrepareForSleep(bool goingToSleep);

private:
    bool m_listening = false;
    bool m_asleep = false;
};
