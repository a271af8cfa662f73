/*
 * Runs the service behind a loopback TCP server and lets tests replace its answers path by path.
 * Each accepted socket gets a SimConnection, which hands its requests to replyTo() and reports
 * events through signals that are recorded or passed on here. For each request replyTo() takes a
 * queued script first, then a standing answer, and otherwise asks the service. Scripts, standing
 * answers and request lookups share the key made by scriptKey(), so full and relative paths meet.
 */
#include "TimebutlerSim.h"

#include "SimConnection.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

using Scripted = TimebutlerSim::Scripted;

Scripted Scripted::json(int status, const QJsonObject& body) {
    return raw(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

Scripted Scripted::message(int status, const QString& message) {
    return json(status, {{"message", message}});
}

// An empty contentType leaves the header out altogether, which allows an answer without any
// Content-Type.
Scripted Scripted::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    Scripted scripted;
    scripted.status = status;
    scripted.body = body;
    if (!contentType.isEmpty())
        scripted.headers.append({"Content-Type", contentType});
    return scripted;
}

// The service supplies the status and body when replyTo() runs; the delay is only handed on with
// the reply, so the service's state changes before the delay is over.
Scripted Scripted::live(int delayMs) {
    Scripted scripted;
    scripted.action = Action::Live;
    scripted.delayMs = delayMs;
    return scripted;
}

Scripted Scripted::drop() {
    Scripted scripted;
    scripted.action = Action::Drop;
    return scripted;
}

Scripted Scripted::hang() {
    Scripted scripted;
    scripted.action = Action::Hang;
    return scripted;
}

// The text ends inside the object, so a JSON parser must fail on it whatever the status says.
Scripted Scripted::malformedJson(int status) {
    return raw(status, R"({"status": "running", "startTimestamp": 17)");
}

// Builds valid JSON of exactly the requested size: head and tail take 12 + 2 bytes, so 100 bytes
// need 86 of filling. Requests below 14 still give the 14 bytes of the frame.
Scripted Scripted::hugeBody(qsizetype bytes) {
    const QByteArray head = R"({"padding":")", tail = R"("})";
    const qsizetype fill = std::max<qsizetype>(0, bytes - head.size() - tail.size());
    return raw(200, head + QByteArray(fill, 'x') + tail);
}

Scripted Scripted::wrongContentType(int status) {
    return raw(status, "<html><body><h1>Service temporarily unavailable</h1></body></html>",
               "text/html; charset=utf-8");
}

TimebutlerSim::TimebutlerSim(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &TimebutlerSim::acceptConnections);
}

TimebutlerSim::~TimebutlerSim() {
    // Connections call back into this object; end them while it is still whole.
    m_server->close();
    // Left to the QObject destructor, the connections would outlive m_service and m_requests,
    // which their callbacks use.
    qDeleteAll(findChildren<SimConnection*>(Qt::FindDirectChildrenOnly));
}

bool TimebutlerSim::listen(quint16 port) {
    return listen(QHostAddress(QHostAddress::LocalHost), port);
}

// Refuses addresses that other machines could reach. A failure leaves its reason in m_error, and a
// later success clears it.
bool TimebutlerSim::listen(const QHostAddress& address, quint16 port) {
    if (!address.isLoopback()) {
        m_error = QStringLiteral("refusing to listen on %1: not a loopback address")
                      .arg(address.toString());
        return false;
    }
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    m_error.clear();
    return true;
}

// Reads the port actually bound, which matters when listen() was given 0 and the system chose one.
quint16 TimebutlerSim::port() const {
    return m_server->serverPort();
}

QHostAddress TimebutlerSim::address() const {
    return m_server->serverAddress();
}

// Needs a successful listen() first, since address and port come from the server.
QUrl TimebutlerSim::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address().toString());
    url.setPort(port());
    url.setPath(SimService::BasePath.toString());
    return url;
}

void TimebutlerSim::setNowFunction(std::function<qint64()> msSinceEpoch) {
    m_service.clock().setNowFunction(std::move(msSinceEpoch));
}

void TimebutlerSim::setRunning(qint64 startMs, qint64 completedBreakSeconds) {
    m_service.clock().setRunning(startMs, completedBreakSeconds);
}

void TimebutlerSim::setPaused(qint64 startMs, qint64 pauseMs, qint64 completedBreakSeconds) {
    m_service.clock().setPaused(startMs, pauseMs, completedBreakSeconds);
}

void TimebutlerSim::setBreakRegulation(BreakRegulation mode, const QJsonObject& info) {
    m_service.setBreakRegulation(mode, info);
}

