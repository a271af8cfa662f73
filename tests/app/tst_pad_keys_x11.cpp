// The pad's keys end to end on the test session's Xvfb: the launched app against the
// simulator, F17-F19 typed through XTest from a connection of the test's own, which
// also looks at the floating timer's window as a window manager would and plays
// another program that wants the keys once the app lets go of them.
#include "FlowFixture.h"
#include "XTestClient.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "pad/HotKeys.h"
#include "platform/UserDefaults.h"
#include "platform/X11KeyGrab.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace XKeys;
constexpr std::uint32_t shiftSym = 0xffe1;
constexpr std::uint32_t controlSym = 0xffe3;

const QString startPath = QStringLiteral("time-clock/start");
const QString pausePath = QStringLiteral("time-clock/pause");
const QString resumePath = QStringLiteral("time-clock/resume");
const QString stopPath = QStringLiteral("time-clock/stop");

// The floating timer's window as the server has it.
struct PanelWindow {
    std::uint8_t mapState = 0;
    QRect geometry;
    std::optional<std::uint32_t> desktop;
    QList<xcb_atom_t> states;
    // WM_HINTS: whether the input field is set, and its value.
    bool hasInputHint = false;
    bool input = true;
    std::optional<std::uint32_t> opacity;
};

// Another X client: types through XTest, reads other clients' windows and may hold
// grabs of its own.
class OtherClient : public XTestClient {
public:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        free(reply);
        return a;
    }

    // The 32-bit values of a property; empty when the window has none of that type.
    QList<std::uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        QList<std::uint32_t> values;
        auto* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr);
        if (reply && reply->type == type && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values = QList<std::uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    PanelWindow window(xcb_window_t id) {
        PanelWindow w;
        if (auto* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr)) {
            w.mapState = attributes->map_state;
            free(attributes);
        }
        if (auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)) {
            w.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
            free(geometry);
        }
        const auto desktop = property(id, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
        if (desktop.size() == 1)
            w.desktop = desktop.first();
        w.states = property(id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        // flags, input, initial state, ...; bit 0 of the flags says input is set.
        const auto hints = property(id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        if (hints.size() >= 2) {
            w.hasInputHint = hints[0] & 1;
            w.input = hints[1] != 0;
        }
        const auto opacity = property(id, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL);
        if (opacity.size() == 1)
            w.opacity = opacity.first();
        return w;
    }
};

} // namespace

