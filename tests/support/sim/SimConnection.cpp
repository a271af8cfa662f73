/*
 * Turns bytes from one socket into requests, queues them, and asks the responder for each answer
 * when its turn comes. readIncoming() feeds the parser and fills the queue; processQueue() empties
 * it for as long as idle() holds. A delayed answer, a hang or a closing socket makes idle() false,
 * and only the delay ends again, when its timer re-enters processQueue().
 */
#include "SimConnection.h"

#include <QTcpSocket>
#include <QTimer>

SimConnection::SimConnection(QTcpSocket* socket, int serial, Responder responder, QObject* parent)
    : QObject(parent), m_socket(socket), m_serial(serial), m_responder(std::move(responder)) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::readIncoming);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConnection::closed);
    // Data may have arrived before the signal was connected.
    QTimer::singleShot(0, this, &SimConnection::readIncoming);
}

void SimConnection::readIncoming() {
    const QByteArray data = m_socket->readAll();
    // The bytes have been read by now and are dropped, so a hung connection does not pile up
    // input.
    if (m_hung || m_closing || m_parser.failed())
        return;
    m_parser.feed(data);
    while (auto request = m_parser.next()) {
        request->connection = m_serial;
        emit requestReceived(*request);
        m_queue.enqueue(std::move(*request));
        // Stops at 101 queued requests; processQueue() sees the excess once idle and refuses them
        // all with a single 429.
        if (m_queue.size() > MaxQueued)
            break;
    }
    processQueue();
}

void SimConnection::processQueue() {
    while (idle() && !m_queue.isEmpty()) {
        if (m_queue.size() > MaxQueued) {
            m_queue.clear();
            refuse(429, QStringLiteral("too many pipelined requests"));
            return;
        }
        const SimHttpRequest request = m_queue.dequeue();
        Reply reply = m_responder(request);
        switch (reply.kind) {
        case Reply::Kind::Drop:
            // Set before abort(), which can emit disconnected, and so closed(), before it returns.
            m_closing = true;
            emit requestUnanswered(request, reply.kind);
            m_socket->abort();
            return;
        case Reply::Kind::Hang:
            m_hung = true;
            emit requestUnanswered(request, reply.kind);
            return;
        case Reply::Kind::Respond:
            if (reply.delayMs > 0) {
                m_delayPending = true;
                // The timer is bound to this object, so it does not fire after destruction. The
                // lambda owns copies of the request and response because the locals are gone by
                // then.
                QTimer::singleShot(reply.delayMs, this, [this, request, response = reply.response] {
                    m_delayPending = false;
                    answer(request, response);
                    processQueue();
                });
                return;
            }
            answer(request, std::move(reply.response));
            break;
        }
    }
    // A parse error is answered only after the valid requests ahead of it. The refusal sets
    // m_closing, so it is sent once.
    if (idle() && m_queue.isEmpty() && m_parser.failed())
        refuse(m_parser.errorStatus(), m_parser.errorReason());
}

void SimConnection::answer(const SimHttpRequest& request, SimHttpResponse response) {
    // A HEAD answer would carry a body the client does not read; closing keeps
    // the next answer from being mistaken for it.
    response.close = response.close || !request.keepAlive() || request.method == "HEAD";
    write(response);
    emit requestAnswered(request, response.status);
}

void SimConnection::refuse(int status, const QString& reason) {
    emit protocolError(status, reason);
    SimHttpResponse response = SimHttpResponse::message(status, reason);
    response.close = true;
    write(response);
}

void SimConnection::write(const SimHttpResponse& response) {
    m_socket->write(response.serialize());
    if (response.close || response.closeDelimited) {
        m_closing = true;
        // Closes only after the pending bytes are written, unlike the abort() used for a drop.
        m_socket->disconnectFromHost();
    }
}
