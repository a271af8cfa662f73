/*
 * Binds shortcuts through a chain of asynchronous D-Bus calls: bind() asks the interface version,
 * then creates a session, then binds the list in it. The last two steps answer twice: the method
 * reply only names a request object, and the result arrives later as that object's Response signal
 * in onResponse(), which uses m_step to tell which step it belongs to. Failures go through
 * finish(), which tears everything down with reset() before it reports a state. reset() also
 * raises m_round, so replies to calls made before it are ignored.
 */
#include "platform/PortalShortcuts.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QVariantMap>
#include <atomic>
#include <mutex>

// The shortcut list on the wire: a(sa{sv}), an id and its properties.
namespace portal {
struct WireShortcut {
    QString id;
    QVariantMap properties;
};

// Fields are streamed in the order of the wire structure, and the reading operator has to keep the
// same order.
QDBusArgument& operator<<(QDBusArgument& arg, const WireShortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, WireShortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}
} // namespace portal

// Lets QVariant::fromValue() carry the type; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(portal::WireShortcut)

namespace {

// The portal's own object; request and session paths are built by appending to `path`.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Shared by all instances in the process, so two objects on one connection don't get the same
// request or session path.
std::atomic<quint64> tokens{0};

// QtDBus needs both the element and the list registered before it can marshal a(sa{sv}), so the
// constructor calls this before any message is built.
void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<portal::WireShortcut>();
        qDBusRegisterMetaType<QList<portal::WireShortcut>>();
    });
}

// Tokens become the last element of an object path: letters, digits and '_'.
QString newToken() {
    return QStringLiteral("tiklo%1").arg(++tokens);
}

// "/" and "/a/b" pass; an empty string, "a/b" and "/a/" don't.
bool isObjectPath(const QString& text) {
    static const QRegularExpression valid(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    return valid.match(text).hasMatch();
}

// An a{sv} as QtDBus hands it over in a message: still marshalled.
std::optional<QVariantMap> variantMap(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto arg = value.value<QDBusArgument>();
    // The signature is checked before the cast, so other content gives nullopt, which callers can
    // tell from an empty map.
    if (arg.currentSignature() != QLatin1String("a{sv}"))
        return std::nullopt;
    return qdbus_cast<QVariantMap>(arg);
}

// Gives nullopt when the value is no a(sa{sv}), but an empty list when the array has no entries.
// Only the ids are kept.
std::optional<QStringList> shortcutIds(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a(sa{sv})"))
        return std::nullopt;
    QStringList ids;
    for (const portal::WireShortcut& s : qdbus_cast<QList<portal::WireShortcut>>(arg))
        ids << s.id;
    return ids;
}

// Problems are lower-case phrases: the settings show one as the pad keys' hint, and
// a message on the error output quotes it.

QString noGlobalShortcuts() {
    //: Why the pad keys aren't global keys; a hint line in the settings
    return PortalShortcuts::tr("the desktop portal offers no global shortcuts");
}

// Sorts errors in three: nobody owns the portal's name, the portal lacks the interface or member,
// and anything else, which is quoted by its D-Bus name.
QString methodProblem(const QDBusError& error) {
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        //: Why the pad keys aren't global keys; a hint line in the settings
        return PortalShortcuts::tr("no desktop portal runs");
    if (error.type() == QDBusError::UnknownInterface || error.type() == QDBusError::InvalidArgs ||
        error.type() == QDBusError::UnknownProperty || error.type() == QDBusError::UnknownMethod)
        return noGlobalShortcuts();
    //: Why the pad keys aren't global keys; %1 is a D-Bus error name like
    //: org.freedesktop.DBus.Error.AccessDenied
    return PortalShortcuts::tr("the desktop portal failed (%1)").arg(error.name());
}

// Callers deal with code 0, success, beforehand; 1 means the user cancelled, and other codes read
// as a refusal.
QString responseProblem(uint code) {
    if (code == 1)
        //: Why the pad keys aren't global keys; a hint line in the settings
        return PortalShortcuts::tr("the shortcuts were cancelled in the desktop's dialog");
    //: Why the pad keys aren't global keys; a hint line in the settings
    return PortalShortcuts::tr("the desktop declined the shortcuts");
}

} // namespace

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    registerTypes();
}

