/*
 * Reads a bundle's Info.json and draws from it the bundle's identity and its update settings. The
 * parsed object is kept whole, and each value is looked up when asked for; text that is absent or
 * malformed becomes an empty optional, "?" or 0 instead of an error. Feed and key are judged
 * separately, so one can be set without the other.
 */
#include "updater/UpdateConfig.h"

#include "service/ServiceAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Info.json is a few hundred bytes; anything huge is not ours.
constexpr qint64 maxInfoBytes = 64 * 1024;

std::optional<QString> textOf(const QJsonObject& info, const char* key) {
    const QJsonValue v = info.value(QLatin1String(key));
    // A JSON number counts as absent: a CFBundleVersion of 42 without quotes makes build() return
    // 0.
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<BundleInfo> BundleInfo::ofRunningProgram() {
    const QDir bin(QCoreApplication::applicationDirPath());
    if (bin.dirName() != QLatin1String("bin"))
        return std::nullopt;
    return at(QFileInfo(bin.absolutePath()).dir().absolutePath());
}

std::optional<BundleInfo> BundleInfo::at(const QString& path) {
    QFile file(QDir(path).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxInfoBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(maxInfoBytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    BundleInfo b;
    // Cleaning drops a trailing slash, with which QFileInfo would later give the bundle itself as
    // its parent folder.
    b.m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    b.m_info = doc.object();
    return b;
}

std::optional<QString> BundleInfo::identifier() const {
    return textOf(m_info, "CFBundleIdentifier");
}

QString BundleInfo::version() const {
    return textOf(m_info, "CFBundleShortVersionString").value_or(QStringLiteral("?"));
}

qint64 BundleInfo::build() const {
    return parseBuild(textOf(m_info, "CFBundleVersion").value_or(QString()));
}

qint64 BundleInfo::parseBuild(const QString& text) {
    // toLongLong alone would accept surrounding spaces, so " 42" is turned away here. "+42" gives
    // 42, while 9223372036854775808 passes the pattern, overflows and gives 0.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

UpdateConfig UpdateConfig::from(const QJsonObject& info) {
    UpdateConfig c;
    if (auto text = textOf(info, "TikloUpdateURL")) {
        // Spaces and tabs only, as a hand-edited value may carry.
        QString s = *text;
        while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t'))
            s.chop(1);
        if (!s.isEmpty()) {
            // Relative names resolve against the last slash: "a.zip" under "/feed/" becomes
            // "/feed/a.zip", but under "/feed" it would become "/a.zip".
            if (!s.endsWith(u'/'))
                s += u'/';
            const QUrl url(s, QUrl::StrictMode);
            if (url.isValid() && !url.isRelative() && ServiceAddress::isAcceptable(url))
                c.feed = url;
        }
    }
    if (auto text = textOf(info, "TikloUpdatePublicKey")) {
        const auto decoded = QByteArray::fromBase64Encoding(
            text->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Latin-1 would turn other characters into '?', which the decoder refuses.
        if (decoded && decoded.decoded.size() == 32 &&
            *text == QString::fromLatin1(text->toLatin1()))
            c.publicKey = decoded.decoded;
    }
    return c;
}
