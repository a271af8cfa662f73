// The clock commands, guarded by the busy flag so only one is in flight, and the
// short notices that report how they went.
#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "service/TimebutlerClient.h"

namespace {

QString sessionDiscarded() {
    //: Short notice
    return ClockStore::tr("Session discarded");
}

} // namespace

QCoro::Task<> ClockStore::start() {
    return runCommand(Command::start);
}

QCoro::Task<> ClockStore::pause() {
    return runCommand(Command::pause);
}

QCoro::Task<> ClockStore::resume() {
    return runCommand(Command::resume);
}

QCoro::Task<> ClockStore::cancel() {
    return runCommand(Command::cancel);
}

QCoro::Task<Result<ClockStatus>> ClockStore::sendCommand(Command command) {
    switch (command) {
    case Command::start:
        return m_client->start();
    case Command::pause:
        return m_client->pause();
    case Command::resume:
        return m_client->resume();
    case Command::cancel:
        break;
    }
    return m_client->cancel();
}

QCoro::Task<> ClockStore::runCommand(Command command) {
    if (!m_hasToken || m_isBusy)
        co_return;
    const QDateTime pressedAt = m_services.time->now();
    if (!m_pending.isEmpty()) {
        // Behind a kept press, a start waits too, and dropping a kept start sends nothing.
        if (command == Command::start && canStart()) {
            keepPress(pressOf(PendingPress::Kind::start, pressedAt, m_userId));
            sendPending();
        } else if (command == Command::cancel && canCancel()) {
            setPending(m_pending.mid(0, m_pending.size() - 1));
            flash(sessionDiscarded(), false);
        }
        co_return;
    }
    QPointer self(this);
    setBusy(true);
    Result<ClockStatus> answer = co_await sendCommand(command);
    if (!self || answer.cancelled())
        co_return;
    if (answer) {
        applyAnswer(answer.value());
        setErrorMessage(std::nullopt);
    } else if (command == Command::start && answer.error().isUnreachable() && m_pendingFile) {
        // Counted from the press; sent when the service answers again.
        setBusy(false);
        keepPress(pressOf(PendingPress::Kind::start, pressedAt, m_userId));
        // The kept press says what the failure would.
        setErrorMessage(std::nullopt);
        scheduleRetry();
        co_return;
    } else if ((command == Command::pause || command == Command::resume) &&
               answer.error().isUnreachable()) {
        // The service can't be told a break's time later, so nothing is kept.
        co_await refresh();
        if (!self)
            co_return;
        //: %1 is why the break didn't start, as Timebutler said
        const QString notPaused = tr("%1: nothing changed, the clock still runs");
        //: %1 is why the break didn't end, as Timebutler said
        const QString notResumed = tr("%1: nothing changed, the break goes on");
        flash(
            (command == Command::pause ? notPaused : notResumed).arg(answer.error().userMessage()),
            true);
    } else {
        co_await recover(answer.error());
        if (!self)
            co_return;
    }
    setBusy(false);
}