// "projects", "/projects" and "/api/v2/projects" all become "projects". Unlike relativePath(),
// this also gives a key for paths outside the base, so those can be scripted too.
QString TimebutlerSim::scriptKey(const QString& path) {
    QString key = path;
    while (key.startsWith(u'/'))
        key.remove(0, 1);
    const QString base = SimService::BasePath.mid(1).toString() + u'/';
    if (key.startsWith(base))
        key.remove(0, base.size());
    return key;
}

// Lists the requests other than GET in recorded order, such as "POST time-clock/start"; a path
// outside the base appears in full.
QStringList TimebutlerSim::changes() const {
    QStringList list;
    for (const auto& r : m_requests)
        if (r.method != "GET")
            list << QString::fromLatin1(r.method) + u' ' +
                        SimService::relativePath(r.path).value_or(r.path);
    return list;
}

QList<TimebutlerSim::RecordedRequest> TimebutlerSim::requestsTo(const QString& relPath) const {
    const QString key = scriptKey(relPath);
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (scriptKey(request.path) == key)
            matching.append(request);
    }
    return matching;
}

// Adds behind answers already queued for the path. The key holds no method, so a GET and a POST to
// the same path use up the same queue.
void TimebutlerSim::scriptNext(const QString& relPath, const Scripted& answer, int count) {
    QQueue<Scripted>& queue = m_scripts[scriptKey(relPath)];
    for (int i = 0; i < count; ++i)
        queue.enqueue(answer);
}

// Replaces an earlier standing answer and stays until it is cleared, but queued scripts go first.
void TimebutlerSim::setStanding(const QString& relPath, const Scripted& answer) {
    m_standing.insert(scriptKey(relPath), answer);
}

void TimebutlerSim::clearStanding(const QString& relPath) {
    m_standing.remove(scriptKey(relPath));
}

// value() returns an empty queue for an unknown path, so asking adds no map entry.
int TimebutlerSim::pendingScripts(const QString& relPath) const {
    return m_scripts.value(scriptKey(relPath)).size();
}

void TimebutlerSim::acceptConnections() {
    // Takes all waiting sockets, not just one for each signal.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new SimConnection(
            socket, ++m_connectionCount,
            [this](const RecordedRequest& request) { return replyTo(request); }, this);
        connect(connection, &SimConnection::requestReceived, this,
                [this](const RecordedRequest& request) {
                    // Stored before the signal is passed on, so a slot already finds the request
                    // in the recorded list.
                    m_requests.append(request);
                    emit requestReceived(request);
                });
        connect(connection, &SimConnection::requestAnswered, this, &TimebutlerSim::requestAnswered);
        connect(connection, &SimConnection::requestUnanswered, this,
                [this](const RecordedRequest& request, SimConnection::Reply::Kind kind) {
                    emit requestUnanswered(request, kind == SimConnection::Reply::Kind::Drop
                                                        ? Scripted::Action::Drop
                                                        : Scripted::Action::Hang);
                });
        connect(connection, &SimConnection::protocolError, this, &TimebutlerSim::protocolError);
        // The connection is the sender of this signal, so it is deleted later from the event loop
        // and not while its own code is still running.
        connect(connection, &SimConnection::closed, connection, &QObject::deleteLater);
    }
}

// The general response delay applies only to answers straight from the service; a scripted one
// brings its own, even if that is 0.
SimConnection::Reply TimebutlerSim::replyTo(const RecordedRequest& request) {
    using Kind = SimConnection::Reply::Kind;
    const QString key = scriptKey(request.path);
    auto queue = m_scripts.find(key);
    Scripted scripted;
    // An emptied queue stays in the map, so finding the key is not enough. Dequeuing uses the
    // script up, after which the standing answer or the service takes over.
    if (queue != m_scripts.end() && !queue->isEmpty())
        scripted = queue->dequeue();
    else if (auto standing = m_standing.constFind(key); standing != m_standing.constEnd())
        scripted = *standing;
    else
        return {Kind::Respond, m_service.handle(request), m_responseDelayMs};

    SimConnection::Reply reply;
    reply.delayMs = scripted.delayMs;
    switch (scripted.action) {
    case Scripted::Action::Drop:
        // Drop and Hang return before the service is asked, so the request changes nothing there.
        reply.kind = Kind::Drop;
        return reply;
    case Scripted::Action::Hang:
        reply.kind = Kind::Hang;
        return reply;
    case Scripted::Action::Live:
        reply.response = m_service.handle(request);
        break;
    case Scripted::Action::Respond:
        reply.response.status = scripted.status;
        reply.response.body = scripted.body;
        break;
    }
    // Scripted headers are added to those of a live answer and do not replace them, whereas
    // closeDelimited is overwritten.
    reply.response.headers.append(scripted.headers);
    reply.response.closeDelimited = scripted.closeDelimited;
    return reply;
}
