#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts),
// the only way to hear keys system-wide on Wayland. One session holds the shortcuts;
// the desktop may show the user a dialog to confirm them or choose other keys, so the
// answer can take long: nothing here waits for it, every call is asynchronous.
//
// Only signals from the portal's owner count, and an activation only when it names
// our session and a shortcut the portal bound.
class PortalShortcuts : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    struct Shortcut {
        QString id; // letters, digits, '_' and '-'
        QString description;
        QString preferredTrigger; // a key name as the desktop reads it, "F17"
    };

    enum class State {
        Idle,        // nothing asked for
        Pending,     // waiting for the portal or for the user's answer in its dialog
        Bound,       // the session holds the shortcuts in `boundIds`
        Unavailable, // no portal, or one without global shortcuts
        Refused,     // the desktop or the user declined, or the desktop ended the session
    };
    Q_ENUM(State)

    // Talks to the portal on `bus` (the session bus; a private one in tests).
    explicit PortalShortcuts(const QDBusConnection& bus, QObject* parent = nullptr);
    // Closes the session.
    ~PortalShortcuts() override;

    // Opens a new session and binds `shortcuts` in it; an earlier session is closed
    // first. An empty list only closes.
    void bind(const QList<Shortcut>& shortcuts);
    // Closes the session (or abandons the one being opened) and forgets the shortcuts.
    void close();

    State state() const { return m_state; }
    // Why the state is Unavailable or Refused, in a few words; empty otherwise.
    QString problem() const { return m_problem; }
    // The shortcuts the portal confirmed, by id.
    QStringList boundIds() const { return m_bound; }
    // The session's object path while one is open.
    QString sessionHandle() const { return m_session; }

signals:
    void stateChanged(PortalShortcuts::State state);
    // A bound shortcut was pressed.
    void activated(const QString& id);

private slots:
    // QtDBus hands signals to string-named slots only.
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    enum class Step { None, Version, CreatingSession, Binding, Done };

    void askVersion();
    void createSession();
    void bindShortcuts();
    void awaitResponse(const QString& requestPath);
    void stopAwaiting();
    void listenToSession(bool on);
    void finish(State state, const QString& problem);
    void reset();
    void setState(State state);
    QString requestPath(const QString& token) const;
    QString sessionPath(const QString& token) const;

    QDBusConnection m_bus;
    QList<Shortcut> m_wanted;
    State m_state = State::Idle;
    Step m_step = Step::None;
    QString m_problem;
    QStringList m_bound;
    // Answers of an abandoned round are dropped by this count.
    quint64 m_round = 0;
    QString m_request;        // the request whose Response is awaited
    QString m_pendingSession; // where the session being opened will live
    QString m_session;
    bool m_listening = false;
};
