// dialog-shots writes a light and a dark PNG of every clock dialog, also on a
// screen of the size it is given, where the forms scroll; and with --all every set
// of every surface at 100 % and 200 %.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the dialog-shots program as a separate process and judges it by its exit code, its error
// output and the PNG files it leaves. The path comes from the build as the string macro
// DIALOG_SHOTS. Qt Test runs the slots in the order they are declared, and
// writesEverySetInGerman() needs that: it compares its files with those
// writesEverySetAtBothScales() has left in SHOTS_DIR.
class DialogShotsTest : public QObject {
    Q_OBJECT

private slots:
    void writesEveryDialogInBothAppearances() {
        // Deleted with everything in it when the test function ends, so these shots are not kept.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess tool;
        // The tool picks the offscreen platform and software renderer itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A child process inherits the test's environment. Values set for the test run would
        // otherwise reach the tool and hide what it picks by itself; without DISPLAY it is pointed
        // at no X server either.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DIALOG_SHOTS), {dir.path()});
        QVERIFY(tool.waitForFinished(120000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

        // The same 13 names stand in everyShot(); a new dialog has to be added to both.
        const QStringList dialogs{"away-question",
                                  "away-still-running",
                                  "stop-form",
                                  "stop-form-offline",
                                  "kept-press",
                                  "break-regulation",
                                  "break-regulation-obligatory",
                                  "break-regulation-no-remedy",
                                  "discard",
                                  "backdate-running",
                                  "backdate-idle",
                                  "update-prompt",
                                  "update-failed"};
        for (const QString& name : dialogs) {
            const QImage light(dir.filePath(name + "-light.png"));
            const QImage dark(dir.filePath(name + "-dark.png"));
            // QImage is null for a file that is missing as well as for one it cannot read, so this
            // covers both.
            QVERIFY2(!light.isNull() && !dark.isNull(), qPrintable(name));
            // The appearance may change colours but not the layout.
            QCOMPARE(dark.size(), light.size());
            // The card's top middle, above any text: the light surface is light, the
            // dark one dark.
            const QPoint middle(light.width() / 2, 45);
            // Lightness runs from 0 to 255. The wide gap between the two limits leaves room for
            // the exact shade, while swapped or identical appearances still fail.
            QVERIFY2(light.pixelColor(middle).lightness() > 200, qPrintable(name));
            QVERIFY2(dark.pixelColor(middle).lightness() < 60, qPrintable(name));
        }
        // 13 dialogs in two appearances make 26 files. A shot the list does not know fails here,
        // which the loop above would not notice.
        QCOMPARE(QDir(dir.path()).entryList({"*.png"}).size(), dialogs.size() * 2);
    }

    // On a screen of 300 the forms are as tall as the screen and scroll: each also
    // comes scrolled to its end. A dialog that fits has no such second shot.
    void shootsOnTheScreenItIsGiven() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DIALOG_SHOTS), {"--screen", "1024x300", dir.path()});
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        for (const char* look : {"light", "dark"}) {
            const QImage form(dir.filePath(QStringLiteral("stop-form-%1.png").arg(look)));
            const QImage end(dir.filePath(QStringLiteral("stop-form-%1-end.png").arg(look)));
            QVERIFY(!form.isNull() && !end.isNull());
            // The form takes the full height of the 1024x300 screen, which is what forces it to
            // scroll.
            QCOMPARE(form.height(), 300);
            QCOMPARE(end.size(), form.size());
            // Equal images would mean that the second shot was taken without scrolling.
            QVERIFY(form != end);
        }
        // The discard dialog stands for those that fit.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("discard-light-end.png"))));
    }

    // Runs --all (in `language`, or the session's) into `dir`, cleared first.
    static void runAll(const QString& dir, const QString& language = {}) {
        QDir shots(dir);
        // Files left from an earlier run would hide a shot that is no longer written. A failing
        // check in here returns only from this helper, so callers must ask
        // QTest::currentTestFailed() before they go on.
        QVERIFY(shots.removeRecursively());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        // Qt multiplies its scaling by this factor, so a value from the session would distort the
        // sizes in both scale folders.
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(env);
        // Puts the error output into the same stream as the standard output, so the one readAll()
        // below gets both. It has to be set before the start.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        if (!language.isEmpty())
            arguments << QStringLiteral("--lang") << language;
        arguments << QStringLiteral("--all") << shots.path();
        tool.start(QStringLiteral(DIALOG_SHOTS), arguments);
        QVERIFY(tool.waitForFinished(300000));
        // Its own complaints, which Qt's warnings would crowd out of the message.
        QByteArrayList said;
        for (const QByteArray& line : tool.readAll().split('\n')) {
            if (line.startsWith("dialog-shots:") || line.contains("ERROR") ||
                line.contains("Sanitizer"))
                said << line;
        }
        // Only the last 3000 bytes of the collected lines go into the message.
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 said.join('\n').right(3000).constData());
    }

    // Every state of every set, light and dark, by file name.
    static QStringList everyShot() {
        QStringList wanted;
        // Turns one stem into its two files: "tray-idle" gives tray-idle-light.png and
        // tray-idle-dark.png.
        const auto both = [&wanted](const QString& stem) {
            wanted << stem + QStringLiteral("-light.png") << stem + QStringLiteral("-dark.png");
        };
        for (const char* dialog :
             {"away-question", "away-still-running", "stop-form", "stop-form-offline", "kept-press",
              "break-regulation", "break-regulation-obligatory", "break-regulation-no-remedy",
              "discard", "backdate-running", "backdate-idle", "update-prompt", "update-failed"})
            both(QString::fromLatin1(dialog));
        for (const char* menu : {"no-token", "idle", "running", "overtime", "paused", "waiting",
                                 "unknown", "error", "update", "pending-start", "pending-stop"})
            both(QStringLiteral("menu-") + QString::fromLatin1(menu));
        // 17 states in two styles and two appearances: 68 files.
        for (const char* state :
             {"no-token", "idle", "idle-unknown", "running", "overtime", "paused", "waiting",
              "unknown", "busy", "notice", "error-notice", "error", "long-notice", "long-time",
              "pending-start", "pending-stop", "huge-time"})
            for (const char* style : {"standard", "kd7"})
                both(QStringLiteral("floating-%1-%2")
                         .arg(QLatin1String(state), QLatin1String(style)));
        both(QStringLiteral("floating-running-kd7-white"));
        // Each button hovered, in the states that show buttons.
        for (const auto& [state, buttons] :
             {std::pair{"no-token", 1}, {"idle", 1}, {"running", 2}, {"paused", 2}})
            for (int i = 1; i <= buttons; ++i)
                both(QStringLiteral("floating-%1-standard-hover%2")
                         .arg(QLatin1String(state))
                         .arg(i));
        for (const char* state : {"no-token", "checking", "connected", "connected-error", "editing",
                                  "kd7", "reminder-off", "feedback"})
            both(QStringLiteral("settings-") + QString::fromLatin1(state));
        for (const char* state : {"idle", "running", "overtime", "paused", "waiting", "attention"})
            both(QStringLiteral("tray-") + QString::fromLatin1(state));
        // 79 stems in all, so 158 names. Hover numbers count from 1: "running" has two buttons and
        // gives hover1 and hover2, "idle" only hover1.
        return wanted;
    }

    // The dialogs and the settings, which laptop screens are shot for.
    static bool onLaptops(const QString& file) {
        // Decides by exclusion: a set with a new prefix counts as one for laptops until its prefix
        // is added here. As it stands, the 13 dialogs and 8 settings states remain, 42 files for
        // each screen.
        for (const char* other : {"menu-", "floating-", "tray-"}) {
            if (file.startsWith(QLatin1String(other)))
                return false;
        }
        return true;
    }

    // QDir sorts by name unless told otherwise, so two folders can be compared as lists. A missing
    // folder gives an empty list. The helpers among these slots are not run as tests, since Qt
    // Test takes only slots that return void and have no parameters.
    static QStringList pngs(const QDir& dir) {
        return dir.entryList({QStringLiteral("*.png")}, QDir::Files);
    }

    // --all writes every set at 100 % and 200 %, light and dark, into the build
    // tree's shots/surfaces (kept for review after a CI run): the same files at both scales,
    // each at 200 % exactly twice as wide and high, and nothing of a set missing.
    void writesEverySetAtBothScales() {
        const QDir shots(QStringLiteral(SHOTS_DIR));
        runAll(shots.path());
        // Without this the test would go on after a failed run and bury its message under missing
        // files.
        if (QTest::currentTestFailed())
            return;

        const QDir single(shots.filePath(QStringLiteral("100")));
        const QDir twice(shots.filePath(QStringLiteral("200")));
        const QStringList files = pngs(single);
        // Two empty folders would pass this; the check against everyShot() below is what rules
        // that out.
        QCOMPARE(pngs(twice), files);
        for (const QString& file : files) {
            const QImage a(single.filePath(file));
            const QImage b(twice.filePath(file));
            QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(file));
            // Exact, with no tolerance for rounding: 301x120 must become 602x240.
            QVERIFY2(b.size() == a.size() * 2, qPrintable(QStringLiteral("%1: %2x%3 and %4x%5")
                                                              .arg(file)
                                                              .arg(a.width())
                                                              .arg(a.height())
                                                              .arg(b.width())
                                                              .arg(b.height())));
        }
        // Checks one direction only: a file that everyShot() does not name is accepted here,
        // unlike in writesEveryDialogInBothAppearances().
        for (const QString& file : everyShot())
            QVERIFY2(files.contains(file), qPrintable(file + " is missing"));

        // The dialogs and the settings on laptop screens, each window within its screen.
        const std::pair<const char*, QSize> laptops[] = {
            {"1366x768", {1366, 768}}, {"1280x720", {1280, 720}}, {"1440x900@2", {2880, 1800}}};
        // The sizes are in image pixels, so 1440x900 at scale 2 allows up to 2880x1800.
        for (const auto& [folder, screen] : laptops) {
            const QDir laptop(shots.filePath(QString::fromLatin1(folder)));
            const QStringList written = pngs(laptop);
            for (const QString& file : everyShot()) {
                if (onLaptops(file))
                    QVERIFY2(written.contains(file),
                             qPrintable(QString::fromLatin1(folder) + u'/' + file + " is missing"));
            }
            // Goes through what was written and not through the wanted names, so additional shots
            // must fit the screen too. The null check is needed because an unreadable image has
            // size 0x0 and would pass as small enough.
            for (const QString& file : written) {
                const QImage shot(laptop.filePath(file));
                QVERIFY2(!shot.isNull() && shot.width() <= screen.width() &&
                             shot.height() <= screen.height(),
                         qPrintable(QString::fromLatin1(folder) + u'/' + file));
            }
        }
    }

    // The same sets in German, beside the English ones.
    void writesEverySetInGerman() {
        // The suffix is joined to the macro as adjacent string literals, so SHOTS_DIR must be a
        // literal. The German run clears only its own folder and leaves the English files for the
        // comparison.
        const QDir shots(QStringLiteral(SHOTS_DIR "-de"));
        runAll(shots.path(), QStringLiteral("de"));
        if (QTest::currentTestFailed())
            return;
        const QStringList english = pngs(QDir(QStringLiteral(SHOTS_DIR "/100")));
        for (const char* folder : {"100", "200", "1366x768", "1280x720", "1440x900@2"})
            QCOMPARE(pngs(QDir(shots.filePath(QString::fromLatin1(folder)))),
                     pngs(QDir(QStringLiteral(SHOTS_DIR "/") + QString::fromLatin1(folder))));
        // The comparisons above also hold between empty folders. This makes sure that there were
        // English shots to compare with.
        QVERIFY(!english.isEmpty());
    }

    void refusesAScaleItCannotRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no number") << QStringList{"--scale", "big", "/tmp"};
        QTest::newRow("below 1") << QStringList{"--scale", "0.5", "/tmp"};
        // The number itself is readable; it is refused because --all already writes its own fixed
        // scales.
        QTest::newRow("with --all") << QStringList{"--scale", "2", "--all", "/tmp"};
    }
    void refusesAScaleItCannotRead() {
        QFETCH(QStringList, arguments);
        QProcess tool;
        tool.start(QStringLiteral(DIALOG_SHOTS), arguments);
        QVERIFY(tool.waitForFinished(30000));
        // The code 2 together with the usage line tells a refusal from a crash or a failed shot.
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(tool.readAllStandardError().contains("dialog-shots --all DIR"));
    }

    void refusesAScreenItCannotRead() {
        QProcess tool;
        tool.start(QStringLiteral(DIALOG_SHOTS), {"--screen", "wide", "/tmp"});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(tool.readAllStandardError().contains("dialog-shots --screen WxH DIR"));
    }

    void refusesToRunWithoutAFolder() {
        QProcess tool;
        tool.start(QStringLiteral(DIALOG_SHOTS), {});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(tool.readAllStandardError().contains("usage: dialog-shots DIR"));
    }
};

// The windows are drawn in the child process, and QImage reads files without a GUI application, so
// the test itself needs no platform plugin.
QTEST_GUILESS_MAIN(DialogShotsTest)
#include "tst_dialog_shots.moc"
