#include "updater/Relaunch.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

QString reasonText(int error) {
    QString reason = QString::fromStdString(std::generic_category().message(error));
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString cantStart(int error) {
    return QStringLiteral("The new version can't be started: %1.").arg(reasonText(error));
}

// What posix_spawn is given, destroyed with it.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool hasActions = false;
    bool hasAttributes = false;

    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (hasAttributes)
            ::posix_spawnattr_destroy(&attributes);
        if (hasActions)
            ::posix_spawn_file_actions_destroy(&actions);
    }
};

} // namespace

QString Relaunch::script(qint64 pid) {
    return QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$1/bin/tiklo\"")
        .arg(pid);
}

QString Relaunch::start(const QString& bundlePath, qint64 pid) {
    // `kill -0` with 0 or less asks about a whole group, which never goes away.
    if (pid <= 0)
        return QStringLiteral("The new version can't be started: there is no process to wait for.");
    const QString program = bundlePath + QStringLiteral("/bin/tiklo");
    // Checked now: once we have quit, nobody would hear that it could not run.
    if (::access(QFile::encodeName(program).constData(), X_OK) != 0)
        return QStringLiteral("“%1” can't be run: %2.")
            .arg(QDir::toNativeSeparators(program), reasonText(errno));

    SpawnSetup setup;
    int status = ::posix_spawn_file_actions_init(&setup.actions);
    if (status != 0)
        return cantStart(status);
    setup.hasActions = true;
    status = ::posix_spawnattr_init(&setup.attributes);
    if (status != 0)
        return cantStart(status);
    setup.hasAttributes = true;

    const auto check = [&status](int result) {
        if (status == 0)
            status = result;
    };
    check(::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0));
    check(::posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0));
    check(::posix_spawn_file_actions_adddup2(&setup.actions, 1, 2));
    // Whatever else we hold open (sockets, the lock of the single instance, pipes of
    // other threads' children) is closed, CLOEXEC or not.
    check(::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3));

    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    check(::posix_spawnattr_setsigmask(&setup.attributes, &none));
    check(::posix_spawnattr_setsigdefault(&setup.attributes, &all));
    check(::posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    if (status != 0)
        return cantStart(status);

    const QByteArray text = script(pid).toUtf8();
    const QByteArray path = QFile::encodeName(bundlePath);
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char name[] = "sh";
    char* const argv[] = {shell,
                          dashC,
                          const_cast<char*>(text.constData()),
                          name,
                          const_cast<char*>(path.constData()),
                          nullptr};
    pid_t child = 0;
    status = ::posix_spawn(&child, shell, &setup.actions, &setup.attributes, argv, environ);
    if (status != 0)
        return cantStart(status);

    // The script outlives us as a rule; should it end first, it is reaped.
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread it stays a zombie only until we quit, which is next anyway.
    }
    return {};
}
