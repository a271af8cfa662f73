// The compositor's ext-idle-notify-v1: a real KWin (its virtual backend, no GPU),
// started before the application so the test is its Wayland client. Input comes
// from another client of it through KWin's fake-input protocol (allowed by
// KWIN_WAYLAND_NO_PERMISSION_CHECKS). Notifications fire after real time, so
// thresholds are under a second. logind is a stand-in on a private bus
// (IdleStandIns.h), for the lock. Without KWin the tests are skipped.
#include "IdleStandIns.h"
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "platform/DisplayPlatform.h"
#include "platform/IdleMonitor.h"
#include "wayland/fake-input-client-protocol.h"

#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The glue for fake-input, compiled here (the header declares what it defines).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wayland/fake-input-protocol.c"
#pragma GCC diagnostic pop

extern char** environ;

using namespace std::chrono_literals;

namespace {

// kwin_wayland on a socket of its own and a D-Bus session of its own, in a process
// group of its own. The program is run from a copy: the installed one has file
// capabilities, which this sandbox refuses to run.
class KWin {
public:
    KWin() {
        const char* path = std::getenv("PATH");
        std::string program;
        for (std::string dirs = path ? path : ""; !dirs.empty();) {
            const auto colon = dirs.find(':');
            const std::string dir = dirs.substr(0, colon);
            dirs = colon == std::string::npos ? "" : dirs.substr(colon + 1);
            if (!dir.empty() && access((dir + "/kwin_wayland").c_str(), X_OK) == 0) {
                program = dir + "/kwin_wayland";
                break;
            }
        }
        if (program.empty()) {
            problem = "kwin_wayland is not installed (Debian's kwin-wayland package)";
            return;
        }
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime) {
            problem = "XDG_RUNTIME_DIR is not set";
            return;
        }
        std::string dir = std::filesystem::temp_directory_path() / "tiklo-kwin-XXXXXX";
        if (!mkdtemp(dir.data())) {
            problem = "no temporary folder";
            return;
        }
        copyDir = dir;
        const std::string copy = dir + "/kwin_wayland";
        std::error_code error;
        std::filesystem::copy_file(program, copy, error);
        if (error) {
            problem = "cannot copy kwin_wayland: " + error.message();
            return;
        }
        socket = "tiklo-idle-" + std::to_string(getpid());
        socketPath = std::string(runtime) + "/" + socket;

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
                entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS=1");
        env.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<std::string> args{"dbus-run-session",
                                      "--",
                                      copy,
                                      "--virtual",
                                      "--no-lockscreen",
                                      "--no-global-shortcuts",
                                      "--width",
                                      "1280",
                                      "--height",
                                      "800",
                                      "--socket",
                                      socket};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string log = dir + "/kwin.log";
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const int spawned =
            posix_spawnp(&pid, "dbus-run-session", &files, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        if (spawned != 0) {
            pid = 0;
            problem = "cannot start dbus-run-session";
            return;
        }
        for (int i = 0; i < 300 && !std::filesystem::exists(socketPath); ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = 0;
                problem = "KWin stopped at start (see its log)";
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        if (!std::filesystem::exists(socketPath))
            problem = "KWin's socket did not appear";
    }

    ~KWin() {
        if (pid > 0) {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!copyDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(copyDir, ignored);
        }
    }

    bool isRunning() const { return problem.empty(); }

    std::string problem;
    std::string socket;
    std::string socketPath;
    std::string copyDir;
    pid_t pid = 0;
};

KWin* kwin = nullptr;

// Another client of KWin, moving the pointer through fake-input.
class FakeInput {
public:
    explicit FakeInput(const std::string& socket) : m_display(wl_display_connect(socket.c_str())) {
        if (!m_display)
            return;
        wl_registry* registry = wl_display_get_registry(m_display);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<FakeInput*>(data);
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    self->m_input = static_cast<org_kde_kwin_fake_input*>(
                        wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (m_input)
            org_kde_kwin_fake_input_authenticate(m_input, "Tiklo tests", "Input for idle time");
        wl_display_roundtrip(m_display);
    }
    ~FakeInput() {
        if (m_input)
            org_kde_kwin_fake_input_destroy(m_input);
        if (m_display)
            wl_display_disconnect(m_display);
    }
    bool isReady() const { return m_input; }

    void move() {
        m_step = -m_step;
        org_kde_kwin_fake_input_pointer_motion(m_input, wl_fixed_from_int(m_step),
                                               wl_fixed_from_int(m_step));
        wl_display_roundtrip(m_display);
    }

private:
    wl_display* m_display;
    org_kde_kwin_fake_input* m_input = nullptr;
    int m_step = 7;
};

} // namespace

class TestIdleMonitorWayland : public QObject, IdleWatch {
    Q_OBJECT
private:
    std::unique_ptr<FakeInput> fake;
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;

private slots:
    void initTestCase() {
        if (!kwin->isRunning())
            QFAIL(kwin->problem.c_str());
        // Qt on KWin, or (Qt through Xwayland, as on GNOME) offscreen beside it, where the
        // monitor opens a connection of its own.
        QCOMPARE(QGuiApplication::platformName(),
                 ownConnection() ? QStringLiteral("offscreen") : QStringLiteral("wayland"));
        fake = std::make_unique<FakeInput>(kwin->socket);
        QVERIFY(fake->isReady());
        sessionBus = std::make_unique<PrivateBus>();
        systemBus = std::make_unique<PrivateBus>();
        QVERIFY(sessionBus->isRunning() && systemBus->isRunning());
    }

