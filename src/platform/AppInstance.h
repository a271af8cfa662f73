#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One Tiklo per user session. The running one owns the bus name of its app id and
// serves org.freedesktop.Application at the matching path (Activate = started again,
// ActivateAction = a command by name), plus org.gtk.Actions there, which is where
// desktops and tools read an application's action list. It knows only the names of
// the actions; what they do is up to whoever connects to `actionRequested`.
class AppInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        owned, // this process is the instance now
        taken, // another process owns the name
        noBus, // no bus to claim it on
    };

    // The result of a call to a running instance.
    struct CallResult {
        enum class Kind { ok, notRunning, unknownAction, failed };
        Kind kind = Kind::ok;
        // For the errors: one line saying what went wrong.
        QString message;
        explicit operator bool() const { return kind == Kind::ok; }
    };

    // `actions`: the names ActivateAction accepts, in the order List gives them.
    AppInstance(const QDBusConnection& bus, const QString& appId, const QStringList& actions,
                QObject* parent = nullptr);
    ~AppInstance() override;

    // Exports the object, then asks for the name without queueing, so whoever sees the
    // name taken finds the object already there. Once owned, stays owned.
    Claim claim();
    bool ownsName() const { return m_owned; }
    QString appId() const { return m_appId; }
    const QStringList& actions() const { return m_actions; }

    // "/app/tiklo/Tiklo" for "app.tiklo.Tiklo".
    static QString objectPath(const QString& appId);
    // A name as shown in messages: quoted, one line, at most 64 characters.
    static QString quoted(const QString& name);
    // What a launcher left for raising a window (XDG_ACTIVATION_TOKEN,
    // DESKTOP_STARTUP_ID), as platform data for the calls below.
    static QVariantMap platformDataFromEnvironment();

    // Calls on the instance that owns `appId` on `bus`; never starts one (no bus
    // activation) and waits at most `callTimeout` milliseconds.
    static CallResult callActivate(const QDBusConnection& bus, const QString& appId,
                                   const QVariantMap& platformData = {});
    static CallResult callAction(const QDBusConnection& bus, const QString& appId,
                                 const QString& name, const QVariantMap& platformData = {});
    static constexpr int callTimeout = 3000;

signals:
    // Activate: Tiklo was started again. The token (Wayland activation token or X11
    // startup id) lets a window come forward; empty when the caller gave none.
    void activated(const QString& activationToken);
    // ActivateAction (or org.gtk.Actions.Activate) with a known name.
    void actionRequested(const QString& name);

private:
    class Object;
    class ApplicationAdaptor;
    class ActionsAdaptor;

    QDBusConnection m_bus;
    QString m_appId;
    QString m_path;
    QStringList m_actions;
    Object* m_object;
    bool m_exported = false;
    bool m_owned = false;
};
