/*
 * Unpacks a zip archive into an existing folder with libarchive. unpack() opens the folder and the
 * archive as descriptors and hands them to an Unpacker, which takes the entries in archive order:
 * it checks the name and type, walks down to the entry's folder by descriptor, then makes the file
 * or link there. The first entry that is refused or fails ends the run, and what was written
 * before it stays in the target. A refusal blames the archive, a failure the system.
 * unpackInBackground() does the same work on a separate thread and awaits the result.
 */
#include "updater/BundleArchive.h"

#include "updater/PosixFiles.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // Moving onto itself keeps the descriptor: exchange() sets m_fd to -1 first, so reset()
        // closes nothing and puts the number back.
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now; the errno of a failed close (a late write error), else 0.
    int close() {
        // The member is emptied before closing, so the destructor can't close the same number
        // again, even after a failed close, when another thread may already have been given it.
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd = -1;
};

UnpackResult refused(QString why) {
    return {UnpackResult::Outcome::refused, std::move(why)};
}

// Refusals are for tests and logs; a failure's sentence is shown to the user, so it
// is translated.
UnpackResult failed(QString sentence) {
    return {UnpackResult::Outcome::failed, std::move(sentence)};
}

// Errors that say the archive's layout is wrong rather than that the system failed.
bool isLayoutError(int error) {
    // EEXIST, for example, comes from two entries with the same name, or from something already in
    // the target.
    return error == EEXIST || error == ELOOP || error == ENOTDIR || error == EISDIR ||
           error == ENAMETOOLONG;
}

// The entry's name as components below the target, dropping empty ones and `.`;
// an error when the name is refused.
QString splitName(const QByteArray& name, QList<QByteArray>& parts) {
    if (name.isEmpty())
        return QStringLiteral("An entry has no name.");
    if (name.startsWith('/'))
        return QStringLiteral("“%1” is an absolute path.").arg(QString::fromUtf8(name));
    // Splitting "a//./b/" gives "a", "", ".", "b", "", of which "a" and "b" are kept. A name such
    // as "./" leaves no parts and no error, so the caller has to handle an empty list.
    const QList<QByteArray> all = name.split('/');
    for (const QByteArray& part : all) {
        // Refused wherever it stands, even in "a/../b", which would stay inside the target.
        if (part == "..")
            return QStringLiteral("“%1” climbs with “..”.").arg(QString::fromUtf8(name));
        if (!part.isEmpty() && part != ".")
            parts << part;
    }
    return {};
}

// A link may climb with leading `..`, no higher than the depth of its own folder, and
// then only name entries. A `..` after a name is refused: the name may be another
// link of the archive's (`s -> ..` beside `t -> s/..` leaves the target through
// `t`), and whether it is cannot be known before the whole archive is out.
QString checkLinkTarget(const QByteArray& name, const QByteArray& link, qsizetype depth) {
    if (link.isEmpty())
        return QStringLiteral("The link “%1” is empty.").arg(QString::fromUtf8(name));
    if (link.startsWith('/'))
        return QStringLiteral("The link “%1” is absolute.").arg(QString::fromUtf8(name));
    qsizetype ups = 0;
    bool named = false;
    const QList<QByteArray> parts = link.split('/');
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part != "..") {
            named = true;
            continue;
        }
        if (named)
            return QStringLiteral("The link “%1” climbs after a name.")
                .arg(QString::fromUtf8(name));
        ++ups;
    }
    // For a link at "a/b/link" the depth is 2: "../../x" climbs 2 and passes, "../../../x" climbs
    // 3 and is refused.
    if (ups > depth)
        return QStringLiteral("The link “%1” leads outside the folder.")
            .arg(QString::fromUtf8(name));
    return {};
}

// Prefers the UTF-8 form and falls back to the raw bytes when libarchive can't give one. The text
// belongs to the entry, so it is copied; with neither form the name is empty, which splitName()
// refuses.
QByteArray entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    const char* raw = archive_entry_pathname(entry);
    return raw ? QByteArray(raw) : QByteArray();
}

