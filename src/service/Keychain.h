#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <optional>

// The token in the desktop's secret store (Secret Service or KWallet), under the
// app id as service and a fixed account. Never falls back to a plain file: without a
// secret store there is simply no stored token.
class Keychain {
public:
    static constexpr const char* account = "timebutler-personal-token";

    explicit Keychain(QString service);
    // The app's own item.
    Keychain();

    const QString& service() const { return m_service; }

    // Whether the session has a Secret Service (running, or started on demand) to
    // keep the token in.
    static bool isAvailable(const QDBusConnection& bus);
    static bool isAvailable();

    // The stored token; nothing when there is none or the store can't be read.
    QCoro::Task<std::optional<QString>> read() const;
    // Replaces any stored token; true when the new one was stored.
    QCoro::Task<bool> save(QString token) const;
    // Forgets the stored token; the outcome is not reported.
    QCoro::Task<> remove() const;

private:
    QString m_service;
};
