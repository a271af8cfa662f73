#include "clock/ClockStore.h"

#include "clock/PendingFile.h"
#include "clock/Prefs.h"
#include "platform/NetworkMonitor.h"
#include "platform/SleepMonitor.h"
#include "platform/UserDefaults.h"
#include "service/ServiceAddress.h"
#include "service/TimebutlerClient.h"

// Sets neither the network monitor nor the path for kept presses; `standard` adds both. The time
// source and defaults are kept as plain pointers and have to outlive the store.
ClockStore::Services ClockStore::Services::make(QUrl serviceUrl, TimeSource& time,
                                                UserDefaults& defaults, Keychain keychain,
                                                SleepMonitor* sleep) {
    Services s;
    s.serviceUrl = std::move(serviceUrl);
    s.time = &time;
    s.defaults = &defaults;
    s.keychain = std::move(keychain);
    s.sleep = sleep;
    return s;
}

ClockStore::Services ClockStore::Services::standard(SleepMonitor* sleep, NetworkMonitor* network) {
    Services s = make(ServiceAddress::apiBase(), TimeSource::system(), UserDefaults::standard(),
                      Keychain(), sleep);
    s.network = network;
    s.pendingPath = PendingFile::standardPath();
    return s;
}

ClockStore::ClockStore(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_client(new TimebutlerClient(m_services.serviceUrl, this)) {
    // These two are used without further checks, while the sleep and network monitors may be null.
    Q_ASSERT(m_services.time && m_services.defaults);
    m_fetchedAt = m_services.time->now();
    m_now = m_fetchedAt;
    if (!m_services.pendingPath.isEmpty())
        m_pendingFile = std::make_unique<PendingFile>(m_services.pendingPath);
    // The backdated start and the overtime limit come from the options.
    connect(m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // Only these four options affect the times shown; a change to another one emits nothing
        // here.
        if (key == Prefs::backdateSession || key == Prefs::backdateStart ||
            key == Prefs::overtimeReminder || key == Prefs::overtimeHours)
            emit timesChanged();
    });
}

ClockStore::~ClockStore() = default;

QCoro::Task<> ClockStore::boot() {
    QPointer self(this);
    std::optional<QString> token = co_await m_services.keychain.read();
    if (!self)
        co_return;
    // The client gets its token before `setHasToken` signals, so a slot that starts a request
    // already finds it in place.
    m_client->setToken(token);
    setHasToken(token && !token->isEmpty());

    TimeSource& time = *m_services.time;
    // The tick only moves the shown time forward and asks the service nothing; the poll below does
    // the asking.
    m_tickTimer = time.schedule(tickInterval, true, [this] { setNow(m_services.time->now()); });
    m_pollTimer = time.schedule(pollInterval, true, [this] { refresh(); });
    if (m_services.sleep)
        connect(m_services.sleep, &SleepMonitor::woke, this, &ClockStore::onWake);
    if (m_services.network)
        connect(m_services.network, &NetworkMonitor::online, this, [this] {
            // Coming online starts the retry steps over and sends kept presses at once instead of
            // waiting for the next poll.
            m_retryStep = 0;
            sendPending();
        });
    // Has to come before the first refresh, which looks at `m_pending` to decide whether kept
    // presses go first.
    loadPending();

    refresh();
}

void ClockStore::onWake() {
    // A newer wake replaces a pending one, so one wake gives one refresh.
    m_wakeRefresh = m_services.time->schedule(wakeDelay, false, [this] { refresh(); });
}

QCoro::Task<> ClockStore::refresh() {
    if (!m_hasToken)
        co_return;
    // Kept presses go first; their pass reads the status and refreshes when done.
    if (!m_pending.isEmpty()) {
        co_await sendPending();
        co_return;
    }
    QPointer self(this);
    // An answer for a token that was replaced or removed meanwhile is not ours.
    const quint64 token = m_tokenGeneration;
    // Tests `self` first, because the counter cannot be read once the store is gone. It is called
    // again after every wait below.
    const auto stale = [&self, token] { return !self || self->m_tokenGeneration != token; };
    // A command's answer that lands while this status is on its way is newer than it:
    // the service may have read the clock before the command.
    const quint64 commands = m_commandAnswers;
    Result<ClockStatus> status = co_await m_client->status();
    if (stale() || status.cancelled() || m_commandAnswers != commands)
        co_return;
    if (!status) {
        // A missing token is a state of its own and shows no error. Other failures show their
        // message and leave the last status standing.
        if (status.error().kind() == APIError::Kind::noToken) {
            setHasToken(false);
            setErrorMessage(std::nullopt);
        } else {
            setErrorMessage(status.error().userMessage());
        }
        co_return;
    }
    apply(status.value());
    setErrorMessage(std::nullopt);

    // The status is already applied by now, so a failed summary costs nothing but fresh minutes:
    // the old figure stays and no error is shown.
    Result<WorkSummary> summary = co_await m_client->workSummary();
    if (stale() || summary.cancelled())
        co_return;
    if (summary)
        setTodayWorkedMinutes(summary.value().workedMinutes);

    // Read only while no name is known, so normally once per token; a failed lookup is tried again
    // at the next refresh.
    if (!m_userName) {
        Result<UserProfile> profile = co_await m_client->profile();
        if (stale())
            co_return;
        if (profile) {
            // The name goes first, because `setUserName` resets the id when it is given none.
            setUserName(profile.value().name);
            if (const auto& id = profile.value().id)
                m_userId = id->value();
        }
    }
}

