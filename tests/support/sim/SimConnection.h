#pragma once

#include "SimHttp.h"
#include "SimHttpParser.h"

#include <QObject>
#include <QQueue>
#include <functional>

class QTcpSocket;

// One accepted TCP connection. Requests are answered strictly in arrival order,
// so pipelined requests wait behind a delayed answer; after a hang nothing more is
// answered on this connection.
class SimConnection : public QObject {
    Q_OBJECT
public:
    struct Reply {
        enum class Kind { Respond, Drop, Hang };
        Kind kind = Kind::Respond;
        SimHttpResponse response;
        int delayMs = 0;
    };
    // Decides the answer for a request when its turn comes.
    using Responder = std::function<Reply(const SimHttpRequest&)>;

    SimConnection(QTcpSocket* socket, int serial, Responder responder, QObject* parent = nullptr);

signals:
    void requestReceived(const SimHttpRequest& request);
    void requestAnswered(const SimHttpRequest& request, int status);
    void requestUnanswered(const SimHttpRequest& request, SimConnection::Reply::Kind kind);
    void protocolError(int status, const QString& reason);
    void closed();

private:
    void readIncoming();
    void processQueue();
    void answer(const SimHttpRequest& request, SimHttpResponse response);
    void refuse(int status, const QString& reason);
    void write(const SimHttpResponse& response);
    bool idle() const { return !m_delayPending && !m_hung && !m_closing; }

    static constexpr int MaxQueued = 100;

    QTcpSocket* m_socket;
    int m_serial;
    Responder m_responder;
    SimHttpParser m_parser;
    QQueue<SimHttpRequest> m_queue;
    bool m_delayPending = false;
    bool m_hung = false;
    bool m_closing = false;
};
