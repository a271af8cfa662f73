#pragma once

#include "menubar/StatusMenu.h"

#include <QColor>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class ClockStore;
class DBusMenuExporter;
struct DBusMenuItem;
class QMenu;
class QSystemTrayIcon;
class StatusNotifierItem;
class TrayColours;
class TrayMenu;
class UserDefaults;

// Tiklo's tray item: the symbol with the running time, the tooltip, and the menu
// rebuilt from the clock's state at every opening. Where a StatusNotifierWatcher
// runs the item is our own StatusNotifierItem with its menu as plain items over
// dbusmenu, and a left click opens the Qt-drawn menu with the custom rows; without
// one, a QSystemTrayIcon (XEmbed) stands in. It holds no clock logic: it reads the
// store and hands every command to `actions`.
class StatusItemController : public QObject {
    Q_OBJECT
    // The symbol's logical name, the text beside it and the tooltip, as shown now.
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY toolTipChanged)
    // Where the item is shown: "status-notifier", "xembed" or "none".
    Q_PROPERTY(QString tray READ tray NOTIFY trayChanged)
public:
    StatusItemController(ClockStore& store, UserDefaults& defaults, StatusMenuActions actions,
                         const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Brings symbol, title and tooltip up to date; the tray hears only of what
    // changed. Runs on every change of the store and after the options changed.
    // The plain menu is rebuilt only when what it shows may have changed.
    void refreshButton();

    // The menu for the state now (what either menu shows at its next opening).
    MenuContent buildMenu();
    // Opens the Qt-drawn menu at `at` (at the pointer when null).
    void openMenu(QPoint at);

    QString symbol() const { return m_lastSymbol; }
    QString title() const { return m_lastTitle; }
    QString toolTip() const { return m_lastToolTip; }
    QString tray() const;

    StatusNotifierItem* statusNotifierItem() const { return m_item; }
    DBusMenuExporter* dbusMenu() const { return m_dbusMenu; }
    TrayMenu* trayMenu() const { return m_menu; }
    QSystemTrayIcon* fallbackIcon() const { return m_fallback; }
    // The colour the symbol's images are drawn in now: the tray manager's foreground,
    // else the text colour of the panel's appearance.
    QColor symbolColour() const;

    static constexpr const char* menuPath = "/MenuBar";

signals:
    void symbolChanged();
    void titleChanged();
    void toolTipChanged();
    void trayChanged();

private:
    // Our own item once a watcher took it; the XEmbed icon otherwise.
    void chooseTray();
    void showFallback();
    void applyIcon();
    // Every opening of a menu also asks the service for the state.
    void menuOpening();

    // What the plain menu shows and the appearance its icons are drawn in.
    struct PlainMenuKey {
        MenuShown shown;
        Wemba::Appearance appearance = Wemba::Appearance::Light;
        bool operator==(const PlainMenuKey&) const = default;
    };
    PlainMenuKey plainMenuKey(const MenuHeader& header) const;
    QList<DBusMenuItem> buildPlainMenu();

    ClockStore& m_store;
    UserDefaults& m_defaults;
    StatusMenuActions m_actions;
    StatusNotifierItem* m_item = nullptr;
    DBusMenuExporter* m_dbusMenu = nullptr;
    TrayMenu* m_menu = nullptr;
    QSystemTrayIcon* m_fallback = nullptr;
    TrayColours* m_trayColours = nullptr;
    std::unique_ptr<QMenu> m_fallbackMenu;
    QString m_lastSymbol;
    QString m_lastTitle;
    QString m_lastToolTip;
    QString m_lastDetail;
    // What the dbusmenu's items were last built from, whoever asked for the build.
    std::optional<PlainMenuKey> m_plainMenuBuiltFrom;
    bool m_saidNoTray = false;
};