// Uses reset() and not close(), so no stateChanged goes out during destruction.
PortalShortcuts::~PortalShortcuts() {
    // At the application's end the bus may be gone; the portal ends the session when
    // our name leaves it anyway.
    if (QCoreApplication::instance())
        reset();
}

void PortalShortcuts::bind(const QList<Shortcut>& shortcuts) {
    if (shortcuts.isEmpty()) {
        close();
        return;
    }
    // Has to come before m_wanted is set, as reset() clears it. If the state is Pending already,
    // setState() below emits nothing, though a new round has begun.
    reset();
    m_wanted = shortcuts;
    m_problem.clear();
    setState(State::Pending);
    askVersion();
}

void PortalShortcuts::close() {
    reset();
    m_problem.clear();
    setState(State::Idle);
}

// Drops the request, the session and the lists but leaves m_state and m_problem alone: callers set
// those afterwards. The Close calls are sent without waiting for an answer.
void PortalShortcuts::reset() {
    ++m_round;
    if (!m_request.isEmpty()) {
        // The user may have the portal's dialog open for a request no longer wanted.
        m_bus.send(QDBusMessage::createMethodCall(service, m_request, requestInterface,
                                                  QStringLiteral("Close")));
        stopAwaiting();
    }
    // A session may exist already although its Response has not come.
    const QString session = !m_session.isEmpty() ? m_session : m_pendingSession;
    if (!session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(service, session, sessionInterface,
                                                  QStringLiteral("Close")));
    // Must run while m_session is still set, since disconnecting the Closed signal needs the path
    // it was connected with.
    listenToSession(false);
    m_session.clear();
    m_pendingSession.clear();
    m_bound.clear();
    m_wanted.clear();
    m_step = Step::None;
}

// Reading the `version` property shows whether the portal knows the interface before any session
// is asked for. The value comes in the method reply itself, with no Response to await.
void PortalShortcuts::askVersion() {
    m_step = Step::Version;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << shortcutsInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 round = m_round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // The first bind() runs as round 1; a second one makes m_round 2, so a late reply
                // that captured 1 stops here. The watcher is already marked for deletion by then.
                if (round != m_round)
                    return;
                const QDBusPendingReply<QDBusVariant> reply = *w;
                if (reply.isError()) {
                    finish(State::Unavailable, methodProblem(reply.error()));
                    return;
                }
                const QVariant version = reply.value().variant();
                // A value that isn't a uint32, or is 0, counts the same as a missing interface.
                if (version.metaType() != QMetaType::fromType<uint>() || version.toUInt() < 1) {
                    finish(State::Unavailable, noGlobalShortcuts());
                    return;
                }
                createSession();
            });
}

void PortalShortcuts::createSession() {
    m_step = Step::CreatingSession;
    const QString token = newToken();
    const QString sessionToken = newToken();
    // Recorded before the call goes out, so reset() can close the session even if it is abandoned
    // before the Response tells its path.
    m_pendingSession = sessionPath(sessionToken);
    // Subscribed before the call is sent: the Response could otherwise be emitted before anyone
    // listens, and the state would stay Pending.
    awaitResponse(requestPath(token));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, shortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), sessionToken}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 round = m_round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (round != m_round)
                    return;
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    // The call failed, so there is no session; clearing this keeps the reset() in
                    // finish() from sending it a Close.
                    m_pendingSession.clear();
                    finish(State::Unavailable, methodProblem(reply.error()));
                    return;
                }
                // Older portals chose the request's path themselves.
                if (reply.value().path() != m_request && m_step == Step::CreatingSession)
                    awaitResponse(reply.value().path());
            });
}