    static bool ownConnection() { return qEnvironmentVariableIsSet("TIKLO_IDLE_OWN_CONNECTION"); }

    // KWin offers the layer shell that the floating timer's surface needs.
    void compositorOffersLayerShell() {
        const DisplayPlatform::Compositor c = DisplayPlatform::probeCompositor();
        QVERIFY(c.reachable);
        QVERIFY(c.layerShell);
    }

    void cleanupTestCase() {
        fake.reset();
        systemBus.reset();
        sessionBus.reset();
    }

    void init() {
        QVERIFY(start(*sessionBus, *systemBus, QStringLiteral("idle-wayland")));
        QCOMPARE(monitor->source(), QStringLiteral("Wayland"));
        QVERIFY(monitor->isAvailable());
    }

    void cleanup() { stop(); }

    // Idled at the threshold is away since the threshold ago; resumed (input) is
    // back; the next idle period is away again.
    void idleThenInput() {
        fake->move();
        monitor->setThresholdForTests(400ms);
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 1);
        const QDateTime since = time->now().addMSecs(-400);
        QCOMPARE(away->at(0).at(0).toDateTime(), since);
        time->advance(3min);
        fake->move();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(0).toDateTime(), since);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-400));
        QCOMPARE(back->count(), 1);
    }

    // A threshold changed while idle: the period still ends at input, and the
    // next one comes at the new threshold.
    void thresholdChangedWhileIdle() {
        fake->move();
        monitor->setThresholdForTests(300ms);
        QVERIFY(away->wait(5000));
        monitor->setThresholdForTests(700ms);
        time->advance(1min);
        fake->move();
        QVERIFY(back->wait(5000));
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-700));
    }

    // Zero drops the notification: no idle time is away.
    void thresholdZero() {
        fake->move();
        monitor->setThresholdForTests(200ms);
        monitor->setThresholdForTests(0ms);
        QTest::qWait(600);
        QCOMPARE(away->count(), 0);
    }

    // After an unlock the period ends at the next input: a notification of a
    // millisecond idles at once and resumes then.
    void unlockThenInput() {
        logind->sendLock();
        settleLogind();
        QCOMPARE(away->count(), 1);
        time->advance(10min);
        logind->sendUnlock();
        settleLogind();
        QTest::qWait(200);
        QCOMPARE(back->count(), 0);
        time->advance(1min);
        fake->move();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
    }
};

int main(int argc, char** argv) {
    KWin compositor;
    kwin = &compositor;
    if (compositor.isRunning()) {
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsSet("TIKLO_IDLE_OWN_CONNECTION") ? "offscreen" : "wayland");
        qputenv("WAYLAND_DISPLAY", QByteArray::fromStdString(compositor.socket));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    TestIdleMonitorWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idle_monitor_wayland.moc"
