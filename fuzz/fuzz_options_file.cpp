// Any bytes as the options file, read at start as the app reads it: through
// UserDefaults at its XDG path, with the defaults registered, every key by its
// typed reader and what the app derives from them. A value the file holds as text
// answers by the readers' rules; any other value of the wrong kind, or none, is
// answered by the registered default. Reading never rewrites the file.

#include "FuzzSupport.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "floating/KD7Colour.h"
#include "platform/OptionsFile.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Created once in LLVMFuzzerInitialize and deleted at exit, which removes the folder with the
// options file in it.
QTemporaryDir* root = nullptr;
QString filePath;
qint64 round = 0;

// Prefs::registerDefaults, as the readers must answer for a damaged file.
const QStringList boolKeys = {Prefs::showFloating, Prefs::showMenuBarTime, Prefs::confirmStop,
                              Prefs::padDisplay,   Prefs::padKeys,         Prefs::overtimeReminder};

// An empty result means the text is no bool, so the registered default must answer. " Yes " gives
// true, "on" gives nothing.
std::optional<bool> textBool(const QString& raw) {
    const QString s = raw.trimmed().toLower();
    if (s == u"true" || s == u"1" || s == u"yes")
        return true;
    if (s == u"false" || s == u"0" || s == u"no")
        return false;
    return std::nullopt;
}