QByteArray linkTarget(archive_entry* entry) {
    if (const char* utf8 = archive_entry_symlink_utf8(entry))
        return utf8;
    const char* raw = archive_entry_symlink(entry);
    return raw ? QByteArray(raw) : QByteArray();
}

QString errorString(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text).trimmed() : QStringLiteral("unknown error");
}

class Unpacker {
public:
    // The reader and the root descriptor are borrowed, so both must stay open until run() returns.
    Unpacker(archive* reader, int root, QString archivePath, QString target,
             BundleArchive::Limits limits)
        : m_reader(reader), m_root(root), m_archivePath(std::move(archivePath)),
          m_target(std::move(target)), m_limits(limits) {}

    UnpackResult run() {
        for (;;) {
            archive_entry* entry = nullptr;
            // The entry belongs to the reader and is reused by the next call, so nothing may keep
            // it past this round.
            const int status = archive_read_next_header(m_reader, &entry);
            if (status == ARCHIVE_EOF)
                return {};
            // libarchive's codes fall as they get worse, so warnings pass and only real failures
            // stop here.
            if (status < ARCHIVE_WARN)
                return readError();
            // Folders, links and the target's own entry count too. With a limit of 3, the fourth
            // header is refused before anything of it is written.
            if (++m_entries > m_limits.maxEntries)
                return refused(QStringLiteral("The archive has more than %1 entries.")
                                   .arg(m_limits.maxEntries));
            UnpackResult result = unpackEntry(entry);
            if (!result.ok())
                return result;
        }
    }

private:
    UnpackResult unpackEntry(archive_entry* entry) {
        const QByteArray name = entryName(entry);
        QList<QByteArray> parts;
        if (QString why = splitName(name, parts); !why.isEmpty())
            return refused(why);
        const QString display = QString::fromUtf8(name);
        // A hard link refers to another path, which the checks on the entry's own name would not
        // cover.
        if (archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry))
            return refused(QStringLiteral("“%1” is a hard link.").arg(display));
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return refused(QStringLiteral("“%1” is not a file, folder or link.").arg(display));
        if (parts.isEmpty()) {
            if (type == AE_IFDIR)
                return {}; // the target itself
            return refused(QStringLiteral("“%1” names no entry.").arg(display));
        }

