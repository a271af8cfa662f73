/*
 * Swaps one folder for another by renames inside a single parent folder, so the slow work of
 * copying and deleting happens away from the visible path. `replace` checks both folders, has
 * `stage` bring the new one beside the old, then tries `exchange` and falls back to two renames.
 * `recover` reads the hidden names on disk to tell how far an interrupted run had come; no other
 * record is kept. Errors travel up as ready sentences, an empty string meaning success. The two
 * atomics at the top are the only state shared between calls.
 */
#include "updater/BundleSwap.h"

#include "updater/PosixFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

using BundleSwap::Step;

namespace {

std::atomic<void (*)(Step)> stepHook{nullptr};
std::atomic<bool> exchangeSupported{true};

// The hook is loaded once into a local, so the pointer tested is the pointer called even if
// another thread clears it in between. It runs on the thread of `replace`, which waits for it.
void reached(Step step) {
    if (auto* hook = stepHook.load())
        hook(step);
}

QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// Links stay unresolved, so `replace` can still see with `lstat` that a link stands at the path.
// Cleaning also drops a trailing slash: "/opt/Tiklo.app/" would otherwise give `placeOf` an empty
// name.
QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The installed bundle's path and the folder that holds it.
struct Place {
    QString path;
    QString parent;
    QString name;
};

Place placeOf(const QString& installed) {
    const QString path = absolute(installed);
    const qsizetype slash = path.lastIndexOf(u'/');
    // In "/opt/Tiklo.app" the last slash is at 4, giving parent "/opt" and name "Tiklo.app". In
    // "/Tiklo.app" it is at 0, where `left(0)` would give an empty parent, so "/" is used.
    return {path, slash <= 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// `makeHidden` creates names with this prefix and `isHiddenOfKind` matches against it; if the two
// differed, `recover` would pass over leftovers.
QString hiddenPrefix(const Place& place, QLatin1StringView kind) {
    return u'.' + place.name + u'.' + kind + u'-';
}

// A hidden folder of ours: the prefix, then the six letters or digits mkdtemp picks.
bool isHiddenOfKind(const Place& place, const QString& entry, QLatin1StringView kind) {
    const QString prefix = hiddenPrefix(place, kind);
    // For "Tiklo.app" and "new" the prefix has 15 characters, so only names of exactly 21 pass,
    // such as ".Tiklo.app.new-a1B2c3".
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        const bool alnum =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum)
            return false;
    }
    return true;
}

// Makes an empty hidden folder beside the bundle, which reserves a fresh name that a
// folder can then be renamed onto; an empty string (errno set) when it can't be made.
QString makeHidden(const Place& place, QLatin1StringView kind) {
    // `mkdtemp` overwrites the six X in place, hence the mutable buffer, and makes the folder with
    // mode 0700. The number of X must stay equal to the 6 in `isHiddenOfKind`.
    QByteArray pattern =
        local(place.parent + u'/' + hiddenPrefix(place, kind) + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

// Removes a folder and all it holds, never following links; why not, else empty.
QString removeTree(const QString& path) {
    // The overload with an error code reports failure instead of throwing. A path that doesn't
    // exist counts as removed; after a failure part of the tree may remain.
    std::error_code error;
    std::filesystem::remove_all(local(path).toStdString(), error);
    if (!error)
        return {};
    return QStringLiteral("“%1” can't be removed: %2.").arg(shown(path), reasonText(error.value()));
}

// For what is left of an old bundle: a leftover is removed by `recover` at the next
// start, so it is only reported.
void discard(const QString& path) {
    if (const QString why = removeTree(path); !why.isEmpty())
        qWarning().noquote() << why;
}

// Returns 0, or -1 with errno set, as the system call does. When switched off it reports EINVAL,
// one of the two errors that send `replace` to its two renames, so a test takes the same branch as
// a real refusal.
int exchange(const QString& from, const QString& to) {
    if (!exchangeSupported.load()) {
        errno = EINVAL;
        return -1;
    }
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, local(from).constData(), AT_FDCWD, local(to).constData(),
                       RENAME_EXCHANGE);
#else
    return int(::syscall(SYS_renameat2, AT_FDCWD, local(from).constData(), AT_FDCWD,
                         local(to).constData(), 1u << 1));
#endif
}

QString copyError(const QString& from, const QString& to, int error) {
    //: %1 and %2 are paths, %3 the system's reason
    return QCoreApplication::translate("BundleSwap", "“%1” can't be copied to “%2”: %3.")
        .arg(shown(from), shown(to), reasonText(error));
}

QString copyFile(const QString& from, const QString& to, mode_t mode) {
    const int in = ::open(local(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return copyError(from, to, errno);
    // O_EXCL makes an existing name an error rather than overwriting it. Mode 0600 keeps the file
    // to its owner until the content is written.
    const int out =
        ::open(local(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return copyError(from, to, error);
    }
    std::vector<char> buffer(std::size_t(1) << 16);
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        if (!writeAll(out, buffer.data(), n)) {
            error = errno;
            break;
        }
    }
    // Unlike the mode given to `open`, this one isn't cut by the umask: with umask 022, a file
    // created as 0775 would end up 0755.
    if (!error && ::fchmod(out, mode) != 0)
        error = errno;
    ::close(in);
    // Some file systems report a failed write only on closing, so this result counts too, but an
    // earlier error is kept as the cause. A partial file stays behind until `stage` removes the
    // whole copy.
    if (::close(out) != 0 && !error)
        error = errno;
    return error ? copyError(from, to, error) : QString();
}

// Copies what the folder `from` holds into the existing folder `to`, keeping modes
// and links as they are.
QString copyContents(const QString& from, const QString& to) {
    // `System` brings in broken links and special files, so they are copied or refused below
    // instead of silently left out.
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString source = from + u'/' + name;
        const QString copy = to + u'/' + name;
        struct stat info {};
        if (::lstat(local(source).constData(), &info) != 0)
            return copyError(source, copy, errno);
        // Keeps the permission, set-ID and sticky bits and drops the file type: 0100755 becomes
        // 0755.
        const mode_t mode = info.st_mode & 07777;
        if (S_ISDIR(info.st_mode)) {
            if (::mkdir(local(copy).constData(), 0700) != 0)
                return copyError(source, copy, errno);
            if (QString why = copyContents(source, copy); !why.isEmpty())
                return why;
            // The mode last, so a read-only folder can still be filled.
            if (::chmod(local(copy).constData(), mode) != 0)
                return copyError(source, copy, errno);
        } else if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(local(source).constData(), target, sizeof target);
            if (length < 0)
                return copyError(source, copy, errno);
            // `readlink` cuts a long target without an error and adds no terminating zero. A
            // result that fills the buffer may have been cut, so it is refused; the `QByteArray`
            // below supplies the zero that `symlink` needs.
            if (size_t(length) == sizeof target)
                return copyError(source, copy, ENAMETOOLONG);
            if (::symlink(QByteArray(target, length).constData(), local(copy).constData()) != 0)
                return copyError(source, copy, errno);
        } else if (S_ISREG(info.st_mode)) {
            if (QString why = copyFile(source, copy, mode); !why.isEmpty())
                return why;
            reached(Step::copying);
        } else {
            return QCoreApplication::translate("BundleSwap", "“%1” is not a file, folder or link.")
                .arg(shown(source));
        }
    }
    return {};
}

// `lstat` doesn't follow links, so a link to a folder is not a folder here and `recover` leaves it
// alone.
bool isDirectory(const QString& path) {
    struct stat info {};
    return ::lstat(local(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A bundle that can start: an executable bin/tiklo and its Info.json.
bool isComplete(const QString& bundle) {
    // `stat` follows links, so either file may be a link to a regular one, and any one of the
    // three execute bits is enough. An empty folder reserved by `makeHidden` fails this test, so
    // `recover` can't put it in the bundle's place.
    struct stat program {};
    struct stat info {};
    return ::stat(local(bundle + QStringLiteral("/bin/tiklo")).constData(), &program) == 0 &&
           S_ISREG(program.st_mode) && (program.st_mode & 0111) &&
           ::stat(local(bundle + QStringLiteral("/Info.json")).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

// Brings the replacement beside the installed bundle under a hidden name: the path
// it now has, or empty with `why` set.
QString stage(const Place& place, const QString& from, mode_t mode, QString& why) {
    const QString staging = makeHidden(place, QLatin1StringView("new"));
    if (staging.isEmpty()) {
        why = QCoreApplication::translate("BundleSwap", "A folder can't be made in “%1”: %2.")
                  .arg(shown(place.parent), reasonText(errno));
        return {};
    }
    // Renaming onto the empty folder takes its name in one step.
    if (::rename(local(from).constData(), local(staging).constData()) == 0)
        return staging;
    // Saved before `rmdir` can overwrite it. Only EXDEV, meaning two different file systems, leads
    // to the copy; any other error ends here with the replacement still where it was.
    const int error = errno;
    if (error != EXDEV) {
        ::rmdir(local(staging).constData());
        why = QCoreApplication::translate("BundleSwap", "“%1” can't be moved to “%2”: %3.")
                  .arg(shown(from), shown(place.parent), reasonText(error));
        return {};
    }
    why = copyContents(from, staging);
    // The folder keeps the 0700 of `mkdtemp` while it is filled and gets the replacement's mode
    // last. After a rename this isn't needed, as the folder brings its own mode along.
    if (why.isEmpty() && ::chmod(local(staging).constData(), mode) != 0)
        why = copyError(from, staging, errno);
    if (!why.isEmpty()) {
        discard(staging);
        return {};
    }
    // The copy is complete; what is left of the source is the caller's folder's.
    discard(from);
    return staging;
}

} // namespace

QString BundleSwap::replace(const QString& installed, const QString& replacement) {
    const Place place = placeOf(installed);
    const QString from = absolute(replacement);
    struct stat info {};
    if (::lstat(local(place.path).constData(), &info) != 0)
        return QCoreApplication::translate("BundleSwap", "“%1” can't be replaced: %2.")
            .arg(shown(place.path), reasonText(errno));
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("BundleSwap", "“%1” is not a folder.")
            .arg(shown(place.path));
    if (::lstat(local(from).constData(), &info) != 0)
        return QCoreApplication::translate("BundleSwap",
                                           "The new version at “%1” can't be used: %2.")
            .arg(shown(from), reasonText(errno));
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("BundleSwap", "The new version at “%1” is not a folder.")
            .arg(shown(from));
    // Staging would otherwise rename the installed bundle itself away, leaving nothing at its path
    // to exchange with.
    if (from == place.path)
        return QCoreApplication::translate("BundleSwap",
                                           "The new version at “%1” is the installed one.")
            .arg(shown(from));

    QString why;
    // `info` describes the replacement by now, since the second `lstat` overwrote what the first
    // one found, so the mode passed on is the new bundle's.
    const QString staging = stage(place, from, info.st_mode & 07777, why);
    if (staging.isEmpty())
        return why;
    reached(Step::staged);

    // One step where the file system can: a complete bundle is at the path throughout.
    if (exchange(staging, place.path) == 0) {
        reached(Step::exchanged);
        discard(staging); // now the old bundle
        return {};
    }
    // EINVAL and ENOSYS are how a file system or kernel without the exchange answers. Any other
    // error ends the replacement here, with the installed bundle untouched.
    int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        discard(staging);
        return QCoreApplication::translate("BundleSwap", "“%1” can't be replaced: %2.")
            .arg(shown(place.path), reasonText(error));
    }

    // Two renames; a kill between them is undone by `recover`.
    const QString aside = makeHidden(place, QLatin1StringView("old"));
    if (aside.isEmpty()) {
        error = errno;
        discard(staging);
        return QCoreApplication::translate("BundleSwap", "A folder can't be made in “%1”: %2.")
            .arg(shown(place.parent), reasonText(error));
    }
    // The target must be an empty folder for this rename to work, which `makeHidden` has just
    // provided. From here until the next rename succeeds, nothing stands at the installed path, so
    // slow work doesn't belong in between.
    if (::rename(local(place.path).constData(), local(aside).constData()) != 0) {
        error = errno;
        ::rmdir(local(aside).constData());
        discard(staging);
        return QCoreApplication::translate("BundleSwap", "“%1” can't be moved aside: %2.")
            .arg(shown(place.path), reasonText(error));
    }
    reached(Step::movedAside);
    if (::rename(local(staging).constData(), local(place.path).constData()) != 0) {
        // Saved because putting the old bundle back may change errno, while the message has to
        // give the reason the new one couldn't move in.
        error = errno;
        if (::rename(local(aside).constData(), local(place.path).constData()) != 0)
            qWarning().noquote() << QStringLiteral("“%1” can't be put back from “%2”: %3.")
                                        .arg(shown(place.path), shown(aside), reasonText(errno));
        discard(staging);
        return QCoreApplication::translate("BundleSwap", "“%1” can't be replaced: %2.")
            .arg(shown(place.path), reasonText(error));
    }
    discard(aside);
    return {};
}

// Must not run while `replace` works on the same bundle: it would take the staging folder in use
// for a leftover and delete it. An old bundle is put back before anything is deleted.
void BundleSwap::recover(const QString& installed) {
    const Place place = placeOf(installed);
    const QLatin1StringView newKind("new");
    const QLatin1StringView oldKind("old");
    QStringList staged;
    QStringList aside;
    const QStringList names =
        QDir(place.parent)
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = place.parent + u'/' + name;
        if (isHiddenOfKind(place, name, newKind) && isDirectory(path))
            staged << path;
        else if (isHiddenOfKind(place, name, oldKind) && isDirectory(path))
            aside << path;
    }

    struct stat info {};
    // Only ENOENT shows that the path is empty. Another error, such as denied access, says nothing
    // about what stands there, so no bundle is put back.
    if (::lstat(local(place.path).constData(), &info) != 0 && errno == ENOENT) {
        // Killed between the two renames: the newest complete bundle set aside goes back.
        QString newest;
        timespec newestTime{};
        for (const QString& path : std::as_const(aside)) {
            struct stat candidate {};
            if (!isComplete(path) || ::lstat(local(path).constData(), &candidate) != 0)
                continue;
            // Seconds decide and nanoseconds break a tie: 100 s and 9 ns beats 100 s and 5 ns. On
            // equal times the first one found stays.
            const timespec changed = candidate.st_ctim;
            if (newest.isEmpty() || changed.tv_sec > newestTime.tv_sec ||
                (changed.tv_sec == newestTime.tv_sec && changed.tv_nsec > newestTime.tv_nsec)) {
                newest = path;
                newestTime = changed;
            }
        }
        // Once put back, the bundle leaves the list of folders to delete. If the rename fails it
        // stays listed, but the check at the end then finds nothing at the path and keeps every
        // old bundle.
        if (!newest.isEmpty()) {
            if (::rename(local(newest).constData(), local(place.path).constData()) == 0)
                aside.removeOne(newest);
            else
                qWarning().noquote()
                    << QStringLiteral("“%1” can't be put back from “%2”: %3.")
                           .arg(shown(place.path), shown(newest), reasonText(errno));
        }
    }

    for (const QString& path : std::as_const(staged))
        discard(path);
    // Old bundles only go once a bundle stands at the path again.
    if (::lstat(local(place.path).constData(), &info) == 0) {
        for (const QString& path : std::as_const(aside))
            discard(path);
    }
}

// Adding or renaming entries takes both write and search permission on the folder. `access` judges
// by the real user ID, and the answer is also false when the folder doesn't exist.
bool BundleSwap::parentWritable(const QString& installed) {
    return ::access(local(placeOf(installed).parent).constData(), W_OK | X_OK) == 0;
}

void BundleSwap::setStepHookForTesting(void (*hook)(Step)) {
    stepHook.store(hook);
}

// Holds for the whole process until set again, so a test that passes false has to restore true
// afterwards.
void BundleSwap::setExchangeSupportedForTesting(bool supported) {
    exchangeSupported.store(supported);
}
