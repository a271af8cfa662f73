#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// One entry of the release feed ("latest.json").
struct Release {
    QString version;  // shown to the user only
    qint64 build = 0; // the one value compared with the running build
    QString file;     // the archive, relative to the feed
    std::optional<qint64> size;
    QString signature; // Base64 of the Ed25519 signature over the archive's bytes
    std::optional<QString> notes;

    // Exactly the feed's keys and types; anything else fails the whole document.
    static std::optional<Release> decode(const QByteArray& body);

    bool operator==(const Release&) const = default;
};

// Why checking or installing an update failed. `other` carries a failure of the
// system (network, files) in its own words.
class UpdateError {
public:
    enum class Kind { notWritable, badResponse, badSignature, wrongApp, notNewer, other };

    static UpdateError notWritable(QString path) { return {Kind::notWritable, std::move(path)}; }
    static UpdateError badResponse() { return {Kind::badResponse, {}}; }
    static UpdateError badSignature() { return {Kind::badSignature, {}}; }
    static UpdateError wrongApp() { return {Kind::wrongApp, {}}; }
    static UpdateError notNewer() { return {Kind::notNewer, {}}; }
    static UpdateError other(QString description) { return {Kind::other, std::move(description)}; }

    Kind kind() const { return m_kind; }
    // The sentence shown to the user.
    QString description() const;

private:
    UpdateError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};
