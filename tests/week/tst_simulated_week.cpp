// A week of work on a clock the test moves: the launched app against the service
// simulator, its overtime reminder posting to a notification server the test plays,
// its tray item registered with a watcher the test plays, and a pad on a
// pseudo-terminal that is unplugged and plugged in again a hundred times. The laptop
// sleeps overnight and over one lunch; the service times out, fails, drops
// connections and refuses the token, and is down for a stop and a start the app
// keeps and sends later. At the end the app must agree with the service, have
// reminded once per session that went past the limit, and hold no more
// descriptors, objects or heap than it did early in the week.
#include "DialogDriver.h"
#include "ManualPadClock.h"
#include "ManualTimeSource.h"
#include "NotificationServer.h"
#include "PrivateBus.h"
#include "PtyPad.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "app/AppController.h"
#include "clock/Fmt.h"
#include "clock/PendingPress.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "menubar/StatusItemController.h"
#include "menubar/StatusMenu.h"
#include "pad/PadLines.h"
#include "pad/PadLink.h"
#include "platform/DBusMenuExporter.h"
#include "platform/Notifications.h"
#include "platform/SleepMonitor.h"
#include "platform/StatusNotifierItem.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <private/qhooks_p.h>
#include <unordered_set>

#if defined(__SANITIZE_ADDRESS__)
#define WEEK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEEK_UNDER_ASAN 1
#endif
#endif
#ifdef WEEK_UNDER_ASAN
// The sanitizer runtime's count of bytes in use (not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace std::chrono_literals;
using Scripted = TimebutlerSim::Scripted;

namespace {

const QString statusPath = QStringLiteral("time-clock/status");
const QString summaryPath = QStringLiteral("time-tracking/work-summary");
const QString startPath = QStringLiteral("time-clock/start");
const QString cancelPath = QStringLiteral("time-clock/cancel");
const QString stopPath = QStringLiteral("time-clock/stop");
const QString entryPath = QStringLiteral("time-tracking/clock-entry");
// Every path the app uses; an outage answers them all with 500.
const QStringList apiPaths{statusPath,
                           summaryPath,
                           startPath,
                           QStringLiteral("time-clock/pause"),
                           QStringLiteral("time-clock/resume"),
                           cancelPath,
                           stopPath,
                           entryPath,
                           QStringLiteral("user/profile"),
                           QStringLiteral("projects"),
                           QStringLiteral("categories")};
// What the app says of a kept press, and what the stop form says offline.
const QString waitingNote = QStringLiteral("waiting for Timebutler");
const QString savedLaterNote = QStringLiteral("Saved when Timebutler is back");
const QString offlineStopAside =
    QStringLiteral("Timebutler can’t be reached: the stop is saved when it’s back.");
const QString keptStopQuestion = QStringLiteral(
    "Tiklo kept your stop of %1 at %2 while Timebutler couldn’t be reached. Send it now?");
const QString offlineRemarks = QStringLiteral("Stopped while Timebutler was down");
const QByteArray hello = QByteArrayLiteral("KD7 HELLO\n");
// Seconds within which a poll falls due and its answer has been taken over: a
// poll settles once the simulator answered, the app reads the answer in the
// seconds after.
constexpr int pollSpan = 75;
const QString overtimeTitle = QStringLiteral("Overtime");

// Live objects on every thread: constructions minus destructions, from Qt's hooks.
std::atomic<qint64> liveObjects{0};
QHooks::AddQObjectCallback chainedAdd = nullptr;
QHooks::RemoveQObjectCallback chainedRemove = nullptr;

// Which objects live, to name the classes that grew when the count did.
std::mutex liveMutex;
std::unordered_set<QObject*> liveSet;

void objectAdded(QObject* object) {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    {
        const std::lock_guard lock(liveMutex);
        liveSet.insert(object);
    }
    if (chainedAdd)
        chainedAdd(object);
}

void objectRemoved(QObject* object) {
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
    {
        const std::lock_guard lock(liveMutex);
        liveSet.erase(object);
    }
    if (chainedRemove)
        chainedRemove(object);
}

// Live objects by class, read while the app is at rest.
// What the open descriptors refer to ("socket:[…]" counted as "socket"), to name
// the kinds that grew when their number did.
QMap<QString, int> descriptorKinds() {
    QMap<QString, int> kinds;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        QString target = QFile::symLinkTarget(fds.filePath(name));
        if (const qsizetype colon = target.indexOf(u':'); colon > 0)
            target.truncate(colon);
        ++kinds[target];
    }
    return kinds;
}

// The entries of `after` whose counts differ from `before`, as "name 1>2".
QString changes(const QMap<QString, int>& before, const QMap<QString, int>& after) {
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (const int was = before.value(it.key()); it.value() != was)
            out << it.key() + u' ' + QString::number(was) + u'>' + QString::number(it.value());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            out << it.key() + u' ' + QString::number(it.value()) + QStringLiteral(">0");
    }
    return out.join(QStringLiteral(", "));
}

// TCP connections of this machine to `port` that are open on the connecting
// side (established, or closed by the other side and not yet by this one).
int openConnectionsTo(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int open = 0;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 4)
            continue;
        const QList<QByteArray> remote = fields[2].split(':');
        const QByteArray state = fields[3];
        if (remote.size() == 2 && remote[1].toUInt(nullptr, 16) == port &&
            (state == "01" || state == "08"))
            ++open;
    }
    return open;
}

QMap<QString, int> liveClasses() {
    const std::lock_guard lock(liveMutex);
    QMap<QString, int> classes;
    for (QObject* object : liveSet)
        ++classes[QString::fromLatin1(object->metaObject()->className())];
    return classes;
}

void countObjects() {
    if (qtHookData[QHooks::AddQObject] == reinterpret_cast<quintptr>(&objectAdded))
        return;
    chainedAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    chainedRemove =
        reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
}

// Bytes handed out by the allocator and not yet freed.
qint64 heapInUse() {
#ifdef WEEK_UNDER_ASAN
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted apart from the arenas.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#endif
}