namespace {

// Why a typed token was not taken, from the failed profile lookup made with it.
ClockStore::TokenCheck notTaken(const APIError& error) {
    using Outcome = ClockStore::TokenCheck::Outcome;
    switch (error.kind()) {
    case APIError::Kind::unauthorized:
        return {Outcome::refused, error.userMessage()};
    case APIError::Kind::forbidden:
        // Its own fallback text is about the time terminal, which a lookup never is.
        return {Outcome::refused, error.message().value_or(APIError::unauthorized().userMessage())};
    case APIError::Kind::cancelled:
        return {Outcome::dropped, {}};
    default:
        //: %1 is why, as Timebutler or the network said
        return {Outcome::unchecked,
                ClockStore::tr("Couldn't check the token, so it wasn't saved: %1")
                    .arg(error.userMessage())};
    }
}

} // namespace

// Tries the token with a profile lookup before using it, then saves it and refreshes. The result
// is `dropped` whenever another attempt or a removal overtook this one.
QCoro::Task<ClockStore::TokenCheck> ClockStore::setToken(QString token) {
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        co_return TokenCheck{TokenCheck::Outcome::empty, APIError::noToken().userMessage()};
    QPointer self(this);
    // Only the newest attempt counts, and none once the token was removed or replaced.
    const quint64 attempt = ++m_tokenAttempt;
    // Both counters are needed: a second attempt raises only `m_tokenAttempt` until its lookup
    // succeeds, and `removeToken` raises only `m_tokenGeneration`. If attempt 2 begins while
    // attempt 1 waits, attempt 1 finds 2 in the counter and gives up, even if its answer comes
    // first.
    const quint64 before = m_tokenGeneration;
    const Result<UserProfile> profile = co_await m_client->profile(trimmed);
    if (!self || m_tokenAttempt != attempt || m_tokenGeneration != before || profile.cancelled())
        co_return TokenCheck{TokenCheck::Outcome::dropped, {}};
    // Any 2xx takes the token, even with a body that is not a profile.
    if (!profile && profile.error().kind() != APIError::Kind::decoding)
        co_return notTaken(profile.error());

    // Raised before the client changes tokens, so a refresh still waiting with the old one finds
    // itself stale.
    const quint64 generation = ++m_tokenGeneration;
    m_client->setToken(trimmed);
    setHasToken(true);
    setUserName(std::nullopt);
    // The token is used even when the secret store refuses it; it is then gone at
    // the next start.
    co_await m_services.keychain.save(trimmed);
    // Removed or replaced while it was saved: the secret store ends with what is in
    // use then, whichever write lands last.
    for (quint64 saved = generation; self && m_tokenGeneration != saved;) {
        // Noted before the write, so a change during the write brings another round. Say
        // generation 5 was being saved when a removal made it 6: this round notes 6 and clears the
        // store, and the loop ends if it is still 6.
        saved = m_tokenGeneration;
        if (const std::optional<QString> current = m_client->token();
            current && !current->isEmpty())
            co_await m_services.keychain.save(*current);
        else
            co_await m_services.keychain.remove();
    }
    if (!self || m_tokenGeneration != generation)
        co_return TokenCheck{TokenCheck::Outcome::dropped, {}};
    co_await refresh();
    if (!self || m_tokenGeneration != generation)
        co_return TokenCheck{TokenCheck::Outcome::dropped, {}};
    // Tells only that the token is in use; if the refresh failed, that shows in the error message.
    co_return TokenCheck{TokenCheck::Outcome::inUse, {}};
}

// The counter goes up first, so a refresh or token check under way drops its answer instead of
// bringing back what is cleared here. Kept presses are not touched.
void ClockStore::removeToken() {
    ++m_tokenGeneration;
    m_services.keychain.remove();
    m_client->setToken(std::nullopt);
    setHasToken(false);
    clearStatus();
    setUserName(std::nullopt);
    setTodayWorkedMinutes(std::nullopt);
    setErrorMessage(std::nullopt);
}

// For answers to commands. If a refresh noted 3 answers before asking for the status and a command
// lands meanwhile, the count is 4 and the refresh discards its older status.
void ClockStore::applyAnswer(const ClockStatus& status) {
    ++m_commandAnswers;
    apply(status);
}

void ClockStore::apply(const ClockStatus& status) {
    // Keeps what the service said apart from what is shown, since kept presses can put their own
    // status in front of it.
    m_serviceStatus = status;
    show(pendingStatus().value_or(status));
}

