/*
 * Checks the rule that picks pad ports by USB vendor id or by a text in the device's names, and
 * that the system query returns absolute paths.
 */
#include "pad/PadPorts.h"

#include <QTest>

// Which USB serial devices count as a KD-7 pad.
class TestPadPorts : public QObject {
    Q_OBJECT
private slots:
    // Either sign is enough: a known vendor id passes with no names at all, and a fitting name
    // passes with a foreign vendor or none. The name may stand at any place in the list and in any
    // letter case, but its spelling must match, hyphen included.
    void recognition_data() {
        QTest::addColumn<int>("vendor"); // -1: the device reports none
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("isPad");
        QTest::newRow("Adafruit") << 0x239A << QStringList{} << true;
        QTest::newRow("Seeed") << 0x2886 << QStringList{} << true;
        QTest::newRow("Raspberry Pi") << 0x2E8A << QStringList{"", ""} << true;
        QTest::newRow("another vendor, no name")
            << 0x0403 << QStringList{"FT232R USB UART"} << false;
        QTest::newRow("no vendor, no name") << -1 << QStringList{"", ""} << false;
        QTest::newRow("interface name") << -1 << QStringList{"CircuitPython CDC control"} << true;
        QTest::newRow("any letter case")
            << 0x1234 << QStringList{"", "circuitpython device"} << true;
        QTest::newRow("product KD-7") << 0x1234 << QStringList{"", "Tiklo kd-7 Pad"} << true;
        QTest::newRow("manufacturer") << -1 << QStringList{"", "", "KD-7 Labs"} << true;
        QTest::newRow("KD7 without the hyphen") << -1 << QStringList{"KD7"} << false;
        QTest::newRow("Circuit Python with a space")
            << -1 << QStringList{"Circuit Python"} << false;
    }
    void recognition() {
        QFETCH(int, vendor);
        QFETCH(QStringList, names);
        QFETCH(bool, isPad);
        // The table uses -1 because an int column cannot be empty; here it becomes nullopt, which
        // keeps "no vendor" apart from vendor id 0.
        const auto id = vendor < 0 ? std::nullopt : std::optional<quint16>(quint16(vendor));
        QCOMPARE(PadPorts::isPad(id, names), isPad);
    }

    // Whatever serial ports this machine has, asking udev about them is safe and
    // gives device paths only.
    void theSystemCanBeAsked() {
        // An empty set passes too, so the test also runs on a machine without serial ports.
        const QSet<QString> ports = PadPorts::recognisedPorts();
        for (const QString& path : ports)
            QVERIFY(path.startsWith(u'/'));
    }
};

QTEST_GUILESS_MAIN(TestPadPorts)
#include "tst_padports.moc"
