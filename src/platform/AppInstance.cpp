#include "platform/AppInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcessEnvironment>
#include <algorithm>

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// A token is an opaque printable string; anything longer or stranger is not one.
constexpr qsizetype maxTokenLength = 1024;
constexpr qsizetype maxShownName = 64;

// Accepts 1 to 1024 characters of printable ASCII, space included. It guards both directions:
// tokens received in a call and tokens read from the environment.
bool isToken(const QString& s) {
    if (s.isEmpty() || s.size() > maxTokenLength)
        return false;
    return std::all_of(s.cbegin(), s.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The launcher's token from platform data: Wayland's first, else X11's startup id.
QString tokenFrom(const QVariantMap& platformData) {
    for (const char* key : {"activation-token", "desktop-startup-id"}) {
        const QVariant value = platformData.value(QLatin1String(key));
        // The type is checked first because toString() would also turn a number into text. A value
        // that fails either check doesn't end the search: with a malformed "activation-token", a
        // good "desktop-startup-id" is still used.
        if (value.metaType() == QMetaType::fromType<QString>() && isToken(value.toString()))
            return value.toString();
    }
    return {};
}

// The answer's text as one line (a remote message may hold anything).
QString oneLine(const QString& text) {
    // simplified() comes first so line breaks and tabs become single spaces instead of question
    // marks: "a\n\tb" gives "a b", while a bell character inside a word ends up as '?'.
    QString line = text.simplified();
    for (QChar& c : line)
        if (!c.isPrint())
            c = u'?';
    return line;
}

QString notRunning() {
    //: An error line of tiklo --action on the command line
    return AppInstance::tr("Tiklo is not running");
}

AppInstance::CallResult call(const QDBusConnection& bus, const QString& appId,
                             const QString& member, const QVariantList& arguments) {
    using Kind = AppInstance::CallResult::Kind;
    if (!bus.isConnected())
        //: An error line of tiklo --action on the command line
        return {Kind::notRunning, AppInstance::tr("Tiklo is not running (no session bus)")};
    QDBusMessage message = QDBusMessage::createMethodCall(appId, AppInstance::objectPath(appId),
                                                          applicationInterface, member);
    message.setArguments(arguments);
    // Asking never starts a Tiklo: only one the user started answers.
    message.setAutoStartService(false);
    // Events go on meanwhile, so a caller on the thread that serves the name gets its
    // answer too.
    const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui, AppInstance::callTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {Kind::ok, {}};
    const QDBusError error(reply);
    // Without auto-start the bus says the name has no owner.
    if (error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {Kind::notRunning, notRunning()};
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return {Kind::notRunning, notRunning()};
    case QDBusError::InvalidArgs:
        return {Kind::unknownAction, oneLine(error.message())};
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        //: An error line of tiklo --action on the command line
        return {Kind::failed, AppInstance::tr("Tiklo did not answer")};
    default:
        //: An error line of tiklo --action on the command line; %1 is a D-Bus error name
        //: like org.freedesktop.DBus.Error.AccessDenied, %2 that error's own text
        return {Kind::failed, oneLine(AppInstance::tr("Tiklo could not be reached: %1: %2")
                                          .arg(error.name(), error.message()))};
    }
}

} // namespace

// The exported object; the adaptors below reach the caller's message through it.
class AppInstance::Object : public QObject, public QDBusContext {
    Q_OBJECT
public:
    explicit Object(AppInstance* instance) : QObject(instance), m_instance(instance) {}

    void activate(const QVariantMap& platformData) {
        // Emitted even without a usable token, which then is an empty string. Directly connected
        // slots run before the D-Bus reply goes out, so a slow one keeps the caller waiting, up to
        // its callTimeout.
        emit m_instance->activated(tokenFrom(platformData));
    }

    void activateAction(const QString& name, const QVariantList& parameter) {
        if (!isKnown(name))
            return;
        // Every action here is a plain command: a parameter means a caller that
        // wanted some other action.
        if (!parameter.isEmpty()) {
            //: A D-Bus error that tiklo --action prints; %1 is an action's name in quotes
            sendErrorReply(QDBusError::InvalidArgs,
                           AppInstance::tr("The action %1 takes no parameter").arg(quoted(name)));
            return;
        }
        emit m_instance->actionRequested(name);
    }

    const QStringList& actions() const { return m_instance->m_actions; }

private:
    // Answers an unknown name with an error that names it.
    bool isKnown(const QString& name) {
        if (m_instance->m_actions.contains(name))
            return true;
        //: A D-Bus error that tiklo --action prints; %1 is an action's name in quotes,
        //: %2 the list of action names like "toggle, stop"
        sendErrorReply(QDBusError::InvalidArgs,
                       AppInstance::tr("Unknown action %1; Tiklo's actions are: %2")
                           .arg(quoted(name), m_instance->m_actions.join(u", ")));
        return false;
    }

    AppInstance* m_instance;
};

class AppInstance::ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(QObject* object) : QDBusAbstractAdaptor(object) {}

public slots:
    void Activate(const QVariantMap& platformData) { object()->activate(platformData); }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        Q_UNUSED(uris);
        Q_UNUSED(platformData);
        //: A D-Bus error for a request to open files
        object()->sendErrorReply(QDBusError::NotSupported, AppInstance::tr("Tiklo opens no files"));
    }

    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        object()->activateAction(name, parameter);
    }

