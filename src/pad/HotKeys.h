#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class GnomeShortcuts;
class PortalShortcuts;
class X11KeyGrab;

// System-wide keys without modifiers, whichever window is in front: the KD-7 pad's
// three keys, which reach the computer as the keyboard keys F17, F18 and F19. In an
// X11 session the keys are grabbed on the root window; in a Wayland session (Qt on
// Wayland or on Xwayland, where grabs only work while one of our windows has the
// focus) the desktop portal's global shortcuts stand in where the desktop offers them
// (the desktop may let the user confirm or change the keys). On GNOME without them,
// the keys become GNOME custom shortcuts that run `tiklo --action`, added only once
// the user asked for them (`allowDesktopShortcuts`) or kept where an earlier run
// added them. Elsewhere nothing is grabbed and `problem` says why.
//
// A press runs the action stored under the key's id on the main thread, queued, once
// per physical press; a key held with Shift, Ctrl, Alt or Super does nothing. A key
// another program holds is reported once on standard error and the others still work.
class HotKeys : public QObject {
    Q_OBJECT
    // Keys that react now, and keys registered that do not ("F17", "F18", "F19").
    Q_PROPERTY(QStringList activeKeys READ activeKeys NOTIFY keysChanged)
    Q_PROPERTY(QStringList unavailableKeys READ unavailableKeys NOTIFY keysChanged)
    Q_PROPERTY(Problem problem READ problem NOTIFY keysChanged)
    // The problem in a short English sentence for the settings; empty without one.
    Q_PROPERTY(QString problemText READ problemText NOTIFY keysChanged)
    // Where the keys went, for the settings while nothing is wrong; empty otherwise.
    Q_PROPERTY(QString note READ note NOTIFY keysChanged)
    // A Wayland session starts with the portal and may turn to GNOME's shortcuts.
    Q_PROPERTY(Mechanism mechanism READ mechanism NOTIFY keysChanged)
public:
    // The keys by name; on X11 they are the key codes 195, 196 and 197 (the kernel's
    // KEY_F17..KEY_F19 plus 8), grabbed by code because the usual keymaps give F19 no
    // symbol.
    enum class Key { F17, F18, F19 };
    Q_ENUM(Key)
    enum class Mechanism {
        None,           // neither X11 nor Wayland (offscreen)
        X11Grab,        // grabs on the X root window
        Portal,         // the desktop portal's global shortcuts
        GnomeShortcuts, // GNOME custom shortcuts running `tiklo --action`
    };
    Q_ENUM(Mechanism)
    enum class Problem {
        None,
        Taken,            // another program holds one of the keys (X11)
        NoDesktopSupport, // no way to hear keys system-wide here
        Refused,          // the X server, the desktop or the user declined them
        NotAdded,         // GNOME's shortcuts wait for the user's word
    };
    Q_ENUM(Problem)

    // What the choice depends on, read from the process by `current`.
    struct Session {
        bool x11 = false;       // Qt runs on an X server (also Xwayland)
        bool qtWayland = false; // Qt runs on Wayland
        QString waylandDisplay; // WAYLAND_DISPLAY
        QString sessionType;    // XDG_SESSION_TYPE
        QString currentDesktop; // XDG_CURRENT_DESKTOP, like "ubuntu:GNOME"
        static Session current();
        bool isWayland() const;
        bool isGnome() const;
    };
    // Everything the keys need from outside, so a test can give its own.
    struct Setup {
        Session session;
        QDBusConnection portalBus = QDBusConnection::sessionBus();
        QString appId;           // names our GNOME shortcuts
        QString program;         // what they run
        QString schemaDirectory; // compiled GSettings schemas; empty: the system's
        static Setup current();
    };
    // The mechanism for `session`, where the portal does or does not offer global
    // shortcuts.
    static Mechanism choose(const Session& session, bool portalHasShortcuts);

    // The instance the application uses, made on first use and kept while the
    // application lives.
    static HotKeys& shared();
    // Chooses by this process's session (`Setup::current`).
    explicit HotKeys(QObject* parent = nullptr);
    // Chooses by `setup.session`: X11 grabs on Qt's connection in an X11 session, else
    // the portal on `setup.portalBus` in a Wayland one, turning to GNOME's shortcuts
    // where `choose` says so once the portal turns out to offer none; else none.
    explicit HotKeys(const Setup& setup, QObject* parent = nullptr);
    // Through the portal on `portalBus`, whatever the platform, never GNOME's shortcuts.
    explicit HotKeys(const QDBusConnection& portalBus, QObject* parent = nullptr);
    ~HotKeys() override;

    // Registers `key` without modifiers and stores `action` under `id`, replacing an
    // earlier action of that id (and an earlier registration of that key). Where the
    // desktop lists shortcuts, `description` names this one (default "Tiklo F17").
    // Through the portal, the keys registered in one pass of the event loop are bound
    // together in one session once control returns to it. Where the desktop runs a
    // command instead (GNOME's shortcuts), the key runs `tiklo --action <actionName>`;
    // a key without one stays unavailable there.
    void registerKey(Key key, quint32 id, std::function<void()> action,
                     const QString& description = {}, const QString& actionName = {});
    // Lets go of every key and forgets every action; GNOME shortcuts of ours are removed.
    void unregisterAll();
    // The user's word that the keys may go into the desktop's own shortcuts (turning
    // them on in the settings): GNOME's get them now, and at every registration after.
    void allowDesktopShortcuts();

    Mechanism mechanism() const { return m_mechanism; }
    QStringList activeKeys() const { return m_active; }
    QStringList unavailableKeys() const { return m_unavailable; }
    bool isActive(Key key) const;
    Problem problem() const { return m_problem; }
    QString problemText() const { return m_problemText; }
    QString note() const { return m_note; }

    static QString keyName(Key key);
    static std::uint8_t x11Keycode(Key key);
    // The key as GNOME's shortcuts name it: its key code ("0xc3"), which mutter matches
    // whatever the keymap makes of it (the usual ones give F19 no symbol).
    static QString gnomeBinding(Key key);

signals:
    void keysChanged();

private:
    enum class Status { Pending, Active, Unavailable };
    struct Entry {
        Key key;
        quint32 id;
        QString description;
        QString actionName;
        Status status;
        Problem problem = Problem::None;
    };

    void usePortal(const QDBusConnection& bus);
    void useX11();
    void useGnome();
    void grabX11(Entry& entry);
    void queueBind();
    void bind();
    void bindPortal();
    void bindGnome();
    void portalChanged();
    void reportDesktop(const QString& problem);
    void pressed(Key key);
    void report(Key key, const char* what);
    void update();

    Mechanism m_mechanism = Mechanism::None;
    X11KeyGrab* m_x11 = nullptr;
    PortalShortcuts* m_portal = nullptr;
    std::unique_ptr<GnomeShortcuts> m_gnome;
    // Whether the portal's lack of global shortcuts turns us to GNOME's.
    bool m_gnomeFallback = false;
    QString m_appId;
    QString m_program;
    QString m_schemaDirectory;
    bool m_desktopAllowed = false;
    bool m_gnomeRemove = false;
    QString m_removeProblem;
    QList<Entry> m_entries;
    QHash<quint32, std::function<void()>> m_actions;
    bool m_bindQueued = false;

    QStringList m_active;
    QStringList m_unavailable;
    Problem m_problem = Problem::None;
    QString m_problemText;
    QString m_note;
    Mechanism m_shownMechanism = Mechanism::None;
    // What went to standard error already, so switching the keys off and on is quiet.
    std::array<bool, 3> m_reportedKey{};
    bool m_reportedDesktop = false;
};
