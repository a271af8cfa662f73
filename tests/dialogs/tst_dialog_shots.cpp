// dialog-shots writes a light and a dark PNG of every clock dialog, also on a
// screen of the size it is given, where the forms scroll.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class DialogShotsTest : public QObject {
    Q_OBJECT

private slots:
    void writesEveryDialogInBothAppearances() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess tool;
        // The tool picks the offscreen platform and software renderer itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DIALOG_SHOTS), {dir.path()});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

        const QStringList dialogs{"stop-form",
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
            QVERIFY2(!light.isNull() && !dark.isNull(), qPrintable(name));
            QCOMPARE(dark.size(), light.size());
            // The card's top middle, above any text: the light surface is light, the
            // dark one dark.
            const QPoint middle(light.width() / 2, 45);
            QVERIFY2(light.pixelColor(middle).lightness() > 200, qPrintable(name));
            QVERIFY2(dark.pixelColor(middle).lightness() < 60, qPrintable(name));
        }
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
            QCOMPARE(form.height(), 300);
            QCOMPARE(end.size(), form.size());
            QVERIFY(form != end);
        }
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("discard-light-end.png"))));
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

QTEST_GUILESS_MAIN(DialogShotsTest)
#include "tst_dialog_shots.moc"
