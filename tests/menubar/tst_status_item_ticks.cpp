// The tray item over a clock that ticks, against the simulator, its menu read by a
// panel host on a bus of the test's own: the plain menu is built only when what it
// shows may have changed (a minute of the running time, a state, an option), and the
// host hears of exactly the builds that changed what it shows. The icon is named per
// state, and a new name is one NewIcon.
#include "BuildConfig.h"
#include "PrivateBus.h"
#include "StoreFixture.h"
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "clock/Prefs.h"
#include "menubar/StatusItemController.h"
#include "platform/DBusMenuExporter.h"
#include "platform/StatusNotifierItem.h"
#include "platform/UserDefaults.h"

#include <QTest>

using namespace std::chrono_literals;
using Scripted = TimebutlerSim::Scripted;

namespace {

enum class Scene { Running, RunningTimeInTray, Paused, Idle, Waiting, NoToken, Error };

enum class Change { Pause, TokenRemoved, Error, Busy, PadConnected, Option, UpdateFound };

const QString outage = QStringLiteral("Timebutler is down for maintenance");

} // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Change)

class TestStatusItemTicks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<TrayWatcher> watcher;
    std::unique_ptr<StatusItemController> tray;
    std::unique_ptr<TrayHost> host;
    UpdateOffer offer; // what the updater says now
    int secondsSinceBoot = 0;
    qint64 sessionStart = 0; // of the running scenes

    UserDefaults& defaults() { return f->defaults->defaults(); }
    quint64 builds() const { return tray->dbusMenu()->builds(); }
    int menuSignals() const {
        return host->signalCount(QStringLiteral("LayoutUpdated")) +
               host->signalCount(QStringLiteral("ItemsPropertiesUpdated"));
    }

    // Boots the store on the simulator's clock as `scene` has it, then the tray with a
    // host that holds the menu's layout.
    void start(Scene scene) {
        switch (scene) {
        case Scene::Running:
        case Scene::RunningTimeInTray:
        case Scene::Error:
            // Exactly an hour in: the running time turns a minute with every minute.
            sessionStart = f->ms(-3600);
            f->sim->setRunning(sessionStart);
            break;
        case Scene::Paused:
            f->sim->setPaused(f->ms(-3 * 3600), f->ms(-600));
            break;
        case Scene::Idle:
        case Scene::NoToken:
            f->sim->setIdle();
            break;
        case Scene::Waiting:
            f->sim->setWaiting(3600);
            break;
        }
        defaults().setValue(Prefs::showMenuBarTime, scene == Scene::RunningTimeInTray);
        f->boot();
        if (scene == Scene::NoToken)
            f->store->removeToken();
        if (scene == Scene::Error) {
            // The service stays down, polls included.
            f->sim->setStanding(QStringLiteral("time-clock/status"),
                                Scripted::message(503, outage));
            await(f->store->refresh());
            QVERIFY(f->store->errorMessage());
        }

        StatusMenuActions actions;
        actions.start = [] {};
        actions.pause = [] {};
        actions.resume = [] {};
        actions.stop = [] {};
        actions.backdate = [] {};
        actions.discardSession = [] {};
        actions.openSettings = [] {};
        actions.openTimebutler = [] {};
        actions.quit = [] {};
        actions.canBackdate = [] { return true; };
        actions.update = [this] { return offer; };
        tray = std::make_unique<StatusItemController>(*f->store, defaults(), actions,
                                                      bus->connection());
        QTRY_VERIFY(tray->statusNotifierItem()->isRegistered());
        host = std::make_unique<TrayHost>(bus->connect(QStringLiteral("host")),
                                          tray->statusNotifierItem()->serviceName(),
                                          tray->dbusMenu()->objectPath());
        QVERIFY(host->layout());
        host->sync();
    }

    // Moves the clock a second at a time; a minute's poll that brings a status lands
    // before the next second, as it does against a near service. (A failing one
    // changes nothing whenever it lands; without a token there is none.)
    void tick(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            f->time->advance(1s);
            if (++secondsSinceBoot % 60 == 0 && f->store->hasToken() && !f->store->errorMessage())
                QTRY_COMPARE(f->store->fetchedAt(), f->time->now());
        }
        host->sync();
    }

    // The labels the host shows, one line each.
    QStringList shown() {
        QStringList out;
        const auto l = host->layout();
        if (!l)
            return {QStringLiteral("no layout")};
        for (const TrayHost::MenuNode& node : l->root.children)
            out << node.properties.value(QStringLiteral("label")).toString() +
                       (node.properties.value(QStringLiteral("enabled")).toBool() ? u'+' : u'-') +
                       QString::number(
                           node.properties.value(QStringLiteral("toggle-state"), 0).toInt());
        return out;
    }

