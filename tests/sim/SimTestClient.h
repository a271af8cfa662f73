#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

// What came back for one request through QNetworkAccessManager.
struct SimTestReply {
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;
    bool finished = false;

    QJsonObject json() const;
    QByteArray header(QByteArrayView name) const;
};

// A real HTTP client against the simulator, as the application's client talks to
// it: bearer token, Accept and, with a body, Content-Type application/json.
class SimTestClient {
public:
    explicit SimTestClient(QUrl baseUrl, const QString& token = {});

    // The whole Authorization value; empty sends none.
    QByteArray authorization;
    int transferTimeoutMs = 0;

    SimTestReply get(const QString& relPath) { return send("GET", relPath); }
    SimTestReply post(const QString& relPath, const QByteArray& body = {}) {
        return send("POST", relPath, body);
    }
    SimTestReply post(const QString& relPath, const QJsonObject& body);
    SimTestReply send(const QByteArray& method, const QString& relPath, const QByteArray& body = {},
                      const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});

    // Starts a request without waiting; collect it with wait().
    QNetworkReply* start(const QByteArray& method, const QString& relPath,
                         const QByteArray& body = {},
                         const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});
    static SimTestReply wait(QNetworkReply* reply, int timeoutMs = 15000);

    QNetworkAccessManager& manager() { return m_manager; }

private:
    QUrl m_base;
    QNetworkAccessManager m_manager;
};
