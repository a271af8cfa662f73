// What the standard floating timer shows in every state of a real store against the
// simulator, and that it tells the view only what really changed.
#include "../design/Contrast.h"
#include "StoreFixture.h"
#include "clock/Prefs.h"
#include "design/Wemba.h"
#include "floating/FloatingTimerModel.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Controls = FloatingTimerModel::Controls;
using Scripted = TimebutlerSim::Scripted;

namespace {

// The situations the tests put the store in; arrange() turns each one into calls on it. A value
// added here needs its own case there: without one the switch is passed by and the store stays as
// init() booted it. A scene in which nothing moves from second to second also belongs in the
// `still` list of eachPropertyTellsOnlyItsOwnChange() if it is used there.
enum class Scene {
    NoToken,
    NoTokenErrorNotice,
    IdleKnown,
    IdleUnknown,
    IdleStartAtTerminal,
    IdleBusy,
    Running,
    RunningNoStart,
    RunningTerminalOnly,
    Paused,
    Waiting,
    Unknown,
    ErrorWhileRunning,
    Notice,
    ErrorNotice,
    Overtime,
    OvertimeAtLimit,
    NoticeOverOvertime,
    ErrorNoticeOverOvertime,
    ErrorOverOvertime,
};

const QString drag = QStringLiteral("Drag to move · right-click for options");
// The message of the scripted 503 answer. The tables expect it word for word twice, as the second
// line and as the tool tip.
const QString outage = QStringLiteral("Timebutler is down for maintenance");

// The local wall clock of every scene, and the start of its session.
QDateTime nineThirty() {
    return QDateTime(QDate(2026, 3, 10), QTime(9, 30));
}
QDateTime fiveAfterEight() {
    return QDateTime(QDate(2026, 3, 10), QTime(8, 5));
}

// A status reply for a running clock. `worked` is what the big time shows, whatever the span since
// `start`: the scenes start at 08:05, 85 minutes before 09:30, and yet report 5025 seconds,
// 1:23:45. Without `start` its key is left out altogether. `extra` is pasted in as it stands, so
// it must begin with its own comma.
QByteArray running(qint64 worked, std::optional<qint64> start, const QString& extra = {}) {
    QString body = QStringLiteral(R"({"status":"running","workTimeElapsedSeconds":%1)").arg(worked);
    if (start)
        body += QStringLiteral(R"(,"startTimestamp":%1)").arg(*start);
    // The brace that closes the object comes last, after the optional parts; running(5025,
    // std::nullopt) gives {"status":"running","workTimeElapsedSeconds":5025}.
    return (body + extra + u'}').toUtf8();
}

// A status reply during a break. The units differ: `start` and `pause` are milliseconds since
// 1970, `worked` and `ongoing` are seconds. A caller has to keep `ongoing` in step with the
// distance from `pause` to the present.
QByteArray paused(qint64 start, qint64 pause, qint64 worked, qint64 ongoing) {
    return QStringLiteral(R"({"status":"paused","startTimestamp":%1,"pauseTimestamp":%2,)"
                          R"("workTimeElapsedSeconds":%3,"breakElapsedSeconds":%4})")
        .arg(start)
        .arg(pause)
        .arg(worked)
        .arg(ongoing)
        .toUtf8();
}

// One button as a line that reads well in a failed comparison.
QString describe(const QVariant& button) {
    const QVariantMap map = button.toMap();
    const QMetaEnum icons = QMetaEnum::fromType<Wemba::IconKind>();
    QStringList keys = map.keys();
    keys.sort();
    // The keys are checked before the values, because value() on a missing key gives an empty
    // QVariant, which would read as disabled, ghost or an empty text and hide the mistake. The
    // list is in sorted order, as the comparison needs.
    const QStringList expectedKeys{"action", "enabled", "icon", "primary", "toolTip"};
    if (keys != expectedKeys)
        return QStringLiteral("keys: ") + keys.join(u',');
    // The strings go in through a single arg() call, which fills the markers in one pass, so a
    // percent sign inside a tool tip cannot be taken for a marker.
    return QStringLiteral("%1 '%2' %3 %4 %5")
        .arg(QString::fromLatin1(icons.valueToKey(map.value("icon").toInt())),
             map.value("toolTip").toString(),
             map.value("primary").toBool() ? QStringLiteral("primary") : QStringLiteral("ghost"),
             map.value("enabled").toBool() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
             map.value("action").toString());
}

// The lines keep the order in which the model gives its buttons, which makes that order part of
// the comparisons.
QStringList describe(const QVariantList& buttons) {
    QStringList out;
    for (const QVariant& b : buttons) {
        // Types are looked at before the content, since toMap() and toInt() convert silently: an
        // icon given as the text "3" would otherwise pass for the number 3.
        if (b.typeId() != QMetaType::QVariantMap)
            out << QStringLiteral("not a map");
        else if (b.toMap().value("icon").typeId() != QMetaType::Int)
            out << QStringLiteral("icon not an int");
        else
            out << describe(b);
    }
    return out;
}

// Which of the model's signals fired since the last look, each with its count
// when more than once.
class Spies {
public:
    // take() reports the names in the order of this list, not in the order the signals were
    // emitted, so the expected lists in the tests must follow it too. The spies count from
    // construction on; what the model announced earlier is not seen.
    explicit Spies(FloatingTimerModel& m)
        : m_spies{
              {"store", new QSignalSpy(&m, &FloatingTimerModel::storeChanged)},
              {"bigTime", new QSignalSpy(&m, &FloatingTimerModel::bigTimeChanged)},
              {"bigTimeColour", new QSignalSpy(&m, &FloatingTimerModel::bigTimeColourChanged)},
              {"showsPill", new QSignalSpy(&m, &FloatingTimerModel::showsPillChanged)},
              {"pillText", new QSignalSpy(&m, &FloatingTimerModel::pillTextChanged)},
              {"dotColour", new QSignalSpy(&m, &FloatingTimerModel::dotColourChanged)},
              {"dotIsRing", new QSignalSpy(&m, &FloatingTimerModel::dotIsRingChanged)},
              {"secondaryText", new QSignalSpy(&m, &FloatingTimerModel::secondaryTextChanged)},
              {"secondaryColour", new QSignalSpy(&m, &FloatingTimerModel::secondaryColourChanged)},
              {"controls", new QSignalSpy(&m, &FloatingTimerModel::controlsChanged)},
              {"buttons", new QSignalSpy(&m, &FloatingTimerModel::buttonsChanged)},
              {"toolTip", new QSignalSpy(&m, &FloatingTimerModel::toolTipChanged)}} {}
    // The spies are owned here through plain pointers, because a QSignalSpy can be neither copied
    // nor moved into the vector. The tests declare their Spies after the model, so the spies go
    // before the object they listen to.
    ~Spies() {
        for (auto& [name, spy] : m_spies)
            delete spy;
    }
    // Reading also resets the counts, so some tests call this just to drop signals they don't care
    // about. A property announced twice gives an entry such as "bigTime x2", which fails a
    // comparison with plain "bigTime".
    QStringList take() {
        QStringList fired;
        for (auto& [name, spy] : m_spies) {
            if (spy->count() == 1)
                fired << QString::fromLatin1(name);
            else if (spy->count() > 1)
                fired << QStringLiteral("%1 x%2").arg(QLatin1String(name)).arg(spy->count());
            spy->clear();
        }
        return fired;
    }

private:
    std::vector<std::pair<const char*, QSignalSpy*>> m_spies;
};

} // namespace

