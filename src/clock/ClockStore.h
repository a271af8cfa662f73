#pragma once

#include "clock/PendingPress.h"
#include "platform/TimeSource.h"
#include "service/Keychain.h"
#include "service/Records.h"
#include "service/Result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

class NetworkMonitor;
class PendingFile;
class PendingQuestions;
class SleepMonitor;
class TimebutlerClient;
class UserDefaults;

// How a stop was pressed: when, and whether its details could be asked.
struct StopPress {
    QDateTime at;                // invalid: now
    bool detailsMissing = false; // the form had no lists to offer
};

// Ending the session that started at `sessionStart` at an earlier `end`: a finished
// entry with its breaks and details, then the running session discarded, in that order.
struct SessionEnd {
    qint64 sessionStart = 0; // ms since 1970
    QDateTime end;
    qint64 pauseSeconds = 0;
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;
};

struct SessionEndResult {
    enum class Kind {
        ended,          // entry saved, session discarded
        entryFailed,    // nothing changed on the service
        discardFailed,  // the entry is saved; the session still runs there
        sessionChanged, // the service's session is not this one: nothing sent
    };
    Kind kind = Kind::entryFailed;
    std::optional<APIError> error;
    std::optional<ClockEntryResponse> entry;
};

// The single source of truth for the clock: the service's last status, the token,
// the busy flag, the error and notices, and the one-second clock every display
// counts up with. Lives on the main thread.
class ClockStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QDateTime fetchedAt READ fetchedAt NOTIFY fetchedAtChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY hasTokenChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY noticeIsErrorChanged)
    Q_PROPERTY(
        QVariant todayWorkedMinutes READ todayWorkedMinutesValue NOTIFY todayWorkedMinutesChanged)
    Q_PROPERTY(QString userName READ userNameText NOTIFY userNameChanged)
    Q_PROPERTY(bool padConnected READ padConnected WRITE setPadConnected NOTIFY padConnectedChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY permissionsChanged)
    Q_PROPERTY(bool canPause READ canPause NOTIFY permissionsChanged)
    Q_PROPERTY(bool canResume READ canResume NOTIFY permissionsChanged)
    Q_PROPERTY(bool canStop READ canStop NOTIFY permissionsChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY permissionsChanged)
    // Derived times, computed at every read; timesChanged follows the tick and
    // every new status.
    Q_PROPERTY(QDateTime startedAt READ startedAtValue NOTIFY timesChanged)
    Q_PROPERTY(QDateTime workStart READ workStartValue NOTIFY timesChanged)
    Q_PROPERTY(qint64 workSeconds READ workSeconds NOTIFY timesChanged)
    Q_PROPERTY(qint64 sessionWorkSeconds READ sessionWorkSeconds NOTIFY timesChanged)
    Q_PROPERTY(qint64 backdatedSeconds READ backdatedSeconds NOTIFY timesChanged)
    Q_PROPERTY(qint64 breakSeconds READ breakSeconds NOTIFY timesChanged)
    Q_PROPERTY(QVariant totalBreakSeconds READ totalBreakSecondsValue NOTIFY timesChanged)
    Q_PROPERTY(QVariant overtimeSeconds READ overtimeSecondsValue NOTIFY timesChanged)
    // What waits for the service: "" when nothing does.
    Q_PROPERTY(QString pendingNote READ pendingNote NOTIFY pendingChanged)