QCoro::Task<std::optional<StopResult>> ClockStore::stop(StopRequest request, StopPress press) {
    if (!m_hasToken || m_isBusy)
        co_return std::nullopt;
    const QDateTime pressedAt = press.at.isValid() ? press.at : m_services.time->now();
    if (!m_pending.isEmpty()) {
        // The start never reached the service: start and stop become one finished piece.
        if (!canStop())
            co_return std::nullopt;
        const PendingPress start = m_pending.last();
        QList<PendingPress> presses = m_pending.mid(0, m_pending.size() - 1);
        PendingPress entry =
            pressOf(PendingPress::Kind::entry, std::max(pressedAt, start.at), start.account);
        entry.from = start.at;
        entry.projectId = request.projectId;
        entry.categoryId = request.categoryId;
        entry.remarks = request.remarks;
        entry.needsDetails = press.detailsMissing;
        presses.append(std::move(entry));
        setPending(std::move(presses));
        sendPending();
        co_return std::nullopt;
    }
    const std::optional<qint64> session =
        m_serviceStatus ? m_serviceStatus->startTimestamp : std::nullopt;
    const qint64 breaks = breaksAt(pressedAt);
    QPointer self(this);
    setBusy(true);
    Result<StopResult> answer = co_await m_client->stop(request);
    if (!self || answer.cancelled())
        co_return std::nullopt;
    if (!answer && answer.error().isUnreachable() && session && m_pendingFile) {
        setBusy(false);
        PendingPress kept = pressOf(PendingPress::Kind::stop, pressedAt, m_userId);
        kept.sessionStart = *session;
        kept.pauseSeconds = breaks;
        kept.projectId = request.projectId;
        kept.categoryId = request.categoryId;
        kept.remarks = request.remarks;
        kept.needsDetails = press.detailsMissing;
        keepPress(std::move(kept));
        setErrorMessage(std::nullopt);
        scheduleRetry();
        co_return std::nullopt;
    }
    if (!answer) {
        co_await recover(answer.error());
        if (self)
            setBusy(false);
        co_return std::nullopt;
    }
    const StopResult& result = answer.value();
    switch (result.kind) {
    case StopResult::Kind::saved:
        if (const auto minutes = result.response.workedMinutes)
            //: Short notice. %1 is a duration like 7:32
            flash(tr("Saved · %1 h").arg(Fmt::hm(*minutes * 60)), false);
        else
            //: Short notice
            flash(tr("Saved"), false);
        break;
    case StopResult::Kind::confirmationRequired:
        break; // the caller asks the user
    case StopResult::Kind::discarded:
        flash(sessionDiscarded(), false);
        break;
    }
    co_await refresh();
    if (!self)
        co_return std::nullopt;
    setBusy(false);
    co_return result;
}

QCoro::Task<bool> ClockStore::addEntry(QDateTime from, QDateTime to,
                                       std::optional<qint64> projectId,
                                       std::optional<qint64> categoryId,
                                       std::optional<QString> remarks) {
    if (!m_hasToken || m_isBusy)
        co_return false;
    QPointer self(this);
    setBusy(true);
    ClockEntryRequest request;
    request.startTimestamp = from.toMSecsSinceEpoch();
    request.endTimestamp = to.toMSecsSinceEpoch();
    request.pauseSeconds = 0;
    request.projectId = projectId;
    request.categoryId = categoryId;
    request.remarks = std::move(remarks);
    Result<ClockEntryResponse> answer = co_await m_client->clockEntry(request);
    if (!self || answer.cancelled())
        co_return false;
    if (!answer) {
        co_await recover(answer.error());
        if (self)
            setBusy(false);
        co_return false;
    }
    const qint64 seconds = from.msecsTo(to) / 1000;
    //: Short notice. %1 and %2 are clock times like 08:05, %3 a duration like 1:05
    flash(tr("Added %1–%2 · %3 h").arg(Fmt::clockTime(from), Fmt::clockTime(to), Fmt::hm(seconds)),
          false);
    co_await refresh();
    if (!self)
        co_return false;
    setBusy(false);
    co_return true;
}

QCoro::Task<> ClockStore::recover(APIError error) {
    const QString text = error.userMessage();
    QPointer self(this);
    // The service's state may have moved on (a conflict, say): look again first.
    co_await refresh();
    if (!self)
        co_return;
    // A message set by the refresh already tells of the trouble, so the notice is left out.
    if (!m_errorMessage)
        flash(text, true);
}

// Signals go out only on a change, but the timer is always replaced, so repeating the same text
// gives it a full six seconds again.
void ClockStore::flash(const QString& text, bool isError) {
    if (m_notice != text) {
        m_notice = text;
        emit noticeChanged();
    }
    if (m_noticeIsError != isError) {
        m_noticeIsError = isError;
        emit noticeIsErrorChanged();
    }
    // Replacing the timer cancels the older notice's clearing.
    m_noticeTimer = m_services.time->schedule(noticeDuration, false, [this] {
        if (m_notice) {
            m_notice.reset();
            emit noticeChanged();
        }
    });
}

// The flag is a plain boolean and not a count: a single setBusy(false) releases it however often
// it was set.
void ClockStore::setBusy(bool busy) {
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    emit isBusyChanged();
    updateDerived();
}
