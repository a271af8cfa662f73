/*
 * Creates a pseudo-terminal, publishes its device side under a numbered symlink and exchanges raw
 * bytes through the master side. A successful open has to come before say and take. The destructor
 * drops the link before closing both descriptors, so the name never outlives the device it points
 * to.
 */
#include "SimPort.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimPort::~SimPort() {
    removeLink();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool SimPort::open(const QString& folder, const QString& prefix, QString* error) {
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    char device[256] = {};
    // The device side stays open here, so the line keeps its raw settings (no echo of
    // the hello back to us) between the application's visits.
    if (openpty(&m_master, &m_slave, device, &raw, nullptr) != 0) {
        *error =
            QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Without O_NONBLOCK the loop in take would hang once the waiting bytes were read.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    for (int n = 0; n < 100; ++n) {
        const QString candidate = folder + u'/' + prefix + QString::number(n);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed too;
        // otherwise symlink would fail on that name and end the search.
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink())
            continue;
        if (::symlink(device, QFile::encodeName(candidate).constData()) == 0) {
            m_path = candidate;
            return true;
        }
        *error = QStringLiteral("cannot link %1: %2")
                     .arg(candidate, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    *error = QStringLiteral("no free name %1N in %2").arg(prefix, folder);
    return false;
}

void SimPort::say(const QByteArray& bytes) {
    [[maybe_unused]] const ssize_t n =
        ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Drains whatever is waiting in chunks and stops when read returns zero or an error, so an idle
// line gives an empty array.
QByteArray SimPort::take() {
    QByteArray out;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(m_master, chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    return out;
}

// Clearing the path makes a repeated call do nothing.
void SimPort::removeLink() {
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}
