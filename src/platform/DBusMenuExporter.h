#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// One plain item of an exported menu. Hosts can show no custom rows, so every
// row of the tray's menu becomes items like these.
struct DBusMenuItem {
    // Names the item across rebuilds; its id on the bus follows the key, so an id
    // a host holds keeps pointing at the same item.
    QString key;
    QString label;
    bool separator = false;
    bool enabled = true;
    bool checkable = false; // "toggle-type" "checkmark"
    bool checked = false;
    QByteArray iconPng; // "icon-data"; empty for none
    std::function<void()> action;
};

// Exports a flat menu as com.canonical.dbusmenu at `objectPath`. The menu is built
// by `build` when a host opens it (AboutToShow of the root) and when the owner says
// it may have changed (`refresh`); hosts hear LayoutUpdated / ItemsPropertiesUpdated
// only when what they would show changed. An item's action runs after the click's
// handling, queued on the event loop, once per click.
class DBusMenuExporter : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<QList<DBusMenuItem>()>;

    DBusMenuExporter(const QDBusConnection& bus, const QString& objectPath, Builder build,
                     QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    QString objectPath() const;
    // Rebuilds now; tells the hosts when the result differs from what they have.
    void refresh();
    // The items the hosts see now.
    QList<DBusMenuItem> items() const;
    quint32 revision() const;
    // How many signals went to the hosts so far.
    quint64 signalsSent() const;
    // How many times `build` ran so far.
    quint64 builds() const;

signals:
    // A host opened the menu (AboutToShow of the root), after the rebuild.
    void aboutToShow();

private:
    void ensureBuilt();
    // True when what the hosts would show changed (and they were told).
    bool rebuild();
    void handleEvent(int id, const QString& eventId);

    class Adaptor;
    struct State;
    std::unique_ptr<State> d;
};
