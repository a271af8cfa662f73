// A stand-in for logind on the private system bus of scripts/gnome-shell-session.sh.
// It is a mock: logind needs systemd as PID 1, which this machine has not, and GNOME
// Shell asks org.freedesktop.login1 because /run/systemd/seats exists. It answers
// what the shell asks to start and stay up: the manager (GetSession, GetSessionByPID,
// ListSessions, Inhibit, the PrepareForSleep signal), one active Wayland session on
// seat0 (Lock, Unlock, SetLockedHint with LockedHint, Active, Type, Seat) and its seat.
//   tiklo-test-logind   (on DBUS_SYSTEM_BUS_ADDRESS; the session's id is XDG_SESSION_ID)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcessEnvironment>
#include <QTextStream>
#include <unistd.h>

namespace {

// Doubles as the manager's object path, the prefix of the session path and the subtree registered
// in main, so seatPath has to stay below it for calls on the seat to arrive.
const QString root = QStringLiteral("/org/freedesktop/login1");
const QString managerIface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionIface = QStringLiteral("org.freedesktop.login1.Session");
const QString seatIface = QStringLiteral("org.freedesktop.login1.Seat");
const QString propsIface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString seatPath = QStringLiteral("/org/freedesktop/login1/seat/seat0");

// One row of the ListSessions answer. The streaming operators fix its wire form as (susso), the
// type introspect declares, so a changed field means changing all three.
struct SessionEntry {
    QString id;
    uint uid = 0;
    QString user;
    QString seat;
    QDBusObjectPath path;
};

// The structure calls make the five values one D-Bus struct; without them they would be written as
// five separate values.
QDBusArgument& operator<<(QDBusArgument& arg, const SessionEntry& s) {
    arg.beginStructure();
    arg << s.id << s.uid << s.user << s.seat << s.path;
    arg.endStructure();
    return arg;
}

// Nothing here reads an entry back, but qDBusRegisterMetaType needs both operators. The order must
// mirror the writing one.
const QDBusArgument& operator>>(const QDBusArgument& arg, SessionEntry& s) {
    arg.beginStructure();
    arg >> s.id >> s.uid >> s.user >> s.seat >> s.path;
    arg.endStructure();
    return arg;
}

} // namespace

// The macro specializes a template of the global namespace, so the anonymous namespace is closed
// before it and opened again after.
Q_DECLARE_METATYPE(SessionEntry)

namespace {

// (so): a name and an object path, as logind's Seat and User properties are.
QVariant namedPath(const QString& name, const QString& path) {
    // Writing the struct by hand into a QDBusArgument saves declaring and registering a second
    // type just for this pair.
    QDBusArgument arg;
    arg.beginStructure();
    arg << name << QDBusObjectPath(path);
    arg.endStructure();
    return QVariant::fromValue(arg);
}

// One virtual object answers for the manager, the session and the seat, telling them apart by the
// path of each call. handleMessage picks the answer, hands property calls to properties(), and
// ends each branch in reply() or error(), which send on m_bus.
class Logind : public QDBusVirtualObject {
public:
    // The session path is built from the member because the parameter has been moved from by then.
    // This relies on m_sessionId being declared before m_sessionPath.
    Logind(QDBusConnection bus, QString sessionId)
        : m_bus(std::move(bus)), m_sessionId(std::move(sessionId)),
          m_sessionPath(root + QStringLiteral("/session/") + escaped(m_sessionId)) {}

