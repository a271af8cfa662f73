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

class PortalShortcuts;
class X11KeyGrab;

// System-wide keys without modifiers, whichever window is in front: the KD-7 pad's
// three keys, which reach the computer as the keyboard keys F17, F18 and F19. On X11
// the keys are grabbed on the root window; on Wayland the desktop portal's global
// shortcuts stand in where the desktop offers them (the desktop may let the user
// confirm or change the keys). Elsewhere nothing is grabbed and `problem` says why.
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
    Q_PROPERTY(Mechanism mechanism READ mechanism CONSTANT)
public:
    // The keys by name; on X11 they are the key codes 195, 196 and 197 (the kernel's
    // KEY_F17..KEY_F19 plus 8), grabbed by code because the usual keymaps give F19 no
    // symbol.
    enum class Key { F17, F18, F19 };
    Q_ENUM(Key)
    enum class Mechanism {
        None,    // neither X11 nor Wayland (offscreen)
        X11Grab, // grabs on the X root window
        Portal,  // the desktop portal's global shortcuts
    };
    Q_ENUM(Mechanism)
    enum class Problem {
        None,
        Taken,            // another program holds one of the keys (X11)
        NoDesktopSupport, // no way to hear keys system-wide here
        Refused,          // the X server, the desktop or the user declined them
    };
    Q_ENUM(Problem)

    // The instance the application uses, made on first use and kept while the
    // application lives.
    static HotKeys& shared();
    // Chooses by the platform: X11 grabs on Qt's connection, the portal on the session
    // bus under Wayland, else none.
    explicit HotKeys(QObject* parent = nullptr);
    // Through the portal on `portalBus`, whatever the platform.
    explicit HotKeys(const QDBusConnection& portalBus, QObject* parent = nullptr);
    ~HotKeys() override;

    // Registers `key` without modifiers and stores `action` under `id`, replacing an
    // earlier action of that id (and an earlier registration of that key). Where the
    // desktop lists shortcuts, `description` names this one (default "Tiklo F17").
    // Through the portal, the keys registered in one pass of the event loop are bound
    // together in one session once control returns to it.
    void registerKey(Key key, quint32 id, std::function<void()> action,
                     const QString& description = {});
    // Lets go of every key and forgets every action.
    void unregisterAll();

    Mechanism mechanism() const { return m_mechanism; }
    QStringList activeKeys() const { return m_active; }
    QStringList unavailableKeys() const { return m_unavailable; }
    bool isActive(Key key) const;
    Problem problem() const { return m_problem; }
    QString problemText() const { return m_problemText; }

    static QString keyName(Key key);
    static std::uint8_t x11Keycode(Key key);

signals:
    void keysChanged();

private:
    enum class Status { Pending, Active, Unavailable };
    struct Entry {
        Key key;
        quint32 id;
        QString description;
        Status status;
        Problem problem = Problem::None;
    };

    void usePortal(const QDBusConnection& bus);
    void grabX11(Entry& entry);
    void bindPortal();
    void portalChanged();
    void pressed(Key key);
    void report(Key key, const char* what);
    void update();

    Mechanism m_mechanism = Mechanism::None;
    X11KeyGrab* m_x11 = nullptr;
    PortalShortcuts* m_portal = nullptr;
    QList<Entry> m_entries;
    QHash<quint32, std::function<void()>> m_actions;
    bool m_bindQueued = false;

    QStringList m_active;
    QStringList m_unavailable;
    Problem m_problem = Problem::None;
    QString m_problemText;
    // What went to standard error already, so switching the keys off and on is quiet.
    std::array<bool, 3> m_reportedKey{};
    bool m_reportedDesktop = false;
};
