// The options file: what Qt's INI writer wrote reads back the same, values that
// would be serialised objects read as absent (a list of them claiming billions of
// elements made Qt's own reader reserve gigabytes at start), and a write keeps the
// text Qt has always written.
#include "clock/Prefs.h"
#include "platform/OptionsFile.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What Qt's INI writer makes of `values`.
QByteArray qtWritten(const QTemporaryDir& dir, const QVariantMap& values) {
    // The fixed name differs from the tiklo.conf used by the store tests, so both files can sit in
    // one directory without overwriting each other.
    const QString path = dir.filePath(QStringLiteral("qt.conf"));
    // QSettings merges into an existing file, so keys left from an earlier call on the same
    // directory would turn up in the result.
    QFile::remove(path);
    {
        // QSettings writes its changes out when destroyed; the inner scope ends its life before
        // the file is opened for reading below.
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.setValue(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took the whole text. The QFile closes on return, so the bytes
// are on disk before the caller opens the path again.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots one by one; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestOptionsFile : public QObject {
    Q_OBJECT
private slots:
    void readsWhatQtWrote_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // Kept apart from `value` because the parser hands back text: the number 8.5 goes in as a
        // double and is compared as "8.5".
        QTest::addColumn<QString>("text"); // how it reads back
        // Taking the value as a QVariant keeps its type, so the INI writer sees a real bool,
        // double or qint64 and picks its own spelling for it.
        const auto row = [](const char* name, const QString& key, const QVariant& value,
                            const QString& text) { QTest::newRow(name) << key << value << text; };
        const QString k = QStringLiteral("key");
        row("switch", k, true, QStringLiteral("true"));
        row("hours", k, 8.5, QStringLiteral("8.5"));
        row("timestamp", k, qint64(1765872000123), QStringLiteral("1765872000123"));
        row("negative", k, -0.25, QStringLiteral("-0.25"));
        row("frame", k, QStringLiteral("10 20 256 76"), QStringLiteral("10 20 256 76"));
        // QCOMPARE treats a null and an empty QString as equal, so this row accepts either.
        row("empty", k, QString(), QString());
        // Spaces at the ends survive only because the writer quotes such a value; a reader trims
        // bare ones.
        row("spaces around", k, QStringLiteral("  a b  "), QStringLiteral("  a b  "));
        // Unquoted, the comma would make a list of two, and toString() on that gives an empty
        // string.
        row("comma", k, QStringLiteral("a, b"), QStringLiteral("a, b"));
        row("semicolon", k, QStringLiteral("a;b"), QStringLiteral("a;b"));
        row("equals", k, QStringLiteral("a=b"), QStringLiteral("a=b"));
        row("quotes", k, QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\""));
        row("backslashes", k, QStringLiteral("C:\\x\\1"), QStringLiteral("C:\\x\\1"));
        row("breaks and tabs", k, QStringLiteral("a\nb\r\tc\a\v"), QStringLiteral("a\nb\r\tc\a\v"));
        // The escape must end before the digits: \0 run together with 123 would read as octal
        // 0123, one character of value 83. The next row is the same trap in hex, where \x1
        // followed by fe would read as 0x1fe.
        row("nul then digits", k, QString(QChar(0)) + QStringLiteral("123"),
            QString(QChar(0)) + QStringLiteral("123"));
        row("control then hex digit", k, QString(QChar(1)) + QStringLiteral("fe"),
            QString(QChar(1)) + QStringLiteral("fe"));
        row("unicode", k, QStringLiteral("Grüße 🕘 時間"), QStringLiteral("Grüße 🕘 時間"));
        // Qt doubles a leading @ when it writes plain text, so this is stored as @@home and one @
        // has to come off again.
        row("at sign", k, QStringLiteral("@home"), QStringLiteral("@home"));
        // Stored as @@Variant(x): the doubled @ is all that tells this text from a serialised
        // object, which has to read as absent.
        row("typed variant text", k, QStringLiteral("@Variant(x)"), QStringLiteral("@Variant(x)"));
        // Written as @ByteArray(kd7), an @ form that has to be unwrapped to its content instead of
        // dropped.
        row("bytes", k, QByteArray("kd7"), QStringLiteral("kd7"));
        row("key in a group", QStringLiteral("group/inner"), 1, QStringLiteral("1"));
        // Keys without a group are stored under [General], so this one must come back as General
        // and not as General/General.
        row("key named General", QStringLiteral("General"), 2, QStringLiteral("2"));
        // In keys the writer uses percent escapes, a space becoming %20, so a literal % has to be
        // escaped as well.
        row("key with specials", QStringLiteral("a b%c=d;é"), 3, QStringLiteral("3"));
        row("key with capitals", QStringLiteral("TikloFloatingTimer"), 4, QStringLiteral("4"));
    }
    void readsWhatQtWrote() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QByteArray written = qtWritten(dir, {{key, value}});
        const QSettings::SettingsMap read = OptionsFile::parse(written);
        QVERIFY2(read.contains(key), written.constData());
        QCOMPARE(read.value(key).toString(), text);
        // Exactly one entry: a section header or a split value must not leave a second key behind.
        QCOMPARE(read.size(), 1);
    }

    void aListReadsAsText() {
        // Spaces around the elements go, the quoted comma does not split, and @@d loses one @,
        // which gives a, then "b, c", then @d.
        const auto read = OptionsFile::parse("k = a, \"b, c\" ,@@d\n");
        QCOMPARE(read.value(QStringLiteral("k")).toStringList(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b, c"), QStringLiteral("@d")}));
    }

    // Serialised objects and damaged lines: left out, never a crash; the rest
    // of the file still reads.
    void objectsAndDamageReadAsAbsent_data() {
        QTest::addColumn<QByteArray>("text");
        // In ascending order, because the parsed map is sorted and its keys() are compared with
        // this list as a whole.
        QTest::addColumn<QStringList>("present");
        const QByteArray good = "good=yes\n";
        // A list claiming 0x01e05c36 elements (found by fuzzing the options file).
        QTest::newRow("huge variant list")
            << QByteArray(
                   "[General]\novertimeHours=@Variant(\\0\\0\\0\\t\\x6@\\x1e\\0\\0\\0\\0\\0\\0)\n" +
                   good)
            << QStringList{QStringLiteral("good")};
        QTest::newRow("quoted variant")
            << QByteArray("a=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1\")\n" + good)
            << QStringList{QStringLiteral("good")};
        // \x40 is the character @, so the object marker appears only once the escape has been
        // decoded.
        QTest::newRow("escaped at sign")
            << QByteArray("a=\\x40Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n" + good)
            << QStringList{QStringLiteral("good")};
        // One object among the elements drops the whole key; the harmless x is not kept as a
        // shorter list.
        QTest::newRow("variant in a list")
            << QByteArray("a=x, @Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n" + good)
            << QStringList{QStringLiteral("good")};
        QTest::newRow("date time, rect, invalid")
            << QByteArray("a=@DateTime(\\0)\nb=@Rect(1 2 3 4)\nc=@Invalid()\n" + good)
            << QStringList{QStringLiteral("good")};
        // The last line for a key decides even when it reads as absent: the earlier a=1 must not
        // come back.
        QTest::newRow("a later line replaces")
            << QByteArray("a=1\na=@Variant(x)\n" + good) << QStringList{QStringLiteral("good")};
        // Only b survives, and under open/, so a header without its closing bracket still starts a
        // section.
        QTest::newRow("no equals, comments, open section")
            << QByteArray("junk\n;a=1\n[open\nb=2 ; note\n")
            << QStringList{QStringLiteral("open/b")};
        QTest::newRow("unfinished quote and escape")
            << QByteArray("a=\"x\nb=\\") << QStringList{QStringLiteral("a")};
        // The length is given because the text holds a NUL, where a plain literal would end after
        // two bytes. Both invalid bytes become U+FFFD in the key; NUL and 0x01 stay.
        QTest::newRow("not text") << QByteArray("\xff\xfe\0\x01=\x80\n", 7)
                                  << QStringList{QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd") +
                                                 QChar(0) + QChar(1)};
    }
    void objectsAndDamageReadAsAbsent() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, present);
        const QSettings::SettingsMap read = OptionsFile::parse(text);
        QCOMPARE(read.keys(), present);
        // No other type may come out, whatever the text claims to hold.
        for (const QVariant& value : read)
            QVERIFY(value.typeId() == QMetaType::QString ||
                    value.typeId() == QMetaType::QStringList);
    }

    // The app's own store over such a file: the damaged option answers its default,
    // the others their stored values, and the next write keeps them.
    void theStoreStartsOnADamagedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tiklo.conf"));
        QVERIFY(writeFile(path,
                          "[General]\novertimeHours=@Variant(\\0\\0\\0\\t\\x6@\\x1e\\0\\0\\0)\n"
                          "padKeys=false\n"));
        UserDefaults defaults(path);
        Prefs::registerDefaults(defaults);
        QCOMPARE(defaults.doubleValue(Prefs::overtimeHours), 8.0);
        QCOMPARE(defaults.boolValue(Prefs::padKeys), false);
        defaults.setValue(Prefs::padDisplay, false);

        // The first store is still alive here, so its setValue() must have reached the file
        // without waiting for the destructor.
        UserDefaults next(path);
        Prefs::registerDefaults(next);
        QCOMPARE(next.boolValue(Prefs::padKeys), false);
        QCOMPARE(next.boolValue(Prefs::padDisplay), false);
    }

    // What the store writes is what Qt's INI writer writes for the same values.
    void writesWhatQtWrites() {
        QTemporaryDir dir;
        // One value for each kind of text: bool, double, 64-bit integer, plain string, and a note
        // that needs quotes and escapes at once.
        const QVariantMap values{{Prefs::padKeys, false},
                                 {Prefs::overtimeHours, 8.5},
                                 {Prefs::backdateSession, qint64(1765872000123)},
                                 {Prefs::floatingStyle, QStringLiteral("kd7")},
                                 {QStringLiteral("TikloFloatingTimer"), QStringLiteral("1 2 3 4")},
                                 {QStringLiteral("note"), QStringLiteral(" @a, \"b\";\n")}};
        const QString path = dir.filePath(QStringLiteral("tiklo.conf"));
        {
            UserDefaults defaults(path);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                defaults.setValue(it.key(), it.value());
        }
        // Compared byte for byte, so the order of keys, the quoting and the line ends count as
        // well as the values.
        QCOMPARE(readFile(path), qtWritten(dir, values));
        // And it reads back.
        UserDefaults next(path);
        QCOMPARE(next.stringValue(QStringLiteral("note")), QStringLiteral(" @a, \"b\";\n"));
        QCOMPARE(next.doubleValue(Prefs::overtimeHours), 8.5);
    }
};

// No window or display is needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_options_file.moc"