std::optional<double> textDouble(const QString& raw) {
    bool ok = false;
    const double d = raw.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// The exact reading comes first, because a double would round large integers. Only text it refuses
// goes through textDouble: "1e3" gives 1000, "2.5" nothing.
std::optional<qint64> textInteger(const QString& raw) {
    bool ok = false;
    const qint64 i = raw.toLongLong(&ok);
    if (ok)
        return i;
    const auto d = textDouble(raw);
    // 9.0e18 lies below 2^63 (about 9.22e18), so the cast to qint64 cannot overflow.
    if (d && std::trunc(*d) == *d && std::abs(*d) < 9.0e18)
        return qint64(*d);
    return std::nullopt;
}

void write(const uint8_t* data, size_t size) {
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closed before the time is set, since a later flush would replace it with the current time.
    file.close();
    // A time of its own each round: QSettings keeps files it read by size and time.
    const timespec times[2] = {{1700000000 + round, 0}, {1700000000 + round, 0}};
    // Successive inputs get times one second apart, 1700000000 then 1700000001, so two of equal
    // length still look like different files.
    ++round;
    ::utimensat(AT_FDCWD, QFile::encodeName(filePath).constData(), times, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    root = fuzz::scratchFolder("options");
    // Has to be set before standardFilePath is asked, so that the path falls inside the scratch
    // folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->path()));
    filePath = UserDefaults::standardFilePath();
    // Stops before anything is written if the path lies elsewhere, as every round truncates that
    // file. The slash keeps a folder whose name merely starts the same from passing.
    if (!filePath.startsWith(root->path() + u'/'))
        std::abort();
    QDir().mkpath(QFileInfo(filePath).path());
    std::atexit([] { delete root; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray written(reinterpret_cast<const char*>(data), qsizetype(size));
    write(data, size);
    {
        // The block ends before the file is compared at the bottom, so a write made while defaults
        // is destroyed would be noticed too.
        UserDefaults defaults(filePath);
        Prefs::registerDefaults(defaults);
        // What the file holds, read apart from UserDefaults.
        const QSettings::SettingsMap raw = OptionsFile::parse(written);
        // Empty both for a missing key and for a value that is not text; raw.contains tells the
        // two apart below.
        auto text = [&raw](const QString& key) -> std::optional<QString> {
            const QVariant v = raw.value(key);
            return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
        };

        // All six defaults are true. Text such as "maybe" sets t but not parsed, so true is
        // expected, as for a missing key. A value held as another type is read, but its answer is
        // not compared.
        for (const QString& key : boolKeys) {
            const auto t = text(key);
            const auto parsed = t ? textBool(*t) : std::nullopt;
            const bool value = defaults.boolValue(key);
            if (parsed)
                FUZZ_CHECK(value == *parsed, key);
            else if (!raw.contains(key) || t)
                FUZZ_CHECK(value, key + QStringLiteral(" lost its default"));
        }

        // Must be finite whatever type the file holds. For text, "7.5" gives 7.5, while "nan"
        // falls back to 8.
        const double hours = defaults.doubleValue(Prefs::overtimeHours);
        FUZZ_CHECK(std::isfinite(hours), QString::number(hours));
        {
            const auto t = text(Prefs::overtimeHours);
            const auto parsed = t ? textDouble(*t) : std::nullopt;
            if (parsed)
                FUZZ_CHECK(hours == *parsed, QString::number(hours));
            else if (!raw.contains(Prefs::overtimeHours) || t)
                FUZZ_CHECK(hours == 8.0, QString::number(hours) + QStringLiteral(" for 8 h"));
        }
        for (const QString& key : {Prefs::overtimeAlertedSession, Prefs::backdateStart}) {
            const double d = defaults.doubleValue(key);
            FUZZ_CHECK(std::isfinite(d), key);
            const auto t = text(key);
            if (const auto parsed = t ? textDouble(*t) : std::nullopt)
                FUZZ_CHECK(d == *parsed, key);
            else if (!raw.contains(key) || t)
                FUZZ_CHECK(d == 0.0, key);
        }

        // Unreadable text counts as 0 here: "12.0" gives 12, "abc" gives 0.
        const qint64 build = defaults.integerValue(Prefs::updateNotifiedBuild);
        if (const auto t = text(Prefs::updateNotifiedBuild))
            FUZZ_CHECK(build == textInteger(*t).value_or(0), QString::number(build));
        else if (!raw.contains(Prefs::updateNotifiedBuild))
            FUZZ_CHECK(build == 0, QString::number(build));

        // Unlike integerValue, numberObject must answer unreadable text with no value, so a
        // session of 0 stays distinct from none.
        const std::optional<qint64> session = defaults.numberObject(Prefs::backdateSession);
        if (const auto t = text(Prefs::backdateSession))
            FUZZ_CHECK(session == textInteger(*t), *t);
        else if (!raw.contains(Prefs::backdateSession))
            FUZZ_CHECK(!session, QStringLiteral("a session from nowhere"));

        for (const auto& [key, fallback] :
             {std::pair{Prefs::floatingStyle, QStringLiteral("standard")},
              std::pair{Prefs::kd7Colour, QStringLiteral("blue")}}) {
            // Any text comes back as it is, even an unknown style or colour. A missing key and a
            // value of another type both give the fallback.
            const QString value = defaults.stringValue(key);
            FUZZ_CHECK(value == text(key).value_or(fallback), key + u'=' + value);
        }

        // What the app takes from them at start.
        const FloatingStyle style = FloatingStyle::current(defaults);
        // Checked both ways: exactly "kd7" selects the style, and any other string must not.
        FUZZ_CHECK((style == FloatingStyle::kd7) ==
                       (defaults.stringValue(Prefs::floatingStyle) == u"kd7"),
                   QStringLiteral("floating style"));
        const KD7Colour colour = KD7Colour::current(defaults);
        FUZZ_CHECK((colour == KD7Colour::white) ==
                       (defaults.stringValue(Prefs::kd7Colour) == u"white"),
                   QStringLiteral("KD-7 colour"));
        FUZZ_CHECK(colour.lit().isValid(), QStringLiteral("KD-7 colour"));
        const std::optional<qint64> limit = ClockStore::overtimeLimit(defaults);
        if (limit) {
            FUZZ_CHECK(defaults.boolValue(Prefs::overtimeReminder) && hours > 0,
                       QStringLiteral("a limit while the reminder is off"));
            // 7.5 h gives 27000 s. Zero is allowed because a tiny positive setting rounds down:
            // 0.0001 h is 0.36 s, so 0.
            FUZZ_CHECK(*limit >= 0 && *limit <= 9.0e15 && *limit == std::llround(hours * 3600.0),
                       QString::number(*limit));
        } else {
            // A limit may be absent for three reasons only: the reminder is off, the hours are not
            // positive, or the seconds pass 9.0e15, as 1e13 h does with 3.6e16.
            FUZZ_CHECK(!defaults.boolValue(Prefs::overtimeReminder) || !(hours > 0) ||
                           std::round(hours * 3600.0) > 9.0e15,
                       QStringLiteral("no limit for %1 h").arg(hours));
        }
    }
    // Opened afresh and compared byte for byte, so even a rewrite with the same values in another
    // layout fails.
    QFile file(filePath);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == written,
               QStringLiteral("reading changed the options file"));
    return 0;
}
