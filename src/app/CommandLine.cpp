/*
 * Turns the argument list into one mode with its data, and builds the words printed by the modes
 * that end at once. Parsing notes whether one of Tiklo's own options appears, lets
 * QCommandLineParser read the list, then settles on the first case that applies: parse error,
 * stray argument, help, version, action, plain run. Help texts are filled by one line wrapper, and
 * error lines share one prefix and clean-up. Nothing is kept between calls, so main() can parse
 * again after loading translations or after Qt has taken its options.
 */
#include "app/CommandLine.h"

#include "BuildConfig.h"
#include "app/AppController.h"
#include "platform/AppInstance.h"

#include <QCommandLineParser>

namespace {

const QString program = QStringLiteral("tiklo");

// Compares the raw text, so it gives an answer even when the parser rejects the list. Only
// --action takes a value, hence the extra form with an equals sign.
bool isOwnOption(const QString& arg) {
    return arg == QLatin1String("-h") || arg == QLatin1String("--help") ||
           arg == QLatin1String("--version") || arg == QLatin1String("--login") ||
           arg == QLatin1String("--action") || arg.startsWith(QLatin1String("--action="));
}

// The help's width, and where an option's text starts.
constexpr qsizetype helpWidth = 78;
// "--action NAME" with its two leading spaces takes 15 columns and is padded to 19. Names longer
// than 17 characters push their text to the right.
constexpr qsizetype helpColumn = 19;

// `text` filled into lines of `helpWidth`, the first after `lead`, the others indented
// as far as `lead` is long.
QString wrapped(const QString& lead, const QString& text) {
    QString out;
    QString line = lead;
    bool empty = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: a line of 70 takes a word of 7 (78 in all), while
        // one of 8 starts a new line. A word too long for any line still gets placed, as a line
        // without words is never broken.
        if (!empty && line.size() + 1 + word.size() > helpWidth) {
            out += line + u'\n';
            line = QString(lead.size(), u' ');
            empty = true;
        }
        line += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    return out + line + u'\n';
}

QString option(const QString& names, const QString& text) {
    // The negative width pads on the right, so names stay left-aligned.
    return wrapped(QStringLiteral("  %1").arg(names, -int(helpColumn - 2)), text);
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    // Starts at 1 to skip the program name.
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
        //: %1 says what is wrong with the command line
        line.m_error = errorLine(tr("%1 (see tiklo --help)").arg(message));
        return line;
    };
    if (!parser.parse(arguments)) {
        // The full stop goes because the hint in brackets follows the message.
        QString message = parser.errorText();
        if (message.endsWith(u'.'))
            message.chop(1);
        return fail(message);
    }
    if (!parser.positionalArguments().isEmpty())
        //: %1 is the argument, quoted
        return fail(tr("unexpected argument %1")
                        .arg(AppInstance::quoted(parser.positionalArguments().constFirst())));
    // Help comes before version and action, so "--help --action NAME" prints the help and the name
    // isn't checked.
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
            return fail(tr("--login starts Tiklo; it takes no --action"));
        // A repeated --action gives several values and is refused rather than one being picked.
        const QStringList names = parser.values(action);
        if (names.size() != 1)
            return fail(tr("--action takes one name"));
        line.m_action = names.constFirst();
        // Doesn't use fail(): this line lists the valid names instead of pointing to --help.
        if (!AppController::actionNames().contains(line.m_action)) {
            line.m_mode = Mode::error;
            line.m_error = unknownActionLine(line.m_action);
            return line;
        }
        line.m_mode = Mode::action;
        return line;
    }
    // The mode is still the default, run.
    line.m_atLogin = parser.isSet(login);
    return line;
}

QString CommandLine::helpText() {
    // Option names stay as they are; the texts are filled into lines here.
    QString text = tr("Usage: %1").arg(QStringLiteral("tiklo [--action NAME]")) + u'\n';
    text += u'\n';
    text += wrapped(QString(), tr("Tiklo keeps your Timebutler time clock in the tray. Started "
                                  "while it runs, it hands over to the running Tiklo instead "
                                  "of starting a second one."));
    text += u'\n';
    text += tr("Options:") + u'\n';
    //: Help of --action NAME; NAME stays as it is
    text += option(QStringLiteral("--action NAME"),
                   tr("Run the action NAME in the running Tiklo and exit. Never starts Tiklo: "
                      "exits with 2 when it is not running or NAME is unknown."));
    //: Help of --login
    text += option(QStringLiteral("--login"),
                   tr("Started by the desktop as the session begins: reminds you to clock in "
                      "when the clock isn't running."));
    text += option(QStringLiteral("-h, --help"), tr("Show this help and exit."));
    text += option(QStringLiteral("--version"), tr("Show the version and exit."));
    text += u'\n';
    text += tr("Actions:") + u'\n';
    // Read from the controller's own table, so a new action shows up here by itself.
    for (const AppController::DesktopAction& a : AppController::desktopActions())
        text += option(a.name, a.description);
    return text;
}

QString CommandLine::versionText() {
    return program + u' ' + QString::fromLatin1(BuildConfig::version) + QStringLiteral(" (") +
           QString::fromLatin1(BuildConfig::appId) + QStringLiteral(")\n");
}

QString CommandLine::unknownActionLine(const QString& name) {
    //: %1 is the name given, quoted; %2 the list of action names
    return errorLine(tr("unknown action %1; the actions are %2")
                         .arg(AppInstance::quoted(name),
                              AppController::actionNames().join(QStringLiteral(", "))));
}

QString CommandLine::errorLine(const QString& message) {
    // Line breaks and tabs become single spaces here; other unprintable characters become question
    // marks below. The caller adds the final newline.
    QString line = message.simplified();
    for (QChar& c : line)
        if (!c.isPrint())
            c = u'?';
    return program + QStringLiteral(": ") + line;
}
