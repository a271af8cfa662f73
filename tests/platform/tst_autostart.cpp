// Opening at login through XDG autostart files. The config home and the system
// folders are temporary folders; the user's own ~/.config is never read or written.
// Where GLib's `gio` is installed, the written entries are also started through it,
// so the Exec escaping is checked by a real desktop-file reader.
#include "EnvironmentGuard.h"
#include "platform/Autostart.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

namespace {

enum class Setup { configHomeIsAFile, ourFileIsAFolder, readOnlyFolder };
enum class Named { folder, file }; // which path the error names

const QString appId = QStringLiteral("app.tiklo.Tiklo.Devel");
const QString program = QStringLiteral("/opt/tiklo/bin/tiklo");

const QByteArray ourEntry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Tiklo\n"
                            "Comment=Personal time clock\n"
                            "Exec=/opt/tiklo/bin/tiklo --login\n"
                            "Icon=app.tiklo.Tiklo.Devel\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n";

const QByteArray ourOverride = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Tiklo\n"
                               "Comment=Personal time clock\n"
                               "Exec=/opt/tiklo/bin/tiklo --login\n"
                               "Icon=app.tiklo.Tiklo.Devel\n"
                               "Terminal=false\n"
                               "X-GNOME-Autostart-enabled=false\n"
                               "Hidden=true\n";

// An entry as a package or the desktop's startup-apps tool would write it, with
// `extra` lines at the end.
QByteArray foreignEntry(const QByteArray& extra = {}) {
    return "# installed by the package\n"
           "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tiklo\n"
           "Exec=tiklo\n" +
           extra;
}

bool writeFile(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The content, or "<missing>" when there is no readable file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Every file and folder below `root` with its content, to show a failed switch
// changed nothing (and left no temporary file behind).
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        entries.insert(QDir(root).relativeFilePath(path),
                       info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                       : info.isDir()   ? QByteArray("<folder>")
                                        : readFile(path));
    }
    return entries;
}

} // namespace

// Before their first use in a data table.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Named)

class TestAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_readOnly; // a folder made read-only, given its mode back in cleanup()

    QString configHome() const { return m_dir->filePath(QStringLiteral("home/config")); }
    QStringList systemDirs() const {
        return {m_dir->filePath(QStringLiteral("xdg1")), m_dir->filePath(QStringLiteral("xdg2"))};
    }
    QString systemFile(int index) const {
        return systemDirs().at(index) + QStringLiteral("/autostart/") + appId +
               QStringLiteral(".desktop");
    }
    QString userFolder() const { return configHome() + QStringLiteral("/autostart"); }
    Autostart autostart(const QString& executable = program) const {
        return Autostart(appId, executable, configHome(), systemDirs());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() {
        if (!m_readOnly.isEmpty())
            QFile::setPermissions(m_readOnly,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_readOnly.clear();
        m_dir.reset();
    }

    // Neither the config home nor its autostart folder exist at first: switching
    // on creates both.
    void switchesOnAndOff() {
        Autostart a = autostart();
        QCOMPARE(a.filePath(),
                 configHome() + QStringLiteral("/autostart/app.tiklo.Tiklo.Devel.desktop"));
        QVERIFY(!QFileInfo::exists(configHome()));
        QVERIFY(!a.isEnabled());

        QCOMPARE(a.setEnabled(true), QString());
        QVERIFY(a.isEnabled());
        QCOMPARE(readFile(a.filePath()), ourEntry);
        QCOMPARE(
            QDir(userFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("app.tiklo.Tiklo.Devel.desktop")});

        // Switching on again leaves the same file.
        QCOMPARE(a.setEnabled(true), QString());
        QCOMPARE(readFile(a.filePath()), ourEntry);

        QCOMPARE(a.setEnabled(false), QString());
        QVERIFY(!a.isEnabled());
        QVERIFY(!QFileInfo::exists(a.filePath()));
        QVERIFY(QDir(userFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

        // Nothing left to switch off.
        QCOMPARE(a.setEnabled(false), QString());
        QVERIFY(!a.isEnabled());
    }

    // The Exec value as it stands in the file: reserved characters put the path in
    // double quotes with ", `, $ and \ escaped, then the file's own escaping doubles
    // every backslash; % is doubled either way. Where the C++ escapes get in the
    // way, a comment shows the value as it stands in the file.
    void quotesTheProgram_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/tiklo"
                               << "/usr/bin/tiklo";
        QTest::newRow("space") << "/opt/my apps/tiklo"
                               << "\"/opt/my apps/tiklo\"";
        QTest::newRow("dollar") << "/opt/$HOME/tiklo"
                                << "\"/opt/\\\\$HOME/tiklo\""; // "/opt/\\$HOME/tiklo"
        QTest::newRow("double quote")
            << "/opt/say \"hi\"/tiklo"
            << "\"/opt/say \\\\\"hi\\\\\"/tiklo\""; // "/opt/say \\"hi\\"/tiklo"
        QTest::newRow("percent") << "/opt/100%u/tiklo"
                                 << "/opt/100%%u/tiklo";
        QTest::newRow("percent in quotes") << "/opt/100 %/tiklo"
                                           << "\"/opt/100 %%/tiklo\"";
        QTest::newRow("backslash")
            << "/opt/back\\slash/tiklo"
            << "\"/opt/back\\\\\\\\slash/tiklo\""; // "/opt/back\\\\slash/tiklo"
        QTest::newRow("backtick") << "/opt/`x`/tiklo"
                                  << "\"/opt/\\\\`x\\\\`/tiklo\""; // "/opt/\\`x\\`/tiklo"
        QTest::newRow("single quote") << "/opt/it's/tiklo"
                                      << "\"/opt/it's/tiklo\"";
        QTest::newRow("ampersand") << "/opt/a&b/tiklo"
                                   << "\"/opt/a&b/tiklo\"";
        QTest::newRow("tab") << "/opt/a\tb/tiklo"
                             << "\"/opt/a\\tb/tiklo\"";
        QTest::newRow("non-ASCII") << "/opt/Zeiterfassung/tiklo-ü"
                                   << "/opt/Zeiterfassung/tiklo-ü";
    }

    void quotesTheProgram() {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        Autostart a = autostart(executable);
        QCOMPARE(a.setEnabled(true), QString());
        const QStringList lines = QString::fromUtf8(readFile(a.filePath())).split(u'\n');
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Exec="))),
                 QStringList{QStringLiteral("Exec=") + exec + QStringLiteral(" --login")});
    }

    // The entry started by GLib's desktop-file reader runs exactly the program: a
    // script that writes the path it was started as.
    void startsTheProgram_data() {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << "bin";
        QTest::newRow("space") << "my apps";
        QTest::newRow("dollar") << "cost$HOME";
        QTest::newRow("double quote") << "say \"hi\"";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("backtick") << "tick`x`";
        QTest::newRow("single quote") << "it's";
        QTest::newRow("ampersand") << "a&b";
        QTest::newRow("tab") << "a\tb";
        // No "%" row: GLib looks the program up before it undoes %%, so it refuses
        // such an entry whatever the escaping.
    }

    void startsTheProgram() {
        QFETCH(QString, folderName);
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("GLib's gio tool is not installed");
        const QString marker = m_dir->filePath(QStringLiteral("started"));
        const QString executable = m_dir->filePath(folderName + QStringLiteral("/tiklo"));
        QVERIFY(writeFile(executable, "#!/bin/sh\nprintf '%s %s\\n' \"$0\" \"$*\" > '" +
                                          marker.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(executable,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        Autostart a = autostart(executable);
        QCOMPARE(a.setEnabled(true), QString());
        QProcess launch;
        launch.start(gio, {QStringLiteral("launch"), a.filePath()});
        QVERIFY(launch.waitForFinished(120000));
        QVERIFY2(launch.exitStatus() == QProcess::NormalExit && launch.exitCode() == 0,
                 launch.readAllStandardError().constData());
        // The program runs on after gio has returned, told that the session starts.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(marker),
                                  (executable + QStringLiteral(" --login\n")).toUtf8(), 120000);
    }

    // Entries written by hand or by other tools: only exact booleans in the
    // [Desktop Entry] group count. Switching on then replaces the file with ours.
    void readsEntriesWrittenElsewhere_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << foreignEntry() << true;
        QTest::newRow("Hidden") << foreignEntry("Hidden=true\n") << false;
        QTest::newRow("GNOME switched off")
            << foreignEntry("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("both on") << foreignEntry("Hidden=false\nX-GNOME-Autostart-enabled=true\n")
                                 << true;
        QTest::newRow("spaces around =") << foreignEntry("Hidden = true\n") << false;
        QTest::newRow("CRLF") << foreignEntry("X-GNOME-Autostart-enabled=false\r\n") << false;
        QTest::newRow("not exactly true") << foreignEntry("Hidden=True\n") << true;
        QTest::newRow("not exactly false") << foreignEntry("X-GNOME-Autostart-enabled=0\n") << true;
        QTest::newRow("commented out") << foreignEntry("#Hidden=true\n") << true;
        QTest::newRow("localised key") << foreignEntry("Hidden[de]=true\n") << true;
        QTest::newRow("other group")
            << foreignEntry("\n[Desktop Action stop]\nHidden=true\n") << true;
        QTest::newRow("after other group")
            << QByteArray("[Other]\nHidden=false\n[Desktop Entry]\nType=Application\nHidden=true\n")
            << false;
    }

    void readsEntriesWrittenElsewhere() {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        Autostart a = autostart();
        QVERIFY(writeFile(a.filePath(), content));
        QCOMPARE(a.isEnabled(), enabled);

        QCOMPARE(a.setEnabled(true), QString());
        QVERIFY(a.isEnabled());
        QCOMPARE(readFile(a.filePath()), ourEntry);
    }

    // The user's file decides when there is one, else the first system folder
    // that has an entry.
    void whichEntryDecides_data() {
        QTest::addColumn<QByteArray>("user"); // empty: none
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("enabled");
        const QByteArray on = foreignEntry();
        const QByteArray hidden = foreignEntry("Hidden=true\n");
        const QByteArray gnomeOff = foreignEntry("X-GNOME-Autostart-enabled=false\n");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << false;
        QTest::newRow("second system folder") << QByteArray() << QByteArray() << on << true;
        QTest::newRow("first system folder off") << QByteArray() << gnomeOff << on << false;
        QTest::newRow("first system folder on") << QByteArray() << on << hidden << true;
        QTest::newRow("user override") << hidden << on << QByteArray() << false;
        QTest::newRow("user on over system off") << on << hidden << QByteArray() << true;
    }

    void whichEntryDecides() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, enabled);
        Autostart a = autostart();
        const QString paths[] = {a.filePath(), systemFile(0), systemFile(1)};
        const QByteArray contents[] = {user, first, second};
        for (int i = 0; i < 3; ++i) {
            if (!contents[i].isEmpty())
                QVERIFY(writeFile(paths[i], contents[i]));
        }
        QCOMPARE(a.isEnabled(), enabled);
    }

    // Installed for every user: switching off hides the system entry with one of
    // the user's own and never touches the system folder.
    void overridesASystemEntry() {
        const QByteArray installed = foreignEntry();
        QVERIFY(writeFile(systemFile(1), installed));
        Autostart a = autostart();
        QVERIFY(a.isEnabled());

        QCOMPARE(a.setEnabled(false), QString());
        QVERIFY(!a.isEnabled());
        QCOMPARE(readFile(a.filePath()), ourOverride);
        QCOMPARE(readFile(systemFile(1)), installed);

        QCOMPARE(a.setEnabled(true), QString());
        QVERIFY(a.isEnabled());
        QCOMPARE(readFile(a.filePath()), ourEntry);

        QCOMPARE(a.setEnabled(false), QString());
        QVERIFY(!a.isEnabled());
        QCOMPARE(readFile(a.filePath()), ourOverride);
        QCOMPARE(readFile(systemFile(1)), installed);
        QCOMPARE(QDir(systemDirs().at(1) + QStringLiteral("/autostart"))
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("app.tiklo.Tiklo.Devel.desktop")});
    }

    // A user file linking to the installed application's entry: switching writes
    // or removes the link itself, never the file it points at.
    void replacesALinkNotItsTarget() {
        const QString installed =
            m_dir->filePath(QStringLiteral("share/applications/app.tiklo.Tiklo.Devel.desktop"));
        const QByteArray installedContent = foreignEntry("Categories=Utility;\n");
        QVERIFY(writeFile(installed, installedContent));
        Autostart a = autostart();
        QVERIFY(QDir().mkpath(userFolder()));
        QVERIFY(QFile::link(installed, a.filePath()));
        QVERIFY(a.isEnabled());

        QCOMPARE(a.setEnabled(false), QString());
        QVERIFY(!a.isEnabled());
        QVERIFY(!QFileInfo(a.filePath()).isSymLink());
        QCOMPARE(readFile(installed), installedContent);

        QVERIFY(QFile::link(installed, a.filePath()));
        QCOMPARE(a.setEnabled(true), QString());
        QVERIFY(!QFileInfo(a.filePath()).isSymLink());
        QCOMPARE(readFile(a.filePath()), ourEntry);
        QCOMPARE(readFile(installed), installedContent);
    }

    // A switch that can't be made says why in one sentence naming the path, and
    // changes nothing: the state reads as before and no file is added or altered.
    void failsWithoutChanges_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("systemEntry");
        QTest::addColumn<bool>("userEntry");
        QTest::addColumn<bool>("switchTo");
        QTest::addColumn<Named>("named");
        QTest::newRow("folder can't be created: on")
            << Setup::configHomeIsAFile << false << false << true << Named::folder;
        QTest::newRow("folder can't be created: off over a system entry")
            << Setup::configHomeIsAFile << true << false << false << Named::folder;
        QTest::newRow("our file is a folder: on")
            << Setup::ourFileIsAFolder << false << false << true << Named::file;
        QTest::newRow("our file is a folder: off over a system entry")
            << Setup::ourFileIsAFolder << true << false << false << Named::file;
        QTest::newRow("read-only folder: on")
            << Setup::readOnlyFolder << false << false << true << Named::folder;
        QTest::newRow("read-only folder: off")
            << Setup::readOnlyFolder << false << true << false << Named::folder;
        QTest::newRow("read-only folder: off over a system entry")
            << Setup::readOnlyFolder << true << false << false << Named::folder;
    }

    void failsWithoutChanges() {
        QFETCH(Setup, setup);
        QFETCH(bool, systemEntry);
        QFETCH(bool, userEntry);
        QFETCH(bool, switchTo);
        QFETCH(Named, named);
        Autostart a = autostart();
        if (systemEntry)
            QVERIFY(writeFile(systemFile(0), foreignEntry()));
        if (userEntry)
            QCOMPARE(a.setEnabled(true), QString());
        switch (setup) {
        case Setup::configHomeIsAFile:
            QVERIFY(writeFile(configHome(), "not a folder\n"));
            break;
        case Setup::ourFileIsAFolder:
            QVERIFY(QDir().mkpath(a.filePath()));
            break;
        case Setup::readOnlyFolder: {
            QVERIFY(QDir().mkpath(userFolder()));
            m_readOnly = userFolder();
            QVERIFY(QFile::setPermissions(userFolder(), QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(userFolder() + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("Folder permissions don't bind this user (root); the other failures "
                      "still run");
            }
            break;
        }
        }
        const bool before = a.isEnabled();
        QCOMPARE(before, !switchTo);
        const auto files = snapshot(m_dir->path());

        const QString error = a.setEnabled(switchTo);
        QVERIFY(!error.isEmpty());
        const QString path = named == Named::folder ? userFolder() : a.filePath();
        QVERIFY2(error.contains(QString(u'“') + path + u'”'), qPrintable(error));
        QVERIFY2(error.endsWith(u'.') && !error.contains(u'\n'), qPrintable(error));
        QCOMPARE(a.isEnabled(), before);
        QCOMPARE(snapshot(m_dir->path()), files);
    }

    // Without arguments the folders come from the XDG variables; relative paths in
    // them are ignored, as the base directory rules ask.
    void defaultsFollowTheEnvironment() {
        EnvironmentGuard env;
        const QString previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        auto restoreDir = qScopeGuard([&] { QDir::setCurrent(previousDir); });

        const QString home = m_dir->filePath(QStringLiteral("xdg-home"));
        const QString withEntry = m_dir->filePath(QStringLiteral("xdgB"));
        env.set("XDG_CONFIG_HOME", QFile::encodeName(home));
        env.set("XDG_CONFIG_DIRS",
                "relative::" + QFile::encodeName(m_dir->filePath(QStringLiteral("xdgA"))) + ':' +
                    QFile::encodeName(withEntry));
        // Read first if the relative entry counted.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("relative/autostart/") + appId +
                                          QStringLiteral(".desktop")),
                          foreignEntry("Hidden=true\n")));
        QVERIFY(writeFile(withEntry + QStringLiteral("/autostart/") + appId +
                              QStringLiteral(".desktop"),
                          foreignEntry()));
        const Autostart fromEnvironment(appId, program);
        QCOMPARE(fromEnvironment.filePath(),
                 home + QStringLiteral("/autostart/app.tiklo.Tiklo.Devel.desktop"));
        QVERIFY(fromEnvironment.isEnabled());

        const QString userHome = m_dir->filePath(QStringLiteral("user"));
        env.set("HOME", QFile::encodeName(userHome));
        for (const QByteArray& value : {QByteArray(), QByteArray("relative")}) {
            if (value.isNull())
                env.unset("XDG_CONFIG_HOME");
            else
                env.set("XDG_CONFIG_HOME", value);
            QCOMPARE(Autostart(appId, program).filePath(),
                     userHome + QStringLiteral("/.config/autostart/app.tiklo.Tiklo.Devel.desktop"));
        }
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
