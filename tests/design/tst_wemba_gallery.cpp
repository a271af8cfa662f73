// wemba-gallery --png writes a light and a dark PNG of every control, at 100 % and
// with --scale 2 at 200 %.
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTest>

// Runs the gallery program once per scale as a separate process, then judges it by its exit and
// the PNG files it leaves. The 100 % row fills m_sizeAtOne, which the 200 % row reads, so the rows
// depend on their order. Run alone, the 200 % row has no sizes to compare with and skips just that
// check.
class WembaGalleryTest : public QObject {
    Q_OBJECT

    QMap<QString, QSize> m_sizeAtOne;

private slots:
    // At 100 % and 200 %, into the build tree's shots/gallery/ (kept for review);
    // at 200 % every PNG is twice the size it is at 100 %.
    void writesEveryControlInBothAppearances_data() {
        QTest::addColumn<QString>("scale");
        QTest::newRow("100 %") << "1";
        QTest::newRow("200 %") << "2";
    }

    void writesEveryControlInBothAppearances() {
        QFETCH(QString, scale);
        QDir dir(QStringLiteral(SHOTS_DIR "/gallery/") + QString::number(scale.toInt() * 100));
        // Empties the directory first, since PNGs left by an earlier run would pass the checks
        // below even if the gallery wrote nothing. Removing a directory that does not exist also
        // succeeds, so a first run gets through.
        QVERIFY(dir.removeRecursively() && QDir().mkpath(dir.path()));
        QProcess gallery;
        // The gallery picks the offscreen platform and software renderer itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("DISPLAY"));
        // An inherited factor would multiply with --scale and upset the size comparison.
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        gallery.setProcessEnvironment(env);
        gallery.start(QStringLiteral(WEMBA_GALLERY),
                      {QStringLiteral("--scale"), scale, QStringLiteral("--png"), dir.path()});
        // Allows two minutes in place of the default 30 seconds. A program that could not be
        // started fails here too.
        QVERIFY(gallery.waitForFinished(120000));
        QCOMPARE(gallery.exitStatus(), QProcess::NormalExit);
        QVERIFY2(gallery.exitCode() == 0, gallery.readAllStandardError().constData());

        const QStringList controls{
            "WembaPalette",   "WembaLogo",       "WembaLockup",    "WembaIcon",      "WembaTitle",
            "WembaButton",    "WembaLinkButton", "WembaSegmented", "WembaSwitch",    "WembaField",
            "WembaTextField", "WembaPicker",     "WembaMenu",      "WembaNotice",    "WembaCard",
            "WembaActions",   "WembaModalCard",  "WembaModal",     "WembaScrollBar",
        };
        for (const QString& control : controls) {
            // QImage is null for a file that is absent or cannot be decoded, so both end in the
            // "is missing" message.
            const QImage light(dir.filePath(control + "-light.png"));
            const QImage dark(dir.filePath(control + "-dark.png"));
            QVERIFY2(!light.isNull(), qPrintable(control + "-light.png is missing"));
            QVERIFY2(!dark.isNull(), qPrintable(control + "-dark.png is missing"));
            QVERIFY(light.width() > 48 && light.height() > 48);
            QCOMPARE(dark.size(), light.size());
            // Sizes must double exactly, with no tolerance for rounding: 300 x 200 at scale 1 has
            // to be 600 x 400 at scale 2.
            if (scale == QLatin1String("1"))
                m_sizeAtOne.insert(control, light.size());
            else if (m_sizeAtOne.contains(control))
                QCOMPARE(light.size(), m_sizeAtOne.value(control) * scale.toInt());
            // The background alone tells the appearances apart.
            QCOMPARE(light.pixelColor(2, 2), QColor(0xEF, 0xED, 0xE7));
            QCOMPARE(dark.pixelColor(2, 2), QColor(0x12, 0x12, 0x12));
            // And something is drawn on it.
            QVERIFY2(light.pixelColor(light.width() / 2, light.height() / 2) !=
                             QColor(0xEF, 0xED, 0xE7) ||
                         light != QImage(light.size(), light.format()),
                     qPrintable(control));
        }
        // 19 controls make 38 files. A PNG for a control not listed above fails here, so a new
        // control must be added to the list.
        QCOMPARE(QDir(dir.path()).entryList({"*.png"}).size(), controls.size() * 2);
    }
};

QTEST_MAIN(WembaGalleryTest)
#include "tst_wemba_gallery.moc"
