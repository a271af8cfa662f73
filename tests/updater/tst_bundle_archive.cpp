// Unpacking release archives into real temporary folders. The zips are made here with
// libarchive's writer; what that writer won't make (fifos, devices, a size that lies)
// is patched into its central directory afterwards. A sibling of the target folder is
// watched for every refused archive: nothing may appear or change beside the target.
#include "TestFiles.h"
#include "updater/BundleArchive.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>

namespace {

// `special`: written as a file, then given the type bits of `mode` in the directory.
enum class Kind { file, folder, link, hardLink, special };

// One entry as a test describes it. For Kind::special, `mode` also carries the type bits, such as
// S_IFCHR | 0666; for the other kinds the type comes from `kind` and only the permission bits
// count.
struct Entry {
    QByteArray path;
    Kind kind = Kind::file;
    int mode = 0644;
    QByteArray data;          // a file's content, a link's target
    bool deflate = false;     // else stored
    qint64 declaredSize = -1; // when set, the size the archive claims for the content
};
using Entries = QList<Entry>;

Entry file(const QByteArray& path, const QByteArray& data = "data", int mode = 0644) {
    return {path, Kind::file, mode, data};
}
Entry folder(const QByteArray& path, int mode = 0755) {
    return {path, Kind::folder, mode, {}};
}
Entry linkEntry(const QByteArray& path, const QByteArray& target) {
    return {path, Kind::link, 0777, target};
}

quint32 le32(const QByteArray& data, qsizetype at) {
    // Each byte goes through quint8 because char may be signed, and a byte of 0x80 or more would
    // otherwise spread ones into the higher bits. The bytes 50 4b 01 02 read as 0x02014b50.
    return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 |
           quint32(quint8(data[at + 2])) << 16 | quint32(quint8(data[at + 3])) << 24;
}
quint16 le16(const QByteArray& data, qsizetype at) {
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}
void put32(QByteArray& data, qsizetype at, quint32 value) {
    // Lowest byte first, the reverse of le32: 16 is stored as 10 00 00 00.
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (8 * i)) & 0xff);
}

// Rewrites the type bits of `entry`'s mode (kept in the central directory only) or
// the size it declares.
bool patchDirectory(QByteArray& zip, const Entry& entry) {
    // The end record closes the archive, so it is looked for from the back. It holds the number of
    // entries at offset 10 and the start of the central directory at offset 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return false;
    qsizetype at = le32(zip, end + 16);
    const int count = le16(zip, end + 10);
    for (int i = 0; i < count; ++i) {
        // Each directory header must begin with this signature. Anything else means the walk has
        // lost its place, and patching there would spoil unrelated bytes.
        if (le32(zip, at) != 0x02014b50)
            return false;
        const int nameLength = le16(zip, at + 28);
        // A directory header is 46 fixed bytes followed by name, extra field and comment. A
        // 14-byte name with 24 extra bytes and no comment puts the next header 84 bytes on.
        const qsizetype next = at + 46 + nameLength + le16(zip, at + 30) + le16(zip, at + 32);
        // Names are compared byte for byte and the first match is patched, so an entry to be
        // patched needs a name of its own in the archive.
        if (zip.mid(at + 46, nameLength) == entry.path) {
            // The upper half of the external attributes holds the Unix mode: S_IFCHR | 0666 is
            // 0x21b6 and is stored as 0x21b60000.
            if (entry.kind == Kind::special)
                put32(zip, at + 38, quint32(entry.mode) << 16);
            if (entry.declaredSize >= 0) {
                // Everywhere the size is said: the directory, the local header and
                // the descriptor after the data.
                const quint32 size = quint32(entry.declaredSize);
                put32(zip, at + 24, size);
                const qsizetype local = le32(zip, at + 42);
                put32(zip, local + 22, size);
                // Flag bit 3 says that a descriptor follows the data. It is found by skipping the
                // 30-byte local header, its name and extra field, and the compressed size, which
                // the directory gives at offset 20 and which is left unpatched.
                if (le16(zip, at + 8) & 0x8) {
                    const qsizetype descriptor = local + 30 + le16(zip, local + 26) +
                                                 le16(zip, local + 28) + le32(zip, at + 20);
                    // The descriptor's own signature is optional. With it, the uncompressed size
                    // comes after signature, checksum and compressed size, at 12; without it, at
                    // 8.
                    put32(zip, descriptor + (le32(zip, descriptor) == 0x08074b50 ? 12 : 8), size);
                }
            }
            return true;
        }
        at = next;
    }
    return false;
}

