#include "clock/PendingFile.h"

#include "BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reasons are placed after a colon inside a longer message, hence the small first letter.
QString lowerFirst(QString reason) {
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString systemError(int error) {
    return lowerFirst(QString::fromLocal8Bit(std::strerror(error)));
}

// The clauses with the system's reason take `errno` as an argument, read before a
// translation could change it.
QString cantRead(int error) {
    //: A reason, after a colon; “it” is the file. %1 is the system's reason
    return PendingFile::tr("it can't be read: %1").arg(systemError(error));
}

QString cantReplace(int error) {
    //: A reason, after a colon; “it” is the file. %1 is the system's reason
    return PendingFile::tr("it can't be replaced: %1").arg(systemError(error));
}

QString cantRemove(int error) {
    //: A reason, after a colon; “it” is the file. %1 is the system's reason
    return PendingFile::tr("it can't be removed: %1").arg(systemError(error));
}

QString notMovedAside(const QString& why, int error) {
    //: %1 is a reason such as “it is not JSON text”, %2 the system's reason
    return PendingFile::tr("%1, and it can't be moved aside: %2").arg(why, systemError(error));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Makes `dir` and the folders above it that are missing, each 0700.
std::optional<QString> makeFolder(const QString& dir) {
    struct stat st {};
    if (::stat(native(dir).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return std::nullopt;
        //: A reason, after a colon. %1 is a folder's path
        return PendingFile::tr("“%1” is not a folder").arg(QDir::toNativeSeparators(dir));
    }
    const QString parent = QFileInfo(dir).path();
    if (parent != dir) {
        if (auto error = makeFolder(parent))
            return error;
    }
    if (::mkdir(native(dir).constData(), 0700) != 0) {
        const int error = errno;
        // Made meanwhile, by a save running at the same time.
        if (error == EEXIST && QFileInfo(dir).isDir())
            return std::nullopt;
        //: A reason, after a colon. %1 is a folder's path, %2 the system's reason
        return PendingFile::tr("the folder “%1” can't be made: %2")
            .arg(QDir::toNativeSeparators(dir), systemError(error));
    }
    // Exactly 0700 whatever the umask took from it.
    ::chmod(native(dir).constData(), 0700);
    return std::nullopt;
}

// Owns a descriptor and closes it at every return. Copying is barred because two owners would
// close the same number twice, perhaps after it was reused.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString tooLong(qint64 maxBytes) {
    //: A reason, after a colon; “it” is the file. %1 is a number
    return PendingFile::tr("it is larger than %1 KiB").arg(maxBytes / 1024);
}

} // namespace

// A relative or empty XDG_STATE_HOME is ignored and ~/.local/state used, so the place doesn't
// depend on the working directory.
QString StateFile::folder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state)
                             ? QDir::cleanPath(state)
                             : QDir::homePath() + QStringLiteral("/.local/state");
    return base + u'/' + QLatin1StringView(BuildConfig::optionsFolder);
}

StateFile::Read StateFile::read(const QString& path, qint64 maxBytes) {
    Read out;
    // Not blocking: a fifo in the file's place must not hold the caller up.
    const Descriptor fd(
        ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return out;
        out.exists = true;
        out.error = cantRead(errno);
        return out;
    }
    out.exists = true;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.error = cantRead(errno);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        //: A reason, after a colon; “it” is the file of kept presses
        out.error = PendingFile::tr("it is a folder, not a file");
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        //: A reason, after a colon; “it” is the file of kept presses
        out.error = PendingFile::tr("it is not a regular file");
        return out;
    }
    if (st.st_size > maxBytes) {
        out.error = tooLong(maxBytes);
        return out;
    }
    // One byte more than allowed tells a file that grew since the check.
    QByteArray text(maxBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, size_t(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.error = cantRead(errno);
            return out;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        out.error = tooLong(maxBytes);
        return out;
    }
    text.truncate(got);
    out.text = std::move(text);
    return out;
}

std::optional<QString> StateFile::writePrivately(const QString& path, const QByteArray& text) {
    if (auto error = makeFolder(QFileInfo(path).absolutePath()))
        return error;
    struct stat st {};
    if (::lstat(native(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            //: A reason, after a colon; “it” is the file of kept presses
            return PendingFile::tr("it is a folder, not a file");
        // QSaveFile writes through a link to its target; the link goes instead.
        if (S_ISLNK(st.st_mode) && ::unlink(native(path).constData()) != 0)
            return cantReplace(errno);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it can't be written: %1").arg(lowerFirst(file.errorString()));
    // The new file exists but is empty until here: no byte is written while others
    // could read it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("its permissions can't be set: %1")
            .arg(lowerFirst(file.errorString()));
    }
    file.write(text);
    if (!file.commit())
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it can't be written: %1").arg(lowerFirst(file.errorString()));
    return std::nullopt;
}

std::optional<QString> StateFile::remove(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        return cantRemove(errno);
    return std::nullopt;
}

QString PendingFile::standardPath() {
    return StateFile::folder() + QStringLiteral("/pending.json");
}

PendingFile::Loaded PendingFile::load() const {
    const StateFile::Read read = StateFile::read(m_path, maxBytes);
    if (!read.exists)
        return {};
    QString why;
    if (read.error) {
        why = *read.error;
    } else {
        auto decoded = PendingCodec::decode(read.text);
        if (auto* presses = std::get_if<QList<PendingPress>>(&decoded))
            return {std::move(*presses), std::nullopt};
        why = std::get<QString>(decoded);
    }
    // Kept beside, out of the way: the next save would otherwise replace it.
    if (::rename(native(m_path).constData(), native(badPath()).constData()) != 0)
        why = notMovedAside(why, errno);
    return {{}, why};
}

// No presses means no file, matching how load treats a missing one. The size limit is the one load
// applies, and on a refusal the file on disk is left untouched.
std::optional<QString> PendingFile::save(const QList<PendingPress>& presses) const {
    if (presses.isEmpty())
        return StateFile::remove(m_path);
    const QByteArray text = PendingCodec::encode(presses);
    if (text.size() > maxBytes)
        return tooLong(maxBytes);
    // A file the reader refuses would be moved aside at the next start, so it is
    // never written.
    const auto check = PendingCodec::decode(text);
    if (const auto* why = std::get_if<QString>(&check))
        return *why;
    return StateFile::writePrivately(m_path, text);
}
