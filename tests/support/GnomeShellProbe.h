#pragma once

// What a GNOME Shell session (scripts/gnome-shell-session.sh) shows, and input into
// it, for tests and the screenshot tools: windows and top-bar items from the session's
// test extension (tests/support/gnome-shell), screenshots from org.gnome.Shell.Screenshot
// (whose allow-list we join by owning org.gnome.Screenshot), keys and clicks through
// Mutter's org.gnome.Mutter.RemoteDesktop.

#include <QDBusConnection>
#include <QJsonDocument>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

struct ShellWindow {
    QString title;
    QString wmClass;
    QString clientType; // "x11" or "wayland"
    qint64 pid = 0;
    QRect frame;
    bool above = false;
    bool skipTaskbar = false;
    bool onAllWorkspaces = false;
    bool hasFocus = false;
    bool maximized = false;
    bool minimized = false;
    int stacking = 0;    // 0 is the bottom
    bool moving = false; // the shell moves it with the pointer
    int moves = 0;       // how many such moves the shell began
};

struct PanelItem {
    QString role; // the key in the top bar's status area ("appindicator-…" for tray items)
    QString kind;
    QString accessibleName;
    QStringList texts; // what its labels show
    QRect rect;
    bool visible = false;
    // For the AppIndicator extension's items: the StatusNotifierItem's values.
    QString id;
    QString title;
    QString label;
    QString status;
    QString busName;
};

struct ShellInfo {
    QString display; // Xwayland's
    QString waylandDisplay;
    QSize screen;
    int panelHeight = 0;
    bool overview = false;
    bool locked = false;
    QPoint pointer;
    uint modifiers = 0; // Clutter's mask: Shift is 1
};

class GnomeShellProbe {
public:
    // On a connection of its own to the session bus (the one the session script gives).
    GnomeShellProbe();
    ~GnomeShellProbe();
    GnomeShellProbe(const GnomeShellProbe&) = delete;
    GnomeShellProbe& operator=(const GnomeShellProbe&) = delete;

    // Whether the session's test extension answers.
    bool isRunning();
    QList<ShellWindow> windows();
    std::optional<ShellWindow> window(const QString& title);
    QList<PanelItem> panelItems();
    ShellInfo info();
    // The extension's answer as it came, for the command-line form.
    QJsonDocument query(const QString& method);

    // The whole screen as a PNG at `path`.
    bool screenshot(const QString& path);
    // An evdev key code (KEY_A is 30) pressed and released.
    bool key(uint evdevCode);
    bool keyDown(uint evdevCode, bool pressed);
    // The pointer moved to (x, y) in screen coordinates, then a left click there.
    bool moveTo(QPoint to);
    bool click(QPoint at);
    // The left button pressed or let go where the pointer is (a drag is moveTo between).
    bool button(bool pressed);

    // What the last call that failed said.
    QString lastError() const { return m_error; }

private:
    bool fail(const QString& what);
    bool ensureRemoteDesktop();
    bool callSession(const QString& member, const QVariantList& args);

    QString m_name;
    QDBusConnection m_bus;
    QString m_session;
    QString m_error;
};
