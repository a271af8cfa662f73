/*
 * Posts desktop notifications over D-Bus and maps the server's numeric ids back to the caller's
 * identifiers. post() records the id from the server's reply in m_serverIds, and the signal
 * handlers look it up there to ignore notifications that are not ours. An entry leaves the map
 * when the notification is withdrawn, answered or closed, and its activation token goes with it.
 */
#include "platform/Notifications.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QPointer>

namespace {
// Serves as both the bus name and the interface name in the calls below.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int callTimeoutMs = 10000;
} // namespace

Notifications::Notifications(const QDBusConnection& bus, QString appId, QObject* parent)
    : QObject(parent), m_bus(bus), m_appId(std::move(appId)) {
    // Naming the service makes QtDBus deliver only what its current owner sends.
    // QtDBus only offers string-based signal hook-ups; the slots are checked at connect.
    m_bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, service, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    m_bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

// The parameters are taken by value because the coroutine uses them after it has been suspended,
// when a caller's references could be gone.
QCoro::Task<bool> Notifications::post(QString identifier, QString title, QString body,
                                      QList<Action> actions) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // The urgency hint is typed as a byte on the bus; a plain int would be sent as another type.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), m_appId},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
    };
    // Keys and labels alternate in one list: {default, Open} and {later, Later} become default,
    // Open, later, Later.
    QStringList flat;
    for (const Action& action : actions)
        flat << action.key << action.label;
    // An id of 0 asks for a new notification. If the server answers 7, the next post with this
    // identifier sends 7 and replaces it. The -1 leaves the expiry to the server.
    call << QStringLiteral("Tiklo") << m_serverIds.value(identifier, 0u) << m_appId << title << body
         << flat << hints << -1;
    // This object may be destroyed during the wait, so `self` is tested before any member is
    // touched.
    QPointer self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    m_serverIds.insert(identifier, reply.arguments().first().toUInt());
    co_return true;
}

void Notifications::withdraw(const QString& identifier) {
    const auto found = m_serverIds.constFind(identifier);
    if (found == m_serverIds.cend())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("CloseNotification"));
    call << *found;
    m_bus.asyncCall(call, callTimeoutMs);
    // Reads the id through `found`, so it must come before the erase.
    m_tokens.remove(*found);
    m_serverIds.erase(found);
}

// Returns an empty string for an unknown id, which the handlers take as not ours; posted
// identifiers must therefore not be empty.
QString Notifications::identifierOf(uint id) const {
    for (auto it = m_serverIds.cbegin(); it != m_serverIds.cend(); ++it) {
        if (it.value() == id)
            return it.key();
    }
    return {};
}

void Notifications::onActionInvoked(uint id, const QString& action) {
    const QString identifier = identifierOf(id);
    if (identifier.isEmpty())
        return; // another app's, or one we already took back
    const QString token = m_tokens.take(id);
    // Answered: the server closes it, and it is not ours to withdraw any more.
    m_serverIds.remove(identifier);
    emit actionInvoked(identifier, action, token);
}

void Notifications::onActivationToken(uint id, const QString& token) {
    if (!identifierOf(id).isEmpty())
        m_tokens.insert(id, token);
}

void Notifications::onClosed(uint id, uint) {
    // An action comes before its close; a close alone means dismissed or expired.
    const QString identifier = identifierOf(id);
    if (identifier.isEmpty())
        return;
    m_tokens.remove(id);
    m_serverIds.remove(identifier);
}
