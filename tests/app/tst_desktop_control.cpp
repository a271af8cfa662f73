// Control from the desktop: one Tiklo per session on the bus, its actions over
// org.freedesktop.Application and org.gtk.Actions, and `tiklo --action` run as the
// real program, all on a bus of the test's own.
#include "BuildConfig.h"
#include "FlowFixture.h"
#include "PrivateBus.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "platform/AppInstance.h"
#include "platform/UserDefaults.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using Kind = AppInstance::CallResult::Kind;

namespace {

// The rows in commandLine() work only because the started program asks the bus for this same id,
// so both sides take it from BuildConfig.
const QString appId = QString::fromLatin1(BuildConfig::appId);
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
const QString actionsInterface = QStringLiteral("org.gtk.Actions");

// Compared as a whole list with actionNames() and with the reply to List, so order counts as well
// as content. A new action has to be added here at the same position as in the controller's table.
const QStringList allActions{"toggle", "start",   "pause",    "resume",
                             "stop",   "discard", "backdate", "toggle-floating"};

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around every data row. The bus is
// therefore shared by all rows, while the fixture, the client connection and the served instance
// belong to a single row.
class TestDesktopControl : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FlowFixture> f;
    // Null until a test calls serve(). Its signals are wired to the controller inside the fixture,
    // so it must not be used beyond the fixture's life.
    std::unique_ptr<AppInstance> instance;
    // QDBusConnection has no default constructor; this unconnected placeholder only fills the
    // member until init() assigns a real connection.
    QDBusConnection client{QString()};
    // Goes up by one in init() and ends every connection name, so that each row gets connections
    // of its own on the shared bus instead of one left over from the row before.
    int round = 0;

    // These accessors dereference the fixture and are valid only between init() and cleanup().
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    UserDefaults& defaults() { return f->defaults->defaults(); }

    // Within one row the same role gives the same connection, since the name is the same: in round
    // 3 "tiklo-" is "tiklo-3" each time. oneInstancePerSession() relies on this to look up the
    // unique name of the connection that serve() used.
    QDBusConnection connection(const QString& role) {
        return bus->connect(role + QString::number(round));
    }

    // Tiklo's side: the name and object on a connection of its own, wired to the
    // controller as the delegate does.
    bool serve() {
        // The app need not have been launched for this: the controller exists once init() has
        // built the fixture, and activateCarriesTheToken() serves without a launch. False means
        // the name was not obtained, and nothing is wired then, so callers wrap the call in
        // QVERIFY.
        instance = std::make_unique<AppInstance>(connection(QStringLiteral("tiklo-")), appId,
                                                 AppController::actionNames());
        if (instance->claim() != AppInstance::Claim::owned)
            return false;
        connect(instance.get(), &AppInstance::actionRequested, &app(),
                &AppController::activateAction);
        connect(instance.get(), &AppInstance::activated, &app(), &AppController::reopen);
        return true;
    }

    QDBusMessage callRaw(const QString& interface, const QString& member,
                         const QVariantList& arguments) {
        // Builds the message by hand, so a test can send a wrong member or wrong arguments and
        // look at the error name itself, which callAction() turns into a Kind.
        QDBusMessage m = QDBusMessage::createMethodCall(appId, AppInstance::objectPath(appId),
                                                        interface, member);
        m.setArguments(arguments);
        // The called object lives in this same process and needs the event loop to answer.
        // BlockWithGui keeps the loop running while waiting; a plain Block would hold it up until
        // the call timed out.
        return client.call(m, QDBus::BlockWithGui, AppInstance::callTimeout);
    }

    void setState(const QString& state) {
        // The simulator must have its state before launch(), because the app is expected to pick
        // it up while starting. Both times lie before the 10:05 that init() gives the fixture.
        // "idle" matches neither branch and leaves the simulator as it was built.
        if (state == QLatin1String("running"))
            sim().setRunning(f->ms(berlin(9, 0)));
        else if (state == QLatin1String("paused"))
            sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        f->launch();
        QCOMPARE(f->store().stateName(), state);
    }

