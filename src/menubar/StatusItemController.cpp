#include "menubar/StatusItemController.h"

#include "clock/ClockStore.h"
#include "design/WembaAppearance.h"
#include "menubar/ClosureMenuItem.h"
#include "menubar/PlainMenu.h"
#include "menubar/TrayMenu.h"
#include "menubar/TraySymbols.h"
#include "platform/DBusMenuExporter.h"
#include "platform/StatusNotifierItem.h"
#include "platform/TrayColours.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {

// The widest text the label may grow to at the same number of digits, so hosts
// that reserve room for it do not jump every minute.
QString labelGuide(const QString& label) {
    QString guide = label;
    for (QChar& c : guide) {
        if (c.isDigit())
            c = u'0';
    }
    return guide;
}

} // namespace

StatusItemController::StatusItemController(ClockStore& store, UserDefaults& defaults,
                                           StatusMenuActions actions, const QDBusConnection& bus,
                                           QObject* parent)
    : QObject(parent), m_store(store), m_defaults(defaults), m_actions(std::move(actions)) {
    m_menu = new TrayMenu([this] { return buildMenu(); }, this);
    connect(m_menu, &TrayMenu::aboutToShow, this, &StatusItemController::menuOpening);

    if (bus.isConnected()) {
        m_dbusMenu = new DBusMenuExporter(
            bus, QString::fromLatin1(menuPath), [this] { return buildPlainMenu(); }, this);
        connect(m_dbusMenu, &DBusMenuExporter::aboutToShow, this,
                &StatusItemController::menuOpening);

        m_item = new StatusNotifierItem(bus, QStringLiteral("tiklo"), this);
        m_item->setTitle(QStringLiteral("Tiklo"));
        m_item->setStatus(QStringLiteral("Active"));
        m_item->setMenu(QString::fromLatin1(menuPath));
        m_item->setIconThemePath(
            TraySymbols::iconThemePath(QCoreApplication::applicationDirPath()));
        connect(m_item, &StatusNotifierItem::activated, this, &StatusItemController::openMenu);
        // A host without a menu of its own asks for one here.
        connect(m_item, &StatusNotifierItem::contextMenuRequested, this,
                &StatusItemController::openMenu);
        connect(m_item, &StatusNotifierItem::registeredChanged, this,
                &StatusItemController::chooseTray);
    }

    // Every change of the store may change what the tray shows; refreshButton
    // compares, so a tick that changes nothing visible sends nothing.
    for (auto changed :
         {&ClockStore::stateChanged, &ClockStore::hasTokenChanged, &ClockStore::errorMessageChanged,
          &ClockStore::timesChanged, &ClockStore::todayWorkedMinutesChanged,
          &ClockStore::padConnectedChanged, &ClockStore::permissionsChanged,
          &ClockStore::isBusyChanged, &ClockStore::pendingChanged})
        connect(&m_store, changed, this, &StatusItemController::refreshButton);
    connect(&WembaAppearance::instance(), &WembaAppearance::appearanceChanged, this,
            &StatusItemController::applyIcon);
    // A panel's colours reach no one else: only an XEmbed tray (XFCE's status tray is
    // one too) says its text colour, on its manager window.
    m_trayColours = new TrayColours(this);
    connect(m_trayColours, &TrayColours::foregroundChanged, this, &StatusItemController::applyIcon);

    refreshButton();
    // Without a watcher now, the XEmbed icon stands in until one takes our item.
    if (!m_item || !StatusNotifierItem::watcherPresent(bus))
        chooseTray();
}

StatusItemController::~StatusItemController() = default;