// How much the heap may grow from Tuesday evening to Sunday evening. Not all of it
// is filled by Tuesday: Qt's posted-event queues keep the capacity of their longest
// backlog (the pad link's steps queue up between turns of the event loop, some
// 40 KB), the QML engine caches the properties of each type the first time a
// dialog or the floating timer shows it (some 30 KB), and the allocator adds its
// own noise; a heap profile of the week shows nothing else growing. Measured growth
// is about 110 KB. A leak of 64 bytes per request (some 4000 between the two
// evenings) or of 2 bytes per tick (some 115000) is beyond it.
constexpr qint64 heapTolerance = 256 * 1024;

ClockState stateOf(TimebutlerSim::ClockState state) {
    switch (state) {
    case TimebutlerSim::ClockState::Idle:
        return ClockState::idle;
    case TimebutlerSim::ClockState::Running:
        return ClockState::running;
    case TimebutlerSim::ClockState::Paused:
        return ClockState::paused;
    case TimebutlerSim::ClockState::Waiting:
        return ClockState::waiting;
    }
    return ClockState::unknown;
}

// What happens at a time of day.
enum class Act {
    start,        // clocks in; `overtime` says whether the session will pass the limit
    pause,        // from the tray's commands, as the user would
    resume,       //
    stop,         // through the stop dialog
    failedPause,  // a pause while the service fails: nothing changes
    suspend,      // the laptop sleeps until `until`
    outage,       // the service answers 500 until `until`
    offlineStart, // the service answers 500 until `until`; the user clocks in meanwhile
    offlineStop,  // the service answers 500 until `until` (without one, until the next
                  // wake); the user stops through the dialog meanwhile
    drops,        // the next status requests lose their connection
    timeout,      // the next status request is never answered
    revoke,       // the service refuses the token (401) until `until`
    replaceToken, // the service takes only a new token from now on
    enterToken,   // the user enters that new token in the settings
    limit,        // the overtime hours become `hours`
    openMenu,     // a panel opens the tray menu
    // Added by the day's run, not written in a plan.
    outageEnds,
    offlineEnds, // the service is back; the kept press is sent
    revokeEnds,
    replug,
};

struct Event {
    QTime at;
    Act act;
    QTime until = {};
    double hours = 0;
    bool overtime = false;
};

struct Day {
    QDate date;
    QTime wake;
    QTime evening; // measured here, then the laptop sleeps
    int padCycles;
    QList<Event> events;
};

QTime hm(int h, int m) {
    return QTime(h, m);
}

// Monday 14 to Sunday 20 December 2026. Monday's, Wednesday's and Thursday's
// sessions pass the 8 hours (Wednesday's during an outage, Thursday's runs through
// the night); Tuesday's, Friday's and the weekend's stay under them. Monday and
// Saturday start and end offline: the start pressed during an outage of twenty
// minutes, the stop while the service is down (on Monday until after the night, on
// Saturday for fifteen minutes). Monday's come before Tuesday's measurement, so what
// the first kept presses make once (the question's QML among it) is not counted as
// growth; Saturday's are.
QList<Day> week() {
    return {
        {QDate(2026, 12, 14),
         hm(7, 50),
         hm(17, 30),
         15,
         {{hm(7, 55), Act::openMenu},
          {hm(8, 0), Act::offlineStart, hm(8, 20), 0, true},
          {hm(10, 0), Act::drops},
          {hm(12, 0), Act::pause},
          {hm(12, 30), Act::resume},
          {hm(14, 0), Act::outage, hm(14, 10)},
          {hm(16, 45), Act::offlineStop}}},
        {QDate(2026, 12, 15),
         hm(7, 40),
         hm(17, 0),
         15,
         {{hm(7, 42), Act::openMenu},
          {hm(7, 45), Act::start, {}, 0, false},
          {hm(9, 30), Act::timeout},
          {hm(11, 45), Act::pause},
          {hm(11, 50), Act::suspend, hm(12, 35)},
          {hm(12, 40), Act::resume},
          {hm(14, 0), Act::revoke, hm(14, 20)},
          {hm(15, 30), Act::stop}}},
        {QDate(2026, 12, 16),
         hm(8, 0),
         hm(18, 0),
         15,
         {{hm(8, 2), Act::openMenu},
          {hm(8, 5), Act::start, {}, 0, true},
          {hm(12, 0), Act::pause},
          {hm(12, 45), Act::resume},
          {hm(16, 40), Act::outage, hm(17, 0)},
          {hm(16, 45), Act::failedPause},
          {hm(17, 10), Act::pause},
          {hm(17, 15), Act::resume},
          {hm(17, 30), Act::stop}}},
        {QDate(2026, 12, 17),
         hm(7, 55),
         hm(19, 0),
         15,
         {{hm(7, 58), Act::openMenu},
          {hm(8, 0), Act::start, {}, 0, true},
          {hm(10, 0), Act::replaceToken},
          {hm(10, 15), Act::enterToken},
          {hm(12, 0), Act::pause},
          {hm(12, 30), Act::resume},
          {hm(16, 45), Act::limit, {}, 9.0},
          {hm(17, 0), Act::limit, {}, 8.0},
          {hm(18, 0), Act::drops}}},
        // Thursday's session ran through the night.
        {QDate(2026, 12, 18),
         hm(7, 45),
         hm(14, 0),
         15,
         {{hm(7, 47), Act::openMenu},
          {hm(7, 50), Act::stop},
          {hm(8, 0), Act::start, {}, 0, false},
          {hm(9, 0), Act::drops},
          {hm(11, 0), Act::timeout},
          {hm(13, 0), Act::stop}}},
        {QDate(2026, 12, 19),
         hm(10, 0),
         hm(13, 0),
         13,
         {{hm(10, 20), Act::openMenu},
          {hm(10, 30), Act::offlineStart, hm(10, 50), 0, false},
          {hm(11, 30), Act::pause},
          {hm(11, 35), Act::resume},
          {hm(12, 30), Act::offlineStop, hm(12, 45)}}},
        {QDate(2026, 12, 20),
         hm(11, 0),
         hm(13, 0),
         12,
         {{hm(11, 5), Act::openMenu}, {hm(12, 0), Act::outage, hm(12, 5)}}},
    };
}

} // namespace

