/*
 * Checks Fmt's texts for durations and clock times against tables of inputs and expected strings.
 * Qt Test runs each test slot once per row of the slot with the same name plus _data, so a new
 * case needs just a new row. The rows share no state and can run singly or in any order.
 */
#include "clock/Fmt.h"

#include <QTest>

class TestFmt : public QObject {
    Q_OBJECT
private slots:
    void hm_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("under a minute") << qint64(59) << "0:00";
        // A duration below zero is shown as zero, without a minus sign.
        QTest::newRow("negative") << qint64(-30) << "0:00";
        QTest::newRow("one minute") << qint64(60) << "0:01";
        // 27120 is 7 * 3600 + 32 * 60. With 59 more seconds the text stays 7:32, where rounding to
        // the nearest minute would give 7:33.
        QTest::newRow("seconds dropped, not rounded") << qint64(27120 + 59) << "7:32";
        QTest::newRow("7:32") << qint64(27120) << "7:32";
        // Hours run on past 24 instead of wrapping into days: 90000 / 3600 is 25.
        QTest::newRow("past a day") << qint64(90000) << "25:00";
        QTest::newRow("many hours") << qint64(1000 * 3600 + 5 * 60) << "1000:05";
    }
    void hm() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(Fmt::hm(seconds), text);
    }

    void hms_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("1:02:05") << qint64(3725) << "1:02:05";
        QTest::newRow("59 s") << qint64(59) << "0:00:59";
        QTest::newRow("negative") << qint64(-1) << "0:00:00";
        QTest::newRow("exact hour") << qint64(7200) << "2:00:00";
    }
    void hms() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(Fmt::hms(seconds), text);
    }

    void clockTime_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("text");
        // Clock times pad the hour to two digits, unlike the durations above.
        QTest::newRow("morning") << 8 << 5 << "08:05";
        QTest::newRow("evening") << 20 << 5 << "20:05";
        QTest::newRow("midnight") << 0 << 0 << "00:00";
    }
    void clockTime() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, text);
        // The 42 seconds must not appear in the text nor round the minute up.
        const QDateTime local(QDate(2026, 12, 16), QTime(hour, minute, 42));
        QCOMPARE(Fmt::clockTime(local), text);
        // The same instant given in UTC is still shown in local time.
        QCOMPARE(Fmt::clockTime(local.toUTC()), text);
    }
};

QTEST_GUILESS_MAIN(TestFmt)
#include "tst_fmt.moc"
