#pragma once

#include "service/Records.h"
#include "service/Result.h"

#include <QCoroTask>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

// The only part that talks to the Timebutler service: builds each request with
// the token, sends it, and turns every failure into one APIError.
class TimebutlerClient : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds idle{20000};  // no data for this long
        std::chrono::milliseconds total{60000}; // the whole request
    };

    // Bodies larger than this are not read into memory.
    static constexpr qint64 maxBodyBytes = 1024 * 1024;

    explicit TimebutlerClient(const QUrl& baseUrl, QObject* parent = nullptr);
    // Shuts down first, so no request is left waiting for an answer that never comes.
    ~TimebutlerClient() override;

    const std::optional<QString>& token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    const QUrl& baseUrl() const { return m_baseUrl; }
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

    QCoro::Task<Result<ClockStatus>> status();
    QCoro::Task<Result<WorkSummary>> workSummary();
    QCoro::Task<Result<UserProfile>> profile();
    // The profile asked for with `token` instead of the client's own, which stays as it
    // is: how a new token is tried before it is taken into use.
    QCoro::Task<Result<UserProfile>> profile(QString token);

    // The clock commands answer with the new status.
    QCoro::Task<Result<ClockStatus>> start();
    QCoro::Task<Result<ClockStatus>> pause();
    QCoro::Task<Result<ClockStatus>> resume();
    // Discards the running session.
    QCoro::Task<Result<ClockStatus>> cancel();
    QCoro::Task<Result<StopResult>> stop(StopRequest request);
    QCoro::Task<Result<ClockEntryResponse>> clockEntry(ClockEntryRequest request);
    QCoro::Task<Result<ProjectList>> projects();
    QCoro::Task<Result<CategoryList>> categories();

    // Ends every request in flight with a cancelled error, at once and before this
    // returns; later requests end that way too without being sent. For quitting.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // The server's own words in an error body, if it has any worth showing.
    static std::optional<QString> serverMessage(const QByteArray& body);

private:
    struct Response {
        QByteArray body;
        int statusCode = 0;
    };

    // Sends with `token`: the client's own, or one being tried.
    QCoro::Task<Result<Response>> send(std::optional<QString> token, QByteArray method,
                                       QString path, std::optional<QByteArray> body);
    // Sends and decodes the whole answer as T.
    template <typename T>
    QCoro::Task<Result<T>> call(std::optional<QString> token, QByteArray method, QString path,
                                std::optional<QByteArray> body = std::nullopt);

    // Requests in flight, each with the flag its coroutine reads once it resumes.
    QHash<QNetworkReply*, bool*> m_inFlight;
    bool m_shutDown = false;
    QUrl m_baseUrl;
    std::optional<QString> m_token;
    Timeouts m_timeouts;
    QNetworkAccessManager m_network;
};
