#include "pad/PadSession.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool isWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

PadSession::PadSession(Config config) : m_config(std::move(config)) {
    Q_ASSERT(m_config.clock);
}

PadSession::~PadSession() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PadSession::passed(const std::optional<PadClock::Instant>& since,
                        std::chrono::milliseconds limit) const {
    return !since || m_config.clock->now() - *since > limit;
}

void PadSession::step(const QString& line) {
    if (m_fd < 0) {
        if (passed(m_lastScan, scanInterval))
            scan();
        return; // the line is not written in a step that had to look for the pad
    }
    readIncoming();
    if (m_fd < 0)
        return;
    if (passed(m_lastHello, silenceLimit)) {
        disconnect();
        return;
    }
    write(line);
}

void PadSession::write(const QString& line) {
    // Both lines of a tick go out in one write; a short write is not retried, and a
    // full output buffer (EAGAIN) loses the line.
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) < 0 &&
        !isWouldBlock(errno))
        disconnect();
}

QStringList PadSession::presentPaths() const {
    QStringList paths;
    DIR* dir = ::opendir(QFile::encodeName(m_config.directory).constData());
    if (!dir)
        return paths;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(m_config.prefix))
            paths.append(m_config.directory + u'/' + name);
    }
    ::closedir(dir);
    return paths;
}

void PadSession::scan() {
    m_lastScan = m_config.clock->now();
    const QStringList present = presentPaths();
    // A port that went away may be tried again when it comes back.
    m_probed.intersect(QSet<QString>(present.begin(), present.end()));
    if (present.isEmpty())
        return;

    const QSet<QString> recognised = m_config.recognised ? m_config.recognised() : QSet<QString>();
    QStringList candidates;
    for (const QString& path : present)
        if (recognised.contains(path) || !m_probed.contains(path))
            candidates.append(path);
    std::sort(candidates.begin(), candidates.end());

    for (const QString& path : std::as_const(candidates)) {
        if (m_cancelled)
            return;
        if (!recognised.contains(path))
            m_probed.insert(path); // another modem is held open once per appearance
        const int fd = openAndConfigure(path);
        if (fd < 0)
            continue;
        if (!waitForHello(fd, helloWait)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_port = path;
        m_lastHello = m_config.clock->now();
        m_rx.clear();
        notify(true);
        return;
    }
}

int PadSession::openAndConfigure(const QString& path) const {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd); // not a terminal
        return -1;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    tio.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

bool PadSession::waitForHello(int fd, std::chrono::milliseconds limit) {
    // Read errors, end of file and bytes that are not UTF-8 are waited out.
    PadClock& clock = *m_config.clock;
    const PadClock::Instant deadline = clock.now() + limit;
    PadInput received;
    char chunk[readChunk];
    while (clock.now() < deadline && !m_cancelled) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            received.append(QByteArrayView(chunk, n));
            if (received.settle())
                return true;
        }
        clock.sleep(helloPoll);
    }
    return false;
}

void PadSession::readIncoming() {
    char chunk[readChunk];
    ssize_t n = 0;
    while ((n = ::read(m_fd, chunk, sizeof chunk)) > 0)
        m_rx.append(QByteArrayView(chunk, n));
    if (n == 0 || !isWouldBlock(errno))
        disconnect(); // end of file or a failing port (EIO once unplugged)
    // Everything read in this step is looked at together.
    if (m_rx.settle())
        m_lastHello = m_config.clock->now();
}

void PadSession::disconnect() {
    // The port may be tried again at the next scan even when it is not recognised.
    if (!m_port.isEmpty())
        m_probed.remove(m_port);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port.clear();
    m_rx.clear();
    notify(false);
}

void PadSession::notify(bool connected) {
    if (m_config.connectionChanged)
        m_config.connectionChanged(connected);
}
