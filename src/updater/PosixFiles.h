#pragma once

#include <QDir>
#include <QString>
#include <cerrno>
#include <system_error>
#include <unistd.h>

// The system's words for `error`, to follow a colon ("no space left on device").
inline QString reasonText(int error) {
    QString reason = QString::fromStdString(std::generic_category().message(error));
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

// A path as a message shows it.
inline QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Writes all of `data` to `fd`, across short writes and interruptions. False with
// errno set when the system refuses (a full disk, a file-size limit).
inline bool writeAll(int fd, const char* data, long long size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
