// The pad's keys through the desktop portal's global shortcuts, as on Wayland. The
// test plays the portal (org.freedesktop.portal.Desktop with GlobalShortcuts, its
// requests and sessions) on a dbus-daemon of its own; the app's side is HotKeys on
// another connection to it.
#include "HotKeyTesting.h"
#include "PrivateBus.h"
#include "pad/HotKeys.h"
#include "platform/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {

// The bus name, object path and interface under which a client looks for the portal; the fake has
// to use the real ones to be found.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

} // namespace

// a(sa{sv}) as the portal reads it. Not in a nameless namespace: QtDBus finds a
// slot's argument types by their names.
struct WireShortcut {
    QString id;
    // Filled differently in each direction: the app sends description and preferred_trigger, the
    // fake answers with trigger_description.
    QVariantMap properties;
};
// The structure calls wrap both fields as one (sa{sv}); without them they would go out as two
// loose arguments and the signature would not match. The order must stay the same as in
// operator>>.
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

// Lets a WireShortcut travel inside a QVariant; together with the registrations in FakePortal's
// constructor it makes the type known to QtDBus.
Q_DECLARE_METATYPE(WireShortcut)

namespace {

// A request and a session of the portal: each records when it is closed. Plain
// objects, so their calls arrive on the main thread like the portal's own.
class RequestObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // `closed` is the list of the FakePortal passed as parent, held by reference, so the tests see
    // a close there at once.
    RequestObject(QStringList& closed, const QString& path, QObject* parent)
        : QObject(parent), m_closed(closed), m_path(path) {}
public slots:
    // Exported under its own name as the D-Bus method, so it can't be renamed. The object stays
    // registered afterwards, and a second call would add its path again.
    void Close() { m_closed.append(m_path); }

private:
    QStringList& m_closed;
    QString m_path;
};

// A class apart from RequestObject because the interface name is fixed per class. Both write to
// the same list, which is no trouble since request and session paths differ.
class SessionObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    SessionObject(QStringList& closed, const QString& path, QObject* parent)
        : QObject(parent), m_closed(closed), m_path(path) {}
public slots:
    void Close() { m_closed.append(m_path); }

private:
    QStringList& m_closed;
    QString m_path;
};

