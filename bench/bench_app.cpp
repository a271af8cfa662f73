// What the whole of Tiklo costs as it starts by default: the real `tiklo` program
// with the clock running and every display on (the tray item with its label, the
// floating timer shown, the pad's tick), beside a "floor" in the same run: a bare
// Qt Quick tray app (a tray icon and a 256 × 76 window with one Text changing every
// second, software scene graph), built from this file as bench_app_floor. Both run
// on real time as processes of their own; this process plays the service (the
// loopback simulator), the desktop's StatusNotifierWatcher with a host registered,
// and keeps the token in the session's secret store, never in an argument or the
// output. For each: RSS, PSS and private memory from /proc/PID/smaps_rollup after
// settling, and CPU seconds per hour from utime+stime over a measured window;
// --detail adds where the memory sits (mappings grouped from /proc/PID/smaps).
//
// Needs a development build against the simulator's port and the private session:
//   cmake -S . -B build/mem -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//         -DTIKLO_SERVICE_URL=http://127.0.0.1:47811/api/v2
//   QT_QPA_PLATFORM=xcb scripts/test-session.sh build/mem/bench/bench_app
//         [--settle S] [--window S] [--detail]
// The app gets this process's environment as it is (set QT_QUICK_BACKEND to see
// another backend); the floor always draws with the software renderer.

#ifdef BENCH_APP_FLOOR

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

// Stands for the least a Qt Quick tray app can cost: it reads no arguments and talks to no
// service. The stack order matters, as the item is destroyed before the window and engine it
// depends on.
int main(int argc, char* argv[]) {
    // The graphics API has to be chosen before the scene graph starts, so this comes ahead of the
    // window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    // The tray icon should outlive the window, so closing the window does not end the event loop;
    // the bench ends the process from outside.
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap symbol(22, 22);
    symbol.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon, since a
        // pixmap should not be copied while it is being painted on.
        QPainter painter(&symbol);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(3, 3, 16, 16));
    }
    QSystemTrayIcon tray{QIcon(symbol)};
    tray.setToolTip(QStringLiteral("Floor"));
    tray.show();

    QQmlEngine engine;
    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::WindowDoesNotAcceptFocus);
    window.resize(256, 76);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { x: 16; y: 20; font.pixelSize: 34 }", QUrl());
    // The cast gives null both when the QML fails to load and when its root is no QQuickItem;
    // either way the check below aborts, as there would be nothing to measure.
    std::unique_ptr<QQuickItem> text(qobject_cast<QQuickItem*>(component.create()));
    if (!text)
        qFatal("bench_app_floor: %s", qPrintable(component.errorString()));
    // This sets the visual parent only. Ownership stays with the unique_ptr, so the item is
    // deleted once.
    text->setParentItem(window.contentItem());
    // In seconds, and two hours in like the clock the simulator serves to the app, so both draw a
    // text of similar length.
    qint64 elapsed = 2 * 3600;
    QTimer tick;
    // Counts firings instead of reading a clock. From 7200 the first firing gives 7201, shown as
    // 2:00:01: the hours are unpadded, minutes and seconds have two digits. The captured locals
    // stay alive because exec() below returns before they go out of scope.
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        ++elapsed;
        text->setProperty("text", QStringLiteral("%1:%2:%3")
                                      .arg(elapsed / 3600)
                                      .arg(elapsed / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(elapsed % 60, 2, 10, QLatin1Char('0')));
    });
    tick.start(1000);
    window.show();
    return QApplication::exec();
}

#else

#include "BuildConfig.h"
#include "TimebutlerSim.h"
#include "TrayWatcher.h"
#include "service/Keychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Waits in a nested event loop and not in a sleep, because the simulator, the tray watcher and the
// child processes' signals are served by this process and must go on working meanwhile.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// An unreadable file, for instance of a process that has ended, gives an empty array; the parsers
// below turn that into zeros, false or -1.
QByteArray readProc(qint64 pid, const char* file) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Key:   1234 kB" lines.
QMap<QByteArray, qint64> kilobyteFields(const QByteArray& text) {
    QMap<QByteArray, qint64> out;
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        // Skips lines without a key or without the unit, such as the address line that heads
        // smaps_rollup.
        if (colon <= 0 || !line.endsWith(" kB"))
            continue;
        // For "Rss:   1234 kB" the key is "Rss"; the rest loses its last three characters, is
        // trimmed and gives 1234. A repeated key would keep its last value, so this suits the
        // rollup and not the full smaps, where keys recur per mapping.
        out[line.left(colon)] = line.mid(colon + 1).chopped(3).trimmed().toLongLong();
    }
    return out;
}

