// Presses kept while the service can't be reached: shown at once as if they had been
// taken, kept on disk, and sent in order once the service answers again, each judged
// against what the service says then, so nothing is sent twice or to the wrong session.
#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "clock/PendingFile.h"
#include "clock/PendingQuestions.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace {

// Outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
const QString runningRaw = QStringLiteral("running");
const QString idleRaw = QStringLiteral("idle");
const QString noTime = QStringLiteral("–");

// What a kept press is called in the notices: a discard is the stop it came from.
enum class Word { start, stop, entry };

QString futureText(Word word, const QString& at) {
    switch (word) {
    case Word::start:
        //: %1 is a clock time like 08:05
        return ClockStore::tr("Your start at %1 wasn’t sent: its time lies in the future.").arg(at);
    case Word::stop:
        //: %1 is a clock time like 17:05
        return ClockStore::tr("Your stop at %1 wasn’t sent: its time lies in the future.").arg(at);
    case Word::entry:
        break;
    }
    //: %1 is a clock time like 08:05, where the entry begins
    return ClockStore::tr("Your entry at %1 wasn’t sent: its time lies in the future.").arg(at);
}

QString accountText(Word word, const QString& at) {
    switch (word) {
    case Word::start:
        //: %1 is a clock time like 08:05
        return ClockStore::tr(
                   "Your start at %1 wasn’t sent: it was made with another Timebutler account.")
            .arg(at);
    case Word::stop:
        //: %1 is a clock time like 17:05
        return ClockStore::tr(
                   "Your stop at %1 wasn’t sent: it was made with another Timebutler account.")
            .arg(at);
    case Word::entry:
        break;
    }
    //: %1 is a clock time like 08:05, where the entry begins
    return ClockStore::tr(
               "Your entry at %1 wasn’t sent: it was made with another Timebutler account.")
        .arg(at);
}

QString heldText(Word word, const QString& day, const QString& at) {
    switch (word) {
    case Word::start:
        //: %1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05
        return ClockStore::tr("Your start of %1 at %2 wasn’t sent yet: it is from another day.")
            .arg(day, at);
    case Word::stop:
        //: %1 is a day like “Mon 5 Jan”, %2 a clock time like 17:05
        return ClockStore::tr("Your stop of %1 at %2 wasn’t sent yet: it is from another day.")
            .arg(day, at);
    case Word::entry:
        break;
    }
    //: %1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05, where the entry begins
    return ClockStore::tr("Your entry of %1 at %2 wasn’t sent yet: it is from another day.")
        .arg(day, at);
}

QString refusedText(Word word, const QString& at, const QString& reason) {
    switch (word) {
    case Word::start:
        //: %1 is a clock time like 08:05, %2 the reason Timebutler gave
        return ClockStore::tr("Your start at %1 wasn’t saved: %2").arg(at, reason);
    case Word::stop:
        //: %1 is a clock time like 17:05, %2 the reason Timebutler gave
        return ClockStore::tr("Your stop at %1 wasn’t saved: %2").arg(at, reason);
    case Word::entry:
        break;
    }
    //: %1 is a clock time like 08:05, where the entry begins; %2 the reason Timebutler gave
    return ClockStore::tr("Your entry at %1 wasn’t saved: %2").arg(at, reason);
}

QString startedElsewhereText(const QString& at, const QString& startedAt) {
    //: %1 and %2 are clock times like 08:05 (%2 may be “–” when unknown)
    return ClockStore::tr(
               "Your start at %1 wasn’t sent: the clock was started in Timebutler at %2.")
        .arg(at, startedAt);
}

QString stopEndedText(const QString& at) {
    //: %1 is a clock time like 17:05
    return ClockStore::tr(
               "Your stop at %1 wasn’t sent: the session had already ended in Timebutler.")
        .arg(at);
}

QString stopOtherText(const QString& at) {
    //: %1 is a clock time like 17:05
    return ClockStore::tr("Your stop at %1 wasn’t sent: another session runs in Timebutler.")
        .arg(at);
}

QString stillRunsText(const QString& reason) {
    //: %1 is the reason Timebutler gave
    return ClockStore::tr("Your session is saved, but it still runs in Timebutler: %1").arg(reason);
}

QString savedText(const QString& from, const QString& to, const QString& worked) {
    //: Short notice. %1 and %2 are clock times like 08:05, %3 a duration like 7:32
    return ClockStore::tr("Saved %1–%2 · %3 h").arg(from, to, worked);
}