class TestSimulatedWeek : public QObject {
    Q_OBJECT
private:
    // What one measurement found.
    struct Snapshot {
        qint64 objects = 0;
        qint64 heap = 0;
        int descriptors = 0;
        QMap<QString, int> classes = {};
        QMap<QString, int> descriptorKinds = {};
    };
    // A session the week started, and where its reminders begin in the server's list.
    struct Session {
        QDateTime start;
        bool overtime = false;
        qsizetype firstNotification = 0;
    };
    // A press the app kept while the service was down, and what the service must end
    // up with once it is back.
    struct Kept {
        PendingPress::Kind kind = PendingPress::Kind::start;
        QDateTime at;            // the press
        qint64 sessionStart = 0; // a stop's session, ms since 1970, as the service had it
        qint64 breaks = 0;       // that session's breaks at the press, in seconds
        std::optional<qint64> projectId = {}; // a stop's answers in the form
        std::optional<qint64> categoryId = {};
    };

    const Keychain keychain{QStringLiteral("app.tiklo.Tiklo.test-week")};
    const QString token = QStringLiteral("week-token");
    const QString newToken = QStringLiteral("week-token-renewed");
    QString acceptedToken;

    std::unique_ptr<PrivateBus> trayBus;
    std::unique_ptr<TrayWatcher> watcher;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<SleepMonitor> sleep;
    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<TempDefaults> defaults;
    std::unique_ptr<Notifications> notifications;
    std::unique_ptr<QTemporaryDir> padDir;
    std::unique_ptr<ManualPadClock> padClock;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<DialogDriver> dialog;
    std::unique_ptr<TrayHost> host;
    std::unique_ptr<PtyPad> pad;
    std::unique_ptr<QTemporaryDir> stateDir; // where the app keeps presses for later
    QString pendingPath;
    // The app's network managers (its client's and the updater's), to tell when it has
    // read every answer.
    QList<QPointer<QNetworkAccessManager>> managers;

    // Seconds the test's clock ran since launch: the store's poll and the pad tick
    // count from there, so a poll falls due at every whole minute of it.
    qint64 sinceBoot = 0;
    qint64 stepsDone = 0;
    int wakes = 0;
    int received = 0, answered = 0, unanswered = 0, statusSeen = 0;
    int padPlugs = 0, padCycles = 0;
    QList<Session> sessions;
    std::optional<Kept> kept;

    ClockStore& store() const { return controller->store(); }
    UserDefaults& options() const { return defaults->defaults(); }
    bool simIdle() const { return received == answered + unanswered; }
    QString when() const { return time->now().toString(QStringLiteral("ddd dd.MM. HH:mm:ss")); }

    // Runs the event loop until `done`, waking for each event rather than on a fixed
    // period (thousands of these run in a week); fails the test after `timeoutMs`.
    // With `pollMs`, also looks every so often, for what changes on another thread
    // without an event to this one.
    bool waitUntil(const std::function<bool()>& done, const char* what, int timeoutMs = 15000,
                   int pollMs = 0) {
        if (done())
            return true;
        QDeadlineTimer deadline(timeoutMs);
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(timeoutMs);
        QTimer poll;
        if (pollMs > 0)
            poll.start(pollMs);
        while (!done()) {
            if (deadline.hasExpired()) {
                const QByteArray message =
                    QByteArray("waited in vain for ") + what + " at " + when().toUtf8();
                QTest::qFail(message.constData(), __FILE__, __LINE__);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // The pad's side of the line: what it was sent is read and dropped, so the
    // pseudo-terminal never fills.
    void drainPad() {
        if (pad)
            pad->received();
    }

    // One second of the day: the pad clock moves with the test's clock, the pad says
    // hello every five seconds as the real one does, and at each poll the event loop
    // runs until the poll has been answered and taken over (or failed).
    bool tick() {
        padClock->advance(1s);
        if (pad && sinceBoot % 5 == 0)
            pad->say(hello);
        time->advance(1s);
        ++sinceBoot;
        if (sinceBoot % 60 != 0)
            return true;
        drainPad();
        if (!store().hasToken())
            return true;
        const int seen = statusSeen;
        return waitUntil([&] { return statusTaken(seen); }, "the poll");
    }

    // Whether the app has read every answer it was sent: a reply finishes as its
    // request resumes.
    bool answersRead() const {
        for (const auto& manager : managers) {
            if (!manager)
                continue;
            const auto replies = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
            if (std::any_of(replies.cbegin(), replies.cend(),
                            [](const QNetworkReply* r) { return !r->isFinished(); }))
                return false;
        }
        return true;
    }

    // Whether the store took the answer to a status request after the `seen`th: it
    // shows a newer status or an error; or, while presses wait, it read the answer (a
    // service it can't reach changes nothing it shows: the kept press's note says so).
    bool statusTaken(int seen) const {
        return statusSeen > seen && simIdle() &&
               (store().fetchedAt() == time->now() || store().errorMessage() ||
                (store().hasPending() && answersRead()));
    }

    bool passTo(const QDateTime& at) {
        while (time->now() < at) {
            if (!tick())
                return false;
        }
        return true;
    }

    // Seconds one at a time, each waited out on the pad link's thread too, until `done`.
    bool passUntil(const std::function<bool()>& done, int maxSeconds, const char* what) {
        for (int i = 0; i < maxSeconds; ++i) {
            if (!tick() || !waitUntil([&] { return stepsDone == sinceBoot; }, "the pad link"))
                return false;
            if (done())
                return true;
        }
        // The last second's request may still be on its way on a busy machine; the
        // test's clock stands still meanwhile.
        if (QTest::qWaitFor(done, 5000))
            return true;
        const QByteArray message = QByteArray("no ") + what + " by " + when().toUtf8() +
                                   " (error: " + store().errorMessageText().toUtf8() + ")";
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return false;
    }

    void sendSleepSignal(bool goingToSleep) {
        auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                  QStringLiteral("org.freedesktop.login1.Manager"),
                                                  QStringLiteral("PrepareForSleep"));
        message << goingToSleep;
        QVERIFY(QDBusConnection::sessionBus().send(message));
    }

    // The laptop sleeps until `at`: no timer runs meanwhile (the pad's clock stands
    // still too), and three seconds after waking the store asks the service again.
    bool suspendUntil(const QDateTime& at) {
        const int before = wakes;
        sendSleepSignal(true);
        time->setNow(at);
        sendSleepSignal(false);
        if (!waitUntil([&] { return wakes > before; }, "the wake"))
            return false;
        const int seen = statusSeen;
        for (int i = 0; i < 3; ++i) {
            if (!tick())
                return false;
        }
        return waitUntil([&] { return statusTaken(seen); }, "the refresh after the wake");
    }

    bool settled(ClockState state) const {
        return store().state() == state && !store().isBusy() && stateOf(sim->clockState()) == state;
    }

    // The tray menu as a panel opens it: the menu asks the service again, and the
    // command the state allows is offered and enabled.
    void openMenu() {
        const int seen = statusSeen;
        QVERIFY(host->aboutToShow(0).has_value());
        QVERIFY(waitUntil([&] { return statusSeen > seen && simIdle(); }, "the menu's refresh"));
        const auto layout = host->layout();
        QVERIFY(layout);
        const QString wanted = store().state() == ClockState::running  ? QStringLiteral("Pause")
                               : store().state() == ClockState::paused ? QStringLiteral("Resume")
                                                                       : QStringLiteral("Start");
        bool offered = false;
        for (const auto& node : layout->root.children) {
            if (node.properties.value(QStringLiteral("label")).toString() == wanted)
                offered = node.properties.value(QStringLiteral("enabled"), true).toBool();
        }
        QVERIFY2(offered, qPrintable(wanted + QStringLiteral(" offered at ") + when()));
    }

    void start(bool overtime) {
        controller->start();
        QVERIFY(waitUntil([&] { return settled(ClockState::running); }, "the start"));
        QVERIFY(store().startedAt().has_value());
        QCOMPARE(store().startedAt()->toMSecsSinceEpoch(),
                 sim->clockStatus().value("startTimestamp").toInteger());
        sessions.append({*store().startedAt(), overtime, server->received().size()});
    }

    void stopThroughTheDialog() {
        const auto saved = sim->savedEntries().size();
        controller->stop();
        QVERIFY2(dialog->waitForPanel(), qPrintable(when()));
        QVERIFY(dialog->press(QStringLiteral("Stop and save")));
        QVERIFY(waitUntil([&] { return !controller->inClockFlow() && settled(ClockState::idle); },
                          "the stop"));
        QCOMPARE(sim->savedEntries().size(), saved + 1);
    }

    void beginOutage() {
        for (const QString& path : apiPaths)
            sim->setStanding(path, Scripted::message(500, QStringLiteral("Maintenance")));
    }

    void endOutage() {
        for (const QString& path : apiPaths)
            sim->clearStanding(path);
    }

    // The requests that change something, from the `from`th on, as "POST time-clock/start".
    QStringList changesSince(qsizetype from) const {
        QStringList list;
        const QList<TimebutlerSim::RecordedRequest> all = sim->requests();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all[i].method != "GET")
                list << QString::fromLatin1(all[i].method) + u' ' +
                            SimService::relativePath(all[i].path).value_or(all[i].path);
        }
        return list;
    }

