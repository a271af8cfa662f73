/*
 * Acts as a tray panel towards one item and its menu, using D-Bus messages alone. Apart from the
 * watcher registration, requests go through call, which sends asynchronously and spins a local
 * event loop until the answer comes; the typed methods then check the reply's shape and decode it,
 * giving an empty value or nullopt when it does not fit. Signals take a separate path: listen
 * subscribes to them and onSignal tallies them by name whenever an event loop runs. The menu
 * methods need a menu path, from the constructor or setMenuPath, before they are used.
 */
#include "TrayHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <atomic>

namespace {
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callTimeoutMs = 10000;

// Numbers connections and host names within the process. QtDBus hands back the existing connection
// for a name it already knows, so two hosts must not share one.
int nextNumber() {
    static std::atomic<int> n{0};
    return ++n;
}

bool isArgument(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QDBusArgument>();
}

// Reads an array of width, height and pixel bytes from the argument's current position, so it
// serves both a bare pixmap list and the one inside a tool tip.
QList<QImage> readImages(const QDBusArgument& arg) {
    QList<QImage> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
        // The structure is already closed here, so skipping a bad entry leaves the reader at the
        // next one. A 22 by 22 image must bring 22 * 22 * 4 = 1936 bytes.
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
            bytes.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The bytes come as alpha, red, green, blue, while qRgba takes red, green, blue,
            // alpha. Going through it keeps the result independent of the machine's byte order:
            // 255, 16, 32, 48 becomes 0xff102030.
            for (int x = 0; x < width; ++x, in += 4)
                line[x] = qRgba(in[1], in[2], in[3], in[0]);
        }
        out.append(image);
    }
    arg.endArray();
    return out;
}

// Reads one node and, by recursion, its whole subtree. Each child arrives wrapped in a variant,
// which must be opened before the child's own structure can be read; a variant that holds
// something else is left out.
TrayHost::MenuNode readNode(const QDBusArgument& arg) {
    TrayHost::MenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        if (isArgument(child.variant()))
            node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

} // namespace

// Writes the event as (isvu). The reading operator below must keep the same field order, and the
// data goes through QDBusVariant so that it travels as a variant whatever type it holds.
static QDBusArgument& operator<<(QDBusArgument& arg, const TrayHost::MenuEvent& e) {
    arg.beginStructure();
    arg << e.id << e.eventId << QDBusVariant(e.data) << e.timestamp;
    arg.endStructure();
    return arg;
}
static const QDBusArgument& operator>>(const QDBusArgument& arg, TrayHost::MenuEvent& e) {
    QDBusVariant data;
    arg.beginStructure();
    arg >> e.id >> e.eventId >> data >> e.timestamp;
    arg.endStructure();
    e.data = data.variant();
    return arg;
}

TrayHost::TrayHost(const QString& service, const QString& menuPath)
    : TrayHost(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("test-tray-host-%1").arg(nextNumber())),
               service, menuPath) {
    // Only a connection opened here is remembered by name; one passed in by the caller stays open
    // after the destructor.
    m_ownConnection = m_bus.name();
}

TrayHost::TrayHost(const QDBusConnection& bus, const QString& service, const QString& menuPath)
    : m_bus(bus), m_service(service) {
    // Runs once per process. QtDBus can marshal a custom type only after registration, and
    // eventGroup sends the list type, so both are registered before any call can be made.
    static const bool registered = [] {
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<QList<MenuEvent>>();
        return true;
    }();
    Q_UNUSED(registered);
    listen(itemPath, itemInterface,
           {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
            QStringLiteral("NewAttentionIcon"), QStringLiteral("NewOverlayIcon"),
            QStringLiteral("NewToolTip"), QStringLiteral("NewStatus"),
            QStringLiteral("XAyatanaNewLabel")});
    if (!menuPath.isEmpty())
        setMenuPath(menuPath);
}

TrayHost::~TrayHost() {
    if (!m_hostName.isEmpty())
        m_bus.unregisterService(m_hostName);
    if (!m_ownConnection.isEmpty()) {
        // A QtDBus connection stays open while copies of it exist, so this object's own copy is
        // swapped for an unconnected one before the disconnect. A copy taken through bus() would
        // still hold it open.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_ownConnection);
    }
}