private:
    AppInstance::Object* object() const { return static_cast<AppInstance::Object*>(parent()); }
};

// The list, and Activate as the same action. No Describe: a plain action's (bgav) holds
// an empty type signature, which QtDBus cannot write.
class AppInstance::ActionsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gtk.Actions")
public:
    explicit ActionsAdaptor(QObject* object) : QDBusAbstractAdaptor(object) {}

public slots:
    QStringList List() { return object()->actions(); }

    void Activate(const QString& name, const QVariantList& parameter,
                  const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        object()->activateAction(name, parameter);
    }

private:
    AppInstance::Object* object() const { return static_cast<AppInstance::Object*>(parent()); }
};

// Nothing reaches the bus here; that waits for claim(). The object is a child of this instance and
// the adaptors are children of the object, so Qt's parent ownership deletes them all.
AppInstance::AppInstance(const QDBusConnection& bus, const QString& appId,
                         const QStringList& actions, QObject* parent)
    : QObject(parent), m_bus(bus), m_appId(appId), m_path(objectPath(appId)), m_actions(actions),
      m_object(new Object(this)) {
    // The adaptors attach themselves to their parent, so no pointer is kept. They have to exist
    // before claim() registers the object, which exports adaptors only.
    new ApplicationAdaptor(m_object);
    new ActionsAdaptor(m_object);
}

AppInstance::~AppInstance() {
    // The name goes before the object, the reverse of claim(), so nobody finds the name still
    // owned with nothing behind it.
    if (m_owned)
        m_bus.unregisterService(m_appId);
    if (m_exported)
        m_bus.unregisterObject(m_path);
}

// May be called again after taken or noBus, for example once the other process has quit; each such
// call exports and asks anew.
AppInstance::Claim AppInstance::claim() {
    if (m_owned)
        return Claim::owned;
    if (!m_bus.isConnected() || !m_bus.interface())
        return Claim::noBus;
    if (!m_exported) {
        m_exported = m_bus.registerObject(m_path, m_object, QDBusConnection::ExportAdaptors);
        if (!m_exported)
            qWarning().noquote() << "AppInstance: cannot export" << m_path
                                 << m_bus.lastError().message();
    }
    // Without queueing the bus answers at once with owned or not, and doesn't hand the name over
    // later unasked. Refusing replacement keeps another process from taking it while this one
    // runs.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(m_appId, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qWarning().noquote() << "AppInstance: cannot ask for" << m_appId << reply.error().message();
        return Claim::noBus;
    }
    m_owned = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (m_owned)
        return Claim::owned;
    // Not ours: nobody should reach an object under someone else's name.
    if (m_exported) {
        m_bus.unregisterObject(m_path);
        m_exported = false;
    }
    return Claim::taken;
}

// For example "org.my-app.Main" becomes "/org/my_app/Main".
QString AppInstance::objectPath(const QString& appId) {
    QString path = u'/' + appId;
    path.replace(u'.', u'/');
    // Ids may hold '-', paths may not.
    path.replace(u'-', u'_');
    return path;
}

// Cuts before cleaning, so a huge name costs no more than 64 characters of work. A 70-character
// name gives its first 64, an ellipsis and the two quotes.
QString AppInstance::quoted(const QString& name) {
    QString shown = name.left(maxShownName);
    for (QChar& c : shown)
        if (!c.isPrint())
            c = u'?';
    if (name.size() > maxShownName)
        shown += QStringLiteral("…");
    return u'\'' + shown + u'\'';
}

// Unset or malformed variables leave their key out, so the map can be empty. The keys are the ones
// tokenFrom() looks up at the other end.
QVariantMap AppInstance::platformDataFromEnvironment() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QVariantMap data;
    if (const QString token = env.value(QStringLiteral("XDG_ACTIVATION_TOKEN")); isToken(token))
        data.insert(QStringLiteral("activation-token"), token);
    if (const QString id = env.value(QStringLiteral("DESKTOP_STARTUP_ID")); isToken(id))
        data.insert(QStringLiteral("desktop-startup-id"), id);
    return data;
}

AppInstance::CallResult AppInstance::callActivate(const QDBusConnection& bus, const QString& appId,
                                                  const QVariantMap& platformData) {
    return call(bus, appId, QStringLiteral("Activate"), {platformData});
}

AppInstance::CallResult AppInstance::callAction(const QDBusConnection& bus, const QString& appId,
                                                const QString& name,
                                                const QVariantMap& platformData) {
    // The empty list is the action's parameter array and has to be sent even though it holds
    // nothing, because the method takes three arguments. activateAction() refuses a filled one.
    return call(bus, appId, QStringLiteral("ActivateAction"),
                {name, QVariant::fromValue(QVariantList()), platformData});
}

#include "AppInstance.moc"