QString unreadableText(const QString& why) {
    //: %1 says what is wrong with the file, as in “it is not JSON text”
    return ClockStore::tr("Presses kept for Timebutler couldn’t be read: %1.").arg(why);
}

QString unkeptText(const QString& why) {
    //: %1 says what went wrong with the file, as in “it can’t be written: disk full”
    return ClockStore::tr("Your press couldn’t be kept for later: %1.").arg(why);
}

// A day as a notice names it, in the user's language.
QString dayOf(const QDateTime& at) {
    //: How a day is written in a sentence (a QDate format: ddd weekday, d day, MMM month),
    //: as in “Mon 5 Jan”
    return QLocale().toString(at.toLocalTime().date(), ClockStore::tr("ddd d MMM"));
}

// A start the service shows this close after the press is the press itself, whose
// answer was lost on the way back.
constexpr qint64 ownStartEarlyMs = 5'000;
// Both bounds are inclusive: for a press at 09:00:00, a service start from 08:59:55 to 09:02:00 is
// taken for the press itself.
constexpr qint64 ownStartLateMs = 120'000;
// A kept press this far ahead of now is not a press of this machine's clock.
constexpr qint64 futureSlackSeconds = 300;
// Less than this before the service's start is not worth an entry of its own.
constexpr qint64 minimumGapSeconds = 60;

constexpr std::array<std::chrono::seconds, 5> retryDelays{
    std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(20),
    std::chrono::seconds(40), std::chrono::seconds(60)};

Word wordOf(PendingPress::Kind kind) {
    switch (kind) {
    case PendingPress::Kind::start:
        return Word::start;
    case PendingPress::Kind::stop:
    case PendingPress::Kind::discard:
        return Word::stop;
    case PendingPress::Kind::entry:
        break;
    }
    return Word::entry;
}

bool inSession(ClockState s) {
    return s == ClockState::running || s == ClockState::paused;
}

// Days are compared in the user's zone: 23:30 UTC on 4 May is already 5 May at UTC+1.
QDate localDay(const QDateTime& at) {
    return at.toLocalTime().date();
}

} // namespace

PendingPress ClockStore::pressOf(PendingPress::Kind kind, const QDateTime& at,
                                 std::optional<QString> account) {
    PendingPress press;
    press.kind = kind;
    press.at = at;
    press.account = std::move(account);
    return press;
}

QString ClockStore::pendingNote() const {
    if (m_pending.isEmpty())
        return {};
    if (m_pending.last().kind == PendingPress::Kind::start)
        //: Status of the tray's tooltip and menu (which starts it with a capital)
        return tr("waiting for Timebutler");
    //: Status of the tray's tooltip and menu
    return tr("Saved when Timebutler is back");
}

// The status to show on behalf of the kept presses; empty means the service's own. Only the newest
// press counts. A kept start shows as running, while a kept stop or discard shows idle even though
// the service's session may still run.
std::optional<ClockStatus> ClockStore::pendingStatus() const {
    if (m_pending.isEmpty())
        return std::nullopt;
    ClockStatus shown;
    const PendingPress& last = m_pending.last();
    // The piece before a session the service now runs: that session is what shows.
    if (last.kind == PendingPress::Kind::entry && inSession(serviceState()))
        return std::nullopt;
    if (last.kind == PendingPress::Kind::start) {
        // Running since the press, as the service would have it.
        const QDateTime now = m_services.time->now();
        shown.status = runningRaw;
        shown.startTimestamp = last.at.toMSecsSinceEpoch();
        shown.workTimeElapsedSeconds = std::max<qint64>(0, last.at.secsTo(now));
        shown.breakElapsedSeconds = 0;
        shown.accumulatedBreakSeconds = 0;
    } else {
        shown.status = idleRaw;
    }
    return shown;
}

// Read from m_serviceStatus and not from m_status, which may be showing a kept press. The sending
// steps decide on this one. A missing or unrecognised status gives unknown, which inSession treats
// as no session.
ClockState ClockStore::serviceState() const {
    if (!m_serviceStatus || !m_serviceStatus->status)
        return ClockState::unknown;
    return clockStateFromRaw(*m_serviceStatus->status).value_or(ClockState::unknown);
}