    // Returns only the interface elements; Qt wraps them in the node document. handleMessage does
    // not consult this text, so a method or property added there must be added here by hand.
    QString introspect(const QString& path) const override {
        if (path == root)
            return QStringLiteral(
                "<interface name=\"org.freedesktop.login1.Manager\">"
                "<method name=\"GetSession\"><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"o\" direction=\"out\"/></method>"
                "<method name=\"GetSessionByPID\"><arg type=\"u\" direction=\"in\"/>"
                "<arg type=\"o\" direction=\"out\"/></method>"
                "<method name=\"ListSessions\"><arg type=\"a(susso)\" direction=\"out\"/></method>"
                "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"s\" direction=\"in\"/><arg type=\"h\" direction=\"out\"/></method>"
                "<signal name=\"PrepareForSleep\"><arg type=\"b\"/></signal>"
                "</interface>");
        if (path == m_sessionPath)
            return QStringLiteral(
                "<interface name=\"org.freedesktop.login1.Session\">"
                "<method name=\"Lock\"/><method name=\"Unlock\"/>"
                "<method name=\"SetLockedHint\"><arg type=\"b\" direction=\"in\"/></method>"
                "<signal name=\"Lock\"/><signal name=\"Unlock\"/>"
                "<property name=\"Id\" type=\"s\" access=\"read\"/>"
                "<property name=\"Active\" type=\"b\" access=\"read\"/>"
                "<property name=\"LockedHint\" type=\"b\" access=\"read\"/>"
                "<property name=\"Type\" type=\"s\" access=\"read\"/>"
                "<property name=\"Class\" type=\"s\" access=\"read\"/>"
                "<property name=\"Remote\" type=\"b\" access=\"read\"/>"
                "<property name=\"Seat\" type=\"(so)\" access=\"read\"/>"
                "</interface>");
        if (path == seatPath)
            return QStringLiteral("<interface name=\"org.freedesktop.login1.Seat\">"
                                  "<property name=\"Id\" type=\"s\" access=\"read\"/>"
                                  "<property name=\"ActiveSession\" type=\"(so)\" access=\"read\"/>"
                                  "<property name=\"CanGraphical\" type=\"b\" access=\"read\"/>"
                                  "</interface>");
        return {};
    }

