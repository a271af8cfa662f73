// Any bytes as a downloaded release, unpacked into a fresh folder. Whatever the
// archive holds, nothing lands outside that folder (its parent holds only it, a
// folder beside it is untouched), no link inside leads out of it, files are 0644
// or 0755 and folders 0755, nothing but files, folders and links is made, the
// limits hold, no descriptor is left open, and a refusal says why.

#include "FuzzSupport.h"
#include "updater/BundleArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr BundleArchive::Limits limits{64 << 10, 16};

QTemporaryDir* process = nullptr; // archive.zip, sentinel/keep, root/
QString archivePath, rootPath, workPath, sentinelPath;
const QByteArray sentinelText = QByteArrayLiteral("left alone");

QStringList entries(const QString& path) {
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

int openDescriptors() {
    int n = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (const dirent* e = ::readdir(dir))
        n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

struct Walk {
    QString problem;
    qint64 bytes = 0;
    int leaves = 0;     // files and links, one entry each
    int unfinished = 0; // files left 0600
};
Walk* walk = nullptr;

int visit(const char* path, const struct stat* st, int, FTW*) {
    const QString p = QFile::decodeName(path);
    const QString rel = QDir(workPath).relativeFilePath(p);
    const mode_t perm = st->st_mode & 07777;
    if (S_ISDIR(st->st_mode)) {
        if (perm != 0755 && p != workPath)
            walk->problem = QStringLiteral("folder %1 is %2").arg(rel).arg(perm, 0, 8);
    } else if (S_ISREG(st->st_mode)) {
        ++walk->leaves;
        walk->bytes += st->st_size;
        // A file cut off by a refusal keeps the mode it was made with.
        if (perm == 0600)
            ++walk->unfinished;
        else if (perm != 0644 && perm != 0755)
            walk->problem = QStringLiteral("file %1 is %2").arg(rel).arg(perm, 0, 8);
    } else if (S_ISLNK(st->st_mode)) {
        ++walk->leaves;
        char buffer[4096];
        const ssize_t n = ::readlink(path, buffer, sizeof buffer);
        const QString link = QFile::decodeName(QByteArray(buffer, n > 0 ? n : 0));
        // Resolved by its text from its own folder: links are refused from
        // climbing after a name, so no other link of the archive can redirect it.
        const QString folder = QFileInfo(rel).path();
        const QString resolved = QDir::cleanPath(folder + u'/' + link);
        if (link.startsWith(u'/') || resolved == u".." ||
            resolved.startsWith(QStringLiteral("../")))
            walk->problem = QStringLiteral("link %1 -> %2 leads out").arg(rel, link);
    } else {
        walk->problem = QStringLiteral("%1 is no file, folder or link").arg(rel);
    }
    return 0;
}

int removeEntry(const char* path, const struct stat*, int, FTW*) {
    return ::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    process = fuzz::scratchFolder("bundle");
    archivePath = process->filePath(QStringLiteral("archive.zip"));
    rootPath = process->filePath(QStringLiteral("root"));
    workPath = rootPath + QStringLiteral("/work");
    sentinelPath = process->filePath(QStringLiteral("sentinel"));
    QDir().mkpath(rootPath);
    QDir().mkpath(sentinelPath);
    QFile keep(sentinelPath + QStringLiteral("/keep"));
    if (!keep.open(QIODevice::WriteOnly) || keep.write(sentinelText) != sentinelText.size())
        std::abort();
    keep.close();
    std::atexit([] { delete process; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile archive(archivePath);
        if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            archive.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    if (::mkdir(QFile::encodeName(workPath).constData(), 0755) != 0)
        std::abort();
    const int descriptors = openDescriptors();

    const UnpackResult result = BundleArchive::unpack(archivePath, workPath, limits);

    FUZZ_CHECK(openDescriptors() == descriptors, QStringLiteral("a descriptor left open"));
    if (!result.ok())
        FUZZ_CHECK(!result.detail.isEmpty(), QStringLiteral("a refusal without a reason"));
    FUZZ_CHECK(entries(process->path()) ==
                   (QStringList{QStringLiteral("archive.zip"), QStringLiteral("root"),
                                QStringLiteral("sentinel")}),
               entries(process->path()).join(u' '));
    FUZZ_CHECK(entries(rootPath) == QStringList{QStringLiteral("work")},
               entries(rootPath).join(u' '));
    FUZZ_CHECK(entries(sentinelPath) == QStringList{QStringLiteral("keep")},
               entries(sentinelPath).join(u' '));
    {
        QFile keep(sentinelPath + QStringLiteral("/keep"));
        FUZZ_CHECK(keep.open(QIODevice::ReadOnly) && keep.readAll() == sentinelText,
                   QStringLiteral("the folder beside it changed"));
    }
    struct stat st {};
    FUZZ_CHECK(::lstat(QFile::encodeName(workPath).constData(), &st) == 0 && S_ISDIR(st.st_mode),
               QStringLiteral("the folder itself was replaced"));

    Walk seen;
    walk = &seen;
    ::nftw(QFile::encodeName(workPath).constData(), visit, 16, FTW_PHYS);
    FUZZ_CHECK(seen.problem.isEmpty(), seen.problem);
    FUZZ_CHECK(seen.unfinished <= (result.ok() ? 0 : 1),
               QStringLiteral("%1 unfinished files").arg(seen.unfinished));
    FUZZ_CHECK(seen.bytes <= limits.maxUnpackedBytes, QString::number(seen.bytes));
    FUZZ_CHECK(seen.leaves <= limits.maxEntries, QString::number(seen.leaves));

    ::nftw(QFile::encodeName(workPath).constData(), removeEntry, 16, FTW_PHYS | FTW_DEPTH);
    FUZZ_CHECK(entries(rootPath).isEmpty(), QStringLiteral("the folder could not be removed"));
    return 0;
}