// Lets a Scene travel in the QVariant behind a test table's column. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scene)

class TestFloatingTimerModel : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreFixture> f;
    ClockStore& store() { return *f->store; }
    UserDefaults& defaults() { return f->defaults->defaults(); }
    // ms since 1970 of a local time of the scenes' day.
    static qint64 at(const QDateTime& local) { return local.toMSecsSinceEpoch(); }

    // Brings the store into `scene`; a command left in flight is returned to be
    // awaited after the checks.
    std::optional<QCoro::Task<>> arrange(Scene scene) {
        const qint64 start = at(fiveAfterEight());
        const qint64 worked = 5025; // 1:23:45
        // This is 00:30, nine hours before the scenes' now, so that a session with more than eight
        // hours of work fits between its start and 09:30.
        const qint64 early = at(nineThirty().addSecs(-9 * 3600));
        switch (scene) {
        case Scene::NoToken:
            store().removeToken();
            break;
        case Scene::NoTokenErrorNotice:
            store().removeToken();
            store().flash(QStringLiteral("Token invalid or revoked"), true);
            break;
        case Scene::IdleKnown:
            // The day's total is given to the simulator before the idle status is applied, so it
            // is in place by then. 452 minutes are the 7:32 of the tables.
            f->sim->setWorkSummary(QJsonObject{{"workedMinutes", 452}});
            f->applyStatus(R"({"status":"idle"})");
            break;
        case Scene::IdleUnknown:
            // With an empty summary the day's total stays unknown, and the big time falls back to
            // 0:00.
            f->sim->setWorkSummary(QJsonObject{});
            f->applyStatus(R"({"status":"idle"})");
            break;
        case Scene::IdleStartAtTerminal:
            f->sim->setWorkSummary(QJsonObject{{"workedMinutes", 452}});
            f->applyStatus(R"({"status":"idle","startOnlyOnTerminal":true})");
            break;
        case Scene::IdleBusy:
            f->sim->setWorkSummary(QJsonObject{{"workedMinutes", 452}});
            f->applyStatus(R"({"status":"idle"})");
            // The answer has to be scripted before start() is called, because the request goes out
            // from there. The task is handed back unfinished: awaiting it here would end the busy
            // state that the scene is about.
            f->sim->scriptNext(QStringLiteral("time-clock/start"), Scripted::live(100));
            return store().start();
        case Scene::Running:
            f->applyStatus(running(worked, start));
            break;
        case Scene::RunningNoStart:
            f->applyStatus(running(worked, std::nullopt));
            break;
        case Scene::RunningTerminalOnly:
            f->applyStatus(running(worked, start,
                                   QStringLiteral(R"(,"pauseOnlyOnTerminal":true,)"
                                                  R"("stopOnlyOnTerminal":true)")));
            break;
        case Scene::Paused:
            // The pause began at 09:17:26, which is 754 seconds before 09:30 and reads 0:12:34.
            f->applyStatus(paused(start, at(nineThirty().addSecs(-754)), worked, 754));
            break;
        case Scene::Waiting:
            f->applyStatus(R"({"status":"waiting","waitSeconds":30})");
            break;
        case Scene::Unknown:
            f->applyStatus(R"({"status":"maintenance"})");
            break;
        case Scene::ErrorWhileRunning:
            f->applyStatus(running(worked, start));
            // The first status brings the session in, then the refresh meets a 503. Awaiting it
            // makes sure the error has reached the store before the checks, while the session
            // stays on show.
            f->sim->scriptNext(QStringLiteral("time-clock/status"), Scripted::message(503, outage));
            await(store().refresh());
            break;
        case Scene::Notice:
            f->applyStatus(R"({"status":"idle"})");
            store().flash(QStringLiteral("Saved · 1:00 h"), false);
            break;
        case Scene::ErrorNotice:
            f->applyStatus(running(worked, start));
            // This is a notice and not a failed request. Both turn the dot red, but the table
            // expects the drag hint to stay in the tool tip here, where the failed refresh puts
            // its own message.
            store().flash(QStringLiteral("Can't reach Timebutler"), true);
            break;
        case Scene::Overtime:
            f->applyStatus(running(8 * 3600 + 25 * 60 + 7, early));
            break;
        case Scene::OvertimeAtLimit:
            // Exactly eight hours: the limit itself already counts as overtime and shows as +0:00.
            f->applyStatus(running(8 * 3600, early));
            break;
        case Scene::NoticeOverOvertime:
            f->applyStatus(running(8 * 3600 + 25 * 60 + 7, early));
            store().flash(QStringLiteral("Paused elsewhere"), false);
            break;
        case Scene::ErrorNoticeOverOvertime:
            f->applyStatus(running(8 * 3600 + 25 * 60 + 7, early));
            store().flash(QStringLiteral("Can't reach Timebutler"), true);
            break;
        case Scene::ErrorOverOvertime:
            f->applyStatus(running(8 * 3600 + 25 * 60 + 7, early));
            f->sim->scriptNext(QStringLiteral("time-clock/status"), Scripted::message(503, outage));
            await(store().refresh());
            break;
        }
        // Every scene but IdleBusy ends here with nothing left to await, so a test that doesn't
        // use that one can ignore the result.
        return std::nullopt;
    }

    // The model hands out colours as names; this finds the colour behind a name for the light or
    // dark look. A name that the palette lacks gives an invalid QColor.
    static QColor paletteColour(const QString& name, Wemba::Appearance look) {
        for (const Wemba::NamedPair& entry : Wemba::palette())
            if (name == QLatin1String(entry.name))
                return entry.pair().resolve(look);
        return {};
    }

    // These are the values of the "no token" row in shows_data(): a model without a store must
    // look just like one whose store has no token. A failed check returns from this helper alone;
    // the calling test carries on, though it still counts as failed.
    void verifyNoTokenLook(const FloatingTimerModel& model) {
        QCOMPARE(model.bigTime(), QStringLiteral("Tiklo"));
        QCOMPARE(model.bigTimeColour(), QStringLiteral("wmMute"));
        QVERIFY(!model.showsPill());
        QCOMPARE(model.dotColour(), QStringLiteral("wmLine2"));
        QVERIFY(model.dotIsRing());
        QCOMPARE(model.secondaryText(), QStringLiteral("Add your Timebutler token"));
        QCOMPARE(model.secondaryColour(), QStringLiteral("wmMute"));
        QCOMPARE(model.controls(), Controls::SetUp);
        QVERIFY(model.buttons().isEmpty());
        QCOMPARE(model.toolTip(), drag);
    }