    // Returning true tells Qt the call was dealt with. Apart from Properties, calls are matched on
    // path and member alone, so one that leaves out the interface, as D-Bus allows, is answered
    // too.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString path = message.path();
        const QString iface = message.interface();
        const QString member = message.member();
        // Must come first: property calls arrive on the same paths, and their members match none
        // of the branches below.
        if (iface == propsIface)
            return properties(message, path, member);
        if (path == root && member == QLatin1String("GetSession")) {
            const QString id = message.arguments().value(0).toString();
            // With the session id "3", both "3" and "auto" yield the session's path, while "4"
            // gets NoSuchSession.
            if (id != m_sessionId && id != QLatin1String("auto"))
                return error(message, QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                             QStringLiteral("No session '%1' known").arg(id));
            return reply(message, {QVariant::fromValue(QDBusObjectPath(m_sessionPath))});
        }
        // The process id is not looked at: whichever process is asked about belongs to the one
        // session.
        if (path == root && member == QLatin1String("GetSessionByPID"))
            return reply(message, {QVariant::fromValue(QDBusObjectPath(m_sessionPath))});
        if (path == root && member == QLatin1String("ListSessions")) {
            // The uid is that of this process, while the user name is fixed. The list type must be
            // the one registered in main, or it cannot be marshalled.
            const QList<SessionEntry> sessions{{m_sessionId, uint(getuid()),
                                                QStringLiteral("tiklo"), QStringLiteral("seat0"),
                                                QDBusObjectPath(m_sessionPath)}};
            return reply(message, {QVariant::fromValue(sessions)});
        }
        if (path == root && member == QLatin1String("Inhibit")) {
            // The inhibition lasts while the caller holds its end; ours is closed at once.
            int fds[2];
            if (pipe(fds) != 0)
                return error(message, QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                             QStringLiteral("pipe failed"));
            // QDBusUnixFileDescriptor keeps a duplicate, so closing both originals leaves the
            // reply's descriptor valid and leaks none per call.
            QDBusUnixFileDescriptor fd(fds[0]);
            ::close(fds[0]);
            ::close(fds[1]);
            return reply(message, {QVariant::fromValue(fd)});
        }
        if (path == m_sessionPath &&
            (member == QLatin1String("Lock") || member == QLatin1String("Unlock"))) {
            // The signal takes the name of the method called and goes out before the reply. The
            // locked hint stays as it is, since it changes only through SetLockedHint.
            m_bus.send(QDBusMessage::createSignal(m_sessionPath, sessionIface, member));
            return reply(message, {});
        }
        if (path == m_sessionPath && member == QLatin1String("SetLockedHint")) {
            const bool locked = message.arguments().value(0).toBool();
            // Only a real change is announced: from false, the calls true, true, false send two
            // signals, yet each of the three gets its reply.
            if (locked != m_lockedHint) {
                m_lockedHint = locked;
                auto changed = QDBusMessage::createSignal(m_sessionPath, propsIface,
                                                          QStringLiteral("PropertiesChanged"));
                // The arguments are the interface, the changed values and the names of invalidated
                // properties. The last list is empty because the new value itself is sent.
                changed << sessionIface << QVariantMap{{QStringLiteral("LockedHint"), locked}}
                        << QStringList();
                m_bus.send(changed);
            }
            return reply(message, {});
        }
        // An error reply lets the caller fail at once instead of waiting for its timeout, and its
        // text names the call that would have to be added.
        return error(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                     QStringLiteral("%1.%2 is not played here").arg(iface, member));
    }

private:
    static QString escaped(const QString& id) {
        // logind's object paths escape what D-Bus paths cannot hold; digits lead as _3N.
        QString out;
        // A digit is escaped only in first place: "12" becomes "_312" and "c1" stays "c1". Other
        // characters turn into hex, so "a-b" becomes "a_2db"; the underscore is escaped too, which
        // keeps it distinct from an escape.
        for (const QChar c : id) {
            if ((c.isLetterOrNumber() && c.unicode() < 128 && !(out.isEmpty() && c.isDigit())))
                out += c;
            else
                out += QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
        return out;
    }

    // The map is built anew on each call, so LockedHint is current. A path and interface that do
    // not belong together give an empty map: GetAll then returns it as it is, and Get reports
    // UnknownProperty.
    QVariantMap propertiesOf(const QString& path, const QString& iface) const {
        if (path == m_sessionPath && iface == sessionIface)
            return {{QStringLiteral("Id"), m_sessionId},
                    {QStringLiteral("Active"), true},
                    {QStringLiteral("LockedHint"), m_lockedHint},
                    {QStringLiteral("Type"), QStringLiteral("wayland")},
                    {QStringLiteral("Class"), QStringLiteral("user")},
                    {QStringLiteral("Remote"), false},
                    {QStringLiteral("Seat"), namedPath(QStringLiteral("seat0"), seatPath)}};
        if (path == seatPath && iface == seatIface)
            return {{QStringLiteral("Id"), QStringLiteral("seat0")},
                    {QStringLiteral("CanGraphical"), true},
                    {QStringLiteral("ActiveSession"), namedPath(m_sessionId, m_sessionPath)}};
        return {};
    }

    bool properties(const QDBusMessage& message, const QString& path, const QString& member) {
        const QString iface = message.arguments().value(0).toString();
        const QVariantMap props = propertiesOf(path, iface);
        if (member == QLatin1String("GetAll"))
            return reply(message, {props});
        if (member == QLatin1String("Get")) {
            const QString name = message.arguments().value(1).toString();
            if (!props.contains(name))
                return error(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                             QStringLiteral("No property %1").arg(name));
            // Get must answer with a D-Bus variant, hence the QDBusVariant; a bare boolean would
            // travel as type b instead of v.
            return reply(message, {QVariant::fromValue(QDBusVariant(props.value(name)))});
        }
        // Set ends up here, as does any other member besides Get and GetAll.
        return error(message, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                     QStringLiteral("Read-only"));
    }

    // The result is true so that handlers can return this call directly. An empty list still sends
    // a reply, which a caller of a method without results waits for.
    bool reply(const QDBusMessage& message, const QVariantList& args) {
        auto answer = message.createReply();
        answer.setArguments(args);
        m_bus.send(answer);
        return true;
    }

    bool error(const QDBusMessage& message, const QString& name, const QString& text) {
        m_bus.send(message.createErrorReply(name, text));
        return true;
    }

    QDBusConnection m_bus;
    QString m_sessionId;
    QString m_sessionPath;
    // The one member that changes after construction.
    bool m_lockedHint = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both types are registered before the first message can arrive; the list needs its own
    // registration besides that of its element.
    qDBusRegisterMetaType<SessionEntry>();
    qDBusRegisterMetaType<QList<SessionEntry>>();
    QDBusConnection bus = QDBusConnection::systemBus();
    QTextStream err(stderr);
    if (!bus.isConnected()) {
        err << "tiklo-test-logind: no system bus: " << bus.lastError().message() << '\n';
        return 1;
    }
    QString id = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_SESSION_ID"));
    if (id.isEmpty())
        id = QStringLiteral("tiklo");
    Logind logind(bus, id);
    // The object is registered before the name is taken, so a client that sees the name appear
    // finds it answering. SubPath brings in calls for the session and seat paths below root.
    if (!bus.registerVirtualObject(root, &logind, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        err << "tiklo-test-logind: cannot own org.freedesktop.login1: " << bus.lastError().message()
            << '\n';
        return 1;
    }
    return app.exec();
}
