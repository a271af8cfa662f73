/*
 * Sends one HTTP request and turns its answer into a plain value. start() builds the URL and
 * headers from the base, the token and the caller's extras; wait() runs a local event loop until
 * the reply finishes, copies out status, body, error and headers, and disposes of the reply.
 * send() is the two in a row, and the JSON post() ends there too. A reply from start() goes to
 * wait() once, since it is deleted afterwards.
 */
#include "SimTestClient.h"

#include <QJsonDocument>
#include <QSignalSpy>

QJsonObject SimTestReply::json() const {
    return QJsonDocument::fromJson(body).object();
}

// Returns the first header that matches, in any letter case; a missing header gives the same empty
// array as an empty one.
QByteArray SimTestReply::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

SimTestClient::SimTestClient(QUrl baseUrl, const QString& token) : m_base(std::move(baseUrl)) {
    if (!token.isEmpty())
        authorization = "Bearer " + token.toUtf8();
}

SimTestReply SimTestClient::post(const QString& relPath, const QJsonObject& body) {
    return post(relPath, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

SimTestReply SimTestClient::send(const QByteArray& method, const QString& relPath,
                                 const QByteArray& body,
                                 const QList<QPair<QByteArray, QByteArray>>& extraHeaders) {
    return wait(start(method, relPath, body, extraHeaders));
}

QNetworkReply* SimTestClient::start(const QByteArray& method, const QString& relPath,
                                    const QByteArray& body,
                                    const QList<QPair<QByteArray, QByteArray>>& extraHeaders) {
    QUrl url = m_base;
    // The query is split off first, because setPath() would encode the question mark as part of
    // the path: "a?b=1" becomes path "a" and query "b=1".
    const qsizetype question = relPath.indexOf(u'?');
    url.setPath(m_base.path() + u'/' + relPath.first(question < 0 ? relPath.size() : question));
    if (question >= 0)
        url.setQuery(relPath.sliced(question + 1));
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    // Set last, so an extra header replaces a default of the same name.
    for (const auto& [name, value] : extraHeaders)
        request.setRawHeader(name, value);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    return m_manager.sendCustomRequest(request, method, body);
}

SimTestReply SimTestClient::wait(QNetworkReply* reply, int timeoutMs) {
    SimTestReply result;
    // A reply that has already finished emits no second signal, and waiting for one would use up
    // the whole timeout.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(timeoutMs);
    }
    result.finished = reply->isFinished();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.error = reply->error();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}
