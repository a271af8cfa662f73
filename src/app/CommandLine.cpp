#include "app/CommandLine.h"

#include "BuildConfig.h"
#include "app/AppController.h"
#include "platform/AppInstance.h"

#include <QCommandLineParser>

namespace {

const QString program = QStringLiteral("tiklo");

bool isOwnOption(const QString& arg) {
    return arg == QLatin1String("-h") || arg == QLatin1String("--help") ||
           arg == QLatin1String("--version") || arg == QLatin1String("--login") ||
           arg == QLatin1String("--action") || arg.startsWith(QLatin1String("--action="));
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        line.m_ownOption = line.m_ownOption || isOwnOption(arguments.at(i));

    QCommandLineParser parser;
    const QCommandLineOption action(QStringLiteral("action"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption login(QStringLiteral("login"));
    parser.addOptions({action, help, version, login});

    auto fail = [&line](const QString& message) {
        line.m_mode = Mode::error;
        line.m_error = errorLine(message + QStringLiteral(" (see tiklo --help)"));
        return line;
    };
    if (!parser.parse(arguments)) {
        QString message = parser.errorText();
        if (message.endsWith(u'.'))
            message.chop(1);
        return fail(message);
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument ") +
                    AppInstance::quoted(parser.positionalArguments().constFirst()));
    if (parser.isSet(help)) {
        line.m_mode = Mode::help;
        return line;
    }
    if (parser.isSet(version)) {
        line.m_mode = Mode::version;
        return line;
    }
    if (parser.isSet(action)) {
        if (parser.isSet(login))
            return fail(QStringLiteral("--login starts Tiklo; it takes no --action"));
        const QStringList names = parser.values(action);
        if (names.size() != 1)
            return fail(QStringLiteral("--action takes one name"));
        line.m_action = names.constFirst();
        if (!AppController::actionNames().contains(line.m_action)) {
            line.m_mode = Mode::error;
            line.m_error = unknownActionLine(line.m_action);
            return line;
        }
        line.m_mode = Mode::action;
        return line;
    }
    line.m_atLogin = parser.isSet(login);
    return line;
}

QString CommandLine::helpText() {
    QString text = QStringLiteral(
        "Usage: tiklo [--action NAME]\n"
        "\n"
        "Tiklo keeps your Timebutler time clock in the tray. Started while it runs, it\n"
        "hands over to the running Tiklo instead of starting a second one.\n"
        "\n"
        "Options:\n"
        "  --action NAME    Run the action NAME in the running Tiklo and exit. Never\n"
        "                   starts Tiklo: exits with 2 when it is not running or NAME\n"
        "                   is unknown.\n"
        "  --login          Started by the desktop as the session begins: reminds you\n"
        "                   to clock in when the clock isn't running.\n"
        "  -h, --help       Show this help and exit.\n"
        "  --version        Show the version and exit.\n"
        "\n"
        "Actions:\n");
    for (const AppController::DesktopAction& a : AppController::desktopActions())
        text += QStringLiteral("  %1 %2\n").arg(a.name, -16).arg(a.description);
    return text;
}

QString CommandLine::versionText() {
    return program + u' ' + QString::fromLatin1(BuildConfig::version) + QStringLiteral(" (") +
           QString::fromLatin1(BuildConfig::appId) + QStringLiteral(")\n");
}

QString CommandLine::unknownActionLine(const QString& name) {
    return errorLine(QStringLiteral("unknown action ") + AppInstance::quoted(name) +
                     QStringLiteral("; the actions are ") +
                     AppController::actionNames().join(QStringLiteral(", ")));
}

QString CommandLine::errorLine(const QString& message) {
    QString line = message.simplified();
    for (QChar& c : line)
        if (!c.isPrint())
            c = u'?';
    return program + QStringLiteral(": ") + line;
}