// All in KiB. RSS counts shared pages in full, PSS divides them among the processes that map them,
// and private counts pages no other process maps.
struct Memory {
    qint64 rssKiB = 0, pssKiB = 0, privateKiB = 0;
};

// A missing field reads as 0, so a process that is gone gives all zeros and no error.
Memory memoryOf(qint64 pid) {
    const auto f = kilobyteFields(readProc(pid, "smaps_rollup"));
    return {f.value("Rss"), f.value("Pss"), f.value("Private_Clean") + f.value("Private_Dirty")};
}

// utime + stime of the whole process, in seconds.
double cpuSecondsOf(qint64 pid) {
    const QByteArray stat = readProc(pid, "stat");
    // The process name stands in parentheses and may itself hold spaces or brackets, so the split
    // starts after the last bracket; the 2 skips that bracket and the space behind it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, so utime (14) and stime (15) sit at 11 and 12.
    if (fields.size() < 13)
        return -1;
    // Both counts are in clock ticks. With 100 ticks a second, 150 + 50 ticks make 2.0 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

int threadsOf(qint64 pid) {
    for (const QByteArray& line : readProc(pid, "status").split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

// Time on a CPU of every thread now alive, in seconds, to the nanosecond (utime and
// stime count in ticks of 10 ms, coarse for a process that works a millisecond a second).
double runSecondsOf(qint64 pid) {
    // The directory holds one entry per live thread. Threads that have ended are not in this sum,
    // whereas utime and stime still include them.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 ns = 0;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A thread can end between the listing and this open; it is then left out. The first
        // number in schedstat is the time spent on a CPU, in nanoseconds.
        QFile f(tasks.filePath(tid) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toLongLong();
    }
    return double(ns) / 1e9;
}

// Times the threads were woken: every context switch they made of their own accord
// (waiting for a timer, a socket, a lock), summed over the threads alive now. Each
// costs a round through the kernel whatever little work follows.
qint64 wakeUpsOf(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 switches = 0;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

// Whether a graphics driver was loaded: Mesa's (llvmpipe included) or Vulkan. Qt links
// the GL dispatch libraries (libGLX, libEGL) whatever it draws with.
bool mapsOpenGL(qint64 pid) {
    const QByteArray maps = readProc(pid, "maps");
    for (const char* name : {"_dri.so", "_mesa.so", "libgallium", "libLLVM", "libvulkan_"})
        if (maps.contains(name))
            return true;
    return false;
}

// The group a mapping of /proc/PID/smaps counts in.
QString groupOf(const QByteArray& name) {
    // The order of the tests decides the group, as a name can match several: the first match wins,
    // so the narrow rules stand before the general ones.
    if (name.isEmpty())
        return QStringLiteral("anonymous (heap arenas, stacks, JS heap)");
    // Must precede the test for a leading bracket, which would also take it.
    if (name == "[heap]")
        return QStringLiteral("[heap] (brk)");
    if (name.startsWith('['))
        return QString::fromLatin1(name);
    const QString path = QString::fromLocal8Bit(name);
    const QString file = QFileInfo(path).fileName();
    if (file.endsWith(QLatin1String(".ttf")) || file.endsWith(QLatin1String(".otf")) ||
        file.endsWith(QLatin1String(".ttc")) || path.contains(QLatin1String("fontconfig")))
        return QStringLiteral("fonts and font caches");
    // Goes by directory and before the library rules, so a plugin is listed under its own file
    // name and not merged with ordinary libraries.
    if (path.contains(QLatin1String("/qt6/plugins/")) || path.contains(QLatin1String("/qt6/qml/")))
        return QStringLiteral("Qt plugins: ") + file;
    // Cuts at the first dot, so libQt6Core.so.6 becomes libQt6Core and all mappings of one library
    // fall into one row.
    if (file.startsWith(QLatin1String("libQt6")))
        return file.section(u'.', 0, 0);
    if (path.contains(QLatin1String("/dri/")) || file.startsWith(QLatin1String("libGL")) ||
        file.startsWith(QLatin1String("libEGL")) || file.startsWith(QLatin1String("libLLVM")) ||
        file.startsWith(QLatin1String("libgallium")))
        return QStringLiteral("OpenGL: ") + file;
    if (path.startsWith(QLatin1String("/memfd:")) || path.startsWith(QLatin1String("/dev/shm")) ||
        path.startsWith(QLatin1String("/SYSV")))
        return QStringLiteral("shared memory (window buffers)");
    // Drops the suffix and version: libc.so.6 counts as libc.
    if (file.contains(QLatin1String(".so")))
        return file.section(QLatin1String(".so"), 0, 0);
    return QStringLiteral("program and other files");
}

struct Group {
    qint64 rssKiB = 0, pssKiB = 0, privateKiB = 0;
};

// Reads smaps as a sequence of blocks: an address line picks the group, and the field lines after
// it add to that group until the next address line. Several mappings can share a group, hence
// sums.
QMap<QString, Group> groupsOf(qint64 pid) {
    QMap<QString, Group> groups;
    Group* current = nullptr;
    for (const QByteArray& line : readProc(pid, "smaps").split('\n')) {
        // An address line such as "7f00-7f10 r-xp 0 08:01 42 /usr/lib/libc.so.6" has the name from
        // word 5 on; an anonymous mapping has five words and so an empty name. Joining the rest
        // keeps names with spaces in one piece.
        const QList<QByteArray> words = line.simplified().split(' ');
        // "address perms offset device inode [name]"; the fields end with a colon.
        if (words.size() >= 5 && !words[0].endsWith(':') && words[0].contains('-')) {
            // The pointer stays valid while other groups are inserted, because the map does not
            // move its entries and is not copied during the loop.
            current = &groups[groupOf(words.mid(5).join(' '))];
            continue;
        }
        // Passes over blank lines and whatever precedes the first address line.
        if (!current || words.size() < 2)
            continue;
        const qint64 kiB = words[1].toLongLong();
        if (words[0] == "Rss:")
            current->rssKiB += kiB;
        else if (words[0] == "Pss:")
            current->pssKiB += kiB;
        else if (words[0] == "Private_Clean:" || words[0] == "Private_Dirty:")
            current->privateKiB += kiB;
    }
    return groups;
}

// A child that ends with this process.
class Child {
public:
    // Starts the program without waiting for it; a failed start shows later, when running() is
    // false. The child's errors reach the terminal, while its standard output is discarded so that
    // it cannot mix with the report.
    Child(const QString& name, const QString& program, const QProcessEnvironment& env)
        : m_name(name) {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, {});
    }
    // Asks the process to quit first and kills it only if it is still there after five seconds.
    // The wait after the kill lets QProcess collect it before being destroyed.
    ~Child() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // False while the process is still starting, too.
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    const QString& name() const { return m_name; }

private:
    QString m_name;
    QProcess m_process;
};

struct Figures {
    Memory memory;
    double cpuSeconds = 0;
    double runSeconds = 0;
    qint64 wakeUps = 0;
    int threads = 0;
    bool openGL = false;
};

// The alphabet has 26 + 26 + 10 = 62 characters, and bounded(62) gives 0 to 61, so the array's
// closing null is never picked. Change the two together.
QString randomToken() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < 40; ++i)
        token += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return token;
}

double mib(qint64 kiB) {
    return double(kiB) / 1024;
}

// Gives 0 when the floor's figure is zero, for example when no CPU tick fell in a short window,
// instead of dividing by it.
double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

// Reads both processes anew, so they must still be running.
void printDetail(const Child& app, const Child& floor) {
    const auto appGroups = groupsOf(app.pid());
    const auto floorGroups = groupsOf(floor.pid());
    // Forms the union of both sets, so a group only the floor has still gets a row.
    QStringList names = appGroups.keys();
    for (const QString& name : floorGroups.keys())
        if (!names.contains(name))
            names << name;
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        // Largest PSS in the app first; groups only the floor has count as 0 here and sink to the
        // end.
        return appGroups.value(a).pssKiB > appGroups.value(b).pssKiB;
    });
    std::printf("\nWhere the memory sits (MiB; /proc/PID/smaps by mapping):\n");
    std::printf("%-46s %9s %9s %9s   %9s %9s %9s\n", "", "tiklo RSS", "PSS", "private", "floor RSS",
                "PSS", "private");
    for (const QString& name : names) {
        const Group a = appGroups.value(name);
        const Group f = floorGroups.value(name);
        // Leaves out groups below 0.25 MiB in both processes; one that is larger in either stays.
        if (std::max(a.rssKiB, f.rssKiB) < 256)
            continue;
        std::printf("%-46s %9.1f %9.1f %9.1f   %9.1f %9.1f %9.1f\n", qPrintable(name.left(46)),
                    mib(a.rssKiB), mib(a.pssKiB), mib(a.privateKiB), mib(f.rssKiB), mib(f.pssKiB),
                    mib(f.privateKiB));
    }
}

