// Swapping bundles on real folders: on one file system and, where /dev/shm is another
// one, across two; with the exchange and with the two renames that stand in for it; a
// child process killed at each step, then `recover` run as at the next start.
#include "updater/BundleSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using BundleSwap::Step;

namespace {

// Fails when the bytes accepted fall short of the content. The permissions are set explicitly
// afterwards, so the umask has no say in the mode; versionAt relies on that when it compares exact
// modes.
bool writeFile(const QString& path, const QByteArray& content,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.setPermissions(permissions);
}

// A file that can't be opened gives the text "<missing>", which keeps it apart from an empty file,
// whose result is an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Uses lstat, so a link is described itself and not what it points to. On failure the mode is 0,
// which matches none of the modes the tests expect.
struct stat statOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_mode = 0;
    return info;
}

// A bundle of `version`: a program, its Info.json, a link inside and a private file.
bool makeBundle(const QString& path, const QByteArray& version) {
    return QDir().mkpath(path + QStringLiteral("/bin")) &&
           QDir().mkpath(path + QStringLiteral("/share")) &&
           writeFile(path + QStringLiteral("/bin/tiklo"), "#!/bin/sh\necho " + version + '\n',
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther) &&
           writeFile(path + QStringLiteral("/Info.json"), "{\"version\":\"" + version + "\"}",
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &&
           writeFile(path + QStringLiteral("/share/private"), version) &&
           QFile::link(QStringLiteral("../Info.json"), path + QStringLiteral("/share/info"));
}

// The version a complete bundle at `path` has, else "<missing>" or "<incomplete>".
QByteArray versionAt(const QString& path) {
    if (!QFileInfo::exists(path))
        return "<missing>";
    // Each property makeBundle sets is compared here, so a copy that lost a mode, the link or a
    // file counts as incomplete. The version must also match in Info.json and share/private, which
    // exposes a mix of two bundles.
    const QByteArray info = readFile(path + QStringLiteral("/Info.json"));
    if (info == "<missing>" ||
        (statOf(path + QStringLiteral("/bin/tiklo")).st_mode & 07777) != 0755 ||
        (statOf(path + QStringLiteral("/share/private")).st_mode & 07777) != 0600 ||
        QFile::symLinkTarget(path + QStringLiteral("/share/info")) !=
            path + QStringLiteral("/Info.json") ||
        readFile(path + QStringLiteral("/share/private")) != info.mid(12, info.size() - 14))
        return "<incomplete>";
    // The text before the version, {"version":", is 12 characters long and the closing "} is 2.
    // For 1.0 the file has 17 bytes, so mid(12, 3) gives 1.0. This must change together with the
    // string in makeBundle.
    return info.mid(12, info.size() - 14);
}

// Hidden is needed because the leftovers of a swap start with a dot, and System lists broken links
// too. Sorting by name lets two listings be compared directly.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Where the replacement is unpacked: the build's temporary folder, or /dev/shm for
// another file system.
std::unique_ptr<QTemporaryDir> workFolder(bool otherFileSystem) {
    // The caller owns the result, and the folder is deleted with it. The default location is also
    // the one init uses for m_dir, so both normally share a file system.
    if (!otherFileSystem)
        return std::make_unique<QTemporaryDir>();
    // If the folder can't be created an object still comes back, so callers check isValid first.
    return std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tiklo-swap-XXXXXX"));
}

// Both paths must exist: statOf leaves the device number at 0 on failure, and two missing paths
// would look like one file system.
bool sameFileSystem(const QString& a, const QString& b) {
    return statOf(a).st_dev == statOf(b).st_dev;
}

// The step at which the child kills itself, and what the hook saw in this process.
Step killAt = Step::staged;
// The hook is handed nothing but the step, so the path to inspect reaches recordHook through this
// variable. Set it before installing the hook.
QString watched;
// Grows by one pair per reported step; cleanup empties it so that the next data row starts from
// nothing.
QList<QPair<Step, QByteArray>> seen;

// SIGKILL can't be caught and runs no destructors, so the folders stay just as they were at that
// step. Steps before killAt pass without effect.
void killHook(Step step) {
    if (step == killAt)
        ::kill(::getpid(), SIGKILL);
}

// Runs while replace is still at work, so a half-written bundle at the watched path would be
// recorded as "<incomplete>" and fail the comparison.
void recordHook(Step step) {
    seen.append({step, versionAt(watched)});
}

// Sets or clears the immutable flag, the one thing that keeps root from writing into
// a folder; false where the file system has no such flag.
bool setImmutable(const QString& folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and the folder's
    // other flags survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Setting this flag takes a special capability, so it can fail even for root, for instance
        // in a container. The caller then gets false and can skip.
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

// Lets Step be a column type for addColumn and QFETCH. It has to stand outside any namespace and
// before the first use in the test class.
Q_DECLARE_METATYPE(BundleSwap::Step)

namespace BundleSwap {
// QTest finds this through the namespace of Step and prints the name when a comparison fails. It
// frees the result with delete[], hence qstrdup and not a plain literal.
char* toString(Step step) {
    switch (step) {
    case Step::copying:
        return qstrdup("copying");
    case Step::staged:
        return qstrdup("staged");
    case Step::exchanged:
        return qstrdup("exchanged");
    case Step::movedAside:
        return qstrdup("movedAside");
    }
    return qstrdup("?");
}
} // namespace BundleSwap

// QTest calls each private slot once per row of its matching _data slot, with init before and
// cleanup after every run. Each row therefore works on a fresh folder holding a 1.0 bundle, and
// tests use 2.0 for the replacement, so the version read afterwards tells which bundle stands
// there.
class TestBundleSwap : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Computed from the current m_dir, so don't keep the result across rows. The leftover names in
    // recovers_data are built around this same file name.
    QString installed() const { return m_dir->filePath(QStringLiteral("Tiklo.app")); }

private slots:
    void init() {
        // Assigning the new folder deletes the one from the previous row, with whatever that row
        // left in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(makeBundle(installed(), "1.0"));
        // Not ours: a file and a hidden folder beside the bundle.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("notes.txt")), "notes"));
        // Both neighbours are part of the listings taken before each operation, so losing either
        // shows up when the listings are compared.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral(".config"))));
    }
    // The exchange switch and the hook outlive a single test, and cleanup runs even after a failed
    // check or a skip, so no row inherits another row's settings.
    void cleanup() {
        BundleSwap::setExchangeSupportedForTesting(true);
        BundleSwap::setStepHookForTesting(nullptr);
        seen.clear();
    }

    void replaces_data() {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<bool>("exchange");
        QTest::newRow("same file system") << false << true;
        QTest::newRow("same file system, two renames") << false << false;
        QTest::newRow("other file system") << true << true;
        QTest::newRow("other file system, two renames") << true << false;
    }
    void replaces() {
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, exchange);
        const auto work = workFolder(otherFileSystem);
        QVERIFY(work->isValid());
        // Skips when the folders are not placed as the row asks. For a row wanting two file
        // systems on a machine with one, this is true == true; for a same-file-system row on that
        // machine it is true == false, and the test goes on.
        if (sameFileSystem(work->path(), m_dir->path()) == otherFileSystem)
            QSKIP("/dev/shm is on the same file system here");
        // The extra folder level lets the test show that replace takes away the bundle but leaves
        // the folder that held it.
        const QString replacement = work->filePath(QStringLiteral("unpacked/Tiklo.app"));
        QVERIFY(makeBundle(replacement, "2.0"));
        // A rename keeps the inode number while a copy gets a new one, so this number later tells
        // a move from a copy.
        const ino_t newInode = statOf(replacement + QStringLiteral("/Info.json")).st_ino;
        const QStringList before = entriesOf(m_dir->path());

        BundleSwap::setExchangeSupportedForTesting(exchange);
        watched = installed();
        BundleSwap::setStepHookForTesting(recordHook);
        // An empty string means success; otherwise the returned text is the reason and QCOMPARE
        // prints it.
        QCOMPARE(BundleSwap::replace(installed(), replacement), QString());

        QCOMPARE(versionAt(installed()), "2.0");
        // Equal listings mean that neither the staged bundle nor the old one is left under a
        // hidden name.
        QCOMPARE(entriesOf(m_dir->path()), before);
        QVERIFY(!QFileInfo::exists(replacement));
        QVERIFY(QFileInfo::exists(work->filePath(QStringLiteral("unpacked"))));
        if (!otherFileSystem) // moved, not copied
            QCOMPARE(statOf(installed() + QStringLiteral("/Info.json")).st_ino, newInode);

        // What stood at the path at each step.
        QList<QPair<Step, QByteArray>> expected;
        // Copying happens only across file systems, and 1.0 must stay in place throughout. The
        // count of three belongs to the bundle makeBundle creates, so adding or removing entries
        // there may change it.
        if (otherFileSystem) {
            for (int i = 0; i < 3; ++i)
                expected.append({Step::copying, "1.0"});
        }
        expected.append({Step::staged, "1.0"});
        // The exchange leaves no moment without a bundle: 1.0 is followed directly by 2.0. With
        // two renames the path is empty between them, the gap that recover has to close.
        if (exchange)
            expected.append({Step::exchanged, "2.0"});
        else
            expected.append({Step::movedAside, "<missing>"});
        QCOMPARE(seen, expected);
    }

    void refuses_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("replacement missing") << QStringLiteral("no replacement");
        QTest::newRow("replacement is a file") << QStringLiteral("file replacement");
        QTest::newRow("installed missing") << QStringLiteral("no installed");
        QTest::newRow("folder not writable") << QStringLiteral("read-only parent");
    }
    void refuses() {
        QFETCH(QString, situation);
        QTemporaryDir work;
        QString replacement = work.filePath(QStringLiteral("Tiklo.app"));
        QVERIFY(makeBundle(replacement, "2.0"));
        QString target = installed();
        QString named;
        std::function<void()> undo; // gives the folder back its write access
        // A failed QVERIFY returns from the function at once, and this guard still restores access
        // so that the temporary folder can be deleted. It is declared after undo, so it runs while
        // undo still exists.
        const auto restore = qScopeGuard([&undo] {
            if (undo)
                undo();
        });
        if (situation == QStringLiteral("no replacement")) {
            replacement = work.filePath(QStringLiteral("nothing"));
            named = replacement;
        } else if (situation == QStringLiteral("file replacement")) {
            replacement = work.filePath(QStringLiteral("Tiklo.zip"));
            QVERIFY(writeFile(replacement, "zip"));
            named = replacement;
        } else if (situation == QStringLiteral("no installed")) {
            // Only the target is missing here; the 1.0 bundle stays at installed(), so the closing
            // checks hold for this row too.
            target = m_dir->filePath(QStringLiteral("Other.app"));
            named = target;
        } else {
            // Checked before the change as well, so that the false result further down can only
            // come from taking the access away.
            QVERIFY(BundleSwap::parentWritable(installed()));
            // Root may write regardless of permission bits, so root needs the immutable flag
            // instead.
            if (::geteuid() != 0) {
                // Read and execute stay, so the folder can still be listed and entered by
                // entriesOf and versionAt; only creating, renaming and deleting entries is
                // blocked.
                QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
                undo = [this] {
                    QFile::setPermissions(m_dir->path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                };
            } else {
                if (!setImmutable(m_dir->path(), true))
                    QSKIP("running as root on a file system without the immutable flag");
                undo = [this] { setImmutable(m_dir->path(), false); };
            }
            QVERIFY(!BundleSwap::parentWritable(installed()));
            named = m_dir->path();
        }
        const QStringList before = entriesOf(m_dir->path());

        const QString why = BundleSwap::replace(target, replacement);
        QVERIFY(!why.isEmpty());
        // The message must name the path at fault: the replacement, the target or, for the
        // read-only case, the parent folder.
        QVERIFY2(why.contains(QDir::toNativeSeparators(named)), qPrintable(why));
        QVERIFY(why.endsWith(u'.'));
        // Empties undo before calling the old function, so the guard finds nothing to do and
        // access isn't restored twice.
        if (undo)
            std::exchange(undo, nullptr)();
        QCOMPARE(versionAt(installed()), "1.0");
        QCOMPARE(entriesOf(m_dir->path()), before);
    }

    // What a kill at each step leaves, and what `recover` makes of it.
    void killedInTheMiddle_data() {
        // The two expected versions differ only in the last row. There the path is empty after the
        // kill and recover goes back to 1.0, although a complete 2.0 was already staged. After an
        // exchange 2.0 stays, and only the old bundle is cleared away.
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<QByteArray>("standing"); // at the path right after the kill
        QTest::addColumn<QByteArray>("recovered");
        QTest::newRow("copying") << Step::copying << true << true << QByteArray("1.0")
                                 << QByteArray("1.0");
        QTest::newRow("staged") << Step::staged << false << true << QByteArray("1.0")
                                << QByteArray("1.0");
        QTest::newRow("staged by copy")
            << Step::staged << true << true << QByteArray("1.0") << QByteArray("1.0");
        QTest::newRow("exchanged")
            << Step::exchanged << false << true << QByteArray("2.0") << QByteArray("2.0");
        QTest::newRow("two renames, staged")
            << Step::staged << false << false << QByteArray("1.0") << QByteArray("1.0");
        QTest::newRow("two renames, moved aside")
            << Step::movedAside << false << false << QByteArray("<missing>") << QByteArray("1.0");
    }
    void killedInTheMiddle() {
        QFETCH(Step, step);
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, exchange);
        QFETCH(QByteArray, standing);
        QFETCH(QByteArray, recovered);
        const auto work = workFolder(otherFileSystem);
        QVERIFY(work->isValid());
        if (sameFileSystem(work->path(), m_dir->path()) == otherFileSystem)
            QSKIP("/dev/shm is on the same file system here");
        const QString replacement = work->filePath(QStringLiteral("Tiklo.app"));
        QVERIFY(makeBundle(replacement, "2.0"));
        const QStringList before = entriesOf(m_dir->path());

        // The child has its own copy of memory but works on the same folders. The hook and
        // switches it sets never reach the parent, while its changes on disk do.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            killAt = step;
            BundleSwap::setExchangeSupportedForTesting(exchange);
            BundleSwap::setStepHookForTesting(killHook);
            // Should replace return, _exit ends the child without destructors, which would
            // otherwise delete the folders the parent is about to check. The normal exit then
            // fails the WIFSIGNALED check.
            BundleSwap::replace(installed(), replacement);
            ::_exit(3); // the step never came
        }
        int status = 0;
        // Waits until the child is gone, so nothing changes on disk while the parent looks.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);

        QCOMPARE(versionAt(installed()), standing);
        // Guards the test itself: without a leftover, recover would have nothing to do and the
        // checks below would prove little.
        QVERIFY(entriesOf(m_dir->path()) != before); // something hidden was left
        BundleSwap::recover(installed());
        QCOMPARE(versionAt(installed()), recovered);
        QCOMPARE(entriesOf(m_dir->path()), before);
    }

    void recovers_data() {
        QTest::addColumn<bool>("installedMissing");
        QTest::addColumn<QStringList>("complete");   // leftovers holding a whole bundle
        QTest::addColumn<QStringList>("incomplete"); // leftovers cut short
        QTest::addColumn<QByteArray>("expected");    // the version at the path afterwards
        QTest::addColumn<QStringList>("kept");       // leftovers that must stay
        // The leftover names consist of a dot, the bundle's name, .new- or .old-, and six letters
        // or digits. The foreign names in recovers each break one part of this form.
        const QString staged = QStringLiteral(".Tiklo.app.new-a1B2c3");
        const QString staged2 = QStringLiteral(".Tiklo.app.new-ZZZZZZ");
        const QString aside = QStringLiteral(".Tiklo.app.old-0x9Y8z");
        const QString aside2 = QStringLiteral(".Tiklo.app.old-qwerty");
        QTest::newRow("each kind of leftover")
            << false << QStringList{staged, aside} << QStringList{staged2, aside2}
            << QByteArray("1.0") << QStringList{};
        // Both bundles are complete, yet the old 0.9 must return and the staged 2.0 must go.
        QTest::newRow("killed between the renames")
            << true << QStringList{staged, aside} << QStringList{} << QByteArray("0.9")
            << QStringList{};
        QTest::newRow("a complete and a cut old bundle")
            << true << QStringList{aside} << QStringList{aside2, staged2} << QByteArray("0.9")
            << QStringList{};
        // A staged bundle is never put in place, even with nothing else there. The cut old bundle
        // is kept in this row, whereas the rows that end with a bundle at the path lose theirs.
        QTest::newRow("nothing to put back") << true << QStringList{staged} << QStringList{aside2}
                                             << QByteArray("<missing>") << QStringList{aside2};
    }
    void recovers() {
        QFETCH(bool, installedMissing);
        QFETCH(QStringList, complete);
        QFETCH(QStringList, incomplete);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, kept);
        const QString folder = m_dir->path();
        // Not ours, whatever they hold: other names, other apps, a file and a link of
        // our form, a bundle without the hidden dot.
        const QStringList foreignBundles = {
            QStringLiteral(".Tiklo.app.new-abc12"),   QStringLiteral(".Tiklo.app.new-abc1234"),
            QStringLiteral(".Tiklo.app.old-abc12!"),  QStringLiteral(".Other.app.old-abc123"),
            QStringLiteral("Tiklo.app.old-abc123"),   QStringLiteral(".Tiklo.app.bak"),
            QStringLiteral(".Tiklo.app.older-abc123")};
        for (const QString& name : foreignBundles)
            QVERIFY(makeBundle(folder + u'/' + name, "foreign"));
        QVERIFY(writeFile(folder + QStringLiteral("/.Tiklo.app.old-file01"), "a file"));
        // The link leads to a complete bundle, so code that followed it would take it for an old
        // version to put back. It must be left as it is, like the plain file above.
        QVERIFY(QFile::link(QStringLiteral(".Tiklo.app.bak"),
                            folder + QStringLiteral("/.Tiklo.app.old-link01")));
        // Old leftovers get 0.9, a version used nowhere else, so finding it at the path proves
        // that the bundle was put back from there.
        for (const QString& name : complete)
            QVERIFY(makeBundle(folder + u'/' + name,
                               name.contains(QStringLiteral(".old-")) ? "0.9" : "2.0"));
        for (const QString& name : incomplete) {
            // Has an Info.json and a bin folder but no program, so versionAt would call it
            // incomplete.
            QVERIFY(QDir().mkpath(folder + u'/' + name + QStringLiteral("/bin")));
            QVERIFY(writeFile(folder + u'/' + name + QStringLiteral("/Info.json"), "{}"));
        }
        if (installedMissing)
            QVERIFY(QDir(installed()).removeRecursively());
        // Starts from the real listing and drops each leftover that isn't kept. In the row killed
        // between the renames, both leftovers go and Tiklo.app is added below.
        QStringList expectedEntries = entriesOf(folder);
        for (const QString& name : complete + incomplete) {
            if (!kept.contains(name))
                expectedEntries.removeOne(name);
        }
        if (expected != "<missing>" && !expectedEntries.contains(QStringLiteral("Tiklo.app"))) {
            expectedEntries.append(QStringLiteral("Tiklo.app"));
            // The name was appended at the end, so the list is sorted again to match the order
            // entriesOf returns.
            expectedEntries.sort();
        }

        BundleSwap::recover(installed());
        QCOMPARE(versionAt(installed()), expected);
        QCOMPARE(entriesOf(folder), expectedEntries);
        for (const QString& name : foreignBundles)
            QCOMPARE(versionAt(folder + u'/' + name), "foreign");
        QCOMPARE(readFile(folder + QStringLiteral("/.Tiklo.app.old-file01")), "a file");
        // Reading through the link shows two things at once: the link still exists and the bundle
        // it points to is untouched.
        QCOMPARE(versionAt(folder + QStringLiteral("/.Tiklo.app.old-link01")), "foreign");
    }

    // The ordinary start, with no swap cut short: recover must change neither the listing nor the
    // bundle.
    void recoverLeavesACleanFolderAlone() {
        const QStringList before = entriesOf(m_dir->path());
        BundleSwap::recover(installed());
        QCOMPARE(entriesOf(m_dir->path()), before);
        QCOMPARE(versionAt(installed()), "1.0");
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBundleSwap)
#include "tst_bundle_swap.moc"