    // `tiklo` with `arguments` against the test's bus; its exit code, out and error.
    struct Run {
        // Stays -1 when the program does not start, hangs or crashes. The rows expect 0 or 2, so
        // none of these cases can pass for a normal exit.
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run runTiklo(const QStringList& arguments, const QStringList& environment) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        // A desktop session running the tests may have set these for the test process. An
        // inherited token would reach the program and show up in rows such as "second start",
        // which expect an empty one.
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        // Splits at the first '=' only: "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"
        // gives the value "unix:path=/nonexistent/bus" with its own '=' kept. Running after the
        // inserts above lets a row replace the bus address.
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TIKLO_BINARY), arguments);
        Run run;
        if (!process.waitForStarted(5000))
            return run;
        // The event loop keeps running: the instance in this process answers the call.
        if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; },
                             20000)) {
            process.kill();
            process.waitForFinished(3000);
            return run;
        }
        // After a crash exitCode() means nothing, so the -1 is kept.
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private slots:
    void initTestCase() {
        // Started once for the whole run. If this check fails, Qt Test skips the test functions,
        // none of which could work without a bus.
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
    }
    void init() {
        ++round;
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        client = connection(QStringLiteral("client-"));
        QVERIFY(client.isConnected());
    }
    void cleanup() {
        // The instance goes first because its signals lead into the controller that the fixture
        // owns. Dropping it also gives up the name, so that the next row can claim it.
        instance.reset();
        f.reset();
    }
    void cleanupTestCase() { bus.reset(); }

    // Dots become slashes and a dash becomes an underscore, as D-Bus allows only letters, digits
    // and underscores in a path element: "org.example.my-app" gives "/org/example/my_app".
    void objectPathFollowsTheAppId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("release") << "app.tiklo.Tiklo"
                                 << "/app/tiklo/Tiklo";
        QTest::newRow("development") << "app.tiklo.Tiklo.Devel"
                                     << "/app/tiklo/Tiklo/Devel";
        QTest::newRow("dash") << "org.example.my-app"
                              << "/org/example/my_app";
    }
    void objectPathFollowsTheAppId() {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(AppInstance::objectPath(id), path);
    }

    // Every listed action runs; nothing else does.
    void theActionTable() {
        // The descriptions are checked because `--help` prints one next to each name;
        // commandLine_data() builds its expected lines from the same table.
        QCOMPARE(AppController::actionNames(), allActions);
        for (const auto& action : AppController::desktopActions())
            QVERIFY2(!action.description.isEmpty(), qPrintable(action.name));
        f->launch();
        // Near misses of real names: another case, a method-like spelling, an underscore for the
        // dash. The match has to be exact, and a refused name makes activateAction() return false.
        for (const QString& name :
             QStringList{"nonsense", "", "Start", "toggleClock", "toggle_floating"})
            QVERIFY2(!app().activateAction(name), qPrintable(name));
        // Requests go out asynchronously, so an immediate look at an empty list would prove
        // little. The short wait gives a wrongly started one time to show up.
        QTest::qWait(50);
        QVERIFY(sim().requests().isEmpty());
    }

    void actionsReachTheService_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("sent");
        QTest::newRow("start") << "idle"
                               << "start"
                               << "time-clock/start";
        QTest::newRow("pause") << "running"
                               << "pause"
                               << "time-clock/pause";
        QTest::newRow("resume") << "paused"
                                << "resume"
                                << "time-clock/resume";
        // toggle picks its request by the current state: idle starts, running pauses, paused
        // resumes. It has no request of its own, so these rows expect the same paths as the three
        // plain actions.
        QTest::newRow("toggle when idle starts") << "idle"
                                                 << "toggle"
                                                 << "time-clock/start";
        QTest::newRow("toggle when running pauses") << "running"
                                                    << "toggle"
                                                    << "time-clock/pause";
        QTest::newRow("toggle when paused resumes") << "paused"
                                                    << "toggle"
                                                    << "time-clock/resume";
    }
    void actionsReachTheService() {
        QFETCH(QString, state);
        QFETCH(QString, action);
        QFETCH(QString, sent);
        setState(state);
        QVERIFY(serve());
        QSignalSpy requested(instance.get(), &AppInstance::actionRequested);
        // Success means that the instance accepted the action, not that the service has answered.
        // The signal can be counted at once, but the request has to be waited for below.
        const auto result = AppInstance::callAction(client, appId, action);
        QVERIFY2(result, qPrintable(result.message));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), action);
        QTRY_COMPARE(sim().requestsTo(sent).size(), 1);
        // The total is counted only after the store has settled. Counting earlier could miss a
        // second request sent in the wake of the first.
        QTRY_VERIFY(!f->store().isBusy());
        QCOMPARE(sim().requests().size(), 1);
    }

    // The actions with a dialog open the same one the menu does; it stays the user's
    // to answer.
    void dialogActionsAsk_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::newRow("stop") << "stop"
                              << "Stop and save";
        QTest::newRow("discard") << "discard"
                                 << "Discard";
        QTest::newRow("backdate") << "backdate"
                                  << "Add time";
    }
    // The call returns while the dialog is still open, so a caller on the bus is not kept waiting
    // for the user's answer. The button text tells the three dialogs apart.
    void dialogActionsAsk() {
        QFETCH(QString, action);
        QFETCH(QString, button);
        setState(QStringLiteral("running"));
        QVERIFY(serve());
        QVERIFY(AppInstance::callAction(client, appId, action));
        QVERIFY(f->dialog->waitForPanel());
        // The spy is made after the first dialog is up and so sees only what the repeated call
        // opens, which must be nothing. The repeated call itself still succeeds.
        QVERIFY(f->dialog->shows(button));
        // Again while it is open: the same dialog, not a second.
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        QVERIFY(AppInstance::callAction(client, appId, action));
        QTest::qWait(50);
        QCOMPARE(opened.count(), 0);
        // Escape cancels. All three paths are checked whatever the action was, so a dialog that
        // sent some other dialog's request would be noticed as well.
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
        for (const QString& path :
             QStringList{"time-clock/stop", "time-clock/cancel", "time-tracking/clock-entry"})
            QVERIFY2(sim().requestsTo(path).isEmpty(), qPrintable(path));
    }

    void toggleFloatingFlipsTheOption() {
        f->launch();
        QVERIFY(serve());
        // The checks below depend on starting from true: three flips give false, true, false, with
        // one change signal each.
        QVERIFY(defaults().boolValue(Prefs::showFloating)); // the default
        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        QVERIFY(AppInstance::callAction(client, appId, QStringLiteral("toggle-floating")));
        QVERIFY(!defaults().boolValue(Prefs::showFloating));
        QVERIFY(AppInstance::callAction(client, appId, QStringLiteral("toggle-floating")));
        QVERIFY(defaults().boolValue(Prefs::showFloating));
        // org.gtk.Actions.Activate is the same action.
        const QDBusMessage reply = callRaw(actionsInterface, QStringLiteral("Activate"),
                                           {QStringLiteral("toggle-floating"),
                                            QVariant::fromValue(QVariantList()), QVariantMap()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(!defaults().boolValue(Prefs::showFloating));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).toString(), Prefs::showFloating);
        QVERIFY(sim().requests().isEmpty());
    }

    // An unknown name gets an error naming it, over both interfaces, and runs nothing.
    void unknownActionsAreRefused_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // how the error names it
        const QString app = applicationInterface;
        QTest::newRow("nonsense") << app << "nonsense"
                                  << "'nonsense'";
        QTest::newRow("empty") << app << ""
                               << "''";
        QTest::newRow("other case") << app << "Start"
                                    << "'Start'";
        QTest::newRow("trailing space") << app << "start "
                                        << "'start '";
        QTest::newRow("member name") << app << "toggleClock"
                                     << "'toggleClock'";
        // The name is cleaned up before it is quoted in the error: a line break turns into '?', so
        // "stop\nstart" appears as 'stop?start', and 500 characters are cut to 64 followed by an
        // ellipsis. This keeps the message to one short line, which the command line prints as it
        // is expected to: on a single line.
        QTest::newRow("line break") << app << "stop\nstart"
                                    << "'stop?start'";
        QTest::newRow("long") << app << QString(500, u'x') << "'" + QString(64, u'x') + "…'";
        QTest::newRow("gtk actions") << actionsInterface << "nonsense"
                                     << "'nonsense'";
    }
    void unknownActionsAreRefused() {
        QFETCH(QString, interface);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        setState(QStringLiteral("running"));
        QVERIFY(serve());
        QSignalSpy requested(instance.get(), &AppInstance::actionRequested);
        // One argument list serves both interfaces, as only the member's name differs between
        // them.
        const QDBusMessage reply =
            callRaw(interface, interface == applicationInterface ? "ActivateAction" : "Activate",
                    {name, QVariant::fromValue(QVariantList()), QVariantMap()});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QVERIFY2(reply.errorMessage().contains(shown), qPrintable(reply.errorMessage()));
        QVERIFY(!reply.errorMessage().contains(u'\n'));
        // callAction() takes no interface, so the row for org.gtk.Actions has nothing to compare
        // here. For the others the bus error must come back as unknownAction, with the same
        // cleaned-up name in its message.
        if (interface == applicationInterface) {
            const auto result = AppInstance::callAction(client, appId, name);
            QCOMPARE(result.kind, Kind::unknownAction);
            QVERIFY2(result.message.contains(shown), qPrintable(result.message));
        }
        // The simulator is in the running state, where "stop" and "start" are real words to the
        // app; the wait and the checks make sure that neither half of "stop\nstart" was acted on.
        QTest::qWait(50);
        QCOMPARE(requested.count(), 0);
        QVERIFY(sim().requests().isEmpty());
        QVERIFY(!app().inClockFlow());
    }

    // Calls that do not fit the interface: refused, nothing run.
    void malformedCallsAreRefused_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error");
        const QVariantList none;
        // Here the types fit and the action exists, but it takes no parameter, so the answer is
        // InvalidArgs. When the types or the number of arguments do not fit, as in the next two
        // rows, no method matches and the answer is UnknownMethod.
        QTest::newRow("parameter for a plain action")
            << applicationInterface << "ActivateAction"
            << QVariantList{"start", QVariant::fromValue(QVariantList{42}), QVariantMap()}
            << "org.freedesktop.DBus.Error.InvalidArgs";
        QTest::newRow("wrong types") << applicationInterface << "ActivateAction"
                                     << QVariantList{42, QVariant::fromValue(none), QVariantMap()}
                                     << "org.freedesktop.DBus.Error.UnknownMethod";
        QTest::newRow("name only")
            << applicationInterface << "ActivateAction" << QVariantList{"start"}
            << "org.freedesktop.DBus.Error.UnknownMethod";
        // Open exists on the interface, so it is answered with NotSupported rather than
        // UnknownMethod. It must not count as an activation either, which the activated spy
        // checks.
        QTest::newRow("Open") << applicationInterface << "Open"
                              << QVariantList{QStringList{"file:///etc/passwd"}, QVariantMap()}
                              << "org.freedesktop.DBus.Error.NotSupported";
        QTest::newRow("no such member")
            << applicationInterface << "Quit" << none << "org.freedesktop.DBus.Error.UnknownMethod";
        QTest::newRow("gtk Describe") << actionsInterface << "Describe" << QVariantList{"start"}
                                      << "org.freedesktop.DBus.Error.UnknownMethod";
        QTest::newRow("gtk SetState")
            << actionsInterface << "SetState"
            << QVariantList{"start", QVariant::fromValue(QDBusVariant(true)), QVariantMap()}
            << "org.freedesktop.DBus.Error.UnknownMethod";
    }
    void malformedCallsAreRefused() {
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        f->launch();
        QVERIFY(serve());
        QSignalSpy requested(instance.get(), &AppInstance::actionRequested);
        QSignalSpy activated(instance.get(), &AppInstance::activated);
        const QDBusMessage reply = callRaw(interface, member, arguments);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        QTest::qWait(50);
        QCOMPARE(requested.count(), 0);
        QCOMPARE(activated.count(), 0);
        QVERIFY(sim().requests().isEmpty());
    }

    // The launcher's token comes along with Activate when it is a token at all.
    void activateCarriesTheToken_data() {
        QTest::addColumn<QVariantMap>("platformData");
        QTest::addColumn<QString>("token");
        // An unusable token is dropped without failing the call: Activate still succeeds and the
        // signal carries an empty string. Only the token is judged here, not the activation.
        QTest::newRow("none") << QVariantMap() << "";
        QTest::newRow("wayland") << QVariantMap{{"activation-token", "wl-token-1"}} << "wl-token-1";
        QTest::newRow("x11") << QVariantMap{{"desktop-startup-id", "tiklo-1_TIME42"}}
                             << "tiklo-1_TIME42";
        // activation-token wins when both keys are usable. The last row shows the fallback: if its
        // value is no string, desktop-startup-id is used instead.
        QTest::newRow("wayland first")
            << QVariantMap{{"desktop-startup-id", "x11-id"}, {"activation-token", "wl-token"}}
            << "wl-token";
        QTest::newRow("not a string") << QVariantMap{{"activation-token", 7}} << "";
        QTest::newRow("line break") << QVariantMap{{"activation-token", "a\nb"}} << "";
        QTest::newRow("too long") << QVariantMap{{"activation-token", QString(2000, u't')}} << "";
        QTest::newRow("bad one, good other")
            << QVariantMap{{"activation-token", 7}, {"desktop-startup-id", "x11-id"}} << "x11-id";
    }
    void activateCarriesTheToken() {
        QFETCH(QVariantMap, platformData);
        QFETCH(QString, token);
        QVERIFY(serve());
        QSignalSpy activated(instance.get(), &AppInstance::activated);
        const auto result = AppInstance::callActivate(client, appId, platformData);
        QVERIFY2(result, qPrintable(result.message));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), token);
    }

    void listingTheActions() {
        QVERIFY(serve());
        // The signature "as" is a plain array of strings, so the names arrive as a QStringList in
        // the order of the action table.
        const QDBusMessage list = callRaw(actionsInterface, QStringLiteral("List"), {});
        QCOMPARE(list.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(list.signature(), QStringLiteral("as"));
        QCOMPARE(list.arguments().at(0).toStringList(), allActions);

        const QDBusMessage introspection =
            callRaw(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                    QStringLiteral("Introspect"), {});
        // value(0) gives an empty variant when the reply has no argument, so a failed call ends in
        // a readable mismatch instead of an out-of-range access.
        const QString xml = introspection.arguments().value(0).toString();
        for (const QString& part : QStringList{
                 "<interface name=\"org.freedesktop.Application\">", "name=\"ActivateAction\"",
                 "<interface name=\"org.gtk.Actions\">", "name=\"List\""})
            QVERIFY2(xml.contains(part), qPrintable(part));
    }

    // The name is the instance: a second cannot take it while the first holds it.
    void oneInstancePerSession() {
        QVERIFY(serve());
        // This is the connection that serve() claimed the name on, found again by its name; its
        // unique bus name is what the bus should report as the owner.
        const QString first =
            bus->connect(QStringLiteral("tiklo-") + QString::number(round)).baseService();
        AppInstance second(connection(QStringLiteral("second-")), appId,
                           AppController::actionNames());
        // A refused claim leaves the object usable: the same one claims again at the end of this
        // test and then succeeds.
        QCOMPARE(second.claim(), AppInstance::Claim::taken);
        QVERIFY(!second.ownsName());
        QCOMPARE(client.interface()->serviceOwner(appId).value(), first);
        // The second exports nothing under its unique name either.
        QSignalSpy requested(&second, &AppInstance::actionRequested);
        // Addressed to the second's unique name, since a call to appId would go to the first. This
        // shows that the object is not reachable on a connection whose claim was refused.
        QDBusMessage m = QDBusMessage::createMethodCall(
            connection(QStringLiteral("second-")).baseService(), AppInstance::objectPath(appId),
            applicationInterface, QStringLiteral("ActivateAction"));
        m.setArguments(
            {QStringLiteral("start"), QVariant::fromValue(QVariantList()), QVariantMap()});
        QCOMPARE(client.call(m, QDBus::BlockWithGui, 3000).type(), QDBusMessage::ErrorMessage);
        QCOMPARE(requested.count(), 0);

        // Once the first is gone, the name is free again.
        instance.reset();
        // The bus is asked until it reports the name as free, because the release takes effect
        // there and not in this process.
        QTRY_VERIFY(!client.interface()->isServiceRegistered(appId).value());
        QCOMPARE(AppInstance::callAction(client, appId, QStringLiteral("start")).kind,
                 Kind::notRunning);
        QCOMPARE(second.claim(), AppInstance::Claim::owned);
    }

    void aSecondStartHandsOver() {
        QVERIFY(serve());
        QSignalSpy activated(instance.get(), &AppInstance::activated);
        // By the time this returns, the first instance has received its Activate. The caller gets
        // no instance and is told that it handed over.
        AppDelegate::Claim claim =
            AppDelegate::claimInstance(connection(QStringLiteral("second-")), appId);
        QVERIFY(claim.handedOver);
        QVERIFY(!claim.instance);
        QCOMPARE(activated.count(), 1);

        // Nobody holds it: this one becomes the instance.
        instance.reset();
        QTRY_VERIFY(!client.interface()->isServiceRegistered(appId).value());
        claim = AppDelegate::claimInstance(connection(QStringLiteral("third-")), appId);
        QVERIFY(!claim.handedOver);
        QVERIFY(claim.instance);
        QVERIFY(claim.instance->ownsName());
    }

    // The third outcome of claimInstance(): neither handed over nor an instance. Without a bus
    // there is no one to ask and no name to hold, and an action call reports notRunning just as it
    // does when the name is free.
    void withoutABusTikloRunsAlone() {
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/tiklo-bus"), QStringLiteral("no-bus"));
        QVERIFY(!none.isConnected());
        AppDelegate::Claim claim = AppDelegate::claimInstance(none, appId);
        QVERIFY(!claim.handedOver);
        QVERIFY(!claim.instance);
        QCOMPARE(AppInstance::callAction(none, appId, QStringLiteral("start")).kind,
                 Kind::notRunning);
        // Qt keeps connections in a process-wide table by name, so the entry is removed
        // explicitly.
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }

    // The real program against the test's bus.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("owner"); // "": nobody, "tiklo", "squatter": no object
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorLine"); // part of the one line; "": no error output
        QTest::addColumn<QStringList>("out");   // parts of the standard output
        QTest::addColumn<QString>("arrives");   // the action, "activate", or "" for nothing
        const QStringList none;
        QTest::newRow("action, not running") << QStringList{"--action", "start"} << none << "" << 2
                                             << "tiklo: Tiklo is not running" << none << "";
        QTest::newRow("action") << QStringList{"--action", "start"} << none << "tiklo" << 0 << ""
                                << none << "start";
        QTest::newRow("action with =") << QStringList{"--action=toggle-floating"} << none << "tiklo"
                                       << 0 << "" << none << "toggle-floating";
        QTest::newRow("action with a token")
            << QStringList{"--action", "stop"} << QStringList{"XDG_ACTIVATION_TOKEN=tok"} << "tiklo"
            << 0 << "" << none << "stop";
        QTest::newRow("unknown action") << QStringList{"--action", "nonsense"} << none << "tiklo"
                                        << 2 << "tiklo: unknown action 'nonsense'" << none << "";
        // The name is judged before the question of whether Tiklo runs: the same message and exit
        // code 2 appear with and without an owner.
        QTest::newRow("unknown action, not running")
            << QStringList{"--action", "nonsense"} << none << "" << 2
            << "tiklo: unknown action 'nonsense'" << none << "";
        QTest::newRow("unknown action on two lines")
            << QStringList{"--action", "non\nsense"} << none << "tiklo" << 2
            << "unknown action 'non?sense'" << none << "";
        QTest::newRow("no name") << QStringList{"--action"} << none << "tiklo" << 2 << "--action"
                                 << none << "";
        QTest::newRow("two names") << QStringList{"--action", "start", "--action", "stop"} << none
                                   << "tiklo" << 2 << "one name" << none << "";
        QTest::newRow("extra argument") << QStringList{"--action", "start", "now"} << none
                                        << "tiklo" << 2 << "'now'" << none << "";
        QTest::newRow("unknown option") << QStringList{"--action", "start", "--bogus"} << none
                                        << "tiklo" << 2 << "bogus" << none << "";
        // An instance is served on the test's bus, but the row's own address points the program
        // elsewhere. It must report that nothing runs, and the served instance must see no call.
        QTest::newRow("no session bus")
            << QStringList{"--action", "start"}
            << QStringList{"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"} << "tiklo" << 2
            << "Tiklo is not running" << none << "";
        // The squatter owns the name without offering the object, so the call fails in another way
        // than with a free name. Only the prefix of the message is expected.
        QTest::newRow("name held, nobody answers") << QStringList{"--action", "start"} << none
                                                   << "squatter" << 2 << "tiklo: " << none << "";
        QStringList help{"Usage: tiklo", "--action NAME"};
        // A width of -16 pads on the right to 16 columns: "toggle" gets ten spaces before the
        // separating one, "toggle-floating" gets one.
        for (const auto& action : AppController::desktopActions())
            help << QStringLiteral("  %1 %2").arg(action.name, -16).arg(action.description);
        QTest::newRow("help") << QStringList{"--help"} << none << "" << 0 << "" << help << "";
        QTest::newRow("-h") << QStringList{"-h"} << none << "" << 0 << "" << help << "";
        QTest::newRow("help wins over action") << QStringList{"--action", "start", "--help"} << none
                                               << "tiklo" << 0 << "" << help << "";
        QTest::newRow("version") << QStringList{"--version"} << none << "" << 0 << ""
                                 << QStringList{QString::fromLatin1(BuildConfig::version)} << "";
        // No arguments at all: the program finds the name taken, hands over with Activate and
        // exits with 0, printing nothing.
        QTest::newRow("second start") << none << none << "tiklo" << 0 << "" << none << "activate";
        QTest::newRow("second start at login")
            << QStringList{"--login"} << none << "tiklo" << 0 << "" << none << "activate";
        // The two options exclude each other, so this is a usage error with exit code 2 and the
        // action does not run.
        QTest::newRow("login with an action") << QStringList{"--login", "--action", "start"} << none
                                              << "tiklo" << 2 << "--login" << none << "";
        QTest::newRow("second start with a token")
            << none << QStringList{"XDG_ACTIVATION_TOKEN=wl-7"} << "tiklo" << 0 << "" << none
            << "activate wl-7";
        // The first one holds the name from its start but answers nothing yet: the
        // second gives up after a while and leaves it be.
        QTest::newRow("second start, first still launching")
            << none << none << "squatter" << 0 << "tiklo: " << none << "";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, owner);
        QFETCH(int, exitCode);
        QFETCH(QString, errorLine);
        QFETCH(QStringList, out);
        QFETCH(QString, arrives);

        // Both stay null unless Tiklo is served; the checks after the run use that to skip rows
        // that have no instance to watch.
        QSignalSpy* requested = nullptr;
        QSignalSpy* activated = nullptr;
        std::unique_ptr<QSignalSpy> requestedSpy, activatedSpy;
        QDBusConnection squatter = connection(QStringLiteral("squatter-"));
        if (owner == QLatin1String("tiklo")) {
            QVERIFY(serve());
            requestedSpy =
                std::make_unique<QSignalSpy>(instance.get(), &AppInstance::actionRequested);
            activatedSpy = std::make_unique<QSignalSpy>(instance.get(), &AppInstance::activated);
            requested = requestedSpy.get();
            activated = activatedSpy.get();
        } else if (owner == QLatin1String("squatter")) {
            QVERIFY(squatter.registerService(appId));
        }
        // Empty when nobody owns the name. Taken before the run so that the comparison at the end
        // covers all three kinds of owner.
        const QString holder = client.interface()->serviceOwner(appId).value();

        const Run run = runTiklo(arguments, environment);
        QCOMPARE(run.exitCode, exitCode);
        if (errorLine.isEmpty()) {
            QCOMPARE(run.err, QString());
        } else {
            // Errors have to be exactly one line with the program's prefix, also when the action
            // name itself contained a line break.
            QVERIFY2(run.err.startsWith(QLatin1String("tiklo: ")), qPrintable(run.err));
            QVERIFY2(run.err.contains(errorLine), qPrintable(run.err));
            QCOMPARE(run.err.count(u'\n'), 1);
            QVERIFY(run.err.endsWith(u'\n'));
        }
        for (const QString& part : out)
            QVERIFY2(run.out.contains(part), qPrintable(part + QStringLiteral(" in\n") + run.out));
        if (out.isEmpty())
            QCOMPARE(run.out, QString());

        if (requested) {
            // "activate wl-7" splits into the signal and its token. Plain "activate" has no second
            // part, so value(1) expects an empty token. An empty string still splits into one
            // empty part, so constFirst() is valid.
            const QStringList parts = arrives.split(u' ');
            if (parts.constFirst() == QLatin1String("activate")) {
                QCOMPARE(activated->count(), 1);
                QCOMPARE(activated->at(0).at(0).toString(), parts.value(1));
                QCOMPARE(requested->count(), 0);
            } else {
                QCOMPARE(activated->count(), 0);
                QCOMPARE(requested->count(), arrives.isEmpty() ? 0 : 1);
                if (!arrives.isEmpty())
                    QCOMPARE(requested->at(0).at(0).toString(), arrives);
            }
        }
        // It never started a Tiklo of its own: whoever held the name still does.
        QCOMPARE(client.interface()->serviceOwner(appId).value(), holder);
        // The connection can outlive this function's variable, since Qt holds it by name. Without
        // giving the name back, serve() in a later row would find it taken.
        if (owner == QLatin1String("squatter"))
            squatter.unregisterService(appId);
    }
};

// Supplies main() with the application object and event loop that the dialogs and the D-Bus calls
// need. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestDesktopControl)
#include "tst_desktop_control.moc"
