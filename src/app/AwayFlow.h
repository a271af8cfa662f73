#pragma once

#include "clock/ClockStore.h"
#include "dialogs/AwayQuestion.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class DialogHost;
class Notifications;
class UserDefaults;

// What happens when the user comes back to the desk: with the clock running, one
// question about the time away (keep it, end the session when they left, or count it
// as a break); with the clock idle, one reminder to clock in. Nothing is sent to the
// service that the user did not choose.
class AwayFlow : public QObject {
    Q_OBJECT
public:
    // What the flow borrows from the app.
    struct Hooks {
        // One clock flow at a time: false (and the open one raised) while another runs.
        std::function<bool()> beginFlow;
        std::function<void()> endFlow;
        // Project, category and note for a session ended with `workedSeconds` counted,
        // asked as the stop flow asks them; nothing when cancelled.
        std::function<QCoro::Task<std::optional<StopRequest>>(qint64 workedSeconds)> details;
        // Starts the clock as the menu's "Start" does.
        std::function<void()> start;
        // "Forgot to clock in" with `start` filled in, raised with `activationToken`.
        std::function<void(QDateTime start, QString activationToken)> backdateFrom;
    };

    static inline const QString reminderId = QStringLiteral("tiklo-clock-in");

    AwayFlow(ClockStore& store, DialogHost& dialogs, Notifications& notifications, Hooks hooks,
             QObject* parent = nullptr);

    // How long away counts, from the options: the question's length, or 15 minutes for
    // the reminder alone when the question is off. Zero when neither is on.
    std::chrono::minutes watchLength() const;

    // Away from `since`, back at `at` (any length; shorter periods are ignored).
    void back(const QDateTime& since, const QDateTime& at);
    // The user's desktop session began (Tiklo opened at login): the reminder when idle.
    void loggedIn();

    // The question now open, if any.
    AwayQuestion* openQuestion() const { return m_question; }

private:
    QCoro::Task<> ask(QDateTime from, QDateTime to, qint64 sessionStart, qint64 breaks);
    // Ends the session at `at` with the details asked; then a new one when `restart`.
    QCoro::Task<> endAt(QDateTime at, qint64 sessionStart, qint64 breaks, bool restart);
    QCoro::Task<> retryDiscard(qint64 sessionStart, QString reason);
    void remind(const QDateTime& since);
    void onStateChanged();
    void onAction(const QString& identifier, const QString& action, const QString& token);

    ClockStore& m_store;
    DialogHost& m_dialogs;
    Notifications& m_notifications;
    UserDefaults& m_defaults;
    Hooks m_hooks;
    QPointer<AwayQuestion> m_question;
    // The period the open question is about, kept here as the question may go first.
    QDateTime m_from, m_to;
    // When the clock was last seen going from a session to idle.
    QDateTime m_stoppedAt;
    ClockState m_lastState = ClockState::unknown;
    // The time the open reminder offers as the start.
    QDateTime m_reminderSince;
    // Opened at login before the clock's state was known.
    bool m_atLogin = false;
};