// The total runs up to m_now, so for a press five minutes back an ongoing break gives up 300
// seconds: 900 becomes 600. An unknown total counts as zero.
qint64 ClockStore::breaksAt(const QDateTime& at) const {
    qint64 breaks = totalBreakSeconds().value_or(0);
    // A break still going on counts only up to the press.
    if (state() == ClockState::paused && at < m_now)
        breaks -= at.secsTo(m_now);
    return std::max<qint64>(0, breaks);
}

void ClockStore::loadPending() {
    if (!m_pendingFile)
        return;
    PendingFile::Loaded loaded = m_pendingFile->load();
    if (loaded.error)
        flash(unreadableText(*loaded.error), true);
    if (loaded.presses.isEmpty())
        return;
    m_pending = std::move(loaded.presses);
    emit pendingChanged();
    show(*pendingStatus());
    updateDerived();
}

void ClockStore::keepPress(PendingPress press) {
    QList<PendingPress> presses = m_pending;
    presses.append(std::move(press));
    setPending(std::move(presses));
}

void ClockStore::setPending(QList<PendingPress> presses) {
    if (m_pendingFile) {
        if (const auto error = m_pendingFile->save(presses))
            flash(unkeptText(*error), true);
    }
    const bool changed = m_pending != presses;
    m_pending = std::move(presses);
    if (changed)
        emit pendingChanged();
    // What shows follows: the kept press on top of the service's word, or that word.
    if (const auto kept = pendingStatus())
        show(*kept);
    else if (m_serviceStatus)
        show(*m_serviceStatus);
    else
        clearStatus();
    updateDerived();
}

// Works on a copy, so that setPending can still compare the new list with the old. Without a press
// the first is removed; an empty queue is left alone.
void ClockStore::replaceFirst(std::optional<PendingPress> press) {
    if (m_pending.isEmpty())
        return;
    QList<PendingPress> presses = m_pending;
    if (press)
        presses.first() = std::move(*press);
    else
        presses.removeFirst();
    setPending(std::move(presses));
}

// Successive calls wait 5, 10, 20, 40 and then 60 seconds each time, as the index stops at the
// last delay. Assigning the timer replaces the one waiting. sendPending resets the step once a
// pass ends without asking for a retry.
void ClockStore::scheduleRetry() {
    const auto delay = retryDelays[std::min<size_t>(m_retryStep, retryDelays.size() - 1)];
    ++m_retryStep;
    m_retryTimer = m_services.time->schedule(delay, false, [this] { sendPending(); });
}

// One pass over the queue: read the service's status, learn the account if needed, then hand over
// the presses oldest first until the queue is empty or one can't go now. Retries, new presses and
// outside callers may all start a pass; m_sendingPending lets only one run.
QCoro::Task<> ClockStore::sendPending() {
    if (m_pending.isEmpty() || !m_hasToken || m_sendingPending)
        co_return;
    QPointer self(this);
    // After a token change the answers belong to the earlier token, so the pass ends without
    // acting on them.
    const quint64 token = m_tokenGeneration;
    const auto stale = [&self, token] { return !self || self->m_tokenGeneration != token; };
    m_sendingPending = true;
    m_retryTimer.reset();

    Result<ClockStatus> status = co_await m_client->status();
    if (!self)
        co_return;
    // Lowered before the early exits, so none of them leaves it up and blocks later passes.
    // Nothing is awaited on the way to where it is raised again, so no second pass can slip in.
    m_sendingPending = false;
    if (stale() || status.cancelled())
        co_return;
    if (!status) {
        const APIError& error = status.error();
        if (error.kind() == APIError::Kind::noToken) {
            setHasToken(false);
            co_return;
        }
        // Unreachable is what the note already says; any other answer is an error.
        setErrorMessage(error.isUnreachable() ? std::nullopt : std::optional(error.userMessage()));
        scheduleRetry();
        co_return;
    }
    m_sendingPending = true;
    apply(status.value());
    setErrorMessage(std::nullopt);

    // A press made with another account is told apart by the profile's id.
    const bool accountNeeded = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                           [](const PendingPress& p) { return p.account; });
    if (accountNeeded && !m_userId) {
        Result<UserProfile> profile = co_await m_client->profile();
        if (stale()) {
            if (self)
                m_sendingPending = false;
            co_return;
        }
        if (profile) {
            setUserName(profile.value().name);
            if (const auto& id = profile.value().id)
                m_userId = id->value();
        }
    }

    // Start, stop and cancel are dropped while busy, so they can't change the queue under the
    // loop.
    setBusy(true);
    // Done is right for a queue already empty here: the store wasn't made busy while the status
    // was awaited, so a cancel may have removed the only press.
    Sent last = Sent::done;
    while (!m_pending.isEmpty()) {
        // A copy, because sendPress may replace the first press in the list while it works.
        const PendingPress press = m_pending.first();
        last = co_await sendPress(press);
        if (stale()) {
            if (self) {
                m_sendingPending = false;
                setBusy(false);
            }
            co_return;
        }
        if (last != Sent::done)
            break;
        // Presses only queue up behind while this runs (the store is busy), so the
        // first is still the one just sent, whatever it became on the way.
        replaceFirst(std::nullopt);
    }
    m_sendingPending = false;
    setBusy(false);
    // Keep asks for another try by timer. Hold waits for the user instead, so no timer is set.
    if (last == Sent::keep) {
        scheduleRetry();
    } else {
        m_retryStep = 0;
        if (m_pending.isEmpty())
            co_await refresh();
    }
}

