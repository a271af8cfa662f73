/*
 * Answers typed reads from two layers: a getter converts the stored value and, when that yields
 * nothing, converts the registered default, ending at false, 0 or an empty string. The converters
 * return nullopt for what they cannot read, which is what lets a getter move on. Writes go
 * straight through to the settings file and are announced by a signal, while registering defaults
 * touches memory only and emits nothing.
 */
#include "platform/UserDefaults.h"

#include "BuildConfig.h"
#include "platform/OptionsFile.h"

#include <QStandardPaths>
#include <cmath>

namespace {

std::optional<bool> toBool(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() != 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text such as " YES " reads as true after trimming and lowering; "2" or "on" is neither
        // true nor false here, so the default answers.
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"1" || s == u"yes")
            return true;
        if (s == u"false" || s == u"0" || s == u"no")
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> toDouble(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text such as "inf" or "nan" converts with ok set, so finiteness needs its own test.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> toInteger(const QVariant& v) {
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    // Numbers written as floating point ("42.0") still count when they are whole.
    const auto d = toDouble(v);
    // The bound stays below 2^63, about 9.22e18, because casting a double outside qint64's range
    // is undefined. "42.0" gives 42, while "42.5" is not whole and gives nothing.
    if (d && std::trunc(*d) == *d && std::abs(*d) < 9.0e18)
        return static_cast<qint64>(*d);
    return std::nullopt;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, OptionsFile::format())) {}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QLatin1StringView(BuildConfig::optionsFolder) + QStringLiteral("/tiklo.conf");
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(standardFilePath());
    return defaults;
}

void UserDefaults::registerDefaults(const QVariantHash& defaults) {
    // A key registered again takes the later default; keys not in this batch keep theirs.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariant UserDefaults::lookup(const QString& key) const {
    return m_settings->value(key);
}

bool UserDefaults::boolValue(const QString& key) const {
    if (auto b = toBool(lookup(key)))
        return *b;
    return toBool(m_defaults.value(key)).value_or(false);
}

double UserDefaults::doubleValue(const QString& key) const {
    if (auto d = toDouble(lookup(key)))
        return *d;
    return toDouble(m_defaults.value(key)).value_or(0.0);
}

qint64 UserDefaults::integerValue(const QString& key) const {
    if (auto i = toInteger(lookup(key)))
        return *i;
    return toInteger(m_defaults.value(key)).value_or(0);
}

QString UserDefaults::stringValue(const QString& key) const {
    const QVariant v = lookup(key);
    // Only text counts: a value of another type is passed over for the default, not converted.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    const QVariant d = m_defaults.value(key);
    return d.typeId() == QMetaType::QString ? d.toString() : QString();
}

std::optional<qint64> UserDefaults::numberObject(const QString& key) const {
    const QVariant v = lookup(key);
    // A stored value decides alone: stored "abc" gives nothing even with a default of 5, where
    // integerValue would return 5.
    if (v.isValid())
        return toInteger(v);
    const QVariant d = m_defaults.value(key);
    return d.isValid() ? toInteger(d) : std::nullopt;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // Holds the stored value only, so setting a key for the first time writes and signals even
    // when the value equals its default.
    const QVariant old = lookup(key);
    // The ini file gives back text, so compare in the stored form.
    if (old.isValid() && value.isValid() && old.toString() == value.toString())
        return;
    m_settings->setValue(key, value);
    m_settings->sync();
    emit changed(key);
}

QString UserDefaults::filePath() const {
    return m_settings->fileName();
}
