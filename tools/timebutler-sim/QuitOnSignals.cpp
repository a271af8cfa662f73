/*
 * Carries SIGINT and SIGTERM over to the event loop through a socket pair. The constructor
 * installs the handlers only once the pair exists, and the destructor restores the default actions
 * before it closes the descriptors that handle() writes to.
 */
#include "QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int QuitOnSignals::s_fds[2] = {-1, -1};

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        // Takes the byte out; left there, it would make the notifier fire again.
        [[maybe_unused]] const auto n = ::read(s_fds[1], &byte, 1);
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = &QuitOnSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    for (int& fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void QuitOnSignals::handle(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(s_fds[0], &byte, 1);
}
