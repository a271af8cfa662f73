/*
 * Opens a raw pseudo-terminal and links its device side into a folder, so a test can act as the
 * pad on the master. A failed setup leaves both descriptors at -1, which the other methods check.
 */
#include "PtyPad.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPad::PtyPad(const QString& folder, const QString& name) : m_path(folder + u'/' + name) {
    termios raw{};
    cfmakeraw(&raw);
    char device[256] = {};
    if (openpty(&m_master, &m_slave, device, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Without O_NONBLOCK, received() would hang once the waiting bytes were read.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_device = QString::fromLocal8Bit(device);
    QFile::remove(m_path);
    if (!QFile::link(m_device, m_path))
        unplug();
}

PtyPad::~PtyPad() {
    unplug();
    removeLink();
}

bool PtyPad::say(const QByteArray& bytes) {
    if (m_master < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A full terminal buffer also ends here, with part of the bytes possibly out already.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray PtyPad::received() {
    QByteArray out;
    if (m_master < 0)
        return out;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(m_master, chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    return out;
}

void PtyPad::unplug() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Lets the destructor unplug again without closing a descriptor number reused since.
    m_master = m_slave = -1;
}

void PtyPad::removeLink() {
    QFile::remove(m_path);
}

int openDescriptors() {
    // System keeps sockets and pipes in the count. The listing's own descriptor counts too, so
    // only compare results with each other.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}
