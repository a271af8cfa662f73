// A Timebutler service on a loopback port, for trying the application without an
// account: set the same token here (from a file) and in the application's settings,
// and point the application at the printed address.

#include "QuitOnSignals.h"
#include "RequestLog.h"
#include "Scenarios.h"
#include "TimebutlerSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>

namespace {

constexpr quint16 DefaultPort = 47800;

// Flushes after every line, because standard output is buffered in blocks when it goes to a pipe
// or file, and requests would then show up late.
void printLine(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stream);
    std::fflush(stream);
}

// The token is the file's first line, trimmed. Its contents are never echoed.
std::optional<QString> readToken(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the token file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Reads no more than 4096 bytes, so a wrongly chosen big file is not loaded. Trimming takes
    // off the line ending, with or without a carriage return. Only the first line counts: if it is
    // blank, a token on the second is not found.
    const QString token = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (token.isEmpty()) {
        *error = QStringLiteral("the token file %1 holds no token").arg(path);
        return std::nullopt;
    }
    return token;
}

// Made from the same table that apply() searches, so a new scenario appears in the help by itself.
QString scenarioHelp() {
    QString text = QStringLiteral("Scenarios (combine with commas, e.g. running,slow):\n");
    // The width of -28 pads each name on the right; the longest, "break-regulation-obligatory",
    // has 27 characters, so the descriptions line up.
    for (const Scenarios::Scenario& scenario : Scenarios::all())
        text += QStringLiteral("  %1  %2\n").arg(scenario.name, -28).arg(scenario.description);
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("timebutler-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in Timebutler service on a loopback address. It accepts one "
                       "bearer token, read from a file, and prints one line per request.\n\n") +
        scenarioHelp());
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 picks a free one)."),
                                        QStringLiteral("N"), QString::number(DefaultPort));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Loopback address to listen on."),
                                           QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption tokenOption(QStringLiteral("token-file"),
                                         QStringLiteral("File whose first line is the token."),
                                         QStringLiteral("PATH"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
                                            QStringLiteral("Starting situation (see below)."),
                                            QStringLiteral("NAME"), QStringLiteral("idle"));
    parser.addOptions({portOption, addressOption, tokenOption, scenarioOption});
    parser.process(app);

    // QCommandLineParser has no notion of a required option, so this is checked by hand.
    if (!parser.isSet(tokenOption)) {
        printLine(stderr, QStringLiteral("timebutler-sim: --token-file is required"));
        return 2;
    }
    QString error;
    const std::optional<QString> token = readToken(parser.value(tokenOption), &error);
    if (!token) {
        printLine(stderr, QStringLiteral("timebutler-sim: ") + error);
        return 2;
    }
    bool portOk = false;
    // Letters and a minus sign leave portOk false. The upper limit matters for the cast to quint16
    // below: 65536 would wrap to 0, which asks for a free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        printLine(stderr, QStringLiteral("timebutler-sim: invalid port"));
        return 2;
    }
    // Accepts a numeric address only. QHostAddress does not look names up, so "localhost" ends up
    // as invalid.
    const QHostAddress address(parser.value(addressOption));
    if (address.isNull()) {
        printLine(stderr, QStringLiteral("timebutler-sim: invalid address"));
        return 2;
    }

    TimebutlerSim sim;
    sim.setToken(*token);
    // Skips empty parts, so "running,,slow" holds two names and an empty value applies none.
    const QStringList scenarios = parser.value(scenarioOption).split(u',', Qt::SkipEmptyParts);
    for (const QString& name : scenarios) {
        // Applied from left to right to the same simulator. Trimming allows a space after the
        // comma, as in "running, slow".
        if (!Scenarios::apply(name.trimmed(), sim, QDateTime::currentMSecsSinceEpoch())) {
            // The name is text from outside, so it goes through printable() before it reaches the
            // terminal.
            printLine(stderr, QStringLiteral("timebutler-sim: unknown scenario %1\n\n%2")
                                  .arg(RequestLog::printable(name.toUtf8()), scenarioHelp()));
            return 2;
        }
    }
    // Comes after the token and the scenarios, so that even the first request meets the finished
    // setup. A failure here returns 1, while a bad command line returns 2.
    if (!sim.listen(address, static_cast<quint16>(port))) {
        printLine(stderr, QStringLiteral("timebutler-sim: ") + sim.errorString());
        return 1;
    }

    QObject::connect(&sim, &TimebutlerSim::requestAnswered, &sim,
                     [](const TimebutlerSim::RecordedRequest& request, int status) {
                         printLine(stdout, RequestLog::line(request, status));
                     });
    // A malformed request arrives without a RecordedRequest, so it gets a line of its own form
    // with just the reason and the status.
    QObject::connect(&sim, &TimebutlerSim::protocolError, &sim,
                     [](int status, const QString& reason) {
                         printLine(stdout, QStringLiteral("malformed request (%1) -> %2")
                                               .arg(reason, QString::number(status)));
                     });

    // Has to stay in scope while the loop runs, since its destructor gives both signals back their
    // default action.
    QuitOnSignals quitOnSignals;
    // The address comes from the simulator and not from the options, because with port 0 the real
    // port is known only after listen().
    printLine(stdout, QStringLiteral("timebutler-sim listening on %1 (scenario: %2)")
                          .arg(sim.baseUrl().toString(), scenarios.join(u',')));
    // Returns once a signal has led to quit(), so the closing line is still printed after Ctrl+C.
    const int code = app.exec();
    printLine(stdout, QStringLiteral("timebutler-sim stopped"));
    return code;
}