void TrayHost::listen(const QString& path, const QString& interface, const QStringList& names) {
    for (const QString& name : names) {
        // QtDBus only offers string-based signal hook-ups.
        m_bus.connect(m_service, path, interface, name, this, SLOT(onSignal(QDBusMessage)));
    }
}

// The key is the member name alone, so item and menu signals share one table. The count grows with
// each signal, while only the latest arguments are kept.
void TrayHost::onSignal(const QDBusMessage& message) {
    m_counts[message.member()] += 1;
    m_lastArgs[message.member()] = message.arguments();
}

QDBusMessage TrayHost::call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
    message.setArguments(args);
    // A blocking call would stop this thread's event loop, and an item living on the same thread
    // could then never answer. The timeout ends the wait with an error reply, so the loop below
    // does not hang on a silent service.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, callTimeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QDBusMessage reply = watcher.reply();
    m_lastError = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    return reply;
}

// The answer's content does not matter, only that it came back, so an error answer also ends the
// wait. It does overwrite lastError.
void TrayHost::sync() {
    // A real method of the object, handled on its thread's event loop (libdbus answers
    // Peer.Ping by itself, ahead of anything queued there).
    if (!m_menuPath.isEmpty())
        call(m_menuPath, menuInterface, QStringLiteral("GetProperty"),
             {0, QStringLiteral("children-display")});
    else
        itemProperty(QStringLiteral("Id"));
}