// Writes the entries as a zip at `path` (every name exactly as given).
bool writeZip(const QString& path, const Entries& entries) {
    // The deleter frees the writer on every early return below.
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                         &archive_write_free);
    archive* a = writer.get();
    if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
        archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry& e : entries) {
        // The compression setting stays on the writer from one entry to the next, so it is set for
        // stored entries as well, before the header is written.
        if (e.deflate)
            archive_write_zip_set_compression_deflate(a);
        else
            archive_write_zip_set_compression_store(a);
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.path.constData());
        // Type bits are masked off because libarchive takes the type separately. Those of a
        // special entry are put in later by patchDirectory.
        archive_entry_set_perm(entry.get(), mode_t(e.mode) & 07777);
        bool content = false;
        switch (e.kind) {
        case Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Kind::link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.data.constData());
            break;
        case Kind::hardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.data.constData());
            // A hard link carries no data of its own, so its size is 0 and `content` stays false;
            // `data` holds the name it points to.
            archive_entry_set_size(entry.get(), 0);
            break;
        case Kind::file:
        case Kind::special:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), e.data.size());
            content = true;
            break;
        }
        // Even a warning counts as failure here, so that no test runs on an archive that differs
        // from its description.
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK) {
            qWarning() << "zip writer:" << archive_error_string(a);
            return false;
        }
        if (content && archive_write_data(a, e.data.constData(), size_t(e.data.size())) !=
                           la_ssize_t(e.data.size()))
            return false;
    }
    // Closing writes the central directory, which patchDirectory needs, so the file can be read
    // back only after this.
    if (archive_write_close(a) != ARCHIVE_OK)
        return false;

    QFile out(path);
    if (!out.open(QIODevice::ReadOnly))
        return false;
    QByteArray zip = out.readAll();
    out.close();
    // Patches overwrite bytes in place and never change the length, so offsets stay valid when
    // several entries are patched in turn.
    bool patched = false;
    for (const Entry& e : entries) {
        if (e.kind == Kind::special || e.declaredSize >= 0) {
            if (!patchDirectory(zip, e))
                return false;
            patched = true;
        }
    }
    if (!patched)
        return true;
    return out.open(QIODevice::WriteOnly) && out.write(zip) == zip.size();
}

// A bundle of everything: a tar.gz, to show that only zip is read.
bool writeTarGz(const QString& path) {
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                         &archive_write_free);
    archive* a = writer.get();
    if (archive_write_set_format_pax_restricted(a) != ARCHIVE_OK ||
        archive_write_add_filter_gzip(a) != ARCHIVE_OK ||
        archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    // The path, type and mode are those of a normal bundle program, so only the format sets this
    // archive apart.
    const QByteArray data = "#!/bin/sh\n";
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              &archive_entry_free);
    archive_entry_set_pathname(entry.get(), "Tiklo.app/bin/tiklo");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0755);
    archive_entry_set_size(entry.get(), data.size());
    // The order matters: header, data, close. A failure at one step skips the ones after it and
    // makes the result false.
    return archive_write_header(a, entry.get()) == ARCHIVE_OK &&
           archive_write_data(a, data.constData(), size_t(data.size())) == data.size() &&
           archive_write_close(a) == ARCHIVE_OK;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    // lstat describes a link itself instead of what it points to. The 0 for a missing path matches
    // no file type, so callers can compare without checking for existence first.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// A link's own text, empty when `path` is no link.