private slots:
    void init() {
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-tray-ticks-") +
                                           QString::number(QCoreApplication::applicationPid()));
        Prefs::registerDefaults(defaults());
        // Today's total stays put, so only the clock moves the menu.
        f->sim->setWorkSummary(QJsonObject{{"workedMinutes", 125}});
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
        watcher = std::make_unique<TrayWatcher>(bus->connect(QStringLiteral("watcher")));
        watcher->start();
        offer = UpdateOffer{};
        secondsSinceBoot = 0;
    }
    void cleanup() {
        host.reset();
        tray.reset();
        watcher.reset();
        bus.reset();
        f.reset();
    }

    // Within a minute nothing the menu shows moves: no build, nothing sent; each
    // minute of a running time builds once and the host hears of it once.
    void ticksBuildOnlyWhenAMinuteTurns_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<int>("perMinute"); // builds (and menu signals) per minute

        QTest::newRow("running") << Scene::Running << 1;
        QTest::newRow("running, time beside the symbol") << Scene::RunningTimeInTray << 1;
        QTest::newRow("paused") << Scene::Paused << 1; // the breaks' total moves
        QTest::newRow("idle") << Scene::Idle << 0;
        QTest::newRow("waiting") << Scene::Waiting << 0;
        QTest::newRow("no token") << Scene::NoToken << 0;
        // The running time stays in the header beside the error.
        QTest::newRow("error while running") << Scene::Error << 1;
    }
    void ticksBuildOnlyWhenAMinuteTurns() {
        QFETCH(Scene, scene);
        QFETCH(int, perMinute);
        start(scene);
        if (QTest::currentTestFailed())
            return;
        const quint64 built = builds();
        const int heard = menuSignals();
        QStringList before = shown();

        tick(59);
        QCOMPARE(builds(), built);
        QCOMPARE(menuSignals(), heard);
        QCOMPARE(shown(), before);

        // The minute turns (and the poll lands with the same session).
        tick(1);
        QCOMPARE(builds(), built + perMinute);
        QCOMPARE(menuSignals(), heard + perMinute);
        QCOMPARE(shown() != before, perMinute > 0);
        before = shown();

        // Two more minutes, polls included.
        tick(120);
        QCOMPARE(builds(), built + 3 * perMinute);
        QCOMPARE(menuSignals(), heard + 3 * perMinute);
        QCOMPARE(shown() != before, perMinute > 0);
    }

    // What changes a state, a permission, the busy flag, an option or the update
    // entry builds at once; the host hears of it when it shows the difference.
    void aChangeBuildsAtOnce_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("signalled"); // menu signals the host hears

        QTest::newRow("pause") << Change::Pause << 1;
        QTest::newRow("token removed") << Change::TokenRemoved << 1;
        QTest::newRow("error") << Change::Error << 1;
        QTest::newRow("busy") << Change::Busy << 1;
        // The pad's mark is drawn in the Qt menu only; the plain items stay.
        QTest::newRow("pad connected") << Change::PadConnected << 0;
        QTest::newRow("option") << Change::Option << 1;
        QTest::newRow("update found") << Change::UpdateFound << 1;
    }
    void aChangeBuildsAtOnce() {
        QFETCH(Change, change);
        QFETCH(int, signalled);
        start(Scene::Running);
        if (QTest::currentTestFailed())
            return;
        tick(10);
        const quint64 built = builds();
        const int heard = menuSignals();
        const QStringList before = shown();

        std::optional<QCoro::Task<>> inFlight;
        switch (change) {
        case Change::Pause:
            f->sim->setPaused(sessionStart, f->ms());
            await(f->store->refresh());
            break;
        case Change::TokenRemoved:
            f->store->removeToken();
            break;
        case Change::Error:
            f->sim->scriptNext(QStringLiteral("time-clock/status"), Scripted::message(503, outage));
            await(f->store->refresh());
            break;
        case Change::Busy:
            f->sim->scriptNext(QStringLiteral("time-clock/pause"), Scripted::live(200));
            inFlight = f->store->pause();
            break;
        case Change::PadConnected:
            f->store->setPadConnected(true);
            break;
        case Change::Option:
            // The app re-applies the options on every change.
            defaults().setValue(Prefs::showFloating, !defaults().boolValue(Prefs::showFloating));
            tray->refreshButton();
            break;
        case Change::UpdateFound:
            // The updater tells nobody; the next tick finds it.
            offer.availableVersion = QStringLiteral("2.0");
            offer.install = [] {};
            QCOMPARE(builds(), built);
            tick(1);
            break;
        }
        QCOMPARE(builds(), built + 1);
        host->sync();
        QCOMPARE(menuSignals(), heard + signalled);
        QCOMPARE(shown() != before, signalled > 0);

        // And the seconds after it build nothing more.
        const quint64 after = builds();
        if (change != Change::Busy) {
            tick(5);
            QCOMPARE(builds(), after);
        }
        if (inFlight)
            await(std::move(*inFlight));
    }

    // The host reads the state's symbolic icon by name, and our own images of the same
    // symbol in the colour the symbol takes on this desktop; ticks send no new icon.
    void theIconNamesTheState_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QString>("state");
        QTest::newRow("running") << Scene::Running << "running";
        QTest::newRow("paused") << Scene::Paused << "paused";
        QTest::newRow("idle") << Scene::Idle << "idle";
        QTest::newRow("waiting") << Scene::Waiting << "waiting";
        QTest::newRow("no token") << Scene::NoToken << "attention";
        QTest::newRow("error") << Scene::Error << "attention";
    }
    void theIconNamesTheState() {
        QFETCH(Scene, scene);
        QFETCH(QString, state);
        start(scene);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(host->itemProperty(QStringLiteral("IconName")),
                 QVariant(QLatin1String(BuildConfig::appId) + u'-' + state +
                          QStringLiteral("-symbolic")));
        // This test program has no icons beside it: hosts look in their own theme.
        QCOMPARE(host->itemProperty(QStringLiteral("IconThemePath")), QVariant(QString()));
        // Every size panels draw at, for hosts that take pixels.
        const QList<QImage> images = host->iconPixmap();
        QCOMPARE(images.size(), 7);
        const QRgb colour = tray->symbolColour().rgb();
        for (const QImage& image : images) {
            bool drawn = false;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qAlpha(p) == 255) {
                        QCOMPARE(p, colour);
                        drawn = true;
                    }
                }
            }
            QVERIFY(drawn);
        }
        const int icons = host->signalCount(QStringLiteral("NewIcon"));
        tick(120);
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), icons);
    }

    // A new state is a new name and new images, told to the host once.
    void aNewStateIsOneNewIcon() {
        start(Scene::Running);
        if (QTest::currentTestFailed())
            return;
        tick(10);
        const int icons = host->signalCount(QStringLiteral("NewIcon"));
        f->sim->setPaused(sessionStart, f->ms());
        await(f->store->refresh());
        host->sync();
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), icons + 1);
        QCOMPARE(host->itemProperty(QStringLiteral("IconName")),
                 QVariant(QLatin1String(BuildConfig::appId) + QStringLiteral("-paused-symbolic")));
        tick(5);
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), icons + 1);
    }

    // A host opening the menu still gets a build of its own; the ticks after it none.
    void openingTheMenuBuilds() {
        start(Scene::Running);
        if (QTest::currentTestFailed())
            return;
        tick(5);
        const quint64 built = builds();
        QCOMPARE(host->aboutToShow(0), std::optional<bool>(false));
        QCOMPARE(builds(), built + 1);
        tick(20);
        QCOMPARE(builds(), built + 1);
    }
};

QTEST_MAIN(TestStatusItemTicks)
#include "tst_status_item_ticks.moc"