QCoro::Task<ClockStore::Sent> ClockStore::sendPress(PendingPress press) {
    QPointer self(this);
    const QDateTime now = m_services.time->now();
    const Word what = wordOf(press.kind);
    const QDateTime shownAt = press.from.value_or(press.at);
    if (press.at.secsTo(now) < -futureSlackSeconds) {
        flash(futureText(what, Fmt::clockTime(shownAt)), true);
        co_return Sent::done;
    }
    if (press.account && m_userId && *press.account != *m_userId) {
        flash(accountText(what, Fmt::clockTime(shownAt)), true);
        co_return Sent::done;
    }
    // Another day's press: only the user knows whether it still belongs in the record.
    if (m_held.contains(press))
        co_return Sent::hold;
    if (press.kind != PendingPress::Kind::discard && localDay(shownAt) != localDay(now)) {
        std::optional<bool> send;
        if (m_questions)
            send = co_await m_questions->sendAnyway(press);
        if (!self)
            co_return Sent::hold;
        if (!send) {
            m_held.append(press);
            flash(heldText(what, dayOf(shownAt), Fmt::clockTime(shownAt)), true);
            co_return Sent::hold;
        }
        if (!*send)
            co_return Sent::done;
    }
    if (press.needsDetails &&
        (press.kind == PendingPress::Kind::stop || press.kind == PendingPress::Kind::entry)) {
        if (m_questions) {
            const PendingQuestions::Details details = co_await m_questions->details(press);
            if (!self)
                co_return Sent::hold;
            switch (details.kind) {
            case PendingQuestions::Details::Kind::later:
                m_held.append(press);
                co_return Sent::hold;
            case PendingQuestions::Details::Kind::retry:
                co_return Sent::keep;
            case PendingQuestions::Details::Kind::send:
                break;
            }
            press.projectId = details.request.projectId;
            press.categoryId = details.request.categoryId;
            press.remarks = details.request.remarks;
        }
        press.needsDetails = false;
        replaceFirst(press);
    }

    switch (press.kind) {
    case PendingPress::Kind::start:
        co_return co_await sendStart(std::move(press));
    case PendingPress::Kind::stop:
        co_return co_await sendStop(std::move(press));
    case PendingPress::Kind::entry:
        co_return co_await sendEntry(std::move(press));
    case PendingPress::Kind::discard:
        break;
    }
    co_return co_await sendDiscard(std::move(press));
}

QCoro::Task<ClockStore::Sent> ClockStore::sendStart(PendingPress press) {
    QPointer self(this);
    const qint64 pressMs = press.at.toMSecsSinceEpoch();
    std::optional<qint64> serviceStart;
    const ClockState there = serviceState();
    if (inSession(there) || there == ClockState::waiting) {
        const std::optional<qint64> start = m_serviceStatus->startTimestamp;
        if (!start || *start < pressMs - ownStartEarlyMs || *start > pressMs + ownStartLateMs) {
            const QString startedAt =
                start ? Fmt::clockTime(QDateTime::fromMSecsSinceEpoch(*start, Qt::UTC)) : noTime;
            flash(startedElsewhereText(Fmt::clockTime(press.at), startedAt), true);
            co_return Sent::done;
        }
        serviceStart = start; // the press did arrive; only its answer was lost
    } else {
        Result<ClockStatus> answer = co_await m_client->start();
        if (!self || answer.cancelled())
            co_return Sent::keep;
        if (!answer) {
            if (answer.error().isUnreachable())
                co_return Sent::keep;
            flash(refusedText(Word::start, Fmt::clockTime(press.at), answer.error().userMessage()),
                  true);
            co_return Sent::done;
        }
        applyAnswer(answer.value());
        serviceStart = answer.value().startTimestamp;
    }
    if (!serviceStart)
        co_return Sent::done;
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(*serviceStart, Qt::UTC);
    // The service's day begins at the press, as "Forgot to clock in" would have it.
    if (press.at.secsTo(started) < minimumGapSeconds || localDay(press.at) != localDay(started))
        co_return Sent::done;
    PendingPress earlier = pressOf(PendingPress::Kind::entry, started, press.account);
    earlier.from = press.at;
    // Its project and category as for any entry: the defaults, or asked where required.
    earlier.needsDetails = true;
    replaceFirst(earlier);
    co_return co_await sendPress(std::move(earlier));
}