QByteArray linkText(const QString& path) {
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    // readlink adds no terminating zero, so the length it returns must be used.
    return length < 0 ? QByteArray() : QByteArray(text, length);
}

// Everything below `root` but the folder `skip`, with modes, contents and link targets.
QMap<QString, QByteArray> snapshot(const QString& root, const QString& skip) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // The slash keeps names that merely begin alike: with `skip` as "target", "target/x" is
        // left out but "target-old" stays in.
        if (relative == skip || relative.startsWith(skip + u'/'))
            continue;
        const QFileInfo info = it.fileInfo();
        // A plain file that holds "keep" and has mode 0644 becomes "100644 keep", so a change of
        // type, permissions or content shows up in the comparison.
        QByteArray description = QByteArray::number(modeOf(path), 8) + ' ';
        // Links are tested first because isFile() follows them: a link to a file would otherwise
        // be recorded as that file's content.
        if (info.isSymLink())
            description += "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isFile())
            description += readFile(path);
        entries.insert(relative, description);
    }
    return entries;
}

// The bytes of all regular files below `root`.
qint64 bytesBelow(const QString& root) {
    qint64 total = 0;
    // Links are left out so that a file reached through one is not counted twice.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QString reasonText(int error) {
    QString reason = QString::fromStdString(std::generic_category().message(error));
    // The first letter is lowered because the reason is looked for inside a sentence: "No such
    // file or directory" becomes "no such file or directory".
    reason[0] = reason[0].toLower();
    return reason;
}

