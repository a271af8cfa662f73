#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <optional>
#include <utility>

// Plays what a panel does with one tray item and its menu, over the bus only: reads
// the item's properties (decoding the images as a host does), counts the signals
// the item and its menu send, clicks, and drives the com.canonical.dbusmenu menu.
// Every call waits on the event loop, so an item in this same process answers it.
class TrayHost : public QObject {
    Q_OBJECT
public:
    // event() below sends a menu event; QObject's own stays reachable.
    using QObject::event;
    struct ToolTip {
        QString iconName;
        QList<QImage> images;
        QString title;
        QString description;
    };
    struct MenuNode {
        int id = -1;
        QVariantMap properties;
        QList<MenuNode> children;
    };
    struct Layout {
        uint revision = 0;
        MenuNode root;
    };
    // One entry of EventGroup.
    struct MenuEvent {
        int id = 0;
        QString eventId;
        QVariant data;
        uint timestamp = 0;
    };

    // Talks to `service` (a unique or well-known bus name) over a new connection to
    // the session bus, as another process would.
    explicit TrayHost(const QString& service, const QString& menuPath = QString());
    // Talks over `bus`.
    TrayHost(const QDBusConnection& bus, const QString& service,
             const QString& menuPath = QString());
    ~TrayHost() override;

    QDBusConnection bus() const { return m_bus; }
    QString service() const { return m_service; }

    // A method call to the service; the answer (or error) once it came.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {});
    // The name of the last error answer; empty after a good one.
    QString lastError() const { return m_lastError; }
    // A round trip through the item's (or the menu's) event loop: when it returns,
    // every signal sent and every action queued before has been handled.
    void sync();
    // Takes a host name and registers it with the watcher, as panels do.
    bool registerWithWatcher();

    // The item.
    QVariantMap itemProperties(); // GetAll; images and tool tip stay undecoded
    std::optional<QVariant> itemProperty(const QString& name);
    QList<QImage> iconPixmap();
    std::optional<ToolTip> toolTip();
    QDBusMessage activate(int x, int y);
    QDBusMessage secondaryActivate(int x, int y);
    QDBusMessage contextMenu(int x, int y);
    // a(iiay) as hosts read it: ARGB32, alpha byte first. Malformed entries are skipped.
    static QList<QImage> images(const QVariant& pixmaps);
    static std::optional<ToolTip> toToolTip(const QVariant& value);

    // Signals heard from the item and the menu, by member name.
    int signalCount(const QString& name) const { return m_counts.value(name); }
    QVariantList lastArguments(const QString& name) const { return m_lastArgs.value(name); }

    // The menu.
    void setMenuPath(const QString& path);
    QString menuPath() const { return m_menuPath; }
    std::optional<bool> aboutToShow(int id = 0);
    std::optional<Layout> layout(int parentId = 0, int depth = -1, const QStringList& names = {});
    QDBusMessage event(int id, const QString& eventId = QStringLiteral("clicked"),
                       const QVariant& data = QVariant(0), uint timestamp = 0);
    std::optional<QList<int>> eventGroup(const QList<MenuEvent>& events);
    // AboutToShowGroup: updates needed and id errors.
    std::optional<std::pair<QList<int>, QList<int>>> aboutToShowGroup(const QList<int>& ids);
    std::optional<QList<std::pair<int, QVariantMap>>>
    groupProperties(const QList<int>& ids, const QStringList& names = {});
    std::optional<QVariant> menuProperty(int id, const QString& name);
    QVariantMap menuInterfaceProperties(); // GetAll of com.canonical.dbusmenu

private slots:
    void onSignal(const QDBusMessage& message);

private:
    void listen(const QString& path, const QString& interface, const QStringList& names);

    QDBusConnection m_bus;
    QString m_ownConnection;
    QString m_service;
    QString m_menuPath;
    QString m_hostName;
    QString m_lastError;
    QHash<QString, int> m_counts;
    QHash<QString, QVariantList> m_lastArgs;
};

Q_DECLARE_METATYPE(TrayHost::MenuEvent)
