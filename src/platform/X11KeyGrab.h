#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <array>
#include <cstdint>

// Keys grabbed on the X root window through Qt's own connection, so a press reaches
// us whichever window has the focus. A key is grabbed without modifiers, in every
// combination of the lock modifiers (Caps, Num and Scroll Lock, as the server's
// modifier map places them), because a grab matches the modifier state exactly and a
// lit Num Lock would otherwise hide the key. A press with any other modifier held
// (Shift, Control, Alt, Super) does nothing.
//
// `pressed` comes once per physical press: a key held down repeats, as release/press
// pairs stamped with the same server time (what Qt's connection gets) or, where a
// client asked for detectable auto-repeat, as presses without releases; both are
// dropped.
class X11KeyGrab : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Result {
        Grabbed,
        Taken,  // another client holds a grab on the key
        Failed, // not on X11, or the server refused the key code
    };
    Q_ENUM(Result)

    // Installs the event filter on the application when it runs on X11.
    explicit X11KeyGrab(QObject* parent = nullptr);
    // Lets go of every grab.
    ~X11KeyGrab() override;

    // Whether the application runs on X11 (else every grab fails).
    bool isAvailable() const { return m_installed; }
    // Grabs `keycode` in every lock combination; on a refusal no combination is kept,
    // so the key never works with Num Lock off but not on.
    Result grab(std::uint8_t keycode);
    // Releases every grab; returns once the server has done so.
    void ungrabAll();
    QList<std::uint8_t> grabbedKeys() const;
    // The modifier bits counted as locks in the grabs (Lock, and where Num Lock and
    // Scroll Lock sit in the modifier map).
    std::uint16_t lockMask() const { return m_lockMask; }

    // How many of these filters are installed in the process now.
    static int installedFilters();

    // Qt's xcb events; public so a test can hand it crafted ones with chosen times.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A grabbed key went down, modifiers other than the locks not held.
    void pressed(std::uint8_t keycode);

private:
    struct KeyState {
        bool grabbed = false;
        bool down = false;
        bool released = false;
        std::uint32_t releasedAt = 0;
    };
    void readLockMask();

    bool m_installed = false;
    std::uint32_t m_root = 0;
    std::uint16_t m_lockMask = 0;
    // Every subset of the lock bits, 0 first; fixed while any key is grabbed.
    QList<std::uint16_t> m_combinations;
    std::array<KeyState, 256> m_keys{};
};
