/*
 * Builds the log text of one answered request. Method, path and Accept value pass through
 * printable(), so no line break or overlong value can upset the one-line format, while the
 * Authorization value is replaced by a fixed description.
 */
#include "RequestLog.h"

namespace RequestLog {

QString printable(QByteArrayView text) {
    constexpr qsizetype Max = 200;
    QString out;
    for (const char c : text.first(std::min(text.size(), Max)))
        out += (c >= 0x20 && c < 0x7f) ? QChar::fromLatin1(c) : QChar(u'?');
    if (text.size() > Max)
        out += QStringLiteral("...");
    return out;
}

QString authorizationText(const TimebutlerSim::RecordedRequest& request) {
    if (!request.hasHeader("Authorization"))
        return QStringLiteral("Authorization: (none)");
    const QByteArray value = request.header("Authorization");
    // "Bearer " has 7 characters, so a value must be longer than that to count as a token.
    if (value.size() > 7 &&
        QByteArrayView(value).first(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Authorization: Bearer <redacted>");
    return QStringLiteral("Authorization: <redacted, not a bearer token>");
}

QString line(const TimebutlerSim::RecordedRequest& request, int status) {
    const QString accept = request.hasHeader("Accept")
                               ? QStringLiteral("Accept: ") + printable(request.header("Accept"))
                               : QStringLiteral("Accept: (none)");
    return QStringLiteral("%1 %2 | %3 | %4 | -> %5")
        .arg(printable(request.method), printable(request.path.toUtf8()),
             authorizationText(request), accept, QString::number(status));
}

} // namespace RequestLog
