#pragma once

#include "DialogDriver.h"
#include "ManualTimeSource.h"
#include "NotificationServer.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "dialogs/DialogHost.h"
#include "platform/Notifications.h"
#include "updater/Updater.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// One entry of a zip made for a test: a file (with its mode), a folder (path ending
// in "/") or a symbolic link (`link` set).
struct ZipEntry {
    QString path;
    QByteArray content;
    int mode = 0644;
    QString link;
};

// A zip archive of `entries`, in that order.
QByteArray makeZip(const QList<ZipEntry>& entries);

// The entries of a bundle "Tiklo.app" (or `name`) with this identity. Its program
// is a shell script that writes its arguments to the file named by
// $TIKLO_TEST_MARKER and says which build it is.
QList<ZipEntry> bundleEntries(const QString& identifier, const QString& version,
                              const QString& build,
                              const QString& name = QStringLiteral("Tiklo.app"));

// An updater against the simulator serving the feed at "/updates/", a bundle of
// build 10 in a folder of the test's own, a notification server on the session bus,
// the real dialogs (answered through `driver`), a clock the test moves, and the
// user's temporary folder pointed into the test's folder.
class UpdateFixture {
public:
    static inline const QString identifier = QStringLiteral("app.tiklo.Tiklo.Devel");

    UpdateFixture();
    ~UpdateFixture();

    // Writes the installed bundle with `info` as its Info.json (the default one when
    // empty) and hands it to the updater.
    void install(const QByteArray& info = {});
    QByteArray defaultInfo() const;
    QString bundlePath() const { return root.filePath(QStringLiteral("apps/Tiklo.app")); }
    QString appsPath() const { return root.filePath(QStringLiteral("apps")); }
    QString tempPath() const { return root.filePath(QStringLiteral("tmp")); }
    QString markerPath() const { return root.filePath(QStringLiteral("started")); }
    // The build of the bundle now at `bundlePath`, read from its Info.json.
    qint64 installedBuild() const;
    // The names in the bundle's folder and in the temporary folder.
    QStringList besideBundle() const;
    QStringList workingFolders() const;

    QString sign(const QByteArray& bytes) const;
    // Serves "latest.json" naming `file` (relative to the feed) with `signature`
    // (the archive's own when empty) and the archive at "/updates/<file>".
    void publish(qint64 build, const QByteArray& archive, QString signature = {},
                 const QString& file = QStringLiteral("Tiklo-2.0.zip"), const QString& notes = {});
    int requestsTo(const QString& path) const { return sim.requestsTo(path).size(); }

    // Runs a check and waits until it has applied its result.
    void checkQuietly();

    QTemporaryDir root;
    QByteArray savedTmpDir;
    TimebutlerSim sim;
    ManualTimeSource time;
    TempDefaults defaults;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<Notifications> notifications;
    DialogHost host;
    DialogDriver driver{host};
    std::unique_ptr<Updater> updater;
    int quits = 0;
    QByteArray publicKey;
    QByteArray secretKey;
};
