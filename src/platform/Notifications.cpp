/*
 * Sends Notify calls and keeps the id the server returned for each identifier, so the next post
 * under it replaces that notification.
 */
#include "platform/Notifications.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QPointer>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int callTimeoutMs = 10000;
} // namespace

Notifications::Notifications(const QDBusConnection& bus, QString appId, QObject* parent)
    : QObject(parent), m_bus(bus), m_appId(std::move(appId)) {}

QCoro::Task<bool> Notifications::post(QString identifier, QString title, QString body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), m_appId},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
    };
    // An identifier not posted before gives 0, which asks for a new notification; the final -1
    // leaves the expiry time to the server.
    call << QStringLiteral("Tiklo") << m_serverIds.value(identifier, 0u) << m_appId << title << body
         << QStringList() << hints << -1;
    QPointer self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    // The object may be destroyed while the call is pending, so self is tested before m_serverIds
    // is touched.
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    m_serverIds.insert(identifier, reply.arguments().first().toUInt());
    co_return true;
}
