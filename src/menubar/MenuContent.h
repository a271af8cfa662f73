#pragma once

#include "design/Wemba.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The tray menu as data: built from the clock's state at each opening, then drawn
// by Qt (TrayMenu, with the custom rows) or flattened to plain items for hosts that
// draw the menu themselves.
namespace MenuLayout {
inline constexpr int inset = 14;  // horizontal margin inside the custom rows
inline constexpr int width = 250; // width of the custom rows
// The header widens the menu up to this for its day's figures, which longer
// languages (and overtime) need; beyond it they are cut.
inline constexpr int maxWidth = 440;
} // namespace MenuLayout

// The texts of the header row; ready-made, no clock logic.
struct MenuHeader {
    QString title;
    std::optional<QString> titleTrailing;
    QString detail; // a single space when there is nothing to say
    bool padConnected = false;
    std::optional<QString> warning;
};

// One of the three symbol buttons of the control row.
struct MenuControl {
    WembaIconKind icon = WembaIconKind::Play;
    QString help; // tooltip and accessible name
    bool enabled = false;
    bool primary = false;
    std::function<void()> action;
};

struct MenuSeparator {};

// A plain item that runs its handler when chosen.
struct MenuAction {
    QString key; // stable name of the item, e.g. "backdate"
    QString title;
    QString shortcut; // a key sequence shown beside it, e.g. "Ctrl+,"; may be empty
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool emphasised = false; // bold, in the accent colour (the update item)
    std::function<void()> handler;
};

// A plain item; one whose command this build lacks (no handler) is shown but
// cannot be chosen.
inline MenuAction menuItem(const QString& key, const QString& title, std::function<void()> handler,
                           const QString& shortcut = {}) {
    MenuAction a;
    a.key = key;
    a.title = title;
    a.shortcut = shortcut;
    a.enabled = bool(handler);
    a.handler = std::move(handler);
    return a;
}

// The updater as the menus offer it, read at each opening.
struct UpdateOffer {
    QString availableVersion; // the newer release found; empty when none
    bool working = false;     // an update is being installed
    bool configured = false;  // a feed and a key are known
    std::function<void()> install;
    std::function<void()> check;
};

// "Update to Tiklo …" (emphasised; disabled while installing) when a release
// waits; else "Check for updates…" with `orCheck` on a configured updater; else none.
inline std::optional<MenuAction> updateItem(const UpdateOffer& offer, bool orCheck) {
    if (!offer.availableVersion.isEmpty()) {
        //: Menu item; keep it short. %1 is a version like 1.4.2
        MenuAction a = menuItem(QStringLiteral("update"),
                                QCoreApplication::translate("MenuContent", "Update to Tiklo %1…")
                                    .arg(offer.availableVersion),
                                offer.install);
        a.enabled = a.enabled && !offer.working;
        a.emphasised = true;
        return a;
    }
    if (orCheck && offer.configured)
        //: Menu item; keep it short
        return menuItem(QStringLiteral("check-updates"),
                        QCoreApplication::translate("MenuContent", "Check for updates…"),
                        offer.check);
    return std::nullopt;
}

using MenuEntry = std::variant<MenuSeparator, MenuAction, MenuHeader, std::vector<MenuControl>>;
using MenuContent = std::vector<MenuEntry>;
