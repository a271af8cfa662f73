/*
 * Sends the time clock's HTTP requests and turns each outcome into a decoded record or an
 * APIError. Apart from stop(), the request methods just name a verb, a path and a record type for
 * call(), which hands the body from send() to that type's decode(). stop() uses send() directly
 * because an empty answer has a meaning of its own there. While send() waits, m_inFlight holds its
 * reply with a pointer to a flag in its coroutine frame; shutDown() sets that flag and aborts the
 * reply, which resumes the coroutine on the spot.
 */
#include "service/TimebutlerClient.h"

#include "service/JsonReader.h"
#include "service/ReplyFinished.h"
#include "service/ServiceAddress.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

// A token with control characters would break the request's header lines.
bool isSendable(const QString& token) {
    // A line break (0x0a) fails, while a space or a non-ASCII letter passes and goes out as UTF-8.
    for (const QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// Errors of the connection itself (1-99); the others come with an HTTP answer
// whose status tells what went wrong.
bool isTransportError(QNetworkReply::NetworkError error) {
    // In Qt, NoError is 0 and errors about the content start at 201, so a 401 answer, reported as
    // 204, falls outside the range and is judged by its status.
    const int e = static_cast<int>(error);
    return e >= 1 && e <= 99;
}

APIError errorForStatus(int code, std::optional<QString> message) {
    switch (code) {
    case 400:
        return APIError::badRequest(std::move(message));
    case 401:
        return APIError::unauthorized();
    case 403:
        return APIError::forbidden(std::move(message));
    case 409:
        return APIError::conflict(std::move(message));
    // Takes statuses like 404 as well as 5xx; the code is kept because APIError::isUnreachable()
    // counts only 500 to 599 as an outage.
    default:
        return APIError::server(code, std::move(message));
    }
}

struct ReplyDeleter {
    // The owner may end while the reply is still emitting finished, so the reply must outlive that
    // signal and is deleted later by the event loop.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

TimebutlerClient::TimebutlerClient(const QUrl& baseUrl, QObject* parent)
    : QObject(parent), m_baseUrl(baseUrl) {
    // Never carry the token to another origin on a redirect.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

TimebutlerClient::~TimebutlerClient() {
    // Members are destroyed after this body, so coroutines resumed by the aborts still find
    // m_inFlight alive.
    shutDown();
}

void TimebutlerClient::shutDown() {
    // Set before the aborts, so a caller that reacts to its cancelled request by sending another
    // gets cancelled from send() too.
    m_shutDown = true;
    // abort() finishes a reply at once, which resumes its request; that removes it.
    const QHash<QNetworkReply*, bool*> inFlight = std::exchange(m_inFlight, {});
    // Walks the hash taken out of the member, because each resumed send() removes its reply from
    // m_inFlight and would otherwise change the hash under the iterator.
    for (auto it = inFlight.begin(); it != inFlight.end(); ++it) {
        *it.value() = true;
        it.key()->abort();
    }
}

std::optional<QString> TimebutlerClient::serverMessage(const QByteArray& body) {
    if (body.isEmpty())
        return std::nullopt;
    if (const auto object = JsonReader::parseObject(body)) {
        // The order is the priority, and empty or non-string values are passed over: an empty
        // "message" beside a "detail" of "Closed" gives "Closed".
        for (const char* key : {"message", "error_description", "detail", "error"}) {
            const QJsonValue v = object->value(QLatin1String(key));
            if (v.isString() && !v.toString().isEmpty())
                return v.toString();
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    // A leading < suggests a markup page rather than a sentence. After trimming, 159 characters
    // still pass and 160 don't.
    if (trimmed.isEmpty() || trimmed.size() > 159 || trimmed.startsWith(u'<'))
        return std::nullopt;
    return trimmed;
}

QCoro::Task<Result<TimebutlerClient::Response>>
TimebutlerClient::send(std::optional<QString> token, QByteArray method, QString path,
                       std::optional<QByteArray> body) {
    if (m_shutDown)
        co_return APIError::cancelled();
    if (!token || token->isEmpty())
        co_return APIError::noToken();
    if (!isSendable(*token))
        co_return APIError::unauthorized();
    // Code 0 lies outside 5xx, so isUnreachable() doesn't take this refusal for an outage worth
    // retrying.
    if (!ServiceAddress::isAcceptable(m_baseUrl))
        //: %1 is the service's address, like http://example.com/api/v2
        co_return APIError::server(0, tr("Refusing to send the token to %1: use https")
                                          .arg(m_baseUrl.toDisplayString(QUrl::RemoveUserInfo)));

    QUrl url = m_baseUrl;
    // A root path of "/api/v2" becomes "/api/v2/" before "time-clock/status" is added; without the
    // slash the two would run together.
    QString basePath = url.path();
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    url.setPath(basePath + path);

    QNetworkRequest request(url);
    // Limits the silence between data; the deadline timer below also ends a reply that keeps
    // trickling in.
    request.setTransferTimeout(static_cast<int>(m_timeouts.idle.count()));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("Accept", "application/json");
    if (body)
        request.setRawHeader("Content-Type", "application/json");

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_network.sendCustomRequest(request, method, body.value_or(QByteArray())));
    QNetworkReply* r = reply.get();

    // Read as the data arrives, never more than the limit.
    QByteArray data;
    bool tooLarge = false;
    auto take = [r, &data, &tooLarge] {
        if (tooLarge)
            return;
        // Asks for at most one byte beyond the limit, which is enough to tell a body of exactly
        // 1048576 bytes from a larger one.
        data += r->read(maxBodyBytes + 1 - data.size());
        if (data.size() > maxBodyBytes) {
            // The flag is set before abort() because that resumes the coroutine at once, and
            // nothing may follow abort() here since data and tooLarge may then be gone.
            tooLarge = true;
            data.clear();
            r->abort();
        }
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, &tooLarge, &data] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the reply before its body is read; without a
        // declared length, the counting in take decides.
        if (!tooLarge && length.isValid() && length.toLongLong() > maxBodyBytes) {
            tooLarge = true;
            data.clear();
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, take);

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, r, [r, &timedOut] {
        timedOut = true;
        r->abort();
    });
    deadline.start(m_timeouts.total);

    bool cancelled = false;
    if (!r->isFinished()) {
        m_inFlight.insert(r, &cancelled);
        // The client may be destroyed during the wait, so m_inFlight is touched only through the
        // QPointer, and the code after it uses no members.
        QPointer self(this);
        co_await ReplyFinished(r);
        if (self)
            self->m_inFlight.remove(r);
    }
    // Checked first, since the abort also leaves a transport error that would otherwise be
    // reported as an unreachable network.
    if (cancelled)
        co_return APIError::cancelled();
    deadline.stop();
    // Picks up bytes that readyRead has not delivered, including those of a reply that had
    // finished before the wait.
    take();

    const QVariant statusAttribute = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = r->error();

    // Comes before the status check, because a 200 may have arrived with its headers while the
    // body was cut off.
    if (timedOut)
        co_return APIError::network(QStringLiteral("The request timed out"));
    // The abort for size leaves a transport error of its own, so tooLarge is let through: an
    // oversized 200 becomes decoding, an oversized 500 a server error without message.
    if (statusAttribute.isValid() && (tooLarge || !isTransportError(error))) {
        const int code = statusAttribute.toInt();
        if (code >= 200 && code <= 299) {
            if (tooLarge)
                co_return APIError::decoding();
            co_return Response{std::move(data), code};
        }
        co_return errorForStatus(code, tooLarge ? std::nullopt : serverMessage(data));
    }
    // Also reached when the connection broke after the status line, so a partial body is never
    // decoded.
    if (error != QNetworkReply::NoError)
        co_return APIError::network(r->errorString());
    co_return APIError::server(0, serverMessage(data));
}

template <typename T>
QCoro::Task<Result<T>> TimebutlerClient::call(std::optional<QString> token, QByteArray method,
                                              QString path, std::optional<QByteArray> body) {
    auto response =
        co_await send(std::move(token), std::move(method), std::move(path), std::move(body));
    if (!response)
        co_return response.error();
    // T needs a static decode() that takes the body and returns an optional; nothing there means
    // the answer broke the record's rules.
    if (auto record = T::decode(response.value().body))
        co_return std::move(*record);
    co_return APIError::decoding();
}

QCoro::Task<Result<ClockStatus>> TimebutlerClient::status() {
    // The token is copied into the request, so a later setToken() doesn't affect one already under
    // way.
    return call<ClockStatus>(m_token, "GET", QStringLiteral("time-clock/status"));
}

QCoro::Task<Result<WorkSummary>> TimebutlerClient::workSummary() {
    return call<WorkSummary>(m_token, "GET", QStringLiteral("time-tracking/work-summary"));
}

QCoro::Task<Result<UserProfile>> TimebutlerClient::profile() {
    return call<UserProfile>(m_token, "GET", QStringLiteral("user/profile"));
}

QCoro::Task<Result<UserProfile>> TimebutlerClient::profile(QString token) {
    // There is no fallback to m_token: an empty token ends as noToken.
    return call<UserProfile>(std::move(token), "GET", QStringLiteral("user/profile"));
}

QCoro::Task<Result<ClockStatus>> TimebutlerClient::start() {
    return call<ClockStatus>(m_token, "POST", QStringLiteral("time-clock/start"));
}

QCoro::Task<Result<ClockStatus>> TimebutlerClient::pause() {
    return call<ClockStatus>(m_token, "POST", QStringLiteral("time-clock/pause"));
}

QCoro::Task<Result<ClockStatus>> TimebutlerClient::resume() {
    return call<ClockStatus>(m_token, "POST", QStringLiteral("time-clock/resume"));
}

QCoro::Task<Result<ClockStatus>> TimebutlerClient::cancel() {
    return call<ClockStatus>(m_token, "POST", QStringLiteral("time-clock/cancel"));
}

QCoro::Task<Result<StopResult>> TimebutlerClient::stop(StopRequest request) {
    auto response =
        co_await send(m_token, "POST", QStringLiteral("time-clock/stop"), request.encode());
    if (!response)
        co_return response.error();
    // Tested before decoding, as an empty body is no JSON object and would come out as a decoding
    // error.
    if (response.value().statusCode == 204 || response.value().body.isEmpty())
        co_return StopResult::discarded();
    auto decoded = StopResponse::decode(response.value().body);
    if (!decoded)
        co_return APIError::decoding();
    // A question needs both the outcome and the regulation to show with it.
    if (decoded->outcome == u"confirmationRequired" && decoded->breakRegulation)
        co_return StopResult::confirmationRequired(*decoded->breakRegulation);
    co_return StopResult::saved(std::move(*decoded));
}

QCoro::Task<Result<ClockEntryResponse>> TimebutlerClient::clockEntry(ClockEntryRequest request) {
    return call<ClockEntryResponse>(m_token, "POST", QStringLiteral("time-tracking/clock-entry"),
                                    request.encode());
}

QCoro::Task<Result<ProjectList>> TimebutlerClient::projects() {
    return call<ProjectList>(m_token, "GET", QStringLiteral("projects"));
}

QCoro::Task<Result<CategoryList>> TimebutlerClient::categories() {
    return call<CategoryList>(m_token, "GET", QStringLiteral("categories"));
}