// Plays the desktop portal's global shortcuts. Answers are scripted: the Response
// codes, whether the binding is answered at once (or waits, like an open dialog),
// which shortcuts it binds, and whether a Response goes out before the method's reply.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    // What one BindShortcuts call brought, with `request` being the path from which its Response
    // has to be sent.
    struct Bind {
        QString session;
        QList<WireShortcut> shortcuts;
        QString parentWindow;
        QString request;
    };

    // The types must be registered before the object is exported: the meta type names let QtDBus
    // match the slot's arguments, the D-Bus registration gives it the signature and the operators
    // above. The list needs both as well, being the type BindShortcuts takes.
    explicit FakePortal(const QDBusConnection& bus) : m_bus(bus) {
        qRegisterMetaType<WireShortcut>();
        qRegisterMetaType<QList<WireShortcut>>();
        qDBusRegisterMetaType<WireShortcut>();
        qDBusRegisterMetaType<QList<WireShortcut>>();
    }
    ~FakePortal() override { stop(); }

    // Left to the tests, so they can script the answers first or run with no portal at all. The
    // object is exported before the name is taken: whoever sees the name also finds the object
    // behind it.
    bool start() {
        return m_bus.registerObject(portalPath, this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllProperties) &&
               m_bus.registerService(portalService);
    }
    // The reverse of start(): the name goes first. UnregisterTree also takes away the request and
    // session objects, which live below portalPath. The destructor calls this even if start()
    // never ran.
    void stop() {
        m_bus.unregisterService(portalService);
        m_bus.unregisterObject(portalPath, QDBusConnection::UnregisterTree);
    }

    // Reaches clients as a D-Bus property, for which start() exports the properties along with the
    // slots.
    uint version() const { return 1; }

    // Scripted answers.
    uint createCode = 0;
    // Zero means success; the tests use 1 for a cancelled dialog and 2 for a refusal.
    uint bindCode = 0;
    // When false, a bind stays pending until the test calls answerLastBind() itself.
    bool answerBind = true;
    bool handleAsPath = false; // session_handle as an object path, not a string
    bool responseFirst = false;
    QStringList bindOnly; // ids the desktop binds; empty for all asked for

    // Nothing is removed on closing, so last() is the newest session but not necessarily an open
    // one.
    QStringList sessions; // handles created, in order
    QList<QVariantMap> creations;
    QList<Bind> binds;
    QStringList closed; // requests and sessions closed by their callers

    // The signal leaves from the request's own path, by which a client tells the answers to its
    // calls apart.
    void respond(const QString& request, uint code, const QVariantMap& results) {
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        m_bus.send(signal);
    }
    // Answers the newest bind, so there must have been one: last() on an empty list is not
    // allowed. With bindOnly holding f17 and three keys asked for, the result lists f17 alone,
    // with the trigger text F17. The list goes out whatever the code is.
    void answerLastBind(uint code) {
        QList<WireShortcut> bound;
        for (const WireShortcut& s : binds.last().shortcuts) {
            if (bindOnly.isEmpty() || bindOnly.contains(s.id))
                bound.append({s.id, {{QStringLiteral("trigger_description"), s.id.toUpper()}}});
        }
        respond(binds.last().request, code,
                {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }
    // Takes the session as a QVariant so that a test can send the handle with another D-Bus type,
    // a string in place of an object path.
    void activate(const QVariant& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        // The number has to be a qulonglong to go out as an unsigned 64-bit value; a plain int
        // would change the signal's signature.
        signal << session << id << qulonglong(1234) << QVariantMap();
        m_bus.send(signal);
    }
    // The desktop ending a session, as opposed to SessionObject::Close(), which records the app
    // ending it. Nothing is added to `closed` here.
    void closeSession(const QString& session) {
        QDBusMessage signal = QDBusMessage::createSignal(
            session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
        signal << QVariantMap();
        m_bus.send(signal);
    }

public slots:
    // The return value names only the request; the session handle follows in that request's
    // Response. Both paths are built from tokens the caller chose, so it can listen on the
    // request's path before the call is answered.
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        creations.append(options);
        const QString request =
            path(QStringLiteral("request"), options.value(QStringLiteral("handle_token")));
        const QString session =
            path(QStringLiteral("session"), options.value(QStringLiteral("session_handle_token")));
        sessions.append(session);
        // Exported before any answer goes out, so the caller can close either object as soon as it
        // hears of it.
        m_bus.registerObject(request, new RequestObject(closed, request, this),
                             QDBusConnection::ExportAllSlots);
        m_bus.registerObject(session, new SessionObject(closed, session, this),
                             QDBusConnection::ExportAllSlots);
        const QVariant handle =
            handleAsPath ? QVariant::fromValue(QDBusObjectPath(session)) : QVariant(session);
        // Request and handle are captured by value because the lambda usually runs after this
        // method has returned. createCode is read through `this`, at the time the answer is sent.
        later([=, this] {
            respond(request, createCode, {{QStringLiteral("session_handle"), handle}});
        });
        return QDBusObjectPath(request);
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<WireShortcut>& shortcuts, const QString& parentWindow,
                                  const QVariantMap& options) {
        const QString request =
            path(QStringLiteral("request"), options.value(QStringLiteral("handle_token")));
        // Recorded before later() is called, since answerLastBind() takes its request from the
        // last entry and may run at once.
        binds.append({session.path(), shortcuts, parentWindow, request});
        m_bus.registerObject(request, new RequestObject(closed, request, this),
                             QDBusConnection::ExportAllSlots);
        // Without this answer the bind looks to the app like a dialog the user has not finished
        // with.
        if (answerBind)
            later([this] { answerLastBind(bindCode); });
        return QDBusObjectPath(request);
    }

private:
    // Where the portal puts a caller's request or session for `token`.
    QString path(const QString& kind, const QVariant& token) const {
        // Works only inside a D-Bus call, where message() is the caller's. Its unique name loses
        // the colon and gets underscores for dots: for :1.5 and token t, a request is at
        // portalPath followed by /request/1_5/t.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return portalPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') +
               token.toString();
    }
    // A method's reply is sent once its slot returns. Calling the answer directly therefore puts
    // the Response on the bus ahead of the reply, while queueing it lets the reply go first.
    void later(const std::function<void()>& answer) {
        if (responseFirst)
            answer();
        else
            QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
    }

    // A handle to the portal's own connection. Signals sent through it carry that connection's
    // sender name, which sets them apart from a stranger's.
    QDBusConnection m_bus;
};

using Runs = HotKeyRuns;

// The numbers 1, 2 and 3 are what the tests later find in runs.ids. Only F17 gets a description,
// so the other two show the text HotKeys makes up by itself.
void registerAll(HotKeys& keys, Runs& runs) {
    keys.registerKey(HotKeys::Key::F17, 1, runs.action(1),
                     QStringLiteral("Start, pause or resume the clock"));
    keys.registerKey(HotKeys::Key::F18, 2, runs.action(2));
    keys.registerKey(HotKeys::Key::F19, 3, runs.action(3));
}

} // namespace