bool TrayHost::registerWithWatcher() {
    if (m_hostName.isEmpty()) {
        const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(nextNumber());
        if (!m_bus.registerService(name))
            return false;
        // Stored only once the bus has granted the name: a later call reuses it, while a failed
        // attempt leaves it empty and the next one tries a new number.
        m_hostName = name;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierHost"));
    message << m_hostName;
    // Sent without call, because that one addresses m_service and this message goes to the
    // watcher. lastError is therefore not touched here.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, callTimeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !watcher.isError();
}

QVariantMap TrayHost::itemProperties() {
    const QDBusMessage reply =
        call(itemPath, propertiesInterface, QStringLiteral("GetAll"), {itemInterface});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

std::optional<QVariant> TrayHost::itemProperty(const QString& name) {
    const QDBusMessage reply =
        call(itemPath, propertiesInterface, QStringLiteral("Get"), {itemInterface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Get answers with a variant, so one layer is unwrapped. Structured values such as the tool
    // tip come out as a QDBusArgument still to be decoded.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QList<QImage> TrayHost::iconPixmap() {
    // A failed read becomes an invalid QVariant, which images turns into an empty list, so a
    // caller cannot tell it from an item without pixmaps.
    return images(itemProperty(QStringLiteral("IconPixmap")).value_or(QVariant()));
}

std::optional<TrayHost::ToolTip> TrayHost::toolTip() {
    const auto value = itemProperty(QStringLiteral("ToolTip"));
    return value ? toToolTip(*value) : std::nullopt;
}

QDBusMessage TrayHost::activate(int x, int y) {
    return call(itemPath, itemInterface, QStringLiteral("Activate"), {x, y});
}

QDBusMessage TrayHost::secondaryActivate(int x, int y) {
    return call(itemPath, itemInterface, QStringLiteral("SecondaryActivate"), {x, y});
}

QDBusMessage TrayHost::contextMenu(int x, int y) {
    return call(itemPath, itemInterface, QStringLiteral("ContextMenu"), {x, y});
}

QList<QImage> TrayHost::images(const QVariant& pixmaps) {
    if (!isArgument(pixmaps))
        return {};
    // It has to be const: the const overloads of beginArray and beginStructure read, the others
    // write. The signature is checked first because reading fields of another shape would not give
    // meaningful values.
    const QDBusArgument arg = pixmaps.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a(iiay)"))
        return {};
    return readImages(arg);
}

std::optional<TrayHost::ToolTip> TrayHost::toToolTip(const QVariant& value) {
    if (!isArgument(value))
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("(sa(iiay)ss)"))
        return std::nullopt;
    // The fields must be read in wire order: icon name, images, title, description.
    ToolTip tip;
    arg.beginStructure();
    arg >> tip.iconName;
    tip.images = readImages(arg);
    arg >> tip.title >> tip.description;
    arg.endStructure();
    return tip;
}

void TrayHost::setMenuPath(const QString& path) {
    m_menuPath = path;
    // Adds subscriptions without removing those of an earlier path, so after a change of path
    // signals from both are counted.
    listen(path, menuInterface,
           {QStringLiteral("LayoutUpdated"), QStringLiteral("ItemsPropertiesUpdated"),
            QStringLiteral("ItemActivationRequested")});
}

std::optional<bool> TrayHost::aboutToShow(int id) {
    const QDBusMessage reply = call(m_menuPath, menuInterface, QStringLiteral("AboutToShow"), {id});
    // nullopt means an error or an odd reply, which keeps it apart from a menu that answered
    // false.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().first().toBool();
}

std::optional<TrayHost::Layout> TrayHost::layout(int parentId, int depth,
                                                 const QStringList& names) {
    const QDBusMessage reply =
        call(m_menuPath, menuInterface, QStringLiteral("GetLayout"), {parentId, depth, names});
    // The reply carries the revision and then the root node. A plain value in second place is
    // refused before the signature is looked at.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
        !isArgument(reply.arguments().at(1)))
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().at(1).value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("(ia{sv}av)"))
        return std::nullopt;
    return Layout{reply.arguments().at(0).toUInt(), readNode(arg)};
}

QDBusMessage TrayHost::event(int id, const QString& eventId, const QVariant& data, uint timestamp) {
    // The data is wrapped so that it is sent as a variant; a bare QVariant(0) in the list would go
    // out as a plain integer.
    return call(m_menuPath, menuInterface, QStringLiteral("Event"),
                {id, eventId, QVariant::fromValue(QDBusVariant(data)), timestamp});
}

std::optional<QList<int>> TrayHost::eventGroup(const QList<MenuEvent>& events) {
    // fromValue keeps the list as one argument, an array of events, which relies on the types
    // registered in the constructor.
    const QDBusMessage reply = call(m_menuPath, menuInterface, QStringLiteral("EventGroup"),
                                    {QVariant::fromValue(events)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return qdbus_cast<QList<int>>(reply.arguments().first());
}

std::optional<std::pair<QList<int>, QList<int>>> TrayHost::aboutToShowGroup(const QList<int>& ids) {
    const QDBusMessage reply = call(m_menuPath, menuInterface, QStringLiteral("AboutToShowGroup"),
                                    {QVariant::fromValue(ids)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    // The two lists keep the reply's order: first the ids whose menus need an update, then the ids
    // in error.
    return std::pair{qdbus_cast<QList<int>>(reply.arguments().at(0)),
                     qdbus_cast<QList<int>>(reply.arguments().at(1))};
}

std::optional<QList<std::pair<int, QVariantMap>>>
TrayHost::groupProperties(const QList<int>& ids, const QStringList& names) {
    const QDBusMessage reply = call(m_menuPath, menuInterface, QStringLiteral("GetGroupProperties"),
                                    {QVariant::fromValue(ids), names});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        !isArgument(reply.arguments().first()))
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a(ia{sv})"))
        return std::nullopt;
    // A list of pairs rather than a map, so the reply's order and any repeated id stay visible to
    // the test.
    QList<std::pair<int, QVariantMap>> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        std::pair<int, QVariantMap> entry;
        arg.beginStructure();
        arg >> entry.first >> entry.second;
        arg.endStructure();
        out.append(entry);
    }
    arg.endArray();
    return out;
}

std::optional<QVariant> TrayHost::menuProperty(int id, const QString& name) {
    const QDBusMessage reply =
        call(m_menuPath, menuInterface, QStringLiteral("GetProperty"), {id, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariantMap TrayHost::menuInterfaceProperties() {
    // The same GetAll as for the item, but sent to the menu's path and asking for the menu
    // interface's own properties, not those of a menu entry.
    const QDBusMessage reply =
        call(m_menuPath, propertiesInterface, QStringLiteral("GetAll"), {menuInterface});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}