QString StatusItemController::tray() const {
    if (m_item && m_item->isRegistered())
        return QStringLiteral("status-notifier");
    if (m_fallback && QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral("xembed");
    return QStringLiteral("none");
}

void StatusItemController::chooseTray() {
    if (m_item && m_item->isRegistered()) {
        if (m_fallback) {
            m_fallback->hide();
            delete m_fallback;
            m_fallback = nullptr;
            m_fallbackMenu.reset();
        }
    } else if (!m_fallback) {
        showFallback();
    }
    emit trayChanged();
}

void StatusItemController::showFallback() {
    // Qt docks the icon as soon as an XEmbed tray appears, even a late one.
    m_fallback = new QSystemTrayIcon(this);
    m_fallbackMenu = std::make_unique<QMenu>();
    m_fallbackMenu->setFont(ClosureMenuItem::itemFont());
    connect(m_fallbackMenu.get(), &QMenu::aboutToShow, this, [this] {
        PlainMenu::fill(*m_fallbackMenu,
                        PlainMenu::flatten(buildMenu(), WembaAppearance::instance().appearance()));
        menuOpening();
    });
    m_fallback->setContextMenu(m_fallbackMenu.get());
    connect(m_fallback, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    openMenu(QPoint());
            });
    m_lastSymbol.clear(); // the new icon needs its image
    refreshButton();
    m_fallback->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !m_saidNoTray) {
        m_saidNoTray = true;
        std::fputs("tiklo: no tray found (neither a StatusNotifierWatcher nor an XEmbed tray); "
                   "the floating timer and the keys still work\n",
                   stderr);
    }
}

MenuContent StatusItemController::buildMenu() {
    return StatusMenu::build(m_store, m_defaults, m_actions);
}

StatusItemController::PlainMenuKey
StatusItemController::plainMenuKey(const MenuHeader& header) const {
    return {StatusMenu::shown(m_store, m_defaults, m_actions, header),
            TraySymbols::panelAppearance()};
}

QList<DBusMenuItem> StatusItemController::buildPlainMenu() {
    // Also when a host opens the menu, so a tick after it knows what the hosts have.
    const MenuHeader header = m_store.hasToken() ? StatusMenu::header(m_store) : MenuHeader{};
    m_plainMenuBuiltFrom = plainMenuKey(header);
    return PlainMenu::flatten(buildMenu(), m_plainMenuBuiltFrom->appearance);
}

void StatusItemController::openMenu(QPoint at) {
    m_menu->popup(at.isNull() ? QCursor::pos() : at);
}

void StatusItemController::menuOpening() {
    // The menu shows the state it was built from; what the refresh brings reaches
    // the tray through the store's signals.
    m_store.refresh();
}

void StatusItemController::refreshButton() {
    const QString symbol = StatusMenu::symbolName(m_store);
    if (symbol != m_lastSymbol) {
        m_lastSymbol = symbol;
        applyIcon();
        emit symbolChanged();
    }

    const QString title = StatusMenu::title(m_store, m_defaults);
    if (title != m_lastTitle) {
        m_lastTitle = title;
        if (m_item)
            m_item->setLabel(title, labelGuide(title));
        emit titleChanged();
    }

    // Read once per change: the tooltip's line and the plain menu's key use it.
    const MenuHeader header = m_store.hasToken() ? StatusMenu::header(m_store) : MenuHeader{};
    const QString toolTip = StatusMenu::toolTip(m_store);
    const QString detail = StatusMenu::toolTipDetail(m_store, header);
    if (toolTip != m_lastToolTip || detail != m_lastDetail) {
        const bool tipChanged = toolTip != m_lastToolTip;
        m_lastToolTip = toolTip;
        m_lastDetail = detail;
        if (m_item)
            m_item->setToolTip(toolTip, detail);
        if (m_fallback)
            m_fallback->setToolTip(toolTip + u'\n' + detail);
        if (tipChanged)
            emit toolTipChanged();
    }

    // A tick that leaves the menu's texts and states as they were builds nothing;
    // hosts hear of a build only when what they show changed.
    if (m_dbusMenu && (!m_plainMenuBuiltFrom || plainMenuKey(header) != *m_plainMenuBuiltFrom))
        m_dbusMenu->refresh();
}

QColor StatusItemController::symbolColour() const {
    return TraySymbols::symbolColour(m_trayColours ? m_trayColours->foreground() : QColor(),
                                     TraySymbols::panelAppearance());
}

void StatusItemController::applyIcon() {
    if (m_item)
        m_item->setIcon(TraySymbols::iconName(m_lastSymbol),
                        TraySymbols::iconSet(m_lastSymbol, symbolColour()));
    // The XEmbed tray's icon window may have any size: drawn from the SVG at it.
    if (m_fallback)
        m_fallback->setIcon(TraySymbols::icon(m_lastSymbol, symbolColour()));
}
