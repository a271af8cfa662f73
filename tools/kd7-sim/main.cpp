// kd7-sim: a KD-7 pad without hardware. It offers a serial port where Tiklo looks for
// the pad, says "KD7 HELLO" every few seconds, and shows every line Tiklo sends,
// drawing the pad's screen from each status line.

#include "SimLines.h"
#include "SimPort.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written at [1] by the signal handler and watched at [0] by the event loop. It sits at file scope
// because a signal handler is given nothing but the signal number.
int signalPipe[2] = {-1, -1};

// A signal can arrive in the middle of any call, so the handler may use only async-signal-safe
// functions. write() is one of them and quitting a Qt application is not, so the quit is left to
// the notifier.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Quits the event loop on SIGINT and SIGTERM, so the link is removed on the way out.
void quitOnSignals(QCoreApplication& app) {
    // Without a socket pair the handlers are not installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed last, when signalPipe[1] is already a valid descriptor for the first signal to
    // write to.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kd7-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated KD-7 pad on a pseudo-terminal, linked into the folder where Tiklo "
        "scans. Creating a name in /dev needs root; point --dir elsewhere for tests."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Folder to link the port into."),
                                       QStringLiteral("folder"), QStringLiteral("/dev"));
    const QCommandLineOption prefixOption(
        QStringLiteral("prefix"), QStringLiteral("Name prefix; the first free number follows."),
        QStringLiteral("prefix"), QStringLiteral("ttyACM"));
    const QCommandLineOption helloOption(
        QStringLiteral("hello-interval"),
        QStringLiteral("Seconds between hellos; 0 never says hello."), QStringLiteral("seconds"),
        QStringLiteral("2"));
    const QCommandLineOption noScreenOption(QStringLiteral("no-screen"),
                                            QStringLiteral("Show the lines only, not the screen."));
    parser.addOptions({dirOption, prefixOption, helloOption, noScreenOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = false;
    // Fractions are accepted: "0.5" becomes a timer of 500 ms further down. Text that is no number
    // leaves `ok` false.
    const double helloSeconds = parser.value(helloOption).toDouble(&ok);
    if (!ok || helloSeconds < 0) {
        err << "kd7-sim: --hello-interval needs a number of seconds, 0 or more\n";
        return 2;
    }

    SimPort port;
    QString error;
    if (!port.open(parser.value(dirOption), parser.value(prefixOption), &error)) {
        err << "kd7-sim: " << error << '\n';
        return 1;
    }
    quitOnSignals(app);
    out << "kd7-sim: pad on " << port.path() << '\n';
    out.flush();

    const QByteArray hello = QByteArrayLiteral("KD7 HELLO\r\n");
    QTimer helloTimer;
    if (helloSeconds > 0) {
        // The timer first fires after a full interval, so one hello goes out at once: with the
        // default of 2 they are said at 0, 2, 4 seconds and so on.
        port.say(hello);
        QObject::connect(&helloTimer, &QTimer::timeout, [&] { port.say(hello); });
        helloTimer.start(static_cast<int>(helloSeconds * 1000));
    }

    const bool showScreen = !parser.isSet(noScreenOption);
    // Carried from line to line: the latest overtime line sets it, and each later status line is
    // parsed with it. Empty until such a line arrives.
    std::optional<qint64> limit;
    // A read can end in the middle of a line, so the unfinished tail waits here. "AB" followed by
    // "C\nD" gives the line "ABC" and leaves "D".
    QByteArray pending;
    QSocketNotifier incoming(port.fd(), QSocketNotifier::Read);
    QObject::connect(&incoming, &QSocketNotifier::activated, [&] {
        pending += port.take();
        qsizetype end;
        // One read may bring several lines, and each is shown and parsed in the order it came.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            // The line feed goes too; left in place, it would be found again at position 0 and the
            // loop would not end.
            pending.remove(0, end + 1);
            out << QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) << " < " << line
                << '\n';
            if (const auto overtime = SimLines::parseOvertime(line))
                limit = *overtime;
            else if (const auto reading = SimLines::parseStatus(line, limit, QDate::currentDate());
                     reading && showScreen)
                out << SimLines::screenText(KD7Screen::render(*reading));
        }
        // Only an unfinished tail is left at this point, so complete lines are never dropped by
        // this limit. A tail of 4096 bytes is kept, one of 4097 is not.
        if (pending.size() > 4096)
            pending.clear(); // no line feed in sight: not a line of the protocol
        out.flush();
    });

    const int code = app.exec();
    port.removeLink();
    out << "kd7-sim: unplugged\n";
    return code;
}
