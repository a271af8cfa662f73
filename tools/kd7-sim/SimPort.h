#pragma once

#include <QByteArray>
#include <QString>

// The simulated pad's serial port: a pseudo-terminal whose device side is linked into
// a folder under the first free name with a prefix (ttyACM0, ttyACM1, ...), where the
// application scans.
class SimPort {
public:
    SimPort() = default;
    ~SimPort();
    SimPort(const SimPort&) = delete;
    SimPort& operator=(const SimPort&) = delete;

    // False with `error` set when no pty or no free name could be had.
    bool open(const QString& folder, const QString& prefix, QString* error);
    QString path() const { return m_path; }
    int fd() const { return m_master; }

    // Writes what the pad says; dropped when nobody reads and the line is full.
    void say(const QByteArray& bytes);
    // What the host wrote since the last call.
    QByteArray take();
    // Removes the link; also safe from a signal handler's point of view (unlink only).
    void removeLink();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