        // The number of leading parts that are folders: 2 for the folder "a/b/" and also 2 for the
        // file "a/b/c", whose last part is left as the leaf. For a link this is also how far its
        // target may climb.
        const qsizetype depth = type == AE_IFDIR ? parts.size() : parts.size() - 1;
        // Used for messages only; the work itself goes through folder descriptors and the name's
        // bytes.
        const QString path = m_target + u'/' + QString::fromUtf8(parts.join('/'));
        Fd folder;
        if (UnpackResult opened = openFolders(parts.first(depth), folder); !opened.ok())
            return opened;
        if (type == AE_IFDIR)
            return {};
        const QByteArray leaf = parts.last();
        if (type == AE_IFLNK)
            return makeLink(folder.get(), leaf, name, linkTarget(entry), depth, path);
        return writeFile(folder.get(), leaf, entry, path);
    }

    // Opens (making what is missing) the folders `parts` below the target, never
    // following a link, so nothing lands where an earlier entry's link points.
    UnpackResult openFolders(const QList<QByteArray>& parts, Fd& folder) {
        // A duplicate, so that replacing `folder` on the way down never closes m_root, which later
        // entries still need.
        folder = Fd(::fcntl(m_root, F_DUPFD_CLOEXEC, 0));
        if (!folder.valid())
            return failed(
                QCoreApplication::translate("BundleArchive", "The folder “%1” can't be opened: %2.")
                    .arg(shown(m_target), reasonText(errno)));
        QString path = m_target;
        for (const QByteArray& part : parts) {
            path += u'/' + QString::fromUtf8(part);
            // Making the folder first and accepting EEXIST spares a separate check; an earlier
            // entry has often made it already. Whether the existing thing is really a folder is
            // settled by the open below.
            const bool made = ::mkdirat(folder.get(), part.constData(), 0755) == 0;
            if (!made && errno != EEXIST)
                return createError(errno, path);
            Fd next(::openat(folder.get(), part.constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid()) {
                // With these flags a link in the way gives one of these two errors, and a plain
                // file gives ENOTDIR.
                if (errno == ELOOP || errno == ENOTDIR)
                    return refused(QStringLiteral("“%1” would be written through a link or a file.")
                                       .arg(shown(path)));
                return createError(errno, path);
            }
            // mkdirat() is subject to the umask: under 077 the folder would come out as 0700.
            // Folders that were there already keep their mode.
            if (made && ::fchmod(next.get(), 0755) != 0)
                return createError(errno, path);
            // Closes the parent, so a deep path doesn't hold one descriptor per level.
            folder = std::move(next);
        }
        return {};
    }

    UnpackResult makeLink(int folder, const QByteArray& leaf, const QByteArray& name,
                          const QByteArray& link, qsizetype depth, const QString& path) {
        if (QString why = checkLinkTarget(name, link, depth); !why.isEmpty())
            return refused(why);
        // An existing name is not replaced: symlinkat() fails with EEXIST, which createError()
        // turns into a refusal. The link's target need not exist yet.
        if (::symlinkat(link.constData(), folder, leaf.constData()) != 0)
            return createError(errno, path);
        return {};
    }

    UnpackResult writeFile(int folder, const QByteArray& leaf, archive_entry* entry,
                           const QString& path) {
        // Turns down an entry by its declared size before creating the file. With a limit of 100
        // and 70 written, 30 passes and 31 is refused. Subtracting from the limit, rather than
        // adding to m_written, keeps a huge declared size from overflowing.
        if (archive_entry_size_is_set(entry) &&
            archive_entry_size(entry) > m_limits.maxUnpackedBytes - m_written)
            return tooLarge();
        // O_EXCL makes a second entry of the same name fail instead of overwriting the first, and
        // O_NOFOLLOW keeps an earlier link from being written through. Until the mode is set
        // below, only the owner can read the file.
        Fd file(::openat(folder, leaf.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid())
            return createError(errno, path);
        std::vector<char> buffer(std::size_t(1) << 16);
        for (;;) {
            const la_ssize_t n = archive_read_data(m_reader, buffer.data(), buffer.size());
            if (n == 0)
                break;
            // Damage may show up only in the middle of the data; the part already written stays on
            // disk.
            if (n < 0)
                return readError();
            // Counted as it comes: a header may understate what its data expands to.
            if (n > m_limits.maxUnpackedBytes - m_written)
                return tooLarge();
            m_written += n;
            if (!writeAll(file.get(), buffer.data(), n))
                return writeError(errno, path);
        }
        // The mode comes last, so a half-written file is never executable.
        const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        // One execute bit in the archive is enough for 0755: 0700 becomes 0755 and 0600 becomes
        // 0644. Other bits, such as set-user-ID, are dropped, and fchmod() isn't narrowed by the
        // umask.
        if (::fchmod(file.get(), mode) != 0)
            return writeError(errno, path);
        // Closed by hand because some file systems report a failed write only here, and the
        // destructor would drop that error.
        if (const int error = file.close())
            return writeError(error, path);
        return {};
    }

    UnpackResult tooLarge() const {
        return refused(QStringLiteral("The archive unpacks to more than %1 bytes.")
                           .arg(m_limits.maxUnpackedBytes));
    }

    // Sorts an errno into the two outcomes: a clash within the layout is a refusal, while
    // something like a full disk or a missing permission is a failure shown to the user.
    UnpackResult createError(int error, const QString& path) const {
        if (isLayoutError(error))
            return refused(
                QStringLiteral("“%1” can't be made: %2.").arg(shown(path), reasonText(error)));
        return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be created: %2.")
                          .arg(shown(path), reasonText(error)));
    }

    static UnpackResult writeError(int error, const QString& path) {
        return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be written: %2.")
                          .arg(shown(path), reasonText(error)));
    }

    // A read error is the system's when it carries one, else the archive is damaged.
    UnpackResult readError() const {
        const int error = archive_errno(m_reader);
        if (error == EIO || error == ENOMEM)
            return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be read: %2.")
                              .arg(shown(m_archivePath), reasonText(error)));
        return refused(QStringLiteral("The archive is damaged: %1.").arg(errorString(m_reader)));
    }

    archive* m_reader;
    int m_root;
    QString m_archivePath;
    QString m_target;
    BundleArchive::Limits m_limits;
    qint64 m_entries = 0;
    // Bytes written over the whole archive, not per file. It never exceeds the limit, because each
    // block is checked before it is added.
    qint64 m_written = 0;
};

