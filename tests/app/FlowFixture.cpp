/*
 * Builds a whole app controller around a simulated service, a clock the test moves, temporary
 * options and a keyring item of its own, and tears it down again. The constructor creates the
 * surroundings once; makeController joins them to a controller, and restart repeats only that
 * part, so state kept outside the controller survives. Tests normally call launch first, as it
 * stores the token that a later restart relies on.
 */
#include "FlowFixture.h"

#include "BuildConfig.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QTest>

// Flow tests run side by side on one keyring: each process keeps its own item.
FlowFixture::FlowFixture(const QDateTime& now, QString pendingPath)
    : keychain(QStringLiteral("app.tiklo.Tiklo.test-flows-") +
               QString::number(QCoreApplication::applicationPid())),
      pendingPath(std::move(pendingPath)) {
    sim = std::make_unique<TimebutlerSim>();
    if (!sim->listen())
        qFatal("the simulator does not listen");
    sim->setToken(token);
    time = std::make_unique<ManualTimeSource>(now);
    // The simulator stamps times from the same clock as the app. It holds a bare pointer, so
    // `time` must not be replaced while the simulator is in use.
    sim->setNowFunction([t = time.get()] { return t->now().toMSecsSinceEpoch(); });
    defaults = std::make_unique<TempDefaults>();
    notifications = std::make_unique<Notifications>(QDBusConnection::sessionBus(),
                                                    QStringLiteral("app.tiklo.Tiklo"));
    padDir = std::make_unique<QTemporaryDir>();
    // Comes after the simulator, clock, options, notifications and pad folder, since
    // makeController reads them all.
    controller = makeController();
    dialog = std::make_unique<DialogDriver>(controller->dialogs());
}

std::unique_ptr<AppController> FlowFixture::makeController() {
    PadSession::Config pad;
    pad.directory = padDir->path();
    // An empty set, so no pad is recognised.
    pad.recognised = [] { return QSet<QString>(); };
    ClockStore::Services services =
        ClockStore::Services::make(sim->baseUrl(), *time, defaults->defaults(), keychain);
    services.pendingPath = pendingPath;
    return std::make_unique<AppController>(defaults->defaults(), std::move(services),
                                           *notifications, pad);
}

void FlowFixture::restart() {
    // The driver works on the controller's dialogs, so it goes first.
    dialog.reset();
    controller.reset();
    // Objects given to deleteLater would otherwise wait for the event loop and could linger beside
    // the new controller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller = makeController();
    dialog = std::make_unique<DialogDriver>(controller->dialogs());
    await(controller->launch());
}

FlowFixture::~FlowFixture() {
    // A dialog left open by a failed test goes before the controller does.
    if (controller) {
        if (QQuickWindow* panel = controller->dialogs().openPanel())
            panel->close();
        (void)QTest::qWaitFor([this] { return !controller->inClockFlow(); }, 5000);
    }
    dialog.reset();
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The keyring item would outlive the process, so it is removed by hand.
    await(keychain.remove());
}

void FlowFixture::launch() {
    // Must match the token the simulator was given, and be stored before the controller launches.
    if (!await(keychain.save(token)))
        qFatal("the keyring does not take the token");
    await(controller->launch());
    // The first refresh ends with the user's name.
    if (!QTest::qWaitFor([this] { return store().userName().has_value(); }, 10000))
        qFatal("no first refresh");
    // Drops the requests made by launching, so `bodies` returns only what the test itself causes.
    sim->clearRequests();
}

void FlowFixture::refresh() {
    await(store().refresh());
}

QList<QJsonObject> FlowFixture::bodies(const QString& path) const {
    QList<QJsonObject> list;
    for (const auto& request : sim->requestsTo(path))
        list << QJsonDocument::fromJson(request.body).object();
    return list;
}

bool FlowFixture::flowEnds() const {
    // False if a flow is still going after 10 seconds.
    return QTest::qWaitFor([this] { return !controller->inClockFlow(); }, 10000);
}

std::unique_ptr<AppInstance> FlowFixture::serveActions() {
    auto instance = std::make_unique<AppInstance>(QDBusConnection::sessionBus(),
                                                  QString::fromLatin1(BuildConfig::appId),
                                                  AppController::actionNames());
    if (instance->claim() != AppInstance::Claim::owned)
        return nullptr;
    // The controller is the receiver, so the connection ends with it: after restart, this has to
    // be called anew.
    QObject::connect(instance.get(), &AppInstance::actionRequested, controller.get(),
                     &AppController::activateAction);
    return instance;
}