private slots:
    // Runs before each test function and each row of its table, so no scene sees what another one
    // left in the store or the defaults.
    void init() {
        // The process id keeps the names of two runs at the same time apart.
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-floating-timer-") +
                                           QString::number(QCoreApplication::applicationPid()));
        Prefs::registerDefaults(defaults()); // overtime after 8 hours
        // The clock is set before boot(), so the store starts out on the scenes' time instead of
        // being moved there afterwards.
        f->time->setNow(nineThirty());
        f->boot();
    }
    // The models are locals of the tests and are gone by now, so no store is taken from under one
    // here. withoutAStoreItLooksUnset() tries that case on purpose.
    void cleanup() { f.reset(); }

    // Each row pins the whole look of a scene, so a change to one property's rule can't slip by in
    // another. Read together they give the precedence: a notice or an error takes the second line
    // from the state's text and hides the overtime pill. An error also turns the dot red, while a
    // plain notice leaves the dot as the state has it.
    void shows_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QString>("bigTime");
        QTest::addColumn<QString>("bigTimeColour");
        QTest::addColumn<QString>("pill"); // empty: no pill
        QTest::addColumn<QString>("dot");  // "ring" or a filled colour
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("secondaryColour");
        QTest::addColumn<Controls>("controls");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("toolTip");

        const QString mute = "wmMute", ink = "wmInk", ink2 = "wmInk2", errFg = "wmErrFg";
        const QString ring = "ring", danger = "wmDanger", stylo = "wmStylo";
        const QString since = "Working since 08:05";
        const QStringList start{"Play 'Start' primary enabled start"};
        const QStringList runningButtons{"Pause 'Pause' primary enabled pause",
                                         "Stop 'Stop and save' ghost enabled stop"};

        QTest::newRow("no token") << Scene::NoToken << "Tiklo" << mute << "" << ring
                                  << "Add your Timebutler token" << mute << Controls::SetUp
                                  << QStringList() << drag;
        QTest::newRow("no token, error notice")
            << Scene::NoTokenErrorNotice << "Tiklo" << mute << "" << danger
            << "Token invalid or revoked" << errFg << Controls::SetUp << QStringList() << drag;
        QTest::newRow("idle, saved today")
            << Scene::IdleKnown << "7:32" << mute << "" << ring << "Clocked out · saved today"
            << mute << Controls::Buttons << start << drag;
        QTest::newRow("idle, nothing known of today")
            << Scene::IdleUnknown << "0:00" << mute << "" << ring << "Clocked out" << mute
            << Controls::Buttons << start << drag;
        // A command allowed only at the terminal keeps its button, tool tip and action; just
        // `enabled` turns false.
        QTest::newRow("idle, start only at the terminal")
            << Scene::IdleStartAtTerminal << "7:32" << mute << "" << ring
            << "Clocked out · saved today" << mute << Controls::Buttons
            << QStringList{"Play 'Start' primary disabled start"} << drag;
        QTest::newRow("idle, starting")
            << Scene::IdleBusy << "7:32" << mute << "" << ring << "Clocked out · saved today"
            << mute << Controls::Busy << QStringList() << drag;
        QTest::newRow("running") << Scene::Running << "1:23:45" << ink << "" << stylo << since
                                 << mute << Controls::Buttons << runningButtons << drag;
        QTest::newRow("running, no start")
            << Scene::RunningNoStart << "1:23:45" << ink << "" << stylo << "Working" << mute
            << Controls::Buttons << runningButtons << drag;
        QTest::newRow("running, pause and stop only at the terminal")
            << Scene::RunningTerminalOnly << "1:23:45" << ink << "" << stylo << since << mute
            << Controls::Buttons
            << QStringList{"Pause 'Pause' primary disabled pause",
                           "Stop 'Stop and save' ghost disabled stop"}
            << drag;
        QTest::newRow("paused") << Scene::Paused << "1:23:45" << ink << ""
                                << "wmMute"
                                << "Break · 0:12:34" << mute << Controls::Buttons
                                << QStringList{"Play 'Resume' primary enabled resume",
                                               "Stop 'Stop and save' ghost enabled stop"}
                                << drag;
        QTest::newRow("waiting") << Scene::Waiting << "Starting…" << ink << "" << stylo
                                 << "Waiting period" << mute << Controls::Buttons
                                 << QStringList{"Close 'Stop' ghost enabled stop"} << drag;
        QTest::newRow("unknown") << Scene::Unknown << "–:––" << mute << "" << ring << "Connecting…"
                                 << mute << Controls::Buttons
                                 << QStringList{"Restore 'Retry' ghost enabled refresh"} << drag;
        QTest::newRow("error while running")
            << Scene::ErrorWhileRunning << "1:23:45" << ink << "" << danger << outage << errFg
            << Controls::Buttons << runningButtons << outage;
        QTest::newRow("notice") << Scene::Notice << "0:00" << mute << "" << ring << "Saved · 1:00 h"
                                << ink2 << Controls::Buttons << start << drag;
        QTest::newRow("error notice")
            << Scene::ErrorNotice << "1:23:45" << ink << "" << danger << "Can't reach Timebutler"
            << errFg << Controls::Buttons << runningButtons << drag;
        // 30307 seconds of work less the eight hours leave 1507, which is 25 minutes and 7
        // seconds; the pill drops the seconds.
        QTest::newRow("overtime") << Scene::Overtime << "8:25:07" << ink << "Overtime +0:25"
                                  << stylo << "Working since 00:30" << mute << Controls::Buttons
                                  << runningButtons << drag;
        QTest::newRow("overtime, right at the limit")
            << Scene::OvertimeAtLimit << "8:00:00" << ink << "Overtime +0:00" << stylo
            << "Working since 00:30" << mute << Controls::Buttons << runningButtons << drag;
        QTest::newRow("a notice wins over the pill")
            << Scene::NoticeOverOvertime << "8:25:07" << ink << "" << stylo << "Paused elsewhere"
            << ink2 << Controls::Buttons << runningButtons << drag;
        QTest::newRow("an error notice wins over the pill")
            << Scene::ErrorNoticeOverOvertime << "8:25:07" << ink << "" << danger
            << "Can't reach Timebutler" << errFg << Controls::Buttons << runningButtons << drag;
        QTest::newRow("an error wins over the pill")
            << Scene::ErrorOverOvertime << "8:25:07" << ink << "" << danger << outage << errFg
            << Controls::Buttons << runningButtons << outage;
    }

    void shows() {
        QFETCH(Scene, scene);
        QFETCH(QString, bigTime);
        QFETCH(QString, bigTimeColour);
        QFETCH(QString, pill);
        QFETCH(QString, dot);
        QFETCH(QString, secondary);
        QFETCH(QString, secondaryColour);
        QFETCH(Controls, controls);
        QFETCH(QStringList, buttons);
        QFETCH(QString, toolTip);

        FloatingTimerModel model;
        // The model is attached before the scene is arranged, so the values compared below have
        // come in through the store's changes and not from a first look at a finished state.
        model.setStore(&store());
        std::optional<QCoro::Task<>> inFlight = arrange(scene);

        QCOMPARE(model.bigTime(), bigTime);
        QCOMPARE(model.bigTimeColour(), bigTimeColour);
        // An empty pill cell stands for two checks: the pill is hidden and its text is empty as
        // well, so no old text lingers behind it.
        QCOMPARE(model.showsPill(), !pill.isEmpty());
        QCOMPARE(model.pillText(), pill);
        QCOMPARE(model.dotIsRing(), dot == QStringLiteral("ring"));
        // A ring has one fixed colour, wmLine2, which is why the single word "ring" in the table
        // settles both dot properties.
        QCOMPARE(model.dotColour(),
                 dot == QStringLiteral("ring") ? QStringLiteral("wmLine2") : dot);
        // A filled dot tells the state: it shows on the card, light and dark (3:1, as
        // for any part of a control that carries meaning).
        if (!model.dotIsRing()) {
            for (Wemba::Appearance look : {Wemba::Appearance::Light, Wemba::Appearance::Dark}) {
                const QColor card = Wemba::surface().resolve(look);
                // The colour is laid over the card before it is measured, so a partly transparent
                // one is judged as it is seen.
                const QColor seen = over(paletteColour(model.dotColour(), look), card);
                QVERIFY2(contrastRatio(seen, card) >= 3,
                         qPrintable(model.dotColour() + " " + seen.name()));
            }
        }
        QCOMPARE(model.secondaryText(), secondary);
        QCOMPARE(model.secondaryColour(), secondaryColour);
        QCOMPARE(model.controls(), controls);
        QCOMPARE(describe(model.buttons()), buttons);
        QCOMPARE(model.toolTip(), toolTip);

        // The IdleBusy scene alone gets here. Finishing the command now keeps it from outliving
        // the test's store, and its end has to bring the buttons back.
        if (inFlight) {
            await(std::move(*inFlight));
            QCOMPARE(model.controls(), Controls::Buttons);
        }
    }

    // Per second only what moves is announced; nothing at all when nothing does.
    void aTickAnnouncesOnlyWhatMoved_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QByteArray>("status"); // overrides the scene's status when set
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QString>("bigTime");

        QTest::newRow("no token") << Scene::NoToken << QByteArray() << QStringList() << "Tiklo";
        QTest::newRow("idle") << Scene::IdleKnown << QByteArray() << QStringList() << "7:32";
        QTest::newRow("unknown") << Scene::Unknown << QByteArray() << QStringList() << "–:––";
        QTest::newRow("waiting") << Scene::Waiting << QByteArray() << QStringList() << "Starting…";
        QTest::newRow("running") << Scene::Running << QByteArray() << QStringList{"bigTime"}
                                 << "1:23:46";
        // During a break the worked time stands at 1:23:45 and the break alone counts on, in the
        // second line.
        QTest::newRow("paused") << Scene::Paused << QByteArray() << QStringList{"secondaryText"}
                                << "1:23:45";
        QTest::newRow("in overtime, within the minute")
            << Scene::Overtime << QByteArray() << QStringList{"bigTime"} << "8:25:08";
        // 8:25:59 plus one second makes 8:26:00, so the pill moves from +0:25 to +0:26 in the same
        // tick. The row above stays within its minute and leaves the pill silent.
        QTest::newRow("in overtime, into the next minute")
            << Scene::Overtime
            << running(8 * 3600 + 25 * 60 + 59, at(nineThirty().addSecs(-9 * 3600)))
            << QStringList{"bigTime", "pillText"} << "8:26:00";
        // 7:59:59 turns into 8:00:00. The scene is already in overtime, so this status first takes
        // the pill away again and the tick then brings it back.
        QTest::newRow("reaching the limit")
            << Scene::Overtime << running(8 * 3600 - 1, at(nineThirty().addSecs(-9 * 3600)))
            << QStringList{"bigTime", "showsPill", "pillText"} << "8:00:00";
    }

    void aTickAnnouncesOnlyWhatMoved() {
        QFETCH(Scene, scene);
        QFETCH(QByteArray, status);
        QFETCH(QStringList, fired);
        QFETCH(QString, bigTime);

        FloatingTimerModel model;
        model.setStore(&store());
        arrange(scene);
        if (!status.isEmpty())
            f->applyStatus(status);
        // Made after the scene is in place, so that the signals of arranging it are not counted.
        Spies spies(model);
        f->time->advance(1s);
        QCOMPARE(spies.take(), fired);
        QCOMPARE(model.bigTime(), bigTime);
    }

    // Over a minute of ticks in each state (a notice running out among them), every
    // property's signal fires exactly when its own value moved: a view re-evaluates
    // only the bindings of what changed.
    void eachPropertyTellsOnlyItsOwnChange_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QByteArray>("status"); // overrides the scene's status when set
        QTest::newRow("no token") << Scene::NoToken << QByteArray();
        QTest::newRow("idle") << Scene::IdleKnown << QByteArray();
        QTest::newRow("running") << Scene::Running << QByteArray();
        QTest::newRow("paused") << Scene::Paused << QByteArray();
        QTest::newRow("waiting") << Scene::Waiting << QByteArray();
        QTest::newRow("unknown") << Scene::Unknown << QByteArray();
        QTest::newRow("error while running") << Scene::ErrorWhileRunning << QByteArray();
        QTest::newRow("notice running out") << Scene::Notice << QByteArray();
        QTest::newRow("error notice running out") << Scene::ErrorNotice << QByteArray();
        // From 7:59:30 the limit is reached at the 30th tick, which puts the pill's appearance in
        // the middle of the watched minute.
        QTest::newRow("into overtime")
            << Scene::Overtime << running(8 * 3600 - 30, at(nineThirty().addSecs(-9 * 3600)));
    }
    void eachPropertyTellsOnlyItsOwnChange() {
        QFETCH(Scene, scene);
        QFETCH(QByteArray, status);
        FloatingTimerModel model;
        model.setStore(&store());
        arrange(scene);
        if (!status.isEmpty())
            f->applyStatus(status);

        // A property, the spy on its own notify signal and the value it had at the last look. The
        // spy sits behind a pointer because the vector moves its elements as it grows.
        struct Watched {
            QMetaProperty property;
            std::unique_ptr<QSignalSpy> spy;
            QVariant value;
        };
        std::vector<Watched> watched;
        const QMetaObject* meta = model.metaObject();
        // Walks the properties that the model declares itself; starting at propertyOffset() skips
        // those inherited from QObject. A property added to the model is covered without a change
        // here, and one without a notify signal fails at once.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            QVERIFY2(p.hasNotifySignal(), p.name());
            watched.push_back(
                {p, std::make_unique<QSignalSpy>(&model, p.notifySignal()), p.read(&model)});
        }
        int moved = 0;
        // 61 ticks cross a full minute from whatever second the scene starts at. They must also
        // outlast a notice, or the idle scene with a notice would show no change and fail the
        // check after the loop.
        for (int second = 1; second <= 61; ++second) {
            f->time->advance(1s);
            for (Watched& w : watched) {
                const QVariant now = w.property.read(&model);
                // One signal for a moved value and none otherwise, so a missing announcement fails
                // just as a doubled one does.
                const int expected = now != w.value ? 1 : 0;
                QVERIFY2(w.spy->count() == expected,
                         qPrintable(QStringLiteral("%1 after %2 s: %3 signals, value %4 -> %5")
                                        .arg(QLatin1String(w.property.name()))
                                        .arg(second)
                                        .arg(w.spy->count())
                                        .arg(w.value.toString(), now.toString())));
                moved += expected;
                w.spy->clear();
                // The new value becomes the base for the next second, so each tick is judged on
                // its own.
                w.value = now;
            }
        }
        // Something moved in every scene that shows a time or a notice.
        const bool still = scene == Scene::NoToken || scene == Scene::IdleKnown ||
                           scene == Scene::Waiting || scene == Scene::Unknown;
        // This guards the loop itself: if time stood still, there would be neither changes nor
        // signals and the checks above would pass without having tested a thing.
        QCOMPARE(moved > 0, !still);
    }

    void theBreakCountsAndThePillAppearsAtTheLimit() {
        FloatingTimerModel model;
        model.setStore(&store());
        arrange(Scene::Paused);
        // Three seconds on, 754 has become 757, or 0:12:37, and the worked time does not follow.
        f->time->advance(3s);
        QCOMPARE(model.secondaryText(), QStringLiteral("Break · 0:12:37"));
        QCOMPARE(model.bigTime(), QStringLiteral("1:23:45"));

        // This status replaces the break with a session one second short of the limit, so the pill
        // must still be away and arrive with the next tick.
        f->applyStatus(running(8 * 3600 - 1, at(nineThirty().addSecs(-9 * 3600))));
        QVERIFY(!model.showsPill());
        f->time->advance(1s);
        QVERIFY(model.showsPill());
        QCOMPARE(model.pillText(), QStringLiteral("Overtime +0:00"));
    }

    // The options change the limit at once, without waiting for a tick.
    void aLowerLimitShowsThePillAtOnce() {
        FloatingTimerModel model;
        model.setStore(&store());
        arrange(Scene::Running);
        Spies spies(model);
        defaults().setValue(Prefs::overtimeHours, 1.0);
        // 5025 seconds worked less one hour leave 1425, or 23 minutes and 45 seconds, hence +0:23.
        // No time passes, so bigTime must stay out of the list.
        QCOMPARE(spies.take(), (QStringList{"showsPill", "pillText"}));
        QCOMPARE(model.pillText(), QStringLiteral("Overtime +0:23"));
        // Without the reminder there is no pill, although the work is still past the one hour set
        // above.
        defaults().setValue(Prefs::overtimeReminder, false);
        QCOMPARE(spies.take(), (QStringList{"showsPill", "pillText"}));
        QVERIFY(!model.showsPill());
        QCOMPARE(model.pillText(), QString());
    }

    // The store keeps the error flag after the notice goes; the red dot does not stay.
    void anExpiredErrorNoticeLeavesNoRedDot() {
        FloatingTimerModel model;
        model.setStore(&store());
        arrange(Scene::ErrorNotice);
        QCOMPARE(model.dotColour(), QStringLiteral("wmDanger"));
        // Advances by exactly the notice's lifetime: it has to be gone at the end of it, not a
        // tick later.
        f->time->advance(ClockStore::noticeDuration);
        // Proves that the case is really the one meant: had the store cleared the flag, the test
        // would pass even with a model that looks at the flag alone.
        QVERIFY(store().noticeIsError());
        QCOMPARE(model.dotColour(), QStringLiteral("wmStylo"));
        QVERIFY(!model.dotIsRing());
        QCOMPARE(model.secondaryText(), QStringLiteral("Working since 08:05"));
        QCOMPARE(model.secondaryColour(), QStringLiteral("wmMute"));
    }

    // A command in flight trades the buttons for the spinner and back; every
    // announcement carries a change of its own property.
    void busyTradesTheButtonsForTheSpinner() {
        FloatingTimerModel model;
        model.setStore(&store());
        arrange(Scene::IdleKnown);
        QStringList seen; // the right part as it looked after each announcement
        Controls controls = model.controls();
        QVariantList buttons = model.buttons();
        int withoutChange = 0;
        // Records controls and buttons together as one line and skips a repeat. If one of the two
        // were announced while the other still had its old value, the mixture would show up as an
        // extra line in `seen`.
        const auto look = [&] {
            const QString now = QString::fromLatin1(QMetaEnum::fromType<Controls>().valueToKey(
                                    int(model.controls()))) +
                                u' ' + describe(model.buttons()).join(QStringLiteral(", "));
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
        };
        connect(&model, &FloatingTimerModel::controlsChanged, this, [&] {
            // A signal that brings the value already known adds one here; the sum has to be 0 at
            // the end.
            withoutChange += model.controls() == controls ? 1 : 0;
            controls = model.controls();
            look();
        });
        connect(&model, &FloatingTimerModel::buttonsChanged, this, [&] {
            withoutChange += model.buttons() == buttons ? 1 : 0;
            buttons = model.buttons();
            look();
        });
        f->sim->scriptNext(QStringLiteral("time-clock/start"), Scripted::live(50));
        auto start = store().start();
        // One entry, although both properties change: the two values were already new when the
        // first signal came. "Busy " ends in a space because the joined button list is empty. The
        // check stands before the await, as start() turns busy within the call itself.
        QCOMPARE(seen, QStringList{"Busy "});
        await(std::move(start));
        QCOMPARE(store().state(), ClockState::running);
        // Just the last line is compared, which leaves open what may show between the spinner and
        // the running session.
        QCOMPARE(seen.last(), QStringLiteral("Buttons Pause 'Pause' primary enabled pause, "
                                             "Stop 'Stop and save' ghost enabled stop"));
        QCOMPARE(withoutChange, 0);
    }

    void withoutAStoreItLooksUnset() {
        FloatingTimerModel model;
        verifyNoTokenLook(model);
        Spies spies(model);
        // Setting what is already set is no change and stays silent, here for null and further
        // down for the same store.
        model.setStore(nullptr);
        QCOMPARE(spies.take(), QStringList());

        // Here the store is arranged before it is attached, so the model has to pick up the
        // session as it finds it.
        arrange(Scene::Running);
        model.setStore(&store());
        // The absent names matter too: showsPill, pillText, secondaryColour and toolTip have the
        // same values before and after, such as wmMute for the colour, so they must not be
        // announced.
        QCOMPARE(spies.take(), (QStringList{"store", "bigTime", "bigTimeColour", "dotColour",
                                            "dotIsRing", "secondaryText", "controls", "buttons"}));
        model.setStore(&store());
        QCOMPARE(spies.take(), QStringList());

        // Let go of, the store is no longer heard.
        model.setStore(nullptr);
        verifyNoTokenLook(model);
        // Drops the signals of letting go, so that the next look sees just what the former store
        // might cause.
        spies.take();
        f->time->advance(1s);
        f->applyStatus(R"({"status":"idle"})");
        QCOMPARE(spies.take(), QStringList());

        // A store that goes away takes its look with it.
        model.setStore(&store());
        // The idle status applied while the model was detached shows now, because attaching reads
        // the store as it currently is.
        QCOMPARE(model.bigTime(), QStringLiteral("0:00"));
        spies.take();
        // The store is destroyed while still attached. The test's own store() must not be called
        // after this, since the pointer behind it is empty; the remaining checks ask the model
        // alone.
        f->store.reset();
        QCOMPARE(model.store(), nullptr);
        QVERIFY(spies.take().contains(QStringLiteral("store")));
        verifyNoTokenLook(model);
    }
};

// A QCoreApplication is enough, as the model hands out colours by name and icons as numbers and no
// window is opened.
QTEST_GUILESS_MAIN(TestFloatingTimerModel)
#include "tst_floating_timer_model.moc"