int run(int settleSeconds, int windowSeconds, bool detail) {
    const QUrl service(QString::fromUtf8(BuildConfig::serviceUrl));
    if (service.scheme() != QLatin1String("http") || service.host() != QLatin1String("127.0.0.1") ||
        service.port() <= 0) {
        std::fprintf(stderr,
                     "bench_app: this build talks to %s; configure a development build with "
                     "-DTIKLO_SERVICE_URL=http://127.0.0.1:47811/api/v2\n",
                     BuildConfig::serviceUrl);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("TIKLO_IN_TEST_SESSION")) {
        std::fprintf(stderr, "bench_app: run inside scripts/test-session.sh: it keeps a token in "
                             "the session's secret store and its options\n");
        return 2;
    }

    TimebutlerSim sim;
    if (!sim.listen(quint16(service.port()))) {
        std::fprintf(stderr, "bench_app: the simulator cannot listen on port %d: %s\n",
                     service.port(), qPrintable(sim.errorString()));
        return 1;
    }
    const QString token = randomToken();
    sim.setToken(token);
    sim.setRunning(QDateTime::currentMSecsSinceEpoch() - 2 * 3600 * 1000);
    int answered = 0;
    QObject::connect(&sim, &TimebutlerSim::requestAnswered, &sim,
                     [&answered](const TimebutlerSim::RecordedRequest&, int status) {
                         if (status == 200)
                             ++answered;
                     });
    const Keychain keychain(QString::fromLatin1(BuildConfig::appId));
    if (!QCoro::waitFor(keychain.save(token))) {
        std::fprintf(stderr, "bench_app: the session's secret store did not take the token\n");
        return 1;
    }

    // A panel's watcher with a host, so both tray icons go over StatusNotifierItem.
    TrayWatcher watcher;
    if (!watcher.isRunning()) {
        std::fprintf(stderr, "bench_app: another StatusNotifierWatcher runs on this bus\n");
        return 1;
    }
    QDBusMessage host = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierHost"));
    host << QDBusConnection::sessionBus().baseService();
    QDBusConnection::sessionBus().call(host, QDBus::BlockWithGui);

    QProcessEnvironment appEnv = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment floorEnv = appEnv;
    for (const char* name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QMLSCENE_DEVICE"})
        floorEnv.remove(QString::fromLatin1(name));

    const QString appBackend = appEnv.value(QStringLiteral("QT_QUICK_BACKEND"));
    std::printf(
        "platform %s, app's QT_QUICK_BACKEND %s; %d s to settle, then %d s measured\n\n",
        qPrintable(appEnv.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("(default)"))),
        appBackend.isEmpty() ? "(unset: the app's choice)" : qPrintable(appBackend), settleSeconds,
        windowSeconds);
    std::fflush(stdout);

    Child floor(QStringLiteral("floor"), QStringLiteral(BENCH_APP_FLOOR_BINARY), floorEnv);
    Child app(QStringLiteral("tiklo"), QStringLiteral(TIKLO_BINARY), appEnv);
    runFor(std::chrono::seconds(settleSeconds));
    const std::vector<const Child*> children{&floor, &app};
    std::vector<Figures> figures(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->running()) {
            std::fprintf(stderr, "bench_app: %s ended early\n", qPrintable(children[i]->name()));
            return 1;
        }
        figures[i].cpuSeconds = -cpuSecondsOf(children[i]->pid());
        figures[i].runSeconds = -runSecondsOf(children[i]->pid());
        figures[i].wakeUps = -wakeUpsOf(children[i]->pid());
    }
    const int answeredBefore = answered;
    runFor(std::chrono::seconds(windowSeconds));
    for (size_t i = 0; i < children.size(); ++i) {
        const qint64 pid = children[i]->pid();
        figures[i].cpuSeconds += cpuSecondsOf(pid);
        figures[i].runSeconds += runSecondsOf(pid);
        figures[i].wakeUps += wakeUpsOf(pid);
        figures[i].memory = memoryOf(pid);
        figures[i].threads = threadsOf(pid);
        figures[i].openGL = mapsOpenGL(pid);
    }

    std::printf("%-8s %9s %9s %12s %12s %12s %10s %8s %7s\n", "", "RSS MiB", "PSS MiB",
                "private MiB", "CPU s/hour", "sched s/hour", "wake-ups/s", "threads", "driver");
    for (size_t i = 0; i < children.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("%-8s %9.1f %9.1f %12.1f %12.2f %12.2f %10.2f %8d %7s\n",
                    qPrintable(children[i]->name()), mib(f.memory.rssKiB), mib(f.memory.pssKiB),
                    mib(f.memory.privateKiB), f.cpuSeconds * 3600 / windowSeconds,
                    f.runSeconds * 3600 / windowSeconds, double(f.wakeUps) / windowSeconds,
                    f.threads, f.openGL ? "GPU" : "none");
    }
    const Figures& fl = figures[0];
    const Figures& ap = figures[1];
    std::printf("%-8s %9.2f %9.2f %12.2f %12.2f %12.2f %10.2f\n", "ratio",
                ratio(double(ap.memory.rssKiB), double(fl.memory.rssKiB)),
                ratio(double(ap.memory.pssKiB), double(fl.memory.pssKiB)),
                ratio(double(ap.memory.privateKiB), double(fl.memory.privateKiB)),
                ratio(ap.cpuSeconds, fl.cpuSeconds), ratio(ap.runSeconds, fl.runSeconds),
                ratio(double(ap.wakeUps), double(fl.wakeUps)));
    std::printf(
        "\nCPU s/hour: utime+stime over the %d measured seconds, times 3600/%d (one clock "
        "tick is %.2f s/hour); sched: the threads' run time from schedstat, in ns; wake-ups: "
        "the threads' voluntary context switches a second. driver: "
        "a graphics driver mapped. The service answered %d requests meanwhile (%d since the "
        "start).\n",
        windowSeconds, windowSeconds, 3600.0 / double(sysconf(_SC_CLK_TCK)) / windowSeconds,
        answered - answeredBefore, answered);
    if (detail)
        printDetail(app, floor);
    std::fflush(stdout);
    QCoro::waitFor(keychain.remove());
    return answered > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int settle = 20;
    int window = 60;
    bool detail = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option given last without its value falls through to the usage message. Text that is
        // no number reads as 0 and is raised to 1, which also keeps the window usable as a
        // divisor.
        if (args[i] == QLatin1String("--settle") && i + 1 < args.size())
            settle = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--window") && i + 1 < args.size())
            window = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--detail"))
            detail = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_app [--settle SECONDS] [--window SECONDS] [--detail]\n");
            return 2;
        }
    }
    return run(settle, window, detail);
}

#endif