QCoro::Task<ClockStore::Sent> ClockStore::sendEntry(PendingPress press) {
    QPointer self(this);
    ClockEntryRequest request;
    request.startTimestamp = press.from.value_or(press.at).toMSecsSinceEpoch();
    request.endTimestamp = press.at.toMSecsSinceEpoch();
    request.pauseSeconds = 0;
    request.projectId = press.projectId;
    request.categoryId = press.categoryId;
    request.remarks = press.remarks;
    Result<ClockEntryResponse> answer = co_await m_client->clockEntry(request);
    if (!self || answer.cancelled())
        co_return Sent::keep;
    if (!answer) {
        if (answer.error().isUnreachable())
            co_return Sent::keep;
        flash(refusedText(Word::entry, Fmt::clockTime(press.from.value_or(press.at)),
                          answer.error().userMessage()),
              true);
        co_return Sent::done;
    }
    const QDateTime from = press.from.value_or(press.at);
    // An entry before a running session widens what the session shows.
    if (const auto& status = m_serviceStatus;
        status && status->startTimestamp &&
        *status->startTimestamp == press.at.toMSecsSinceEpoch() && inSession(serviceState())) {
        m_services.defaults->setValue(Prefs::backdateSession,
                                      QVariant::fromValue(*status->startTimestamp));
        m_services.defaults->setValue(Prefs::backdateStart,
                                      double(from.toMSecsSinceEpoch()) / 1000.0);
    }
    flash(savedText(Fmt::clockTime(from), Fmt::clockTime(press.at), Fmt::hm(from.secsTo(press.at))),
          false);
    co_return Sent::done;
}

QCoro::Task<ClockStore::Sent> ClockStore::sendStop(PendingPress press) {
    QPointer self(this);
    const ClockState there = serviceState();
    const std::optional<qint64> start =
        m_serviceStatus ? m_serviceStatus->startTimestamp : std::nullopt;
    if (!inSession(there) || !start || !press.sessionStart || *start != *press.sessionStart) {
        // No conditional's temporary in a coroutine: GCC 12 may destroy it twice.
        if (inSession(there))
            flash(stopOtherText(Fmt::clockTime(press.at)), true);
        else
            flash(stopEndedText(Fmt::clockTime(press.at)), true);
        co_return Sent::done;
    }
    SessionEnd end;
    end.sessionStart = *press.sessionStart;
    end.end = press.at;
    end.pauseSeconds = press.pauseSeconds;
    end.projectId = press.projectId;
    end.categoryId = press.categoryId;
    end.remarks = press.remarks;
    const SessionEndResult result = co_await sendSessionEnd(end);
    if (!self)
        co_return Sent::keep;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(end.sessionStart, Qt::UTC);
    switch (result.kind) {
    case SessionEndResult::Kind::ended:
        flash(savedText(Fmt::clockTime(from), Fmt::clockTime(press.at),
                        Fmt::hm(std::max<qint64>(0, from.secsTo(press.at) - press.pauseSeconds))),
              false);
        co_return Sent::done;
    case SessionEndResult::Kind::sessionChanged:
        flash(stopEndedText(Fmt::clockTime(press.at)), true);
        co_return Sent::done;
    case SessionEndResult::Kind::entryFailed:
        if (result.error && result.error->isUnreachable())
            co_return Sent::keep;
        flash(refusedText(Word::stop, Fmt::clockTime(press.at),
                          result.error ? result.error->userMessage() : QString()),
              true);
        co_return Sent::done;
    case SessionEndResult::Kind::discardFailed:
        break;
    }
    // The entry is in; what is left is the session still running there.
    PendingPress discard = pressOf(PendingPress::Kind::discard, press.at, press.account);
    discard.sessionStart = press.sessionStart;
    replaceFirst(discard);
    if (result.error && result.error->isUnreachable())
        co_return Sent::keep;
    flash(stillRunsText(result.error ? result.error->userMessage() : QString()), true);
    co_return Sent::done;
}

