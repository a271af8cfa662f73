/*
 * Checks what the preferences answer on a fresh account, after a restart, after a write and from a
 * damaged settings file. The tests each build their own TempDefaults, so no test sees values
 * written by another. Registration comes before the reads, because it supplies the answers for
 * keys the file does not hold. Where a restart or a damaged file is needed, a separate
 * UserDefaults is opened on the path of the same file.
 */
#include "TestSession.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestPrefs : public QObject {
    Q_OBJECT
private slots:
    void freshAccountReadsTheRegisteredDefaults() {
        TempDefaults temp;
        auto& d = temp.defaults();
        Prefs::registerDefaults(d);
        // A loop hides which key failed, so the key itself is passed as the failure message.
        for (const QString& key : {Prefs::showFloating, Prefs::showMenuBarTime, Prefs::confirmStop,
                                   Prefs::padDisplay, Prefs::padKeys, Prefs::overtimeReminder})
            QVERIFY2(d.boolValue(key), qPrintable(key));
        QCOMPARE(d.stringValue(Prefs::floatingStyle), QStringLiteral("standard"));
        QCOMPARE(d.stringValue(Prefs::kd7Colour), QStringLiteral("blue"));
        QCOMPARE(d.doubleValue(Prefs::overtimeHours), 8.0);
        QCOMPARE(d.doubleValue(Prefs::overtimeAlertedSession), 0.0);
        QCOMPARE(d.doubleValue(Prefs::backdateStart), 0.0);
        QCOMPARE(d.integerValue(Prefs::updateNotifiedBuild), 0);
        // numberObject tells absent from zero: backdateSession has no registered number, so it
        // gives no value where the typed reads above give 0.
        QVERIFY(!d.numberObject(Prefs::backdateSession).has_value());
        // Registered defaults stay in memory: nothing is written.
        QVERIFY(!QFile::exists(temp.filePath()));
    }

    void userValueWinsAndSurvivesTheNextStart() {
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());
        temp.defaults().setValue(Prefs::padKeys, false);
        temp.defaults().setValue(Prefs::overtimeHours, 8.5);
        // A millisecond timestamp needs more than 32 bits, so the read after the restart also
        // checks that the full qint64 comes back, down to the final 123 ms.
        temp.defaults().setValue(Prefs::backdateSession, qint64(1765872000123));

        // The next start reads the same file and registers the defaults again.
        UserDefaults next(temp.filePath());
        Prefs::registerDefaults(next);
        QCOMPARE(next.boolValue(Prefs::padKeys), false);
        // padDisplay was not written, so its registered true still answers beside the stored false
        // of padKeys.
        QCOMPARE(next.boolValue(Prefs::padDisplay), true);
        QCOMPARE(next.doubleValue(Prefs::overtimeHours), 8.5);
        QCOMPARE(next.numberObject(Prefs::backdateSession), std::optional<qint64>(1765872000123));
    }

    void floatingStyleCurrent_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("style");
        // An invalid QVariant marks the case where the test leaves the key unset.
        QTest::newRow("absent") << QVariant() << int(FloatingStyle::standard);
        QTest::newRow("kd7") << QVariant(QStringLiteral("kd7")) << int(FloatingStyle::kd7);
        QTest::newRow("capitalised")
            << QVariant(QStringLiteral("Standard")) << int(FloatingStyle::standard);
        // Matching is case sensitive: kd7 selects the style, KD7 falls back to standard.
        QTest::newRow("KD7 capitalised")
            << QVariant(QStringLiteral("KD7")) << int(FloatingStyle::standard);
        QTest::newRow("unknown") << QVariant(QStringLiteral("neon"))
                                 << int(FloatingStyle::standard);
        // A variant that holds a QString is valid whatever its text, so this row is stored, unlike
        // the absent one.
        QTest::newRow("empty") << QVariant(QString()) << int(FloatingStyle::standard);
    }
    void floatingStyleCurrent() {
        QFETCH(QVariant, stored);
        QFETCH(int, style);
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());
        if (stored.isValid())
            temp.defaults().setValue(Prefs::floatingStyle, stored);
        QCOMPARE(int(FloatingStyle::current(temp.defaults()).value()), style);
    }

    void floatingStyleCases() {
        QCOMPARE(FloatingStyle::allCases.size(), size_t(2));
        QCOMPARE(FloatingStyle(FloatingStyle::allCases[0]).rawValue(), QStringLiteral("standard"));
        QCOMPARE(FloatingStyle(FloatingStyle::allCases[1]).title(), QStringLiteral("KD-7 display"));
        QCOMPARE(FloatingStyle(FloatingStyle::standard).title(), QStringLiteral("Standard"));
        QVERIFY(FloatingStyle::fromRaw(u"kd7") == FloatingStyle(FloatingStyle::kd7));
        // fromRaw reports an unknown name as no value; the fallback to standard belongs to
        // current().
        QVERIFY(!FloatingStyle::fromRaw(u"Standard").has_value());
    }

    void changedOnlyWhenAValueChanges() {
        TempDefaults temp;
        auto& d = temp.defaults();
        Prefs::registerDefaults(d);
        // The spy starts after registration, so the counts below cover the writes alone.
        QSignalSpy changed(&d, &UserDefaults::changed);
        d.setValue(Prefs::padKeys, false);
        d.setValue(Prefs::padKeys, false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), Prefs::padKeys);
        // Going back to the registered value still counts as a change, because the value read
        // until now was false.
        d.setValue(Prefs::padKeys, true);
        QCOMPARE(changed.count(), 2);
        d.setValue(Prefs::overtimeHours, 9.25);
        d.setValue(Prefs::overtimeHours, 9.25);
        QCOMPARE(changed.count(), 3);
    }

    // A hand-edited or damaged file: values of the wrong type read as if absent,
    // so the registered default answers and nothing crashes.
    void wrongTypesFallBackToDefaults() {
        TempDefaults temp;
        {
            // The inner scope closes the file, which flushes the text before UserDefaults opens
            // the same path.
            QFile file(temp.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\n"
                       "padKeys=maybe\n"
                       "padDisplay=false\n"
                       "overtimeHours=lots\n"
                       "backdateSession=soon\n"
                       "backdateStart=1765872000.5\n"
                       "overtimeReminder=0\n"
                       "floatingStyle=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18)\n");
        }
        UserDefaults d(temp.filePath());
        Prefs::registerDefaults(d);
        QCOMPARE(d.boolValue(Prefs::padKeys), true);
        QCOMPARE(d.boolValue(Prefs::padDisplay), false);
        // 0 is accepted as a boolean; the registered default would have answered true.
        QCOMPARE(d.boolValue(Prefs::overtimeReminder), false);
        QCOMPARE(d.doubleValue(Prefs::overtimeHours), 8.0);
        // Nothing is registered for this key, so unreadable text leaves no value at all instead of
        // 0.
        QVERIFY(!d.numberObject(Prefs::backdateSession).has_value());
        QCOMPARE(d.doubleValue(Prefs::backdateStart), 1765872000.5);
        QCOMPARE(FloatingStyle::current(d), FloatingStyle(FloatingStyle::standard));
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
