#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

using SimHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first value of header `name` (case-insensitive), or an empty array.
QByteArray simHeaderValue(const SimHeaders& headers, QByteArrayView name);
bool simHasHeader(const SimHeaders& headers, QByteArrayView name);

// One request as it arrived on a connection.
struct SimHttpRequest {
    QByteArray method;
    // The full request path as sent (not percent-decoded), without the query,
    // e.g. "/api/v2/time-clock/status".
    QString path;
    QString query;      // the text after '?', empty when there is none
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    SimHeaders headers; // in arrival order, names as sent
    QByteArray body;
    int connection = 0; // serial number of the TCP connection it came on, from 1

    QByteArray header(QByteArrayView name) const { return simHeaderValue(headers, name); }
    bool hasHeader(QByteArrayView name) const { return simHasHeader(headers, name); }
    QList<QByteArray> headerValues(QByteArrayView name) const;

    // Whether the connection stays open after the answer (HTTP/1.1 unless
    // "Connection: close"; HTTP/1.0 only with "Connection: keep-alive").
    bool keepAlive() const;
};

struct SimHttpResponse {
    int status = 200;
    SimHeaders headers; // replace the default header of the same name
    QByteArray body;
    bool close = false; // close the connection after this answer
    // No Content-Length: the body ends where the connection closes.
    bool closeDelimited = false;

    QByteArray serialize() const;

    static SimHttpResponse json(int status, const QByteArray& body);
    static SimHttpResponse message(int status, const QString& text);
    static SimHttpResponse empty(int status);
};

QByteArray simReasonPhrase(int status);
