#pragma once

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QVariant>
#include <memory>
#include <optional>

// The per-user key-value store for options. Values live in an INI file (OptionsFile);
// registered defaults live only in memory and answer for keys the user never set.
// Reads are typed: a stored value of the wrong type reads as if it were absent, so
// a damaged file falls back to the defaults instead of turning options off.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Uses the given settings file (created on first write).
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The user's own store: ~/.config/tiklo/tiklo.conf (XDG_CONFIG_HOME honoured).
    static UserDefaults& standard();
    static QString standardFilePath();

    void registerDefaults(const QVariantHash& defaults);

    bool boolValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    QString stringValue(const QString& key) const;
    // A number stored under `key`, or nothing when there is none (or it is no number).
    std::optional<qint64> numberObject(const QString& key) const;

    // Stores `value`; emits `changed` only when the stored value differs.
    void setValue(const QString& key, const QVariant& value);

    QString filePath() const;

signals:
    void changed(const QString& key);

private:
    QVariant lookup(const QString& key) const;

    std::unique_ptr<QSettings> m_settings;
    QVariantHash m_defaults;
};
