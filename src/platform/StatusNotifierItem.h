#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

// Tiklo's tray item on the bus: an org.kde.StatusNotifierItem registered with the
// desktop's org.kde.StatusNotifierWatcher (KDE, XFCE, GNOME's AppIndicator
// extension, waybar). Setters signal the hosts only when a value really changed,
// so a running clock costs one label update a minute.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    // A watcher has taken the item (and will show it).
    Q_PROPERTY(bool registered READ isRegistered NOTIFY registeredChanged)
public:
    // Exports the item on `bus` under a name of its own and registers it with the
    // watcher, now and whenever a watcher appears again (a panel restart).
    StatusNotifierItem(const QDBusConnection& bus, const QString& id, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether a watcher owns its well-known name on `bus`.
    static bool watcherPresent(const QDBusConnection& bus);

    bool isRegistered() const;
    // The bus name the item is exported under.
    QString serviceName() const;

    // "Passive", "Active" or "NeedsAttention".
    void setStatus(const QString& status);
    void setTitle(const QString& title);
    // The icon: `name` in the icon theme (hosts that follow the symbolic-icon convention
    // draw a "-symbolic" one in the panel's text colour) and one image per size (22
    // and 44 px for 1× and 2× panels) for hosts that draw pixels only, or find no
    // such name. One NewIcon when either changed, none otherwise.
    void setIcon(const QString& name, const QList<QImage>& images);
    // The images alone, the name kept.
    void setIcon(const QList<QImage>& images);
    // The folder hosts look in for the icon's name before the desktop's theme (empty:
    // only there). A change reaches the hosts as NewIcon, as they read it with the icon.
    void setIconThemePath(const QString& path);
    void setToolTip(const QString& title, const QString& description);
    // The text shown beside the icon where the host shows one, and the widest
    // text it will take (so the item does not jump).
    void setLabel(const QString& label, const QString& guide);
    // The object path of the com.canonical.dbusmenu menu, on the same connection.
    void setMenu(const QString& objectPath);

    // How many change signals went to the hosts (NewIcon, NewToolTip, …) so far.
    quint64 signalsSent() const;
    // The last token a host gave with ProvideXdgActivationToken (empty if none), for
    // raising a window on Wayland after a click.
    QString lastActivationToken() const;

signals:
    void registeredChanged(bool registered);
    // A primary click. `at` is where the host asks for a window; null when it gave
    // 0, 0 (the pointer's position is meant then).
    void activated(QPoint at);
    void contextMenuRequested(QPoint at);
    void secondaryActivated(QPoint at);

private:
    void registerWithWatcher();
    void newIcon();

    class Adaptor;
    struct State;
    std::unique_ptr<State> d;
};