class TestPortalShortcuts : public QObject {
    Q_OBJECT
private:
    // Declared before the portal, so that if cleanup() didn't run, the portal would still be
    // destroyed first, while its bus exists.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakePortal> portal;
    // QDBusConnection has no default constructor; the empty name gives an unconnected one until
    // init() replaces it.
    QDBusConnection app{QString()};

    // Activates F19 and waits for its action, so every signal sent before has been
    // handled: the runs before it are all there will be.
    void settle(Runs& runs) {
        // Relies on the bus keeping the order of one sender's messages, and needs F19 bound in the
        // newest session. The 3 it waits for is taken off again, so a test must not use F19 for
        // its own check: an earlier 3 would end the wait too soon. On a timeout only this helper
        // returns; the calling test carries on, already marked as failed.
        portal->activate(QVariant::fromValue(QDBusObjectPath(portal->sessions.last())),
                         QStringLiteral("f19"));
        QTRY_VERIFY(!runs.ids.isEmpty() && runs.ids.last() == 3);
        runs.ids.removeLast();
    }

private slots:
    // A new bus and portal for each row, so no session, name or recorded call carries over. The
    // portal is built but not started; that is left to the tests.
    void init() {
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
        // The portal and the app get connections of their own, so the bus gives them different
        // sender names, like two programs.
        portal = std::make_unique<FakePortal>(bus->connect(QStringLiteral("portal")));
        app = bus->connect(QStringLiteral("app"));
        QVERIFY(app.isConnected());
    }
    void cleanup() {
        // The portal gives up its name and objects over the bus, so it has to go before the bus
        // does.
        portal.reset();
        bus.reset();
    }

    void theThreeKeysAreBoundInOneSession_data() {
        QTest::addColumn<bool>("handleAsPath");
        // Covers a client that starts listening only once it has the method's reply: it would miss
        // the Response and never finish binding.
        QTest::addColumn<bool>("responseFirst");
        QTest::newRow("handle as a string") << false << false;
        QTest::newRow("handle as a path") << true << false;
        QTest::newRow("responses before the replies") << false << true;
    }
    void theThreeKeysAreBoundInOneSession() {
        QFETCH(bool, handleAsPath);
        QFETCH(bool, responseFirst);
        // Set before HotKeys exists, so the very first answer already follows the script.
        portal->handleAsPath = handleAsPath;
        portal->responseFirst = responseFirst;
        QVERIFY(portal->start());
        HotKeys keys(app);
        // Known right after construction, before any key is registered.
        QCOMPARE(keys.mechanism(), HotKeys::Mechanism::Portal);
        Runs runs;
        registerAll(keys, runs);
        // Nothing is known before the portal answers.
        QVERIFY(keys.activeKeys().isEmpty());
        QVERIFY(keys.unavailableKeys().isEmpty());

        QTRY_COMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
        QVERIFY(keys.unavailableKeys().isEmpty());
        QCOMPARE(keys.problem(), HotKeys::Problem::None);
        QCOMPARE(portal->creations.size(), 1);
        const QVariantMap options = portal->creations.first();
        // Types are checked here because the fake turns any token into text with toString() and
        // would hide a wrong one.
        QCOMPARE(options.value(QStringLiteral("handle_token")).metaType(),
                 QMetaType::fromType<QString>());
        QCOMPARE(options.value(QStringLiteral("session_handle_token")).metaType(),
                 QMetaType::fromType<QString>());
        QCOMPARE(portal->binds.size(), 1);
        const FakePortal::Bind& bind = portal->binds.first();
        QCOMPARE(bind.session, portal->sessions.first());
        // Empty because the app names no window for the desktop's dialog to belong to.
        QCOMPARE(bind.parentWindow, QString());
        QStringList ids;
        QStringList triggers;
        QStringList descriptions;
        for (const WireShortcut& s : bind.shortcuts) {
            ids << s.id;
            triggers << s.properties.value(QStringLiteral("preferred_trigger")).toString();
            descriptions << s.properties.value(QStringLiteral("description")).toString();
        }
        // The ids are lower case, the triggers upper case; activations are matched on the ids, so
        // the two can't be swapped.
        QCOMPARE(ids, QStringList({"f17", "f18", "f19"}));
        QCOMPARE(triggers, QStringList({"F17", "F18", "F19"}));
        QCOMPARE(descriptions,
                 QStringList({"Start, pause or resume the clock", "Tiklo F18", "Tiklo F19"}));
    }

