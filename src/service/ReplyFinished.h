#pragma once

#include <QNetworkReply>
#include <coroutine>

// Awaits the end of a reply. The awaiting coroutine resumes from the reply's
// `finished` signal itself, not on a later turn of the event loop: a reply aborted
// on our side (a shutdown) has resumed its request before abort() returns, so no
// request is left waiting for a turn that never comes or for a reply that is gone.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : m_reply(reply) {}

    bool await_ready() const noexcept { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
        m_connection =
            QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this, awaiting] {
                // The resumed coroutine may end and take this awaiter with it.
                QObject::disconnect(m_connection);
                awaiting.resume();
            });
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
    QMetaObject::Connection m_connection;
};
