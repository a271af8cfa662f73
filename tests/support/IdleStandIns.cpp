#include "IdleStandIns.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString login = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

int nextConnection = 0;

// The shared counter gives logind-1, screensaver-2 and so on, because connectToBus() with a name
// in use would return the old connection.
QString connectionName(const char* what) {
    return QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(++nextConnection);
}

class Manager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit Manager(LogindStandIn& logind) : m_logind(logind) {}

public slots:
    QDBusObjectPath GetSession(const QString& id) {
        m_logind.calls << QStringLiteral("GetSession ") + id;
        if (id == QLatin1String("auto") && m_logind.refuseAuto) {
            // After sendErrorReply() the slot's return value isn't sent, so the empty path doesn't
            // reach the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                           QStringLiteral("No session 'auto' known"));
            return {};
        }
        return QDBusObjectPath(LogindStandIn::sessionPath);
    }
    QDBusObjectPath GetSessionByPID(uint pid) {
        m_logind.calls << QStringLiteral("GetSessionByPID %1").arg(pid);
        return QDBusObjectPath(LogindStandIn::sessionPath);
    }

private:
    LogindStandIn& m_logind;
};

class Session : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    explicit Session(LogindStandIn& logind) : m_logind(logind) {}
    // Runs when a client reads the property; the entry it adds to calls is what IdleWatch::start()
    // waits for.
    bool lockedHint() const {
        m_logind.calls << QStringLiteral("Get LockedHint");
        return m_logind.lockedHint;
    }

private:
    LogindStandIn& m_logind;
};

} // namespace

LogindStandIn::LogindStandIn(const QString& address)
    : m_name(connectionName("logind")), m_bus(QDBusConnection::connectToBus(address, m_name)),
      m_manager(new Manager(*this)), m_session(new Session(*this)) {
    m_manager->setParent(this);
    m_session->setParent(this);
    // The objects are registered before the service name, so a client that sees the name appear
    // finds them there. The first failure ends the chain and leaves isRunning() false.
    m_running =
        m_bus.registerObject(loginPath, m_manager, QDBusConnection::ExportAllSlots) &&
        m_bus.registerObject(sessionPath, m_session, QDBusConnection::ExportAllProperties) &&
        m_bus.registerService(login);
}

LogindStandIn::~LogindStandIn() {
    m_bus.unregisterService(login);
    QDBusConnection::disconnectFromBus(m_name);
}

// The field changes before the signal goes out, so a client that reads the property on hearing it
// gets the new value. The signal is sent even if the value stays the same.
void LogindStandIn::setLockedHint(bool locked) {
    lockedHint = locked;
    auto message =
        QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << QStringLiteral("org.freedesktop.login1.Session")
            << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
    m_bus.send(message);
}

void LogindStandIn::sendPrepareForSleep(bool goingToSleep) {
    auto message =
        QDBusMessage::createSignal(loginPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                   QStringLiteral("PrepareForSleep"));
    message << goingToSleep;
    m_bus.send(message);
}

// Leaves lockedHint as it is: a test that wants both the signal and the property calls
// setLockedHint() as well.
void LogindStandIn::sendSession(const QString& member) {
    m_bus.send(QDBusMessage::createSignal(
        sessionPath, QStringLiteral("org.freedesktop.login1.Session"), member));
}

ScreenSaverStandIn::ScreenSaverStandIn(const QString& address, std::function<QDateTime()> now)
    : m_name(connectionName("screensaver")), m_bus(QDBusConnection::connectToBus(address, m_name)),
      m_now(std::move(now)) {
    m_running = m_bus.registerObject(screenSaverPath, this, QDBusConnection::ExportAllSlots) &&
                m_bus.registerService(screenSaver);
}

ScreenSaverStandIn::~ScreenSaverStandIn() {
    m_bus.unregisterService(screenSaver);
    m_bus.unregisterObject(screenSaverPath);
    QDBusConnection::disconnectFromBus(m_name);
}

void ScreenSaverStandIn::sendActiveChanged(bool nowActive) {
    active = nowActive;
    auto message =
        QDBusMessage::createSignal(screenSaverPath, screenSaver, QStringLiteral("ActiveChanged"));
    message << nowActive;
    m_bus.send(message);
}

// Counts refused calls too. With lastInput five seconds before now it answers 5000; a lastInput in
// the future gives a negative span, which would wrap to a huge uint, so it is held at 0.
uint ScreenSaverStandIn::GetSessionIdleTime() {
    ++idleTimeCalls;
    if (refuseIdleTime) {
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("GetSessionIdleTime is not supported on this platform"));
        return 0;
    }
    return uint(std::max<qint64>(0, lastInput.msecsTo(m_now())));
}

bool ScreenSaverStandIn::GetActive() {
    ++activeCalls;
    return active;
}

#include "IdleStandIns.moc"

void LogindStandIn::settle(const QString& connectionName) {
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    QDBusPendingCallWatcher watcher(QDBusConnection(connectionName).asyncCall(call));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    // A call that has already finished may send no further signal, and the wait would then take
    // the full five seconds.
    if (!watcher.isFinished())
        finished.wait(5000);
    QCoreApplication::processEvents();
}

bool IdleWatch::start(const PrivateBus& session, const PrivateBus& system, const QString& name) {
    m_name = name;
    time = std::make_unique<ManualTimeSource>();
    logind = std::make_unique<LogindStandIn>(system.address());
    if (!logind->isRunning())
        return false;
    monitor =
        std::make_unique<IdleMonitor>(*time, session.connect(name + QStringLiteral("-session")),
                                      system.connect(name + QStringLiteral("-system")));
    away = std::make_unique<QSignalSpy>(monitor.get(), &IdleMonitor::away);
    back = std::make_unique<QSignalSpy>(monitor.get(), &IdleMonitor::back);
    return QTest::qWaitFor(
        [this] { return logind->calls.contains(QStringLiteral("Get LockedHint")); }, 5000);
}

void IdleWatch::stop() {
    away.reset();
    back.reset();
    monitor.reset();
    QDBusConnection::disconnectFromBus(m_name + QStringLiteral("-session"));
    QDBusConnection::disconnectFromBus(m_name + QStringLiteral("-system"));
    logind.reset();
    // The clock goes last because the monitor was built on it.
    time.reset();
}