class TestPadKeysX11 : public QObject {
    Q_OBJECT
private:
    OtherClient other;
    std::unique_ptr<FlowFixture> f;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }
    UserDefaults& defaults() { return f->defaults->defaults(); }
    FloatingPanelController& floating() { return *app().floating(); }
    bool floatingShown() { return defaults().boolValue(Prefs::showFloating); }

    // The last part of each POST's path, in order: the commands the app sent.
    QStringList commands() {
        QStringList sent;
        for (const auto& request : sim().requests()) {
            if (request.method == "POST")
                sent << request.path.section(u'/', -1);
        }
        return sent;
    }
    // Past the repeat filter, so the next press of any key counts.
    void nextPress() {
        f->time->advance(AppController::padKeyRepeat + std::chrono::milliseconds(1));
    }

    // Taps F17 and waits for the command it sends and its answer.
    void toggleTo(const QString& path, ClockState state) {
        const int before = int(sim().requestsTo(path).size());
        other.tap(F17);
        QTRY_COMPARE(sim().requestsTo(path).size(), before + 1);
        QTRY_VERIFY(!store().isBusy());
        QCOMPARE(store().state(), state);
    }

    // Taps F19 and waits for the floating timer to follow the option it flips.
    void flipFloating(bool shown) {
        QCOMPARE(floatingShown(), !shown);
        other.tap(F19);
        QTRY_COMPARE(floatingShown(), shown);
        QTRY_COMPARE(floating().isVisible(), shown);
    }

    // The panel's window as the server has it, waiting for Qt's requests to land.
    PanelWindow panelWindow(std::uint8_t mapState) {
        const auto id = xcb_window_t(floating().panel()->winId());
        PanelWindow w;
        (void)QTest::qWaitFor([&] {
            w = other.window(id);
            return w.mapState == mapState;
        });
        return w;
    }

    void verifyShownWindow(const PanelWindow& w) {
        QCOMPARE(w.mapState, std::uint8_t(XCB_MAP_STATE_VIEWABLE));
        QCOMPARE(w.geometry.size(), FloatingPanelController::standardSize);
        QVERIFY(QRect(QPoint(0, 0), other.screenSize).contains(w.geometry));
        QVERIFY(w.desktop);
        QCOMPARE(*w.desktop, 0xFFFFFFFFu);
        for (const char* name :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            QVERIFY2(w.states.contains(other.atom(name)), name);
        QVERIFY(w.hasInputHint);
        QVERIFY(!w.input);
        QVERIFY(!w.opacity || *w.opacity == 0xFFFFFFFF);
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!xcb_connection_has_error(other.c));
        auto* xtest =
            xcb_test_get_version_reply(other.c, xcb_test_get_version(other.c, 2, 2), nullptr);
        QVERIFY2(xtest, "the X server has no XTest");
        free(xtest);
        for (std::uint32_t sym : {numLockSym, capsLockSym, shiftSym, controlSym})
            QVERIFY(other.keycodeOf(sym) != 0);
        // Whatever an earlier program on the display left lit.
        other.locksOff();
    }

    void init() { f = std::make_unique<FlowFixture>(berlin(10, 5)); }

    void cleanup() {
        f.reset();
        other.locksOff();
        // The controller's grabs and filter went with it.
        QCOMPARE(X11KeyGrab::installedFilters(), 0);
        QVERIFY(other.grab(F17, 0));
        other.ungrab(F17, 0);
    }

    // F17 starts, pauses and resumes, F18 stops after the form is answered and F19
    // hides and shows the floating timer, with the locks lit or not.
    void theKeysDriveTheApp_data() {
        QTest::addColumn<QList<std::uint32_t>>("locks");
        QTest::newRow("no lock") << QList<std::uint32_t>{};
        QTest::newRow("Num Lock on") << QList<std::uint32_t>{numLockSym};
        QTest::newRow("Num and Caps Lock on") << QList<std::uint32_t>{numLockSym, capsLockSym};
    }
    void theKeysDriveTheApp() {
        QFETCH(QList<std::uint32_t>, locks);
        for (std::uint32_t sym : locks)
            QVERIFY2(other.light(sym), "the lock did not light");
        f->launch();
        QCOMPARE(app().hotKeys().activeKeys(), QStringList({"F17", "F18", "F19"}));
        QCOMPARE(store().state(), ClockState::idle);
        QTRY_VERIFY(floating().isVisible());

        toggleTo(startPath, ClockState::running);
        nextPress();
        toggleTo(pausePath, ClockState::paused);
        nextPress();
        toggleTo(resumePath, ClockState::running);

        // The form comes first (confirmStop is on by default); nothing is sent before
        // it is answered.
        other.tap(F18);
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(app().inClockFlow());
        QVERIFY(sim().requestsTo(stopPath).isEmpty());
        QVERIFY(f->dialog->press(QStringLiteral("Stop and save")));
        QVERIFY(f->flowEnds());
        QTRY_VERIFY(!store().isBusy());
        QCOMPARE(sim().requestsTo(stopPath).size(), 1);
        QCOMPARE(store().state(), ClockState::idle);

        flipFloating(false);
        nextPress();
        flipFloating(true);
        QCOMPARE(commands(), (QStringList{"start", "pause", "resume", "stop"}));
    }

    // Without the form F18 stops at once; a second F18 while the form of the first is
    // open brings no second form.
    void theStopKey() {
        sim().setRunning(f->ms(berlin(9, 0)));
        defaults().setValue(Prefs::confirmStop, false);
        f->launch();
        QCOMPARE(store().state(), ClockState::running);
        other.tap(F18);
        QTRY_COMPARE(sim().requestsTo(stopPath).size(), 1);
        QVERIFY(f->flowEnds());
        QTRY_COMPARE(store().state(), ClockState::idle);

        sim().setRunning(f->ms(berlin(9, 0)));
        f->refresh();
        defaults().setValue(Prefs::confirmStop, true);
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        nextPress();
        other.tap(F18);
        QQuickWindow* panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        nextPress();
        other.tap(F18);
        // F19 after it: once the panel follows, the second F18 has been handled.
        flipFloating(false);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(app().dialogs().openPanel(), panel);
        QVERIFY(f->dialog->press(QStringLiteral("Stop and save")));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(stopPath).size(), 2);
    }

    // Two real presses of one key, the second within the repeat time on the app's
    // clock, are one press; past it the key counts again.
    void aSecondPressWithinTheRepeatTimeIsIgnored() {
        f->launch();
        flipFloating(false);
        other.tap(F19);
        // F17 after it: once its start is sent, the second F19 has been handled.
        toggleTo(startPath, ClockState::running);
        QVERIFY(!floatingShown());
        QVERIFY(!floating().isVisible());
        nextPress();
        flipFloating(true);
    }

    // One key typed with a modifier held, then another key alone: once that one has
    // acted, the first has been handled. (The same key again would hide a fault behind
    // the repeat filter.)
    void aModifierHeldDoesNothing_data() {
        QTest::addColumn<std::uint32_t>("modifier");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<std::uint8_t>("key");
        const QList<std::pair<const char*, std::uint32_t>> modifiers{{"Shift", shiftSym},
                                                                     {"Control", controlSym}};
        const QList<std::pair<const char*, std::uint8_t>> keys{
            {"F17", F17}, {"F18", F18}, {"F19", F19}};
        for (const auto& [modifierName, modifier] : modifiers) {
            for (const bool numLock : {false, true}) {
                for (const auto& [keyName, key] : keys) {
                    QTest::addRow("%s+%s%s", modifierName, keyName, numLock ? ", Num Lock on" : "")
                        << modifier << numLock << key;
                }
            }
        }
    }
    void aModifierHeldDoesNothing() {
        QFETCH(std::uint32_t, modifier);
        QFETCH(bool, numLock);
        QFETCH(std::uint8_t, key);
        if (numLock)
            QVERIFY2(other.light(numLockSym), "Num Lock did not light");
        // Running, and stopping without asking: each key would change something.
        sim().setRunning(f->ms(berlin(9, 0)));
        defaults().setValue(Prefs::confirmStop, false);
        f->launch();
        QTRY_VERIFY(floating().isVisible());

        const std::uint8_t code = other.keycodeOf(modifier);
        other.press(code);
        other.tap(key);
        other.release(code);
        other.sync();
        if (key == F19) {
            toggleTo(pausePath, ClockState::paused);
            QVERIFY(floatingShown());
            QVERIFY(floating().isVisible());
            QCOMPARE(commands(), QStringList{"pause"});
        } else {
            flipFloating(false);
            QVERIFY(!store().isBusy());
            QCOMPARE(store().state(), ClockState::running);
            QVERIFY(sim().requests().isEmpty());
        }
        QVERIFY(!app().inClockFlow());
    }

    // Off lets go of the keys (another program may take them) and they do nothing;
    // on again they work.
    void switchingTheKeysOffAndOn() {
        f->launch();
        QVERIFY(!other.grab(F18, 0));              // the app holds it
        QVERIFY(!other.grab(F18, XCB_MOD_MASK_2)); // with Num Lock too

        defaults().setValue(Prefs::padKeys, false);
        QVERIFY(app().hotKeys().activeKeys().isEmpty());
        // Num Lock is Mod2 in the test server's keymap.
        const std::uint16_t numLock = XCB_MOD_MASK_2;
        for (std::uint16_t locks :
             {std::uint16_t(0), numLock, std::uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
            QVERIFY2(other.grab(F18, locks), qPrintable(QString::number(locks)));
            other.ungrab(F18, locks);
        }
        other.tap(F17);
        other.tap(F18);

        defaults().setValue(Prefs::padKeys, true);
        QCOMPARE(app().hotKeys().activeKeys(), QStringList({"F17", "F18", "F19"}));
        QVERIFY(!other.grab(F18, 0));
        // F19, not typed while off: once it acts, the keys typed while off would have.
        flipFloating(false);
        QVERIFY(sim().requests().isEmpty());
        QVERIFY(!store().isBusy());
        QVERIFY(!app().inClockFlow());
        nextPress();
        toggleTo(startPath, ClockState::running);
        QCOMPARE(commands(), QStringList{"start"});
    }

    // The floating timer's window as a window manager sees it: on every desktop, out
    // of the taskbar and pager, above the others, never taking the focus, its size
    // fixed; hidden means unmapped (not see-through, not moved away), and shown
    // again it still carries all of it.
    void thePanelWindowAsTheWindowManagerSeesIt() {
        QVERIFY2(other.light(numLockSym), "Num Lock did not light");
        f->launch();
        QTRY_VERIFY(floating().isVisible());
        const PanelWindow shown = panelWindow(XCB_MAP_STATE_VIEWABLE);
        verifyShownWindow(shown);
        if (QTest::currentTestFailed())
            return;

        flipFloating(false);
        const PanelWindow hidden = panelWindow(XCB_MAP_STATE_UNMAPPED);
        QCOMPARE(hidden.mapState, std::uint8_t(XCB_MAP_STATE_UNMAPPED));
        QCOMPARE(hidden.geometry, shown.geometry);
        QVERIFY(!hidden.opacity || *hidden.opacity == 0xFFFFFFFF);
        QCOMPARE(floating().panel()->opacity(), 1.0);

        nextPress();
        flipFloating(true);
        const PanelWindow again = panelWindow(XCB_MAP_STATE_VIEWABLE);
        verifyShownWindow(again);
        QCOMPARE(again.geometry, shown.geometry);
    }
};

QTEST_MAIN(TestPadKeysX11)
#include "tst_pad_keys_x11.moc"