// Needs m_session to be set, as the call names it. The outcome arrives in onResponse() under
// Step::Binding.
void PortalShortcuts::bindShortcuts() {
    m_step = Step::Binding;
    QList<portal::WireShortcut> wire;
    for (const Shortcut& s : std::as_const(m_wanted))
        wire.append({s.id,
                     {{QStringLiteral("description"), s.description},
                      {QStringLiteral("preferred_trigger"), s.preferredTrigger}}});
    const QString token = newToken();
    awaitResponse(requestPath(token));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The session is wrapped as QDBusObjectPath to travel as an object path; a plain QString would
    // change the call's signature.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(wire)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 round = m_round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (round != m_round)
                    return;
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    // The portal has already reported its version and opened a session by now, so
                    // a failure here is Refused, not Unavailable.
                    finish(State::Refused, methodProblem(reply.error()));
                    return;
                }
                // Follows the portal to a path other than the predicted one. The step check
                // matters when the Response was handled before this reply: the step is Done by
                // then, and a finished request must not be awaited again.
                if (reply.value().path() != m_request && m_step == Step::Binding)
                    awaitResponse(reply.value().path());
            });
}

// Awaits one request at a time: a new path replaces the earlier one, and an invalid path leaves
// none awaited.
void PortalShortcuts::awaitResponse(const QString& requestPath) {
    stopAwaiting();
    if (!isObjectPath(requestPath))
        return;
    m_request = requestPath;
    m_bus.connect(service, m_request, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
}

// Clearing m_request makes onResponse() ignore whatever still arrives for the old request.
void PortalShortcuts::stopAwaiting() {
    if (m_request.isEmpty())
        return;
    m_bus.disconnect(service, m_request, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    m_request.clear();
}

// m_listening keeps connects and disconnects paired, so repeated calls do nothing. Activated comes
// from the portal's main object and has to be filtered by session in onActivated(), while Closed
// comes from the session's own path.
void PortalShortcuts::listenToSession(bool on) {
    if (on == m_listening || (on && m_session.isEmpty()))
        return;
    m_listening = on;
    if (on) {
        m_bus.connect(service, path, shortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(onActivated(QDBusMessage)));
        m_bus.connect(service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                      SLOT(onSessionClosed(QDBusMessage)));
    } else {
        m_bus.disconnect(service, path, shortcutsInterface, QStringLiteral("Activated"), this,
                         SLOT(onActivated(QDBusMessage)));
        m_bus.disconnect(service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed(QDBusMessage)));
    }
}

void PortalShortcuts::onResponse(const QDBusMessage& message) {
    if (m_request.isEmpty() || message.path() != m_request)
        return;
    const QVariantList args = message.arguments();
    // A malformed message returns before stopAwaiting(), so the request stays awaited and a proper
    // Response still counts.
    if (args.size() != 2 || args[0].metaType() != QMetaType::fromType<uint>())
        return;
    const std::optional<QVariantMap> results = variantMap(args[1]);
    if (!results)
        return;
    // Done before the step is handled: bindShortcuts() awaits a new request, and finish() would
    // otherwise send Close to one that has already ended.
    stopAwaiting();
    const uint code = args[0].toUInt();

    if (m_step == Step::CreatingSession) {
        if (code != 0) {
            m_pendingSession.clear();
            finish(State::Refused, responseProblem(code));
            return;
        }
        // The handle comes as a string in the interface's first version, a path in others.
        const QVariant handle = results->value(QStringLiteral("session_handle"));
        QString session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                              ? handle.value<QDBusObjectPath>().path()
                              : handle.toString();
        // A handle that is missing or of another type falls back to the path predicted from our
        // token.
        if (handle.metaType() != QMetaType::fromType<QDBusObjectPath>() &&
            handle.metaType() != QMetaType::fromType<QString>())
            session = m_pendingSession;
        // "/" is a valid object path but can't be a session. m_pendingSession is still set here,
        // so finish() closes the session expected there.
        if (!isObjectPath(session) || session == QLatin1String("/")) {
            //: Why the pad keys aren't global keys; a hint line in the settings
            finish(State::Refused, tr("the desktop portal gave no session"));
            return;
        }
        // Set first, because listenToSession(true) does nothing without a session. Listening
        // starts before binding, so a Closed signal during the user's dialog is noticed.
        m_session = session;
        m_pendingSession.clear();
        listenToSession(true);
        bindShortcuts();
        return;
    }

    if (m_step == Step::Binding) {
        if (code != 0) {
            finish(State::Refused, responseProblem(code));
            return;
        }
        QStringList wanted;
        for (const Shortcut& s : std::as_const(m_wanted))
            wanted << s.id;
        // An answer without "shortcuts" counts as all wanted ids bound; one whose list can't be
        // read gives nullopt, so none are.
        const std::optional<QStringList> given =
            results->contains(QStringLiteral("shortcuts"))
                ? shortcutIds(results->value(QStringLiteral("shortcuts")))
                : std::optional<QStringList>(wanted);
        m_bound.clear();
        // Keeps the wanted order and drops ids that weren't asked for: wanted a, b and given b, c
        // leaves b.
        for (const QString& id : std::as_const(wanted)) {
            if (given && given->contains(id))
                m_bound << id;
        }
        m_step = Step::Done;
        if (m_bound.isEmpty()) {
            //: Why the pad keys aren't global keys; a hint line in the settings
            finish(State::Refused, tr("the desktop bound none of the shortcuts"));
            return;
        }
        m_problem.clear();
        setState(State::Bound);
    }
}

void PortalShortcuts::onActivated(const QDBusMessage& message) {
    if (m_state != State::Bound)
        return;
    const QVariantList args = message.arguments();
    // Arguments after the session and the id are ignored, so more than two are accepted.
    if (args.size() < 2 || args[0].metaType() != QMetaType::fromType<QDBusObjectPath>() ||
        args[1].metaType() != QMetaType::fromType<QString>())
        return;
    if (args[0].value<QDBusObjectPath>().path() != m_session)
        return;
    const QString id = args[1].toString();
    if (m_bound.contains(id))
        emit activated(id);
}

void PortalShortcuts::onSessionClosed(const QDBusMessage& message) {
    if (m_session.isEmpty() || message.path() != m_session)
        return;
    // Comes before m_session is cleared, as the disconnect needs the path.
    listenToSession(false);
    m_session.clear(); // gone already: nothing to close
    //: Why the pad keys aren't global keys; a hint line in the settings
    finish(State::Refused, tr("the desktop ended the shortcut session"));
}

// reset() empties m_wanted, so the list is copied and put back. The problem is stored before
// setState(), so a slot on stateChanged reads the matching text.
void PortalShortcuts::finish(State state, const QString& problem) {
    // Whatever was opened is of no use now.
    const QList<Shortcut> wanted = m_wanted;
    reset();
    m_wanted = wanted;
    m_problem = problem;
    setState(state);
}

void PortalShortcuts::setState(State state) {
    if (state == m_state)
        return;
    // Assigned before the signal, so slots that call state() see the new value.
    m_state = state;
    emit stateChanged(state);
}

// The portal derives a request's and a session's path from our unique name and the
// token: ":1.42" becomes "1_42".
QString PortalShortcuts::requestPath(const QString& token) const {
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Has to match the path the portal builds, since reset() may close a session by it. For ":1.42"
// and token "tiklo2" it ends in "/session/1_42/tiklo2".
QString PortalShortcuts::sessionPath(const QString& token) const {
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return path + QStringLiteral("/session/") + sender + QLatin1Char('/') + token;
}
