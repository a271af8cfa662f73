/*
 * Fetches one reply into memory under two limits, a byte cap and a silence timer, and turns the
 * outcome into a Download. The signal callbacks and the coroutine work on one shared State: each
 * arriving piece restarts the timer and adds to the data, while crossing either limit sets a flag
 * and aborts the reply. The coroutine resumes once the reply has finished and reads the flags. The
 * network manager and the time source must outlive the wait.
 */
#include "updater/Download.h"

#include "platform/TimeSource.h"
#include "service/ReplyFinished.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* r) const {
        // Disconnecting comes first because abort emits signals, which would otherwise still reach
        // the callbacks.
        r->disconnect();
        r->abort();
        r->deleteLater();
    }
};

} // namespace

QCoro::Task<Download> Download::get(QNetworkAccessManager& network, QNetworkRequest request,
                                    qint64 maxBytes, TimeSource& time,
                                    std::chrono::milliseconds deadline) {
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.get(request));
    QNetworkReply* r = reply.get();

    // Shared with the callbacks, which may run after this frame has moved on.
    struct State {
        QByteArray data;
        bool tooLarge = false;
        bool timedOut = false;
        std::unique_ptr<TimeSource::Timer> idle;
    };
    auto state = std::make_shared<State>();
    auto refuse = [r, state] {
        // The flag is set before the abort, so a callback run by that abort returns early instead
        // of adding data again.
        state->tooLarge = true;
        state->data.clear();
        r->abort();
    };
    QPointer<QNetworkReply> guard(r);
    // Restarted by every piece that arrives: only silence ends the transfer.
    auto arm = [guard, state, &time, deadline] {
        state->idle = time.schedule(deadline, false, [guard, state] {
            if (!guard)
                return;
            state->timedOut = true;
            guard->abort();
        });
    };
    auto take = [r, state, maxBytes, refuse, arm] {
        if (state->tooLarge || !r->isOpen())
            return;
        arm();
        // Reading one byte past the cap is enough to prove an overrun: with a cap of 10 and 8
        // bytes held, at most 3 are read, and an 11th byte refuses the reply.
        state->data += r->read(maxBytes + 1 - state->data.size());
        if (state->data.size() > maxBytes)
            refuse();
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, state, maxBytes, refuse] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (!state->tooLarge && length.isValid() && length.toLongLong() > maxBytes)
            refuse();
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, take);

    arm();
    if (!r->isFinished())
        co_await ReplyFinished(r);
    state->idle.reset();
    take();

    Download d;
    d.tooLarge = state->tooLarge;
    d.timedOut = state->timedOut;
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    d.status = status.isValid() ? status.toInt() : 0;
    // Qt numbers HTTP content and server errors from ContentAccessDenied up, so a 404 leaves the
    // error empty and shows in the status.
    if (r->error() != QNetworkReply::NoError && !d.tooLarge && !d.timedOut &&
        r->error() < QNetworkReply::ContentAccessDenied)
        d.error = r->errorString();
    if (d.ok())
        d.body = std::move(state->data);
    co_return d;
}