    // The title of the item's tooltip as the panel reads it.
    QString trayTitle() {
        const auto tip = host->toolTip();
        return tip ? tip->title : QString();
    }

    bool pressKept() const {
        return store().hasPending() && !store().isBusy() && !controller->inClockFlow() && simIdle();
    }

    bool keptSent() const {
        return !store().hasPending() && !store().isBusy() && simIdle() && answersRead();
    }

    // Clocks in while the service is down: the app keeps the press and runs from it.
    void startOffline(bool overtime) {
        beginOutage();
        const qsizetype from = sim->requests().size();
        const QDateTime pressed = time->now();
        controller->start();
        QVERIFY(waitUntil([&] { return pressKept(); }, "the kept start"));
        QCOMPARE(store().pending().size(), 1);
        QVERIFY(store().pending().first().kind == PendingPress::Kind::start);
        QCOMPARE(store().pending().first().at, pressed);
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().startedAt().value_or(QDateTime()), pressed);
        QCOMPARE(store().pendingNote(), waitingNote);
        QVERIFY(!store().errorMessage());
        QCOMPARE(trayTitle(), QStringLiteral("Tiklo – ") + waitingNote);
        QVERIFY(QFile::exists(pendingPath));
        QCOMPARE(stateOf(sim->clockState()), ClockState::idle);
        QCOMPARE(changesSince(from), QStringList{QStringLiteral("POST ") + startPath});
        sessions.append({pressed, overtime, server->received().size()});
        kept = Kept{PendingPress::Kind::start, pressed};
    }

    // Stops through the dialog while the service is down: the app keeps the stop with
    // its session, the breaks up to the press and the form's answers, and shows idle.
    void stopOffline() {
        QCOMPARE(stateOf(sim->clockState()), ClockState::running);
        const QJsonObject session = sim->clockStatus();
        Kept press{PendingPress::Kind::stop, time->now(),
                   session.value("startTimestamp").toInteger(),
                   session.value("accumulatedBreakSeconds").toInteger()};
        // Else the breaks sent later would prove nothing.
        QVERIFY2(press.breaks > 0, "the plan gives the session a break before its stop");
        beginOutage();
        const qsizetype from = sim->requests().size();
        controller->stop();
        QVERIFY2(dialog->waitForPanel(), qPrintable(when()));
        // The lists fetched last are offered, and the form says why the stop waits.
        QVERIFY(dialog->shows(offlineStopAside));
        QVERIFY(dialog->byName(QStringLiteral("projectPicker")));
        dialog->typeInto(QStringLiteral("note"), offlineRemarks);
        QVERIFY(dialog->press(QStringLiteral("Stop and save")));
        QVERIFY(waitUntil([&] { return pressKept(); }, "the kept stop"));
        QCOMPARE(store().pending().size(), 1);
        const PendingPress stop = store().pending().first();
        QVERIFY(stop.kind == PendingPress::Kind::stop);
        QCOMPARE(stop.at, press.at);
        QCOMPARE(stop.sessionStart.value_or(0), press.sessionStart);
        QCOMPARE(stop.pauseSeconds, press.breaks);
        QCOMPARE(stop.remarks.value_or(QString()), offlineRemarks);
        QVERIFY(!stop.needsDetails);
        // The form's defaults from the lists fetched last.
        QVERIFY(stop.projectId && stop.categoryId);
        press.projectId = stop.projectId;
        press.categoryId = stop.categoryId;
        QCOMPARE(store().state(), ClockState::idle);
        QCOMPARE(store().pendingNote(), savedLaterNote);
        QVERIFY(!store().errorMessage());
        QCOMPARE(trayTitle(), QStringLiteral("Tiklo – ") + savedLaterNote);
        QVERIFY(QFile::exists(pendingPath));
        QCOMPARE(stateOf(sim->clockState()), ClockState::running);
        QCOMPARE(changesSince(from), QStringList{QStringLiteral("POST ") + stopPath});
        kept = press;
    }

    // The kept press went out, from the `from`th request on: as what the service would
    // have had at the press, once, and the file it waited in is gone.
    void checkKeptSent(qsizetype from, qsizetype saved) {
        QVERIFY(kept);
        const Kept press = *std::exchange(kept, std::nullopt);
        QVERIFY(!store().hasPending());
        QVERIFY(store().pendingNote().isEmpty());
        QVERIFY(!QFile::exists(pendingPath));
        QVERIFY2(!store().errorMessage(), qPrintable(store().errorMessageText()));
        QVERIFY2(!store().noticeIsError(), qPrintable(store().notice().value_or(QString())));
        const QList<TimebutlerSim::SavedEntry> entries = sim->savedEntries();
        QCOMPARE(entries.size(), saved + 1);
        const TimebutlerSim::SavedEntry& entry = entries.last();
        QVERIFY(entry.source == TimebutlerSim::SavedEntry::Source::ClockEntry);
        QStringList sent;
        if (press.kind == PendingPress::Kind::start) {
            // The service's session starts at the recovery; the entry before it, from the
            // press (a minute or more, the same day).
            sent = {QStringLiteral("POST ") + startPath, QStringLiteral("POST ") + entryPath};
            QCOMPARE(stateOf(sim->clockState()), ClockState::running);
            const qint64 serviceStart = sim->clockStatus().value("startTimestamp").toInteger();
            QVERIFY(serviceStart >= press.at.addSecs(60).toMSecsSinceEpoch());
            QCOMPARE(entry.startTimestamp, press.at.toMSecsSinceEpoch());
            QCOMPARE(entry.endTimestamp, serviceStart);
            QCOMPARE(entry.pauseSeconds.value_or(0), 0);
            QCOMPARE(store().state(), ClockState::running);
            QVERIFY(store().startedAt());
            QCOMPARE(store().startedAt()->toMSecsSinceEpoch(), serviceStart);
            QCOMPARE(store().workStart().value_or(QDateTime()), press.at);
        } else {
            // The entry ends at the press, not now, with the breaks; then the session goes.
            sent = {QStringLiteral("POST ") + entryPath, QStringLiteral("POST ") + cancelPath};
            QCOMPARE(stateOf(sim->clockState()), ClockState::idle);
            QCOMPARE(entry.startTimestamp, press.sessionStart);
            QCOMPARE(entry.endTimestamp, press.at.toMSecsSinceEpoch());
            QCOMPARE(entry.pauseSeconds.value_or(-1), press.breaks);
            QCOMPARE(entry.projectId, press.projectId);
            QCOMPARE(entry.categoryId, press.categoryId);
            QCOMPARE(entry.remarks.value_or(QString()), offlineRemarks);
            QCOMPARE(store().state(), ClockState::idle);
        }
        QCOMPARE(changesSince(from), sent);
        // The next poll sends nothing more.
        const int seen = statusSeen;
        QVERIFY(passUntil([&] { return statusSeen > seen && simIdle() && answersRead(); }, pollSpan,
                          "the next poll"));
        QCOMPARE(changesSince(from), sent);
        QCOMPARE(sim->savedEntries().size(), saved + 1);
    }

    // The service came back while the laptop slept; the press of the day before goes
    // out after the wake once the user agrees, not before.
    void sendKeptOfTheDayBefore(qsizetype from, qsizetype saved) {
        QVERIFY(kept && kept->kind == PendingPress::Kind::stop);
        QVERIFY2(dialog->waitForPanel(), qPrintable(when()));
        const QDateTime pressed = kept->at.toLocalTime();
        QVERIFY(dialog->shows(keptStopQuestion.arg(pressed.toString(QStringLiteral("ddd d MMM")),
                                                   Fmt::clockTime(pressed))));
        QVERIFY(store().hasPending());
        QCOMPARE(store().state(), ClockState::idle);
        QCOMPARE(changesSince(from), QStringList());
        QVERIFY(dialog->press(QStringLiteral("Send")));
        QVERIFY(waitUntil([&] { return keptSent(); }, "the kept stop"));
        checkKeptSent(from, saved);
    }

    // Unplugs the pad, waits until the link lets it go, and plugs in a new one
    // (under the other name every second time) a few seconds later.
    void replug() {
        QVERIFY2(store().padConnected(), qPrintable(when()));
        pad->unplug();
        pad->removeLink();
        pad.reset();
        QVERIFY(passUntil([&] { return !store().padConnected(); }, 15, "loss of the pad"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(tick());
        // The pad speaks before the link can look at it: a hello wait on the pad
        // clock passes in no real time, so a scan racing the first hello would
        // give up on the port for as long as it stays plugged in.
        QVERIFY(waitUntil([&] { return stepsDone == sinceBoot; }, "the pad link"));
        ++padPlugs;
        pad = std::make_unique<PtyPad>(padDir->path(), padPlugs % 2 ? QStringLiteral("ttyACM1")
                                                                    : QStringLiteral("ttyACM0"));
        QVERIFY(pad->isValid());
        QVERIFY(pad->say(hello));
        QVERIFY(passUntil([&] { return store().padConnected(); }, 15, "return of the pad"));
        ++padCycles;
    }

    void perform(const Event& event, const Day& day) {
        const auto at = [&](QTime t) { return QDateTime(day.date, t, Qt::LocalTime); };
        switch (event.act) {
        case Act::start:
            start(event.overtime);
            break;
        case Act::pause:
            controller->pause();
            QVERIFY(waitUntil([&] { return settled(ClockState::paused); }, "the pause"));
            break;
        case Act::resume:
            controller->resume();
            QVERIFY(waitUntil([&] { return settled(ClockState::running); }, "the resume"));
            break;
        case Act::stop:
            stopThroughTheDialog();
            break;
        case Act::failedPause:
            controller->pause();
            QVERIFY(waitUntil([&] { return !store().isBusy() && simIdle(); }, "the failed pause"));
            QCOMPARE(store().state(), ClockState::running);
            QCOMPARE(stateOf(sim->clockState()), ClockState::running);
            QVERIFY(store().errorMessage() || store().noticeIsError());
            break;
        case Act::suspend:
            QVERIFY(suspendUntil(at(event.until)));
            break;
        case Act::outage:
            beginOutage();
            break;
        case Act::outageEnds:
            QVERIFY2(store().errorMessage(), qPrintable(when()));
            endOutage();
            QVERIFY(passUntil([&] { return !store().errorMessage(); }, pollSpan, "recovery"));
            break;
        case Act::offlineStart:
            startOffline(event.overtime);
            break;
        case Act::offlineStop:
            stopOffline();
            break;
        case Act::offlineEnds: {
            // Meanwhile the kept press's note said it all: no error.
            QVERIFY2(store().hasPending(), qPrintable(when()));
            QVERIFY2(!store().errorMessage(), qPrintable(store().errorMessageText()));
            const qsizetype from = sim->requests().size();
            const qsizetype saved = sim->savedEntries().size();
            endOutage();
            QVERIFY(passUntil([&] { return keptSent(); }, pollSpan, "the kept press sent"));
            checkKeptSent(from, saved);
            break;
        }
        case Act::drops:
            // The client may send a request again on a fresh connection, so a drop
            // need not show; the scripts must be used up, and the store carry on.
            sim->scriptNext(statusPath, Scripted::drop(), 2);
            QVERIFY(passUntil([&] { return sim->pendingScripts(statusPath) == 0; }, 181,
                              "use of the drops"));
            QVERIFY(passUntil([&] { return !store().errorMessage(); }, 3 * pollSpan, "recovery"));
            break;
        case Act::timeout: {
            // The client's time limits run on the real clock: short ones for this
            // request, the usual ones after it.
            store().client().setTimeouts({300ms, 1000ms});
            sim->scriptNext(statusPath, Scripted::hang());
            QVERIFY(passUntil([&] { return store().errorMessage().has_value(); }, pollSpan,
                              "the time-out"));
            store().client().setTimeouts({});
            QVERIFY(passUntil([&] { return !store().errorMessage(); }, pollSpan, "recovery"));
            break;
        }
        case Act::revoke:
            sim->setToken(QString());
            QVERIFY(passUntil([&] { return store().errorMessage().has_value(); }, pollSpan,
                              "the refusal"));
            QVERIFY(store().hasToken());
            break;
        case Act::revokeEnds:
            sim->setToken(acceptedToken);
            QVERIFY(passUntil([&] { return !store().errorMessage(); }, pollSpan, "recovery"));
            break;
        case Act::replaceToken:
            acceptedToken = newToken;
            sim->setToken(acceptedToken);
            QVERIFY(passUntil([&] { return store().errorMessage().has_value(); }, pollSpan,
                              "the refusal"));
            break;
        case Act::enterToken:
            QVERIFY(await(store().setToken(acceptedToken)));
            QVERIFY(!store().errorMessage());
            break;
        case Act::limit:
            options().setValue(Prefs::overtimeHours, event.hours);
            break;
        case Act::openMenu:
            openMenu();
            break;
        case Act::replug:
            replug();
            break;
        }
    }

    // Brings the app to rest and measures it. The simulator's kept-alive
    // connections are closed first, so the client holds exactly the one the
    // following refresh opens.
    Snapshot quiesce() {
        // A poll's last request may still be under way: a whole refresh after it
        // lets it end before its connection goes.
        await(store().refresh());
        if (!waitUntil([&] { return simIdle(); }, "the service's answers"))
            return {};
        qDeleteAll(sim->findChildren<SimConnection*>(Qt::FindDirectChildrenOnly));
        if (!waitUntil([&] { return openConnectionsTo(sim->port()) == 0; },
                       "the client to close its connections", 15000, 5))
            return {};
        await(store().refresh());
        if (!waitUntil([&] { return stepsDone == sinceBoot && simIdle(); }, "rest"))
            return {};
        drainPad();
        // The test's own records of the traffic would grow all week.
        sim->clearRequests();
        sim->clearSavedEntries();
        Snapshot now;
        // Objects of the network and bus threads go on their own loops: read until
        // two readings agree.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const Snapshot next{liveObjects.load(), heapInUse(), openDescriptors()};
            if (i > 0 && next.objects == now.objects && next.descriptors == now.descriptors) {
                now = next;
                break;
            }
            now = next;
            QTest::qSleep(10);
        }
        now.classes = liveClasses();
        now.descriptorKinds = descriptorKinds();
        // Qt's thread pools start a thread when all of theirs are busy (more often on a
        // loaded machine) and let it go after half a minute of real time, which the
        // week's clock hardly spends: bounded by the pool's size, not a leak. Each holds
        // its event dispatcher and that dispatcher's wake-up descriptor; count them apart.
        const int poolThreads = now.classes.value(QStringLiteral("QThreadPoolThread"));
        now.objects -= 2 * poolThreads;
        now.descriptors -= poolThreads;
        for (auto it = now.descriptorKinds.begin(); it != now.descriptorKinds.end(); ++it) {
            if (it.key().endsWith(QLatin1String("anon_inode"))) {
                it.value() -= poolThreads;
                break;
            }
        }
        now.classes.remove(QStringLiteral("QThreadPoolThread"));
        if (poolThreads > 0)
            now.classes[QStringLiteral("QEventDispatcherGlib")] -= poolThreads;
        return now;
    }

    void runDay(const Day& day, QMap<QDate, Snapshot>& snapshots) {
        const auto at = [&](QTime t) { return QDateTime(day.date, t, Qt::LocalTime); };
        // A service down past the evening is back by morning; what waited for it goes
        // out after the wake.
        const bool keptOvernight = kept.has_value();
        const qsizetype from = sim->requests().size();
        const qsizetype saved = sim->savedEntries().size();
        if (keptOvernight)
            endOutage();
        QVERIFY(suspendUntil(at(day.wake)));
        QVERIFY(store().padConnected());
        if (keptOvernight) {
            sendKeptOfTheDayBefore(from, saved);
            if (QTest::currentTestFailed())
                return;
        }

        QList<Event> timeline = day.events;
        for (const Event& event : day.events) {
            if (event.act == Act::outage)
                timeline.append({event.until, Act::outageEnds});
            else if ((event.act == Act::offlineStart || event.act == Act::offlineStop) &&
                     event.until.isValid())
                timeline.append({event.until, Act::offlineEnds});
            else if (event.act == Act::revoke)
                timeline.append({event.until, Act::revokeEnds});
        }
        // The replugs spread evenly over the waking hours.
        const int span = day.wake.secsTo(day.evening);
        for (int i = 1; i <= day.padCycles; ++i)
            timeline.append({day.wake.addSecs(span * i / (day.padCycles + 1)), Act::replug});
        std::stable_sort(timeline.begin(), timeline.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });

        for (const Event& event : std::as_const(timeline)) {
            QVERIFY(passTo(at(event.at)));
            perform(event, day);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(passTo(at(day.evening)));
        QVERIFY2(!store().errorMessage(), qPrintable(when()));
        QVERIFY(store().padConnected());
        const Snapshot snapshot = quiesce();
        qInfo("%s: %lld objects, %lld bytes in use, %d descriptors, %lld reminders so far",
              qPrintable(when()), snapshot.objects, snapshot.heap, snapshot.descriptors,
              static_cast<long long>(reminders().size()));
        if (!snapshots.isEmpty())
            qInfo("  changed since the day before: objects %s; descriptors %s",
                  qPrintable(changes(snapshots.last().classes, snapshot.classes)),
                  qPrintable(changes(snapshots.last().descriptorKinds, snapshot.descriptorKinds)));
        // Only the last day's details are kept, so what the test itself holds is the
        // same at every measurement.
        if (!snapshots.isEmpty()) {
            snapshots.last().classes.clear();
            snapshots.last().descriptorKinds.clear();
        }
        snapshots.insert(day.date, snapshot);
    }

    QList<NotificationServer::Notification> reminders(qsizetype from = 0, qsizetype to = -1) const {
        const auto& all = server->received();
        QList<NotificationServer::Notification> found;
        for (qsizetype i = from; i < (to < 0 ? all.size() : to); ++i) {
            if (all[i].summary == overtimeTitle)
                found << all[i];
        }
        return found;
    }

private slots:
    void initTestCase() {
        countObjects();
        // This test plays logind and the notification server on the session bus, and
        // a tray watcher on a bus of its own.
        QVERIFY(QDBusConnection::sessionBus().registerService(
            QStringLiteral("org.freedesktop.login1")));
        server = std::make_unique<NotificationServer>();
        QVERIFY(server->isRegistered());
        trayBus = std::make_unique<PrivateBus>();
        QVERIFY(trayBus->isRunning());
        watcher = std::make_unique<TrayWatcher>(trayBus->connect(QStringLiteral("watcher")));
        QVERIFY(watcher->start());
        sleep = std::make_unique<SleepMonitor>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("monitor")));
        QVERIFY(sleep->isListening());
        connect(sleep.get(), &SleepMonitor::woke, this, [this] { ++wakes; });

        // The Sunday evening before: the app is launched with the pad plugged in.
        time = std::make_unique<ManualTimeSource>(
            QDateTime(QDate(2026, 12, 13), QTime(18, 0), Qt::LocalTime));
        sim = std::make_unique<TimebutlerSim>();
        QVERIFY(sim->listen());
        acceptedToken = token;
        sim->setToken(acceptedToken);
        sim->setNowFunction([t = time.get()] { return t->now().toMSecsSinceEpoch(); });
        connect(sim.get(), &TimebutlerSim::requestReceived, this,
                [this](const TimebutlerSim::RecordedRequest& request) {
                    ++received;
                    if (request.path.endsWith(statusPath))
                        ++statusSeen;
                });
        connect(sim.get(), &TimebutlerSim::requestAnswered, this, [this] { ++answered; });
        connect(sim.get(), &TimebutlerSim::requestUnanswered, this, [this] { ++unanswered; });

        defaults = std::make_unique<TempDefaults>();
        notifications = std::make_unique<Notifications>(QDBusConnection::sessionBus(),
                                                        QStringLiteral("app.tiklo.Tiklo"));
        padDir = std::make_unique<QTemporaryDir>();
        QVERIFY(padDir->isValid());
        padClock = std::make_unique<ManualPadClock>();
        PadSession::Config padConfig;
        padConfig.directory = padDir->path();
        padConfig.clock = padClock.get();
        padConfig.recognised = [] { return QSet<QString>(); };
        stateDir = std::make_unique<QTemporaryDir>();
        QVERIFY(stateDir->isValid());
        pendingPath = stateDir->filePath(QStringLiteral("pending.json"));
        ClockStore::Services services =
            ClockStore::Services::make(sim->baseUrl(), *time, options(), keychain, sleep.get());
        services.pendingPath = pendingPath;
        controller = std::make_unique<AppController>(options(), std::move(services), *notifications,
                                                     padConfig);
        controller->setTrayBus(trayBus->connection());
        dialog = std::make_unique<DialogDriver>(controller->dialogs());
        auto* link = controller->findChild<PadLink*>();
        QVERIFY(link);
        connect(link, &PadLink::stepFinished, this, [this] { ++stepsDone; });

        pad = std::make_unique<PtyPad>(padDir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(pad->isValid());
        QVERIFY(pad->say(hello));
        QVERIFY(await(keychain.save(token)));
        await(controller->launch());
        QVERIFY(waitUntil([&] { return store().userName().has_value(); }, "the first refresh"));
        QVERIFY(passUntil([&] { return store().padConnected(); }, 10, "the pad"));

        QVERIFY(controller->statusItem());
        QVERIFY(waitUntil(
            [&] { return controller->statusItem()->tray() == QLatin1String("status-notifier"); },
            "the tray"));
        QVERIFY(waitUntil([&] { return watcher->itemServices().size() == 1; }, "the watcher"));
        host = std::make_unique<TrayHost>(trayBus->connect(QStringLiteral("host")),
                                          watcher->itemServices().first());
        host->setMenuPath(controller->statusItem()->dbusMenu()->objectPath());

        // The managers are no one's children: found among the live objects.
        {
            const std::lock_guard lock(liveMutex);
            for (QObject* object : liveSet) {
                auto* manager = qobject_cast<QNetworkAccessManager*>(object);
                if (manager && manager->thread() == thread())
                    managers << manager;
            }
        }
        QVERIFY(!managers.isEmpty());
    }

    void cleanupTestCase() {
        host.reset();
        if (controller) {
            if (QQuickWindow* panel = controller->dialogs().openPanel())
                panel->close();
            (void)QTest::qWaitFor([this] { return !controller->inClockFlow(); }, 5000);
        }
        dialog.reset();
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pad.reset();
        padClock.reset();
        padDir.reset();
        stateDir.reset();
        notifications.reset();
        defaults.reset();
        sim.reset();
        time.reset();
        sleep.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("monitor"));
        watcher.reset();
        trayBus.reset();
        server.reset();
        await(keychain.remove());
    }

    void aWeekOfWork() {
        // Warm-up: one short session through the stop dialog, so what is made once
        // (the dialog's QML, the first connections) is there before the baseline.
        // The client keeps up to six connections to the service, each made on the
        // first request that finds the others busy; all six are made here, where
        // overlapping requests later in the week would make them one by one.
        sim->setResponseDelay(200);
        for (int i = 0; i < 8; ++i)
            store().refresh();
        QVERIFY(
            waitUntil([&] { return sim->connectionCount() >= 6 && simIdle(); }, "six connections"));
        sim->setResponseDelay(0);
        QVERIFY(passTo(time->now().addSecs(120)));
        start(false);
        QVERIFY(passTo(time->now().addSecs(300)));
        stopThroughTheDialog();
        QVERIFY(passTo(time->now().addSecs(120)));
        QVERIFY(!QTest::currentTestFailed());
        const Snapshot baseline = quiesce();

        QMap<QDate, Snapshot> snapshots;
        const QList<Day> days = week();
        const auto evening = [](const Day& d) { return QDateTime(d.date, d.evening); };
        for (const Day& day : days) {
            runDay(day, snapshots);
            if (QTest::currentTestFailed())
                return;
        }

        // Sunday afternoon: a last session, paused, is the state the week ends in.
        const Day& sunday = days.last();
        QVERIFY(passTo(evening(sunday).addSecs(5 * 60)));
        start(false);
        QVERIFY(passTo(evening(sunday).addSecs(20 * 60)));
        controller->pause();
        QVERIFY(waitUntil([&] { return settled(ClockState::paused); }, "the last pause"));
        QVERIFY(passTo(evening(sunday).addSecs(30 * 60)));
        const Snapshot end = quiesce();

        // The app agrees with the service.
        QCOMPARE(store().state(), ClockState::paused);
        QCOMPARE(stateOf(sim->clockState()), store().state());
        QCOMPARE(store().startedAt()->toMSecsSinceEpoch(),
                 sim->clockStatus().value("startTimestamp").toInteger());
        QVERIFY(!store().errorMessage());
        QVERIFY(store().hasToken());
        QCOMPARE(store().fetchedAt(), time->now());

        // The tray shows that state to the panel.
        QCOMPARE(controller->statusItem()->symbol(), StatusMenu::symbolName(store()));
        QCOMPARE(host->itemProperty(QStringLiteral("XAyatanaLabel"))->toString(),
                 StatusMenu::title(store(), options()));
        const auto tip = host->toolTip();
        QVERIFY(tip);
        QCOMPARE(tip->description, StatusMenu::toolTipDetail(store()));

        // The pad came back every time and is sent the current lines.
        QCOMPARE(padCycles, 100);
        QVERIFY(store().padConnected());
        if ((sinceBoot + 1) % 60 == 0)
            QVERIFY(tick()); // the next second is not a poll's
        drainPad();
        QVERIFY(tick());
        QVERIFY(waitUntil([&] { return stepsDone == sinceBoot; }, "the pad link"));
        QCOMPARE(QString::fromUtf8(pad->received()),
                 PadLines::statusLine(store()) + u'\n' + PadLines::overtimeLine(options()) + u'\n');

        // One reminder per session that passed the limit, naming its start; none for
        // the others.
        QCOMPARE(sessions.size(), 8);
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            const Session& session = sessions[i];
            const qsizetype to = i + 1 < sessions.size() ? sessions[i + 1].firstNotification : -1;
            const auto posted = reminders(session.firstNotification, to);
            const QString name = session.start.toString(QStringLiteral("ddd HH:mm"));
            QStringList bodies;
            for (const auto& reminder : posted)
                bodies << reminder.body;
            QVERIFY2(posted.size() == (session.overtime ? 1 : 0),
                     qPrintable(name + QStringLiteral(": ") + QString::number(posted.size()) +
                                QStringLiteral(" reminders: ") +
                                bodies.join(QStringLiteral(" | "))));
            for (const auto& reminder : posted)
                QVERIFY2(reminder.body.contains(QStringLiteral(" since ") +
                                                Fmt::clockTime(session.start)),
                         qPrintable(reminder.body));
        }

        // Nothing leaks: descriptors against the warm-up, objects and heap between
        // Tuesday evening and Sunday evening.
        QVERIFY2(end.descriptors == baseline.descriptors,
                 qPrintable(QStringLiteral("%1 descriptors after the warm-up, %2 at the end: %3")
                                .arg(baseline.descriptors)
                                .arg(end.descriptors)
                                .arg(changes(baseline.descriptorKinds, end.descriptorKinds))));
        const Snapshot tuesday = snapshots.value(days[1].date);
        const Snapshot sundayEvening = snapshots.value(days[6].date);
        QVERIFY2(sundayEvening.objects == tuesday.objects,
                 qPrintable(QStringLiteral("%1 objects on Tuesday, %2 on Sunday (the classes "
                                           "that changed are logged day by day)")
                                .arg(tuesday.objects)
                                .arg(sundayEvening.objects)));
        QVERIFY2(sundayEvening.heap - tuesday.heap <= heapTolerance,
                 qPrintable(QStringLiteral("the heap grew by %1 bytes")
                                .arg(sundayEvening.heap - tuesday.heap)));
    }
};

QTEST_MAIN(TestSimulatedWeek)
#include "tst_simulated_week.moc"