public:
    // What the store runs on; the defaults are the real ones.
    struct Services {
        QUrl serviceUrl;                   // the API root
        TimeSource* time = nullptr;        // the clock and timers
        UserDefaults* defaults = nullptr;  // the options
        Keychain keychain;                 // where the token is kept
        SleepMonitor* sleep = nullptr;     // wake signals; none means no wake refresh
        NetworkMonitor* network = nullptr; // the network coming back; none means retries only
        QString pendingPath;               // where presses wait for the service; "" keeps none
        static Services make(QUrl serviceUrl, TimeSource& time, UserDefaults& defaults,
                             Keychain keychain, SleepMonitor* sleep = nullptr);
        // The real ones, with the presses kept in the user's state folder.
        static Services standard(SleepMonitor* sleep, NetworkMonitor* network = nullptr);
    };

    static constexpr std::chrono::seconds tickInterval{1};
    static constexpr std::chrono::seconds pollInterval{60};
    static constexpr std::chrono::seconds wakeDelay{3};

    explicit ClockStore(Services services, QObject* parent = nullptr);
    ~ClockStore() override;

    // Reads the token, starts the tick, the poll and the wake watch, and starts the
    // first refresh (without waiting for it).
    QCoro::Task<> boot();
    // Fetches status, work summary and, while unknown, the user's name.
    QCoro::Task<> refresh();
    // What became of a token given to setToken; true when it is the one in use.
    struct TokenCheck {
        enum class Outcome {
            inUse,     // the service took it: stored (where the secret store can) and used
            empty,     // nothing left after trimming
            refused,   // the service said no (401, 403)
            unchecked, // no yes or no: the network, a time-out, a 5xx, another error
            dropped    // a newer setToken or a removeToken came first, or the app quits
        };
        Outcome outcome = Outcome::empty;
        // Why it is not in use, as a sentence to show; empty when in use or dropped.
        QString message;
        explicit operator bool() const { return outcome == Outcome::inUse; }
    };
    // Tries the trimmed token with the service (its profile) and stores and uses it only
    // once accepted; until then, and when it is not, the token in use and the stored
    // one stay as they are.
    QCoro::Task<TokenCheck> setToken(QString token);
    // Forgets the token and everything fetched with it.
    void removeToken();

    // Clock commands; each is dropped while another is in flight or without a token.
    QCoro::Task<> start();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    // Discards the running session.
    QCoro::Task<> cancel();
    // Nothing when the command did not run, failed or was kept for later.
    QCoro::Task<std::optional<StopResult>> stop(StopRequest request, StopPress press = {});

    // The status is read first; nothing is sent when that session no longer runs.
    QCoro::Task<std::optional<SessionEndResult>> endSession(SessionEnd request);
    // Throws away the session that started at `sessionStart` (ms since 1970), read
    // first like endSession: `ended` when it is gone, `discardFailed` with the error.
    QCoro::Task<std::optional<SessionEndResult>> discardSession(qint64 sessionStart);

    // Presses kept while the service couldn't be reached, oldest first.
    const QList<PendingPress>& pending() const { return m_pending; }
    // Where they are kept ("" when they aren't); what else waits for the service lives beside.
    const QString& pendingPath() const { return m_services.pendingPath; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    QString pendingNote() const;
    // Who answers what the store asks before sending a kept press; not owned.
    void setPendingQuestions(PendingQuestions* questions) { m_questions = questions; }
    // Tries to send what is kept now (the network is back, say).
    QCoro::Task<> sendPending();
    // Records an earlier, finished piece of work as its own entry.
    QCoro::Task<bool> addEntry(QDateTime from, QDateTime to, std::optional<qint64> projectId,
                               std::optional<qint64> categoryId, std::optional<QString> remarks);
    // Shows a notice for six seconds; a newer one replaces it.
    void flash(const QString& text, bool isError);

    static constexpr std::chrono::seconds noticeDuration{6};

    TimebutlerClient& client() const { return *m_client; }
    UserDefaults& defaults() const { return *m_services.defaults; }
    TimeSource& timeSource() const { return *m_services.time; }

    // Session timing, from status, fetchedAt and now (and the backdate options).
    std::optional<QDateTime> startedAt() const;
    std::optional<QDateTime> backdatedStart() const;
    std::optional<QDateTime> workStart() const;
    qint64 sessionWorkSeconds() const;
    qint64 backdatedSeconds() const;
    qint64 workSeconds() const;
    qint64 breakSeconds() const;
    std::optional<qint64> totalBreakSeconds() const;
    QDateTime startedAtValue() const { return startedAt().value_or(QDateTime()); }
    QDateTime workStartValue() const { return workStart().value_or(QDateTime()); }
    QVariant totalBreakSecondsValue() const;

    // The overtime limit in seconds; nothing when the reminder is off or the hours are not
    // positive.
    static std::optional<qint64> overtimeLimit(const UserDefaults& defaults);
    // Seconds beyond the limit while a session runs without errors.
    std::optional<qint64> overtimeSeconds() const;
    QVariant overtimeSecondsValue() const;

    const std::optional<ClockStatus>& status() const { return m_status; }
    bool hasStatus() const { return m_status.has_value(); }
    ClockState state() const;
    QString stateName() const { return rawValue(state()); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    QDateTime now() const { return m_now; }
    bool hasToken() const { return m_hasToken; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const std::optional<QString>& notice() const { return m_notice; }
    QString noticeText() const { return m_notice.value_or(QString()); }
    bool noticeIsError() const { return m_noticeIsError; }
    std::optional<qint64> todayWorkedMinutes() const { return m_todayWorkedMinutes; }
    QVariant todayWorkedMinutesValue() const;
    const std::optional<QString>& userName() const { return m_userName; }
    QString userNameText() const { return m_userName.value_or(QString()); }
    bool padConnected() const { return m_padConnected; }
    void setPadConnected(bool connected);

    bool canStart() const;
    bool canPause() const;
    bool canResume() const;
    bool canStop() const;
    bool canCancel() const;

signals:
    void statusChanged();
    void stateChanged();
    void fetchedAtChanged();
    void nowChanged();
    void hasTokenChanged();
    void isBusyChanged();
    void errorMessageChanged();
    void noticeChanged();
    void noticeIsErrorChanged();
    void todayWorkedMinutesChanged();
    void userNameChanged();
    void padConnectedChanged();
    void permissionsChanged();
    void timesChanged();
    void pendingChanged();

private:
    struct Derived {
        ClockState state = ClockState::unknown;
        bool canStart = false, canPause = false, canResume = false, canStop = false,
             canCancel = false;
        bool operator==(const Derived&) const = default;
    };

    Derived derive() const;
    // Re-reads state and permissions and tells observers what changed.
    void updateDerived();

    // Takes a status the service sent; what shows is it, or what waits on top of it.
    void apply(const ClockStatus& status);
    // A command's answer: newer than any status still on its way.
    void applyAnswer(const ClockStatus& status);
    void show(const ClockStatus& status);
    std::optional<ClockStatus> pendingStatus() const;
    ClockState serviceState() const;

    // Kept presses.
    static PendingPress pressOf(PendingPress::Kind kind, const QDateTime& at,
                                std::optional<QString> account);
    void loadPending();
    void keepPress(PendingPress press);
    void setPending(QList<PendingPress> presses);
    void scheduleRetry();
    enum class Sent { done, keep, hold };
    QCoro::Task<Sent> sendPress(PendingPress press);
    QCoro::Task<Sent> sendStart(PendingPress press);
    QCoro::Task<Sent> sendStop(PendingPress press);
    QCoro::Task<Sent> sendEntry(PendingPress press);
    QCoro::Task<Sent> sendDiscard(PendingPress press);
    // Replaces the first kept press (the one being sent) and keeps the list on disk.
    void replaceFirst(std::optional<PendingPress> press);
    QCoro::Task<SessionEndResult> sendSessionEnd(SessionEnd request);
    // The session that started at `sessionStart`, read first: ended with `withEntry`
    // (the entry, then the discard) or, without, only discarded.
    QCoro::Task<std::optional<SessionEndResult>> endOwnSession(qint64 sessionStart,
                                                               std::optional<SessionEnd> withEntry);
    // The running session thrown away, and nothing else.
    QCoro::Task<SessionEndResult> discardRunning();
    qint64 breaksAt(const QDateTime& at) const;
    void learnBreaks(const ClockStatus& status);
    void onWake();
    enum class Command { start, pause, resume, cancel };
    // A simple command: sends, takes the answer over, recovers on failure.
    QCoro::Task<> runCommand(Command command);
    QCoro::Task<Result<ClockStatus>> sendCommand(Command command);
    QCoro::Task<> recover(APIError error);
    void setBusy(bool busy);
    // Whole seconds since the status was taken over, when at least one.
    qint64 elapsedSeconds() const;

    void setNow(const QDateTime& now);
    void setHasToken(bool hasToken);
    void setErrorMessage(std::optional<QString> message);
    void setTodayWorkedMinutes(std::optional<qint64> minutes);
    void setUserName(std::optional<QString> name);
    void clearStatus();

    Services m_services;
    TimebutlerClient* m_client;

    std::optional<ClockStatus> m_status;        // what shows
    std::optional<ClockStatus> m_serviceStatus; // what the service last said
    std::optional<QString> m_userId;            // the profile's id, once known
    quint64 m_commandAnswers = 0;               // counts commands' answers taken over
    QDateTime m_fetchedAt;
    QDateTime m_now;
    bool m_hasToken = false;
    // Counts token changes, so an answer for an earlier token is dropped.
    quint64 m_tokenGeneration = 0;
    // Counts setToken calls, so only the newest one's check can take effect.
    quint64 m_tokenAttempt = 0;
    bool m_isBusy = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_notice;
    bool m_noticeIsError = false;
    std::optional<qint64> m_todayWorkedMinutes;
    std::optional<QString> m_userName;
    bool m_padConnected = false;
    Derived m_derived;

    // What is known about how the service counts breaks.
    struct BreakTotal {
        qint64 session;
        qint64 seconds;
    };
    struct PausedSample {
        qint64 pause;
        qint64 accumulated;
        QDateTime at;
    };
    std::optional<BreakTotal> m_breaksBeforePause;
    std::optional<bool> m_accumulatedIncludesOngoing;
    std::optional<PausedSample> m_lastPausedSample;
    std::unique_ptr<TimeSource::Timer> m_noticeTimer;

    std::unique_ptr<TimeSource::Timer> m_tickTimer;
    std::unique_ptr<TimeSource::Timer> m_pollTimer;
    std::unique_ptr<TimeSource::Timer> m_wakeRefresh;

    std::unique_ptr<PendingFile> m_pendingFile;
    QList<PendingPress> m_pending;
    PendingQuestions* m_questions = nullptr;
    bool m_sendingPending = false;
    int m_retryStep = 0;
    std::unique_ptr<TimeSource::Timer> m_retryTimer;
    // Presses of another day asked about and left unanswered: not asked again this run.
    QList<PendingPress> m_held;
};