QByteArray noise(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every call, so a failure can be repeated. Random
    // bytes hardly compress, which keeps the deflated data large.
    QRandomGenerator generator(7);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

// The strings are taken by value because a coroutine can outlive the statement that calls it.
// `resumedOn` is written after the co_await and must stay valid until the task ends.
QCoro::Task<UnpackResult> unpackAndNoteThread(QString archive, QString target,
                                              QThread** resumedOn) {
    UnpackResult result = co_await BundleArchive::unpackInBackground(archive, target);
    *resumedOn = QThread::currentThread();
    co_return result;
}

using Outcome = UnpackResult::Outcome;

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(UnpackResult::Outcome)

char* toString(UnpackResult::Outcome outcome) {
    // QtTest uses this to print outcomes by name in a failed QCOMPARE. It releases the text with
    // delete[], so each branch returns a copy made by qstrdup.
    switch (outcome) {
    case UnpackResult::Outcome::ok:
        return qstrdup("ok");
    case UnpackResult::Outcome::refused:
        return qstrdup("refused");
    case UnpackResult::Outcome::failed:
        return qstrdup("failed");
    }
    return qstrdup("?");
}

// Runs BundleArchive on zips written into a folder made anew for each test. "target" receives the
// content, "release.zip" is the usual input, and "sentinel" is the neighbour that must stay as it
// was.
class TestBundleArchive : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString root() const { return m_dir->path(); }
    QString target() const { return m_dir->filePath(QStringLiteral("target")); }
    QString zipPath() const { return m_dir->filePath(QStringLiteral("release.zip")); }
    // Take the first snapshot after the test's archives are written: they lie beside the target
    // too, and would otherwise show up as a change.
    QMap<QString, QByteArray> beside() const { return snapshot(root(), QStringLiteral("target")); }

    // A bundle with what a release holds: folders given and implied, a program, a
    // relative link beside its file and one that climbs inside the bundle, a large
    // compressed file.
    static Entries goodBundle() {
        // 300000 bytes that hardly compress and 700000 that compress to almost nothing, 1000000 in
        // all.
        Entry large =
            file("Tiklo.app/share/tiklo/data.bin", noise(300000) + QByteArray(700000, 'z'));
        large.deflate = true;
        // "lib", "share", "share/doc" and "share/tiklo" have no entries of their own, so unpacking
        // has to create them from the paths below them.
        return {folder("Tiklo.app/"),
                folder("Tiklo.app/bin/"),
                file("Tiklo.app/bin/tiklo", "#!/bin/sh\necho tiklo\n", 0755),
                file("Tiklo.app/Info.json", "{\"version\":\"2.0\"}", 0644),
                file("Tiklo.app/lib/libwemba.so.1", "ELF", 0755),
                linkEntry("Tiklo.app/lib/libwemba.so", "libwemba.so.1"),
                linkEntry("Tiklo.app/share/doc/tiklo", "../../bin/tiklo"),
                linkEntry("Tiklo.app/share/self", "."),
                large};
    }

private slots:
    void init() {
        // QtTest calls init() before each test function and each data row. Replacing the pointer
        // deletes the previous folder with all that was unpacked into it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(target()));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sentinel/inner"))));
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sentinel/keep.txt")), "keep"));
    }

    void unpacksABundle() {
        const Entries entries = goodBundle();
        QVERIFY(writeZip(zipPath(), entries));
        const auto before = beside();
        const UnpackResult result = BundleArchive::unpack(zipPath(), target());
        QVERIFY2(result.ok(), qPrintable(result.detail));
        QCOMPARE(beside(), before);

        const QString app = target() + QStringLiteral("/Tiklo.app");
        // Links are compared by their own text, so a target that was rewritten while unpacking
        // would fail even if it led to the same file.
        for (const Entry& e : entries) {
            const QString path = target() + u'/' + QString::fromUtf8(e.path);
            if (e.kind == Kind::file)
                QCOMPARE(readFile(path), e.data);
            else if (e.kind == Kind::link)
                QCOMPARE(linkText(path), e.data);
        }
        // The comparison takes in the type and all permission bits, so an extra bit fails as well
        // as a missing one.
        QCOMPARE(modeOf(app + QStringLiteral("/bin/tiklo")), mode_t(S_IFREG | 0755));
        QCOMPARE(modeOf(app + QStringLiteral("/Info.json")), mode_t(S_IFREG | 0644));
        // No entry names this folder. It exists because of data.bin's path, and has to get the
        // same mode as a listed one.
        QCOMPARE(modeOf(app + QStringLiteral("/share/tiklo")), mode_t(S_IFDIR | 0755));
        QCOMPARE(modeOf(app + QStringLiteral("/lib/libwemba.so")) & S_IFMT, mode_t(S_IFLNK));
        // Read through the link: from share/doc, "../../bin/tiklo" climbs to Tiklo.app and down to
        // the program.
        QCOMPARE(readFile(app + QStringLiteral("/share/doc/tiklo")), "#!/bin/sh\necho tiklo\n");
    }

    // Only whether a file runs is kept: no set-id or sticky bits, no group or world
    // write, whatever the archive says.
    void keepsOnlyTheExecutableBit_data() {
        QTest::addColumn<int>("archived");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<int>("expected");
        QTest::newRow("executable") << 0755 << false << 0755;
        QTest::newRow("set-user-id") << 04755 << false << 0755;
        // Owner, group and others may run it, but only the owner may read it. It comes out as
        // 0755: the set-group-id bit goes, and group and others gain read permission.
        QTest::newRow("set-group-id") << 02711 << false << 0755;
        QTest::newRow("owner may run") << 0744 << false << 0755;
        QTest::newRow("plain") << 0644 << false << 0644;
        QTest::newRow("world-writable") << 0666 << false << 0644;
        QTest::newRow("private") << 0600 << false << 0644;
        // A folder's archived mode plays no part: 01777 and 0700 both give 0755.
        QTest::newRow("sticky folder") << 01777 << true << 0755;
        QTest::newRow("private folder") << 0700 << true << 0755;
    }
    void keepsOnlyTheExecutableBit() {
        QFETCH(int, archived);
        QFETCH(bool, isFolder);
        QFETCH(int, expected);
        const Entry entry = isFolder ? folder("Tiklo.app/x/", archived)
                                     : file("Tiklo.app/x", "#!/bin/sh\n", archived);
        QVERIFY(writeZip(zipPath(), {entry}));
        const UnpackResult result = BundleArchive::unpack(zipPath(), target());
        QVERIFY2(result.ok(), qPrintable(result.detail));
        QCOMPARE(modeOf(target() + QStringLiteral("/Tiklo.app/x")),
                 mode_t((isFolder ? S_IFDIR : S_IFREG) | expected));
    }

    // "@ROOT@" in a name or link target stands for the folder holding the target.
    // `reason`: a word of the refusal's detail, so that each row is refused for its own
    // fault; empty where the archive is fine.
    void refusesUnsafeArchives_data() {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<qint64>("maxEntries");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("reason");
        // Rows that are not about limits use the defaults, so that a small limit can't cause the
        // refusal in place of the row's own fault.
        const qint64 many = BundleArchive::Limits().maxEntries;
        const qint64 large = BundleArchive::Limits().maxUnpackedBytes;
        const auto row = [&](const char* name, const Entries& entries, const char* reason,
                             qint64 maxEntries, qint64 maxBytes) {
            QTest::newRow(name) << entries << maxEntries << maxBytes << QString::fromUtf8(reason);
        };
        const auto unlimited = [&](const char* name, const Entries& entries, const char* reason) {
            row(name, entries, reason, many, large);
        };
        const char* climbs = "climbs with";
        const char* through = "written through a link";
        // The first entry is fine, so this also shows that one bad entry refuses the archive after
        // a good one.
        unlimited("climbs out", {file("Tiklo.app/Info.json"), file("../escaped")}, climbs);
        unlimited("climbs out from a folder", {file("a/../../escaped")}, climbs);
        // "a/../x" would end up inside the target, but a name that holds ".." is refused wherever
        // it leads.
        unlimited("climbs and comes back", {file("a/../x")}, climbs);
        unlimited("absolute", {file("@ROOT@/escaped")}, "absolute path");
        unlimited("absolute into the target", {file("@ROOT@/target/x")}, "absolute path");
        unlimited("only a dot", {file(".")}, "names no entry");
        unlimited("link to the root", {linkEntry("Tiklo.app/root", "/")}, "is absolute");
        unlimited("link to an absolute path", {linkEntry("Tiklo.app/out", "@ROOT@/sentinel")},
                  "is absolute");
        // A link resolves from its own folder. From Tiklo.app the first ".." reaches the target
        // and the second leaves it.
        unlimited("link out of the bundle folder", {linkEntry("Tiklo.app/out", "../../sentinel")},
                  "leads outside");
        unlimited("link out from the top", {linkEntry("up", "..")}, "leads outside");
        // From Tiklo.app a single ".." ends at the target folder itself, which is still allowed;
        // the same text in the row above starts at the target and leaves it.
        unlimited("link that climbs inside", {linkEntry("Tiklo.app/up", "..")}, "");
        // Read as text, "s/../sentinel" stays in Tiklo.app. But `s` points to the target folder,
        // so ".." after it goes to the target's parent and reaches the real sentinel.
        unlimited("link climbing through another link",
                  {linkEntry("Tiklo.app/s", ".."), linkEntry("Tiklo.app/t", "s/../sentinel")},
                  "climbs after a name");
        // Here `s` does not exist yet when `t` comes up, so the refusal has to rest on the link's
        // text and not on what is on disk.
        unlimited("link climbing through a later link",
                  {linkEntry("Tiklo.app/t", "s/.."), linkEntry("Tiklo.app/s", "..")},
                  "climbs after a name");
        // "a/x" would land at "x" inside the target, yet writing through any link is refused, even
        // one that leads nowhere else.
        unlimited("file through a link to its own folder", {linkEntry("a", "."), file("a/x")},
                  through);
        unlimited("file through a link to a folder",
                  {folder("Tiklo.app/"), linkEntry("l", "Tiklo.app"), file("l/x")}, through);
        unlimited("folder through a link", {linkEntry("a", "."), folder("a/sub/")}, through);
        // Kept in a variable because the rows below use a pointer into it; `row` copies the text
        // into a QString.
        const QByteArray exists = reasonText(EEXIST).toUtf8();
        unlimited("file in place of a link", {linkEntry("l", "Tiklo.app"), file("l")},
                  exists.constData());
        // A plain file where a folder is needed gives the same refusal text as a link in that
        // place.
        unlimited("file below a file", {file("Tiklo.app"), file("Tiklo.app/x")}, through);
        unlimited("the same file twice", {file("Tiklo.app/x", "one"), file("Tiklo.app/x", "two")},
                  exists.constData());
        const char* special = "not a file, folder or link";
        unlimited("character device", {{"Tiklo.app/null", Kind::special, S_IFCHR | 0666, "x"}},
                  special);
        unlimited("block device", {{"Tiklo.app/disk", Kind::special, S_IFBLK | 0660, "x"}},
                  special);
        unlimited("socket", {{"Tiklo.app/socket", Kind::special, S_IFSOCK | 0755, "x"}}, special);
        // The zip reader takes a fifo with data for a file (as one zip tool writes a
        // pipe's content); no fifo may come of it.
        unlimited("fifo", {{"Tiklo.app/fifo", Kind::special, S_IFIFO | 0644, "x"}}, "");

        // The limit itself is allowed: four entries pass at 4 and are refused at 3.
        const Entries four = {file("1"), file("2"), file("3"), file("4")};
        row("entries at the limit", four, "", 4, large);
        row("one entry over", four, "more than 3 entries", 3, large);
        const QByteArray kilo(1000, 'k');
        const char* tooLarge = "more than 1000 bytes";
        row("bytes at the limit", {file("a", kilo)}, "", many, 1000);
        row("one byte over", {file("a", kilo + 'k')}, tooLarge, many, 1000);
        // Neither file is over 1000 bytes alone, but together they hold 1600, so the count must
        // run across the whole archive.
        row("over across files", {file("a", kilo.left(600)), file("b", kilo)}, tooLarge, many,
            1000);
        // Claims 16 bytes, under the limit, and inflates to a MiB: only counting finds it.
        Entry understated = file("Tiklo.app/bomb", QByteArray(1 << 20, '\0'));
        understated.deflate = true;
        understated.declaredSize = 16;
        row("size that understates", {understated}, "more than 4096 bytes", many, 4096);
    }
    void refusesUnsafeArchives() {
        QFETCH(Entries, entries);
        QFETCH(qint64, maxEntries);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, reason);
        // The folder's real path differs for each row, so the placeholder is filled in here.
        // `entries` is this row's own copy.
        for (Entry& e : entries) {
            e.path.replace("@ROOT@", QFile::encodeName(root()));
            e.data.replace("@ROOT@", QFile::encodeName(root()));
        }
        QVERIFY(writeZip(zipPath(), entries));
        const auto before = beside();

        // The limits go in as bytes, then entries, the reverse of the data columns. Both are
        // qint64, so a swap would still compile.
        const UnpackResult result =
            BundleArchive::unpack(zipPath(), target(), {maxBytes, maxEntries});
        QCOMPARE(result.outcome, reason.isEmpty() ? Outcome::ok : Outcome::refused);
        // Every string contains the empty one, so for rows that should succeed this line checks
        // nothing and the outcome decides.
        QVERIFY2(result.detail.contains(reason), qPrintable(result.detail));
        QCOMPARE(beside(), before);
        // This holds after a refusal too: whatever was written before the fault was found must
        // stay within the byte limit.
        QVERIFY(bytesBelow(target()) <= maxBytes);
        // QDir::System is needed to list fifos, sockets and devices; without it the type check
        // below would pass over the very things it looks for.
        QDirIterator it(target(),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const mode_t type = modeOf(it.next()) & S_IFMT;
            QVERIFY2(type == S_IFREG || type == S_IFDIR || type == S_IFLNK,
                     qPrintable(it.filePath()));
        }
    }

    void refusesWhatIsNotAZip_data() {
        QTest::addColumn<QByteArray>("content");
        QVERIFY(writeZip(zipPath(), goodBundle()));
        const QByteArray zip = readFile(zipPath());
        const QString tarGz = m_dir->filePath(QStringLiteral("release.tar.gz"));
        QVERIFY(writeTarGz(tarGz));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << noise(5000);
        QTest::newRow("text") << QByteArray("Not Found\n");
        QTest::newRow("tar.gz") << readFile(tarGz);
        // Half a zip has lost its central directory but still begins with whole entries. The next
        // row cuts into the end record, which takes 22 bytes when there is no archive comment.
        QTest::newRow("zip cut in half") << zip.left(zip.size() / 2);
        QTest::newRow("zip without its last bytes") << zip.left(zip.size() - 10);
    }
    void refusesWhatIsNotAZip() {
        QFETCH(QByteArray, content);
        const QString path = m_dir->filePath(QStringLiteral("download"));
        QVERIFY(writeFile(path, content));
        const auto before = beside();
        const UnpackResult result = BundleArchive::unpack(path, target());
        // The file can be opened and read, so this is a refusal of its content and not a failure
        // of the system.
        QCOMPARE(result.outcome, Outcome::refused);
        QVERIFY(!result.detail.isEmpty());
        QCOMPARE(beside(), before);
        // Nothing may be unpacked at all, even from the cut zips, whose first entries are
        // complete.
        QVERIFY(QDir(target()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A zip has no way to say "hard link" (the writer stores such an entry as an empty
    // file), so whatever comes out, it must not share its data with another file.
    void hardLinkEntryMakesNoLink() {
        QVERIFY(
            writeZip(zipPath(), {file("Tiklo.app/bin/tiklo", "#!/bin/sh\n", 0755),
                                 {"Tiklo.app/copy", Kind::hardLink, 0644, "Tiklo.app/bin/tiklo"}}));
        const UnpackResult result = BundleArchive::unpack(zipPath(), target());
        // Both unpacking and refusing the entry are accepted; only a system failure is not.
        QVERIFY(result.outcome != Outcome::failed);
        struct stat info {};
        QCOMPARE(
            ::lstat(
                QFile::encodeName(target() + QStringLiteral("/Tiklo.app/bin/tiklo")).constData(),
                &info),
            0);
        // A count of 1 means that no second name shares this file's data.
        QCOMPARE(info.st_nlink, nlink_t(1));
    }

    void failsWithTheSystemsReason_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("file size limit") << QStringLiteral("limit");
        QTest::newRow("target missing") << QStringLiteral("no target");
        QTest::newRow("archive missing") << QStringLiteral("no archive");
    }
    void failsWithTheSystemsReason() {
        QFETCH(QString, setup);
        // Info.json fits under the 64 KiB limit used below and the 256 KiB program does not, so
        // the program is the file that the detail must name.
        QVERIFY(writeZip(zipPath(), {file("Tiklo.app/Info.json", "{}"),
                                     file("Tiklo.app/bin/tiklo", noise(256 * 1024), 0755)}));
        QString archivePath = zipPath();
        QString into = target();
        QString named;
        QString reason;
        UnpackResult result;
        if (setup == QStringLiteral("limit")) {
            // As the disk filling up would: writes past 64 KiB fail with EFBIG.
            struct rlimit old {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            struct sigaction ignore {};
            struct sigaction previous {};
            // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
            // the write return EFBIG instead.
            ignore.sa_handler = SIG_IGN;
            QCOMPARE(::sigaction(SIGXFSZ, &ignore, &previous), 0);
            rlimit small = old;
            // Only the soft limit is lowered. The hard one stays as it was, so the old value can
            // be set again afterwards.
            small.rlim_cur = 64 * 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            // The result is only stored here and checked at the end: a failed check returns from
            // the function at once and would leave the limit and signal handler in place for later
            // tests.
            result = BundleArchive::unpack(archivePath, into);
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::sigaction(SIGXFSZ, &previous, nullptr);
            named = into + QStringLiteral("/Tiklo.app/bin/tiklo");
            reason = reasonText(EFBIG);
        } else if (setup == QStringLiteral("no target")) {
            // This folder is never created, and unpack must report that instead of making it.
            into = m_dir->filePath(QStringLiteral("gone"));
            result = BundleArchive::unpack(archivePath, into);
            named = into;
            reason = reasonText(ENOENT);
        } else {
            archivePath = m_dir->filePath(QStringLiteral("gone.zip"));
            result = BundleArchive::unpack(archivePath, into);
            named = archivePath;
            reason = reasonText(ENOENT);
        }
        // `failed` stands for trouble with the system, as opposed to `refused` for a bad archive.
        // The detail must give both the path and the system's reason, as a sentence with a full
        // stop.
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.detail.contains(named), qPrintable(result.detail));
        QVERIFY2(result.detail.contains(reason), qPrintable(result.detail));
        QVERIFY(result.detail.endsWith(u'.'));
    }

    void unpacksInBackground() {
        QVERIFY(writeZip(zipPath(), goodBundle()));
        const QString unsafe = m_dir->filePath(QStringLiteral("unsafe.zip"));
        QVERIFY(writeZip(unsafe, {linkEntry("a", "."), file("a/x")}));
        const QString unsafeTarget = m_dir->filePath(QStringLiteral("unsafe"));
        QVERIFY(QDir().mkpath(unsafeTarget));

        QThread* resumedOn = nullptr;
        // waitFor runs an event loop until the task ends, which lets the coroutine come back to
        // this thread.
        const UnpackResult good =
            QCoro::waitFor(unpackAndNoteThread(zipPath(), target(), &resumedOn));
        QVERIFY2(good.ok(), qPrintable(good.detail));
        // The code after the co_await must run on the caller's thread, although the unpacking was
        // handed to the background.
        QCOMPARE(resumedOn, QThread::currentThread());
        QCOMPARE(readFile(target() + QStringLiteral("/Tiklo.app/bin/tiklo")),
                 "#!/bin/sh\necho tiklo\n");

        // Cleared so that the check below can't pass on the value left by the first run.
        resumedOn = nullptr;
        const UnpackResult refused =
            QCoro::waitFor(unpackAndNoteThread(unsafe, unsafeTarget, &resumedOn));
        QCOMPARE(refused.outcome, Outcome::refused);
        QVERIFY(!refused.detail.isEmpty());
        // "a" links to ".", so "a/x" written through it would appear here as "x".
        QVERIFY(!QFileInfo::exists(unsafeTarget + QStringLiteral("/x")));
        QCOMPARE(resumedOn, QThread::currentThread());
    }

    // The caller's strings and the task itself go away while the worker runs.
    void backgroundWorkOutlivesItsCaller() {
        QVERIFY(writeZip(zipPath(), goodBundle()));
        {
            auto archive = std::make_unique<QString>(zipPath());
            auto into = std::make_unique<QString>(target());
            // The task is never awaited. The strings go right after the call and the task at the
            // end of the block, so the work needs its own copies and has to start by itself.
            auto task = BundleArchive::unpackInBackground(*archive, *into);
            archive.reset();
            into.reset();
        }
        // data.bin is the last entry of goodBundle(), so it is the one to wait for.
        const QString last = target() + QStringLiteral("/Tiklo.app/share/tiklo/data.bin");
        // The size is read as soon as the mode matches, so this relies on the file taking mode
        // 0644 only once its content is complete.
        QTRY_VERIFY_WITH_TIMEOUT(modeOf(last) == mode_t(S_IFREG | 0644), 20000);
        QCOMPARE(readFile(last).size(), 1000000);
    }
};

// Supplies a QCoreApplication, whose event loop the background tests need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestBundleArchive)
#include "tst_bundle_archive.moc"
