// dialog-shots --menu writes a light and a dark PNG of every tray menu state.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the separate dialog-shots program and judges it from outside, by exit code, error output
// and the files it leaves. DIALOG_SHOTS must expand to a string literal, because QStringLiteral
// accepts nothing else.
class MenuShotsTest : public QObject {
    Q_OBJECT

private slots:
    void writesEveryStateInBothAppearances() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both variables gone, the tool has to find a platform to draw on by itself, whatever
        // the test run was given.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DIALOG_SHOTS), {QStringLiteral("--menu"), dir.path()});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

        const QStringList states{"no-token", "idle",    "running", "overtime", "paused",
                                 "waiting",  "unknown", "error",   "update"};
        for (const QString& state : states) {
            const QImage light(dir.filePath("menu-" + state + "-light.png"));
            const QImage dark(dir.filePath("menu-" + state + "-dark.png"));
            QVERIFY2(!light.isNull() && !dark.isNull(), qPrintable(state));
            QCOMPARE(dark.size(), light.size());
            QVERIFY(light.width() >= 250);
            // The menu's background, right of the items' texts.
            const QPoint side(light.width() - 6, light.height() / 2);
            // The two limits lie far apart, so a menu drawn alike in both appearances fails one of
            // them.
            QVERIFY2(light.pixelColor(side).lightness() > 180, qPrintable(state));
            QVERIFY2(dark.pixelColor(side).lightness() < 80, qPrintable(state));
        }
        // Nine states in two appearances make 18 files; a state the tool knows but this list does
        // not would raise the count and fail here.
        QCOMPARE(QDir(dir.path()).entryList({"*.png"}).size(), states.size() * 2);
        // The rows make the menu taller where the clock shows.
        QVERIFY(QImage(dir.filePath("menu-error-light.png")).height() >
                QImage(dir.filePath("menu-running-light.png")).height());
    }

    void menuNeedsAFolder() {
        QProcess tool;
        tool.start(QStringLiteral(DIALOG_SHOTS), {QStringLiteral("--menu")});
        QVERIFY(tool.waitForFinished(30000));
        // Without a folder the tool must refuse with its usage text and not pick a place itself.
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(tool.readAllStandardError().contains("dialog-shots --menu DIR"));
    }
};

// Loading PNGs and running a process need no GUI application, so this test starts without a
// display.
QTEST_GUILESS_MAIN(MenuShotsTest)
#include "tst_menu_shots.moc"
