#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What `tiklo` was asked to do on its command line.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Mode {
        run,     // start Tiklo (or bring the running one forward)
        action,  // --action NAME: a command for the running Tiklo
        help,    // --help
        version, // --version
        error,   // bad usage; `error()` says why
    };

    // Exit codes of the modes that end at once.
    static constexpr int exitOk = 0;
    static constexpr int exitError = 2;

    // `arguments` as in QCoreApplication::arguments(), the program first.
    static CommandLine parse(const QStringList& arguments);

    Mode mode() const { return m_mode; }
    // `run` mode started by the desktop at login (--login).
    bool atLogin() const { return m_atLogin; }
    // The action's name in `action` mode, as given (it may be unknown).
    QString action() const { return m_action; }
    // The one line for standard error in `error` mode, "tiklo: " first.
    QString error() const { return m_error; }
    // Whether this asks for anything but a plain start, so options Qt takes for
    // itself (-platform, -display …) cannot explain an error.
    bool namesOwnOption() const { return m_ownOption; }

    // The usage, options and every action with what it does.
    static QString helpText();
    static QString versionText();
    // The line for standard error when `name` is no action.
    static QString unknownActionLine(const QString& name);
    // "tiklo: " + `message`, on one line.
    static QString errorLine(const QString& message);

private:
    Mode m_mode = Mode::run;
    QString m_action;
    QString m_error;
    bool m_ownOption = false;
    bool m_atLogin = false;
};