void ClockStore::show(const ClockStatus& status) {
    // Compared before the overwrite. An equal status still counts as freshly fetched, so the time
    // signals below go out regardless.
    const bool statusDiffers = m_status != status;
    m_status = status;
    const QDateTime at = m_services.time->now();
    m_fetchedAt = at;
    m_now = at;
    // Emits signals itself, so the status and both times have to be set by now for its slots to
    // read matching values.
    updateDerived();
    learnBreaks(status);
    if (statusDiffers)
        emit statusChanged();
    emit fetchedAtChanged();
    emit nowChanged();
    emit timesChanged();
}

void ClockStore::clearStatus() {
    // Reset even when nothing is shown, so no old service status is left behind.
    m_serviceStatus.reset();
    if (!m_status)
        return;
    m_status.reset();
    emit statusChanged();
    updateDerived();
    emit timesChanged();
}

ClockState ClockStore::state() const {
    return m_derived.state;
}

ClockStore::Derived ClockStore::derive() const {
    Derived d;
    // A status value that is not recognised becomes `unknown`, which allows none of the actions
    // below.
    if (m_status && m_status->status)
        d.state = clockStateFromRaw(*m_status->status).value_or(ClockState::unknown);
    // Without a token or during a command the state is still reported, but no permission is worked
    // out.
    if (!m_hasToken || m_isBusy)
        return d;
    if (!m_pending.isEmpty()) {
        // Only what can wait for the service: a start, its stop, and dropping that start.
        const bool startKept = m_pending.last().kind == PendingPress::Kind::start;
        // The terminal flags are not consulted here. With a start kept last, stop and cancel are
        // offered; with a stop kept last, only a new start, and that only if the state shown is
        // idle.
        d.canStart = d.state == ClockState::idle;
        d.canStop = startKept;
        d.canCancel = startKept;
        return d;
    }
    const auto isTrue = [](const std::optional<bool>& flag) { return flag.value_or(false); };
    const bool startTerminal = m_status && isTrue(m_status->startOnlyOnTerminal);
    const bool pauseTerminal = m_status && isTrue(m_status->pauseOnlyOnTerminal);
    const bool stopTerminal = m_status && isTrue(m_status->stopOnlyOnTerminal);
    // Waiting counts as part of a session: it can be stopped or cancelled, but neither paused nor
    // resumed. Cancelling depends on the session alone, not on a terminal flag.
    const bool inSession = d.state == ClockState::running || d.state == ClockState::paused ||
                           d.state == ClockState::waiting;
    d.canStart = d.state == ClockState::idle && !startTerminal;
    d.canPause = d.state == ClockState::running && !pauseTerminal;
    d.canResume = d.state == ClockState::paused && !pauseTerminal;
    d.canStop = inSession && !stopTerminal;
    d.canCancel = inSession;
    return d;
}

void ClockStore::updateDerived() {
    const Derived next = derive();
    // The new values are stored before any signal, so a slot that calls `canStart` or `state` gets
    // the current answer.
    const Derived previous = std::exchange(m_derived, next);
    if (previous.state != next.state)
        emit stateChanged();
    Derived a = previous, b = next;
    // Levels the states so that the comparison sees only the permissions. Removing the token, for
    // example, can change those while the state stays the same.
    a.state = b.state = ClockState::unknown;
    if (a != b)
        emit permissionsChanged();
}

bool ClockStore::canStart() const {
    return m_derived.canStart;
}
bool ClockStore::canPause() const {
    return m_derived.canPause;
}
bool ClockStore::canResume() const {
    return m_derived.canResume;
}
bool ClockStore::canStop() const {
    return m_derived.canStop;
}
bool ClockStore::canCancel() const {
    return m_derived.canCancel;
}

QVariant ClockStore::todayWorkedMinutesValue() const {
    // An invalid QVariant means not known, which differs from 0 minutes worked.
    return m_todayWorkedMinutes ? QVariant::fromValue(*m_todayWorkedMinutes) : QVariant();
}

void ClockStore::setPadConnected(bool connected) {
    if (m_padConnected == connected)
        return;
    m_padConnected = connected;
    emit padConnectedChanged();
}

void ClockStore::setNow(const QDateTime& now) {
    // Without a change nothing is emitted, which spares the views a needless update.
    if (m_now == now)
        return;
    m_now = now;
    emit nowChanged();
    emit timesChanged();
}

void ClockStore::setHasToken(bool hasToken) {
    if (m_hasToken == hasToken)
        return;
    m_hasToken = hasToken;
    emit hasTokenChanged();
    // Permissions depend on the token, so they are worked out again here; they follow in their own
    // signal, after `hasTokenChanged`.
    updateDerived();
}

void ClockStore::setErrorMessage(std::optional<QString> message) {
    // The same failure at every poll is announced once, not each time.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void ClockStore::setTodayWorkedMinutes(std::optional<qint64> minutes) {
    if (m_todayWorkedMinutes == minutes)
        return;
    m_todayWorkedMinutes = minutes;
    emit todayWorkedMinutesChanged();
}

void ClockStore::setUserName(std::optional<QString> name) {
    // The id goes with the name: both are read again for a new token.
    if (!name)
        m_userId.reset();
    // Comes after the id reset, so clearing the name drops the id even when there was no name to
    // clear.
    if (m_userName == name)
        return;
    m_userName = std::move(name);
    emit userNameChanged();
}
