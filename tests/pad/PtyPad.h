#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal playing the KD-7 pad. Its device side is linked into a folder
// under a chosen name, where the link scans; the test speaks and listens on the
// other side.
class PtyPad {
public:
    // Links the device side as `folder`/`name`.
    PtyPad(const QString& folder, const QString& name);
    // Unplugs and removes the link.
    ~PtyPad();
    PtyPad(const PtyPad&) = delete;
    PtyPad& operator=(const PtyPad&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString path() const { return m_path; }
    QString devicePath() const { return m_device; }

    // Writes bytes as the pad; false if they did not all go out.
    bool say(const QByteArray& bytes);
    // Everything the host has written so far (does not wait).
    QByteArray received();
    // Closes the pad's side: the host's reads and writes then fail with EIO.
    void unplug();
    // Removes the folder entry (the device node goes away).
    void removeLink();

private:
    int m_master = -1;
    int m_slave = -1; // held open so the line keeps its raw settings
    QString m_path;
    QString m_device;
};

// Open descriptors of this process, to see that nothing leaks.
int openDescriptors();