// Runs `unpack` on a thread of its own; the future finishes with its result.
QFuture<UnpackResult> startWorker(const QString& archivePath, const QString& target,
                                  BundleArchive::Limits limits) {
    QPromise<UnpackResult> promise;
    // Taken before the promise moves into the thread, after which the local one is empty.
    QFuture<UnpackResult> future = promise.future();
    try {
        // The thread is detached and may outlive the caller, so it holds its own copies of the
        // paths and limits. The lambda is mutable because the promise's calls change it.
        std::thread([promise = std::move(promise), archivePath, target, limits]() mutable {
            promise.start();
            promise.addResult(BundleArchive::unpack(archivePath, target, limits));
            promise.finish();
        }).detach();
    } catch (const std::system_error& error) {
        // The first promise went into the lambda and is gone, so its future would end without a
        // result. A new one, finished before returning, lets the awaiting side get the failure
        // like any other result.
        QPromise<UnpackResult> refusedStart;
        future = refusedStart.future();
        refusedStart.start();
        refusedStart.addResult(
            failed(QCoreApplication::translate("BundleArchive", "The update can't be unpacked: %1.")
                       .arg(reasonText(error.code().value()))));
        refusedStart.finish();
    }
    return future;
}

} // namespace

UnpackResult BundleArchive::unpack(const QString& archivePath, const QString& target,
                                   Limits limits) {
    // The target must already exist as a folder. Unlike the folders below it, it may itself be
    // reached through a link.
    Fd root(::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return failed(
            QCoreApplication::translate("BundleArchive", "The folder “%1” can't be opened: %2.")
                .arg(shown(target), reasonText(errno)));
    Fd file(::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be read: %2.")
                          .arg(shown(archivePath), reasonText(errno)));

    // Declared after `file`, so it is freed first, while the descriptor it reads from is still
    // open. archive_read_open_fd() leaves closing that descriptor to its owner.
    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                        &archive_read_free);
    if (!reader)
        return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be read: %2.")
                          .arg(shown(archivePath), reasonText(ENOMEM)));
    // Zip only, read from its central directory.
    archive_read_support_format_zip_seekable(reader.get());
    // Reads in blocks of 64 KiB. As in Unpacker::readError(), only an I/O or memory error counts
    // as the system's; anything else means the file isn't a usable zip.
    if (archive_read_open_fd(reader.get(), file.get(), 1 << 16) != ARCHIVE_OK) {
        const int error = archive_errno(reader.get());
        if (error == EIO || error == ENOMEM)
            return failed(QCoreApplication::translate("BundleArchive", "“%1” can't be read: %2.")
                              .arg(shown(archivePath), reasonText(error)));
        return refused(QStringLiteral("Not a zip archive: %1.").arg(errorString(reader.get())));
    }
    return Unpacker(reader.get(), root.get(), archivePath, target, limits).run();
}

// The parameters are taken by value because the coroutine may run on after the caller's strings
// are gone. Nothing here cancels the worker: once started, it unpacks to its end.
QCoro::Task<UnpackResult> BundleArchive::unpackInBackground(QString archivePath, QString target,
                                                            Limits limits) {
    const QFuture<UnpackResult> future = startWorker(archivePath, target, limits);
    co_return co_await future;
}
