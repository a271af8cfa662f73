/*
 * Exports the object on the bus first and claims the watcher name second, then serves
 * registrations that arrive as D-Bus calls. Each accepted item or host also puts its bus name
 * under watch, and the loss of such a name comes back through nameGone(), which removes the
 * entries and emits the matching signals. m_running guards start() and stop(), so repeated calls
 * change nothing. The constructors call start() but do not pass on its result, so isRunning()
 * tells whether the name was won.
 */
#include "TrayWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <atomic>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString defaultItemPath = QStringLiteral("/StatusNotifierItem");

// QtDBus shares connections by name, so each watcher needs a fresh one; the first is
// "test-tray-watcher-1".
QString newConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("test-tray-watcher-%1").arg(++n);
}
} // namespace

TrayWatcher::TrayWatcher()
    : TrayWatcher(QDBusConnection::connectToBus(QDBusConnection::SessionBus, newConnectionName())) {
    // A non-empty name tells the destructor that this object must close the connection; one passed
    // in by a caller stays open.
    m_ownConnection = m_bus.name();
}

TrayWatcher::TrayWatcher(const QDBusConnection& bus) : m_bus(bus) {
    m_names = new QDBusServiceWatcher(this);
    m_names->setConnection(m_bus);
    m_names->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_names, &QDBusServiceWatcher::serviceUnregistered, this, &TrayWatcher::nameGone);
    start();
}

TrayWatcher::~TrayWatcher() {
    stop();
    // stop() still uses m_names, so it has to run before this.
    delete m_names;
    m_names = nullptr;
    if (!m_ownConnection.isEmpty()) {
        // A bus connection closes only when the last reference to it is gone, so m_bus lets go of
        // its own before the disconnect.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_ownConnection);
    }
}

bool TrayWatcher::start() {
    if (m_running)
        return true;
    if (!m_bus.registerObject(watcherPath, this, QDBusConnection::ExportScriptableContents))
        return false;
    // The object is already exported here, so a client that sees the name appear can call it at
    // once. If the name is taken, the export is undone and a later start() can try again.
    if (!m_bus.registerService(watcherService)) {
        m_bus.unregisterObject(watcherPath);
        return false;
    }
    m_running = true;
    return true;
}

void TrayWatcher::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_bus.unregisterService(watcherService);
    m_bus.unregisterObject(watcherPath);
    // The lists are emptied without unregistered signals; clients notice only that the watcher's
    // name has gone.
    m_items.clear();
    m_hosts.clear();
    m_names->setWatchedServices({});
}

QStringList TrayWatcher::itemServices() const {
    QStringList out;
    for (const Item& item : m_items)
        out.append(item.service);
    return out;
}

QStringList TrayWatcher::registeredItems() const {
    QStringList out;
    for (const Item& item : m_items)
        out.append(item.service + item.path);
    return out;
}

void TrayWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath) {
    // Items give their bus name, or only an object path on the caller's connection.
    Item item{serviceOrPath, defaultItemPath};
    // "/Foo" sent by ":1.7" becomes service ":1.7" with path "/Foo"; "org.x.App" keeps the default
    // path.
    if (serviceOrPath.startsWith(QLatin1Char('/')))
        item = {message().service(), serviceOrPath};
    if (item.service.isEmpty() || !m_bus.interface()->isServiceRegistered(item.service)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such service on the bus"));
        return;
    }
    // Counted before the duplicate check, so a repeat raises the count but adds no entry and emits
    // no signal.
    ++m_registrations;
    for (const Item& known : m_items) {
        if (known.service == item.service && known.path == item.path)
            return;
    }
    m_items.append(item);
    m_names->addWatchedService(item.service);
    emit StatusNotifierItemRegistered(item.service + item.path);
}

void TrayWatcher::RegisterStatusNotifierHost(const QString& service) {
    if (service.isEmpty() || !m_bus.interface()->isServiceRegistered(service)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such service on the bus"));
        return;
    }
    if (m_hosts.contains(service))
        return;
    m_hosts.append(service);
    m_names->addWatchedService(service);
    emit StatusNotifierHostRegistered();
}

void TrayWatcher::nameGone(const QString& service) {
    // Walks backwards because takeAt() shifts the later entries down; one service may own several
    // items with different paths.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i).service != service)
            continue;
        const Item gone = m_items.takeAt(i);
        emit StatusNotifierItemUnregistered(gone.service + gone.path);
    }
    if (m_hosts.removeAll(service) > 0)
        emit StatusNotifierHostUnregistered();
    m_names->removeWatchedService(service);
}