    // Only the portal, for our session and a shortcut it bound, runs an action.
    void anActivationRunsItsAction_data() {
        QTest::addColumn<QString>("from");
        // A keyword, not a handle: the real handle exists only once the portal runs, so the test
        // turns ours, other or string into a value then.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<quint32>>("runs");
        QTest::newRow("F17") << "portal"
                             << "ours"
                             << "f17" << QList<quint32>{1};
        QTest::newRow("F18") << "portal"
                             << "ours"
                             << "f18" << QList<quint32>{2};
        QTest::newRow("another session") << "portal"
                                         << "other"
                                         << "f18" << QList<quint32>{};
        // The right handle text with the wrong D-Bus type: a string where the signal should carry
        // an object path. It must not be taken for our session.
        QTest::newRow("the session as a string") << "portal"
                                                 << "string"
                                                 << "f18" << QList<quint32>{};
        QTest::newRow("an unknown shortcut") << "portal"
                                             << "ours"
                                             << "f20" << QList<quint32>{};
        // F18 is the trigger and the name in activeKeys(), but the bound id is f18, so comparing
        // without regard to case would fail this row.
        QTest::newRow("an id of another case") << "portal"
                                               << "ours"
                                               << "F18" << QList<quint32>{};
        QTest::newRow("another program") << "stranger"
                                         << "ours"
                                         << "f18" << QList<quint32>{};
    }
    void anActivationRunsItsAction() {
        QFETCH(QString, from);
        QFETCH(QString, session);
        QFETCH(QString, id);
        QFETCH(QList<quint32>, runs);
        QVERIFY(portal->start());
        HotKeys keys(app);
        Runs seen;
        registerAll(keys, seen);
        // Activations are sent only after binding; sent earlier, they would be ignored for the
        // wrong reason and the rows expecting no run would prove nothing.
        QTRY_COMPARE(keys.activeKeys().size(), 3);

        const QString ours = portal->sessions.last();
        QVariant handle = QVariant::fromValue(QDBusObjectPath(ours));
        // One more letter keeps it a valid object path, so the signal is delivered and only the
        // comparison of sessions can turn it down.
        if (session == QLatin1String("other"))
            handle = QVariant::fromValue(QDBusObjectPath(ours + QStringLiteral("x")));
        if (session == QLatin1String("string"))
            handle = ours;
        if (from == QLatin1String("portal")) {
            portal->activate(handle, id);
        } else {
            QDBusConnection stranger = bus->connect(QStringLiteral("stranger"));
            // Same path, interface and arguments as FakePortal::activate() sends; only the sender
            // differs.
            QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface,
                                                             QStringLiteral("Activated"));
            signal << handle << id << qulonglong(1) << QVariantMap();
            QVERIFY(stranger.send(signal));
            // A round trip: the bus has passed the signal on before the portal's next.
            QVERIFY(stranger.interface()->isServiceRegistered(portalService).value());
        }
        // Needed most for the rows that expect nothing: without it an empty list could just mean
        // that the signal has not arrived yet.
        settle(seen);
        QCOMPARE(seen.ids, runs);
        QVERIFY(!seen.offMainThread);
    }

    void withoutGlobalShortcutsNothingIsGrabbed_data() {
        QTest::addColumn<QString>("portalKind");
        QTest::addColumn<uint>("createCode");
        QTest::addColumn<uint>("bindCode");
        QTest::addColumn<QStringList>("bindOnly");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<HotKeys::Problem>("problem");
        QTest::addColumn<QString>("why");
        // Both lists are empty and differ in meaning only: as bindOnly an empty list binds
        // everything asked for, as `active` it means that no key works.
        const QStringList all;
        const QStringList none;
        QTest::newRow("no portal")
            << "none" << 0u << 0u << all << none << HotKeys::Problem::NoDesktopSupport
            << "no desktop portal runs";
        QTest::newRow("a portal without global shortcuts")
            << "other" << 0u << 0u << all << none << HotKeys::Problem::NoDesktopSupport
            << "the desktop portal offers no global shortcuts";
        // Refused when the session is created, so it never comes to a bind; the next row fails one
        // step later, with the bind's own code.
        QTest::newRow("the session refused")
            << "portal" << 2u << 0u << all << none << HotKeys::Problem::Refused
            << "the desktop declined the shortcuts";
        QTest::newRow("the dialog cancelled")
            << "portal" << 0u << 1u << all << none << HotKeys::Problem::Refused
            << "the shortcuts were cancelled in the desktop's dialog";
        // A partial success: F17 works, yet the problem is still Refused and its text names the
        // two keys left out.
        QTest::newRow("one key bound")
            << "portal" << 0u << 0u << QStringList{"f17"} << QStringList{"F17"}
            << HotKeys::Problem::Refused << "the desktop did not bind F18 and F19";
    }
    void withoutGlobalShortcutsNothingIsGrabbed() {
        QFETCH(QString, portalKind);
        QFETCH(uint, createCode);
        QFETCH(uint, bindCode);
        QFETCH(QStringList, bindOnly);
        QFETCH(QStringList, active);
        QFETCH(HotKeys::Problem, problem);
        QFETCH(QString, why);
        portal->createCode = createCode;
        portal->bindCode = bindCode;
        portal->bindOnly = bindOnly;
        QDBusConnection otherPortal = bus->connect(QStringLiteral("other-portal"));
        QObject settings;
        // For the kind "none" neither branch runs, so no program owns the portal's name on this
        // bus.
        if (portalKind == QLatin1String("portal")) {
            QVERIFY(portal->start());
        } else if (portalKind == QLatin1String("other")) {
            // A portal of another interface only (an old one).
            QVERIFY(otherPortal.registerObject(
                portalPath, QStringLiteral("org.freedesktop.portal.Settings"), &settings));
            QVERIFY(otherPortal.registerService(portalService));
        }
        // Starts before HotKeys is built, so that a message printed during construction would be
        // counted too.
        StderrCapture errors;
        HotKeys keys(app);
        Runs runs;
        registerAll(keys, runs);
        // A key is in neither list while the portal's answer is open, so a sum of 3 means that
        // each has been decided.
        QTRY_COMPARE(keys.activeKeys().size() + keys.unavailableKeys().size(), 3);
        QCOMPARE(keys.activeKeys(), active);
        QCOMPARE(keys.problem(), problem);
        QCOMPARE(keys.problemText(), why);
        // The line is printed only when no key works at all; with F17 bound the count stays 0.
        QCOMPARE(errors.text().count("tiklo: the pad keys are not global keys here"),
                 active.isEmpty() ? 1 : 0);
        // Off and on: said once only.
        keys.unregisterAll();
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size() + keys.unavailableKeys().size(), 3);
        // The capture still holds the first line, so a repeated message would make the count 2.
        QCOMPARE(errors.text().count("tiklo: the pad keys are not global keys here"),
                 active.isEmpty() ? 1 : 0);
        otherPortal.unregisterService(portalService);
    }

    void switchingOffClosesTheSession() {
        QVERIFY(portal->start());
        HotKeys keys(app);
        Runs runs;
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        const QString first = portal->sessions.last();
        keys.unregisterAll();
        // The keys are off at once, without waiting for the portal; the Close call gets there
        // later, hence the waiting check that follows.
        QVERIFY(keys.activeKeys().isEmpty());
        QTRY_VERIFY(portal->closed.contains(first));

        // On again: a session of its own, and the old one's activations do nothing.
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        QCOMPARE(portal->sessions.size(), 2);
        QVERIFY(portal->sessions.last() != first);
        // f17 is bound again by now, so only the old session handle can keep this activation from
        // running its action.
        portal->activate(QVariant::fromValue(QDBusObjectPath(first)), QStringLiteral("f17"));
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    // Off and on before the event loop runs: one session, as if nothing happened.
    void offAndOnInOnePassMakesOneSession() {
        QVERIFY(portal->start());
        HotKeys keys(app);
        Runs runs;
        // No event loop runs between these three calls, so no answer from the portal can arrive in
        // between.
        registerAll(keys, runs);
        keys.unregisterAll();
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        // Calls from one connection arrive in order, so a session asked for by the first
        // registration would already be counted here.
        QCOMPARE(portal->creations.size(), 1);
        QCOMPARE(portal->binds.size(), 1);
    }

    // The user still has the portal's dialog open when the keys are switched off.
    void switchingOffWhileTheDialogIsOpen() {
        // Stands for the open dialog: the session is created and the bind arrives, but no Response
        // follows.
        portal->answerBind = false;
        QVERIFY(portal->start());
        HotKeys keys(app);
        Runs runs;
        registerAll(keys, runs);
        QTRY_COMPARE(portal->binds.size(), 1);
        // A copy, because the second bind appends to the list and could move its entries.
        const FakePortal::Bind pending = portal->binds.first();
        QVERIFY(keys.activeKeys().isEmpty());
        keys.unregisterAll();
        // Both have to be closed: the request, which takes the dialog away, and the session
        // created for it.
        QTRY_VERIFY(portal->closed.contains(pending.request));
        QTRY_VERIFY(portal->closed.contains(pending.session));

        // Its late answer binds nothing.
        portal->answerLastBind(0);
        // Back to answering by itself, or the new bind would wait for ever as well.
        portal->answerBind = true;
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        QCOMPARE(portal->binds.size(), 2);
        QVERIFY(portal->binds.last().session != pending.session);
        portal->activate(QVariant::fromValue(QDBusObjectPath(pending.session)),
                         QStringLiteral("f17"));
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    void theDesktopEndingTheSession() {
        QVERIFY(portal->start());
        HotKeys keys(app);
        Runs runs;
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        const QString session = portal->sessions.last();
        portal->closeSession(session);
        // The keys move to the unavailable list instead of just vanishing, and the problem text
        // gives the reason.
        QTRY_COMPARE(keys.unavailableKeys(), QStringList({"F17", "F18", "F19"}));
        QCOMPARE(keys.problem(), HotKeys::Problem::Refused);
        QCOMPARE(keys.problemText(), QStringLiteral("the desktop ended the shortcut session"));
        // Uses an id that was bound a moment ago, so a run here would mean that the ended session
        // is still listened to.
        portal->activate(QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("f17"));
        // Nothing to settle with: the session is gone. A fresh one proves the order.
        keys.unregisterAll();
        registerAll(keys, runs);
        QTRY_COMPARE(keys.activeKeys().size(), 3);
        // Goes through the new session, but on the same portal connection, so the activation for
        // the old one has been delivered before.
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    // The client on its own: a bind replacing a pending one drops the first's answers.
    void aNewBindReplacesAPendingOne() {
        portal->answerBind = false;
        QVERIFY(portal->start());
        PortalShortcuts shortcuts(app);
        QSignalSpy activated(&shortcuts, &PortalShortcuts::activated);
        // Uses a single shortcut with an id of its own, so boundIds() can later tell which of the
        // two binds won.
        shortcuts.bind({{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("F17")}});
        QCOMPARE(shortcuts.state(), PortalShortcuts::State::Pending);
        // The second bind has to come after the first has reached the portal; otherwise there
        // would be no pending request to replace.
        QTRY_COMPARE(portal->binds.size(), 1);
        const FakePortal::Bind first = portal->binds.first();
        shortcuts.bind({{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("F18")}});
        QTRY_COMPARE(portal->binds.size(), 2);
        // Checked without waiting: the Close for the old session has to reach the portal before
        // the second bind does.
        QVERIFY(portal->closed.contains(first.session));
        // The first request's answer comes late; taken for this bind's, it would fail it.
        portal->respond(first.request, 2, {});
        // The newest bind is the second one, so this answers b, right after the stale refusal for
        // a. A client taking the first answer for its own would end up refused rather than Bound.
        portal->answerLastBind(0);
        QTRY_COMPARE(shortcuts.state(), PortalShortcuts::State::Bound);
        QCOMPARE(shortcuts.boundIds(), QStringList{"b"});
        QCOMPARE(shortcuts.sessionHandle(), portal->sessions.last());
        portal->activate(QVariant::fromValue(QDBusObjectPath(portal->sessions.last())),
                         QStringLiteral("b"));
        // The signal arrives through the event loop, so it can't have come before wait() starts
        // listening.
        QVERIFY(activated.wait());
        QCOMPARE(activated.first().first().toString(), QStringLiteral("b"));
    }
};

// Creates a GUI application, unlike the guiless main of a test that needs only the core classes.
QTEST_MAIN(TestPortalShortcuts)
#include "tst_portal_shortcuts.moc"
