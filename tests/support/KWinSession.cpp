/*
 * Runs a KWin without a screen on a D-Bus daemon of its own, and moves its pointer as a Wayland
 * client. start() brings up the bus first, because KWin's environment needs the address the daemon
 * prints, then launches KWin and waits for its socket and, if asked, its Xwayland. A step that
 * fails leaves its reason in m_problem, and isRunning() only tells whether that is empty.
 * FakePointer is separate: it needs just the socket name and opens its own connection.
 */
#include "KWinSession.h"

#include "wayland/fake-input-client-protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

// The glue for fake-input, compiled here (the header declares what it defines).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wayland/fake-input-protocol.c"
#pragma GCC diagnostic pop

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Returns the first executable match in PATH order, or an empty string. "/opt/bin::/usr/bin" tries
// /opt/bin, skips the empty entry, then tries /usr/bin.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    for (std::string dirs = path ? path : ""; !dirs.empty();) {
        const auto colon = dirs.find(':');
        const std::string dir = dirs.substr(0, colon);
        dirs = colon == std::string::npos ? "" : dirs.substr(colon + 1);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    }
    return {};
}

// args[0] must be a full path, since posix_spawn does not search PATH. Returns the child's pid, or
// 0 when it could not be started.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& env, int out) {
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // envp takes pointers to writable characters, so they point into this copy, which has to
    // outlive the posix_spawn call.
    std::vector<std::string> copy = env;
    for (auto& e : copy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 makes the child the leader of a new process group whose id is its pid. stop() relies
    // on this to signal the child together with helpers that stay in its group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The duplicates at 1 and 2 stay open in the child even when `out` itself is close-on-exec, as
    // the log file is.
    posix_spawn_file_actions_adddup2(&files, out, 1);
    posix_spawn_file_actions_adddup2(&files, out, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return spawned == 0 ? pid : 0;
}

void stop(pid_t pid) {
    // A pid of 0 means never started or already reaped. It must not reach kill(), where -0 would
    // signal the test's own group.
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    // Blocks until the child has ended, and reaps it so no zombie stays behind.
    waitpid(pid, nullptr, 0);
}

} // namespace

KWinSession::KWinSession(int width, int height, int scale, X11 x11) {
    start(width, height, scale, x11);
}

void KWinSession::start(int width, int height, int scale, X11 x11) {
    const std::string program = findProgram("kwin_wayland");
    const std::string daemon = findProgram("dbus-daemon");
    if (program.empty() || daemon.empty()) {
        m_problem = "kwin_wayland or dbus-daemon is not installed";
        return;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) {
        m_problem = "XDG_RUNTIME_DIR is not set";
        return;
    }
    std::string dir = std::filesystem::temp_directory_path() / "tiklo-kwin-XXXXXX";
    if (!mkdtemp(dir.data())) {
        m_problem = "no temporary folder";
        return;
    }
    // mkdtemp has put the real name in place of the X's. m_dir is set only now, so the destructor
    // removes nothing when no folder was made.
    m_dir = dir;
    const std::string copy = dir + "/kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(program, copy, error);
    if (error) {
        m_problem = "cannot copy kwin_wayland: " + error.message();
        return;
    }

    // Leaves out the variables that tie a program to the surrounding session and those set anew
    // below, so no name appears twice. rfind at position 0 looks only at the start of an entry,
    // and the = makes the whole name count.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 &&
            entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0)
            env.push_back(entry);
    }

    // A bus of KWin's own, whose address the test keeps to reach its scripting.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_problem = "no pipe";
        return;
    }
    m_busPid = spawn({daemon, "--session", "--nofork", "--nopidfile", "--print-address=1"}, env,
                     pipeFds[1]);
    // With the test's own write end closed, the read below ends if the daemon dies without
    // printing an address.
    close(pipeFds[1]);
    std::string address;
    // Stops at the newline rather than at end of file, because the running daemon keeps its output
    // open.
    for (char c; read(pipeFds[0], &c, 1) == 1 && c != '\n';)
        address += c;
    close(pipeFds[0]);
    if (!m_busPid || address.empty()) {
        m_problem = "cannot start dbus-daemon";
        return;
    }
    m_bus = address;

    // The pid keeps test programs running at the same time apart, but not two sessions within one
    // program.
    m_socket = "tiklo-layer-" + std::to_string(getpid());
    const std::string socketPath = std::string(runtime) + "/" + m_socket;
    // KWin lets a program take screenshots whose desktop entry names the
    // interface: one for this test, in data and cache folders of KWin's own.
    std::filesystem::create_directories(dir + "/data/applications");
    std::error_code noExe;
    // Exec has to name the program that asks for the screenshot, which is this test, so the link
    // is resolved to its real path.
    const std::string self = std::filesystem::canonical("/proc/self/exe", noExe);
    // The stream is a temporary: it is closed at the end of the statement, so the entry is
    // complete before KWin starts.
    std::ofstream(dir + "/data/applications/tiklo-layer-test.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tiklo layer test\nExec=" << self
        << "\nNoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
    env.push_back("XDG_DATA_HOME=" + dir + "/data");
    env.push_back("XDG_CACHE_HOME=" + dir + "/cache");
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    env.push_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS=1");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // What scripts print goes to the log, and where Xwayland listens.
    env.push_back("QT_LOGGING_RULES=kwin_scripting.debug=true;kwin_xwl.info=true");
    const std::string logPath = dir + "/kwin.log";
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The copy has to stay first, as spawn() runs args[0].
    std::vector<std::string> args{
        copy,      "--virtual",           "--no-lockscreen", "--no-global-shortcuts",
        "--width", std::to_string(width), "--height",        std::to_string(height),
        "--scale", std::to_string(scale), "--socket",        m_socket};
    if (x11 == X11::xwayland)
        args.emplace_back("--xwayland");
    m_pid = spawn(args, env, out);
    close(out);
    if (!m_pid) {
        m_problem = "cannot start kwin_wayland";
        return;
    }
    // Looks for the socket every 50 ms, 300 times, so for about 15 seconds at most.
    for (int i = 0; i < 300 && !std::filesystem::exists(socketPath); ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            // waitpid has reaped KWin, so its pid may be given to another process; 0 keeps the
            // destructor from signalling it.
            m_pid = 0;
            m_problem = "KWin stopped at start: " + log().toStdString();
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!std::filesystem::exists(socketPath))
        m_problem = "KWin's socket did not appear";
    else if (x11 == X11::xwayland && !waitForXwayland())
        m_problem = "KWin's Xwayland did not start: " + log().toStdString();
}

