#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// An application bundle: a folder holding "bin/tiklo" and "Info.json", the
// build's identity and update settings.
class BundleInfo {
public:
    BundleInfo() = default;

    // The bundle the running program sits in: the folder above its "bin/" when
    // that folder holds "Info.json". None for a build tree or a system install.
    static std::optional<BundleInfo> ofRunningProgram();
    // The bundle at `path`; none when "Info.json" is missing or not a JSON object.
    static std::optional<BundleInfo> at(const QString& path);

    QString path() const { return m_path; }
    const QJsonObject& info() const { return m_info; }

    // "CFBundleIdentifier"; empty when absent or not text.
    std::optional<QString> identifier() const;
    // "CFBundleShortVersionString", or "?" when absent or not text.
    QString version() const;
    // "CFBundleVersion" read as a whole decimal number (a sign allowed), else 0.
    qint64 build() const;

    // A build number as the bundle's text holds it: 0 unless it is exactly a
    // decimal integer that fits.
    static qint64 parseBuild(const QString& text);

private:
    QString m_path;
    QJsonObject m_info;
};

// Where updates come from and who signs them, read from a bundle's information.
struct UpdateConfig {
    std::optional<QUrl> feed;            // always ends in "/"
    std::optional<QByteArray> publicKey; // 32 raw bytes of an Ed25519 key

    bool isConfigured() const { return feed && publicKey; }

    // A feed that is not https (or plain http to this machine), or a key that is not
    // Base64 of 32 bytes, leaves that half unset.
    static UpdateConfig from(const QJsonObject& info);
};