QCoro::Task<ClockStore::Sent> ClockStore::sendDiscard(PendingPress press) {
    QPointer self(this);
    const std::optional<qint64> start =
        m_serviceStatus ? m_serviceStatus->startTimestamp : std::nullopt;
    // Gone already (discarded or stopped elsewhere): nothing left to do.
    if (!inSession(serviceState()) || !start || start != press.sessionStart)
        co_return Sent::done;
    Result<ClockStatus> answer = co_await m_client->cancel();
    if (!self || answer.cancelled())
        co_return Sent::keep;
    if (!answer) {
        if (answer.error().isUnreachable())
            co_return Sent::keep;
        flash(stillRunsText(answer.error().userMessage()), true);
        co_return Sent::done;
    }
    applyAnswer(answer.value());
    co_return Sent::done;
}

QCoro::Task<SessionEndResult> ClockStore::sendSessionEnd(SessionEnd request) {
    QPointer self(this);
    SessionEndResult result;
    ClockEntryRequest entry;
    entry.startTimestamp = request.sessionStart;
    entry.endTimestamp = request.end.toMSecsSinceEpoch();
    entry.pauseSeconds = request.pauseSeconds;
    entry.projectId = request.projectId;
    entry.categoryId = request.categoryId;
    entry.remarks = request.remarks;
    // The entry first: the session is dropped only once its time is safe.
    Result<ClockEntryResponse> saved = co_await m_client->clockEntry(entry);
    if (!self || saved.cancelled()) {
        result.error = APIError::cancelled();
        co_return result;
    }
    if (!saved) {
        result.error = saved.error();
        co_return result;
    }
    SessionEndResult discarded = co_await discardRunning();
    discarded.entry = saved.value();
    co_return discarded;
}

QCoro::Task<std::optional<SessionEndResult>> ClockStore::endSession(SessionEnd request) {
    const qint64 sessionStart = request.sessionStart;
    return endOwnSession(sessionStart, std::move(request));
}

QCoro::Task<std::optional<SessionEndResult>> ClockStore::discardSession(qint64 sessionStart) {
    return endOwnSession(sessionStart, std::nullopt);
}

QCoro::Task<std::optional<SessionEndResult>>
ClockStore::endOwnSession(qint64 sessionStart, std::optional<SessionEnd> withEntry) {
    if (!m_hasToken || m_isBusy || !m_pending.isEmpty())
        co_return std::nullopt;
    QPointer self(this);
    setBusy(true);
    // Decided on the service's latest word: only the session asked about is ended.
    Result<ClockStatus> status = co_await m_client->status();
    if (!self || status.cancelled())
        co_return std::nullopt;
    SessionEndResult result;
    if (!withEntry)
        result.kind = SessionEndResult::Kind::discardFailed;
    if (!status) {
        result.error = status.error();
    } else {
        apply(status.value());
        const auto& start = status.value().startTimestamp;
        if (!inSession(serviceState()) || !start || *start != sessionStart)
            result.kind = SessionEndResult::Kind::sessionChanged;
        else if (withEntry)
            result = co_await sendSessionEnd(*withEntry);
        else
            result = co_await discardRunning();
        if (!self)
            co_return std::nullopt;
    }
    co_await refresh();
    if (!self)
        co_return std::nullopt;
    setBusy(false);
    co_return result;
}

QCoro::Task<SessionEndResult> ClockStore::discardRunning() {
    QPointer self(this);
    SessionEndResult result;
    result.kind = SessionEndResult::Kind::discardFailed;
    Result<ClockStatus> discarded = co_await m_client->cancel();
    if (!self || discarded.cancelled()) {
        result.error = APIError::cancelled();
        co_return result;
    }
    if (!discarded) {
        result.error = discarded.error();
        co_return result;
    }
    applyAnswer(discarded.value());
    result.kind = SessionEndResult::Kind::ended;
    co_return result;
}
