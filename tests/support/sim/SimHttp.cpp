/*
 * Supplies the header lookups, the keep-alive decision and the response text shared by the HTTP
 * simulation. Headers stay in a plain list, so order and duplicates are kept and each lookup is a
 * linear, case-insensitive scan. The static builders fill a response, and serialize() adds the
 * default headers and produces the bytes for the socket.
 */
#include "SimHttp.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool sameName(const QByteArray& a, QByteArrayView b) {
    return a.size() == b.size() && QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// An absent header and one with an empty value look the same here; simHasHeader() tells them
// apart.
QByteArray simHeaderValue(const SimHeaders& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool simHasHeader(const SimHeaders& headers, QByteArrayView name) {
    for (const auto& header : headers) {
        if (sameName(header.first, name))
            return true;
    }
    return false;
}

// Returns duplicates too, which lets the parser compare repeated Content-Length fields.
QList<QByteArray> SimHttpRequest::headerValues(QByteArrayView name) const {
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            values.append(value);
    }
    return values;
}

bool SimHttpRequest::keepAlive() const {
    const QByteArray connectionHeader = header("Connection").toLower();
    if (version == "HTTP/1.0")
        return connectionHeader.contains("keep-alive");
    return !connectionHeader.contains("close");
}

QByteArray SimHttpResponse::serialize() const {
    SimHeaders all;
    // HTTP allows no body for these statuses, so the type, length and body are all left out, even
    // if a body was set.
    const bool bodyless = status == 204 || status == 304 || (status >= 100 && status < 200);
    if (!bodyless) {
        if (!body.isEmpty())
            all.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        // An empty body still gets "Content-Length: 0"; without it the client would wait for the
        // connection to close.
        if (!closeDelimited)
            all.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(body.size())));
    }
    if (close || closeDelimited)
        all.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    // Defaults are removed first and the custom headers appended together afterwards, so two
    // custom headers of the same name both survive. A custom Content-Length replaces the computed
    // one in the same way.
    for (const auto& header : headers) {
        all.removeIf([&](const auto& existing) { return sameName(existing.first, header.first); });
    }
    all.append(headers);

    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + simReasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : all)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!bodyless)
        out += body;
    return out;
}

SimHttpResponse SimHttpResponse::json(int status, const QByteArray& body) {
    SimHttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// message(409, "x") has the 15-byte body {"message":"x"}; building it through QJsonDocument
// escapes quotes and control characters in the text.
SimHttpResponse SimHttpResponse::message(int status, const QString& text) {
    return json(status,
                QJsonDocument(QJsonObject{{"message", text}}).toJson(QJsonDocument::Compact));
}

// Has no body, so serialize() adds no Content-Type.
SimHttpResponse SimHttpResponse::empty(int status) {
    SimHttpResponse response;
    response.status = status;
    return response;
}

QByteArray simReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // A status not listed still gets a phrase, so the status line keeps its three parts.
        return "Status";
    }
}