// KWin says in its log which display its Xwayland took, once it answers.
bool KWinSession::waitForXwayland() {
    // Searches the log for up to 400 rounds of 50 ms, about 20 seconds. start() turns on the
    // kwin_xwl messages this depends on.
    static constexpr std::string_view started = "Xwayland server started on display \"";
    for (int i = 0; i < 400; ++i) {
        const std::string text = log().toStdString();
        const auto at = text.find(started);
        if (at != std::string::npos) {
            const auto begin = at + started.size();
            const auto end = text.find('"', begin);
            // KWin may be caught halfway through the line; without the closing quote the next
            // round reads again. A line ending in display ":1" gives :1.
            if (end != std::string::npos) {
                m_x11Display = text.substr(begin, end - begin);
                return true;
            }
        }
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

KWinSession::~KWinSession() {
    // KWin goes first, while the bus it uses still runs. Both have ended before the folder with
    // KWin's log and data is removed.
    stop(m_pid);
    stop(m_busPid);
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

// Reads the file anew on each call, so it also works while KWin is writing; a file that cannot be
// opened gives an empty result.
QByteArray KWinSession::log() const {
    std::ifstream in(m_dir + "/kwin.log");
    std::stringstream text;
    text << in.rdbuf();
    return QByteArray::fromStdString(text.str());
}

FakePointer::FakePointer(const std::string& socket)
    : m_display(wl_display_connect(socket.c_str())) {
    if (!m_display)
        return;
    wl_registry* registry = wl_display_get_registry(m_display);
    static constexpr wl_registry_listener listener{
        [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
            auto* self = static_cast<FakePointer*>(data);
            // Absolute motion came with version 3.
            if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
                self->m_input = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 3));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    // The listener runs inside this round trip, so on return m_input is set if KWin offers
    // fake-input at version 3 or later, and null otherwise.
    wl_display_roundtrip(m_display);
    wl_registry_destroy(registry);
    // Comes before any motion or button, since a fake-input client has to introduce itself first.
    if (m_input)
        org_kde_kwin_fake_input_authenticate(m_input, "Tiklo tests", "Clicks on the panel");
    flush();
}

FakePointer::~FakePointer() {
    // The proxy belongs to the connection, so it goes before the disconnect.
    if (m_input)
        org_kde_kwin_fake_input_destroy(m_input);
    if (m_display)
        wl_display_disconnect(m_display);
}

// A round trip rather than a plain flush: it returns once KWin has handled the requests sent
// before it.
void FakePointer::flush() {
    wl_display_roundtrip(m_display);
}

// Like press() and release(), needs isReady() to be true. Coordinates travel as fixed point with 8
// fractional bits, so 10 is sent as 2560.
void FakePointer::moveTo(QPoint at) {
    org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_int(at.x()),
                                                    wl_fixed_from_int(at.y()));
    flush();
}

// The button stays down until release() gets the same number; a moveTo() in between makes a drag.
void FakePointer::press(int button) {
    org_kde_kwin_fake_input_button(m_input, uint32_t(button), WL_POINTER_BUTTON_STATE_PRESSED);
    flush();
}

void FakePointer::release(int button) {
    org_kde_kwin_fake_input_button(m_input, uint32_t(button), WL_POINTER_BUTTON_STATE_RELEASED);
    flush();
}
