#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/Translations.h"
#include "platform/AppInstance.h"
#include "platform/DisplayPlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <cstdio>

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString appId() {
    return QString::fromLatin1(BuildConfig::appId);
}

// --action: a call on the running Tiklo, nothing started, no window system needed.
int runAction(const QString& name) {
    // Whatever Qt has to say, the error output is the one line below.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const AppInstance::CallResult result = AppInstance::callAction(
        QDBusConnection::sessionBus(), appId(), name, AppInstance::platformDataFromEnvironment());
    if (result)
        return CommandLine::exitOk;
    print(stderr, CommandLine::errorLine(result.message) + u'\n');
    return CommandLine::exitError;
}

// Whether `line` starts Tiklo: to run, or with options that may be Qt's own
// (-platform …), which QApplication takes.
bool startsApp(const CommandLine& line) {
    return line.mode() == CommandLine::Mode::run ||
           (line.mode() == CommandLine::Mode::error && !line.namesOwnOption());
}

// What a command line that starts nothing asks for.
int answer(const CommandLine& line) {
    switch (line.mode()) {
    case CommandLine::Mode::help:
        print(stdout, CommandLine::helpText());
        return CommandLine::exitOk;
    case CommandLine::Mode::version:
        print(stdout, CommandLine::versionText());
        return CommandLine::exitOk;
    case CommandLine::Mode::action:
        return runAction(line.action());
    case CommandLine::Mode::error:
    case CommandLine::Mode::run:
        break;
    }
    print(stderr, line.error() + u'\n');
    return CommandLine::exitError;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    if (!startsApp(line)) {
        // Only words to print (and perhaps a call): in the session's language, so read
        // again once its catalogue is loaded.
        QCoreApplication app(argc, argv);
        Translations::install(app);
        return answer(CommandLine::parse(arguments));
    }

    // Chosen before Qt starts: the window system can't change later.
    DisplayPlatform::Arguments qtArguments(
        argc, argv,
        DisplayPlatform::choose(DisplayPlatform::sessionFromEnvironment(argc, argv),
                                &DisplayPlatform::probeCompositor));
    QApplication app(qtArguments.argc(), qtArguments.argv());
    Translations::install(app);
    bool atLogin = line.atLogin();
    if (line.mode() == CommandLine::Mode::error) {
        const CommandLine rest = CommandLine::parse(QCoreApplication::arguments());
        if (rest.mode() != CommandLine::Mode::run) {
            print(stderr, rest.error() + u'\n');
            return CommandLine::exitError;
        }
        atLogin = rest.atLogin();
    }
    AppDelegate::configureApplication();
    // The name first: a second Tiklo must see it taken however early it comes.
    AppDelegate::Claim claim = AppDelegate::claimInstance(QDBusConnection::sessionBus(), appId());
    if (claim.handedOver)
        return CommandLine::exitOk;
    AppDelegate delegate(std::move(claim.instance));
    delegate.setStartedAtLogin(atLogin);
    QTimer::singleShot(0, &delegate, &AppDelegate::finishLaunching);
    return QApplication::exec();
}
