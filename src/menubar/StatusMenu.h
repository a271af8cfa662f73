#pragma once

#include "menubar/MenuContent.h"

#include <QString>
#include <functional>

class ClockStore;
class UserDefaults;

// What the tray's items do. The app fills it in; the tray knows no controller.
struct StatusMenuActions {
    std::function<void()> start;
    std::function<void()> pause;
    std::function<void()> resume;
    std::function<void()> stop;
    std::function<void()> backdate;
    std::function<void()> discardSession;
    std::function<void()> openSettings;
    std::function<void()> openTimebutler;
    std::function<void()> quit;
    std::function<bool()> canBackdate;
    // The updater's state now; no update entry without it.
    std::function<UpdateOffer()> update;
};

// The tray's menu and button, read from the clock's state. Pure: every call reads
// the store and the options anew and holds no state.
namespace StatusMenu {

// The whole menu for the state now.
MenuContent build(ClockStore& store, UserDefaults& defaults, const StatusMenuActions& actions);
MenuHeader header(const ClockStore& store);
std::vector<MenuControl> controls(const ClockStore& store, const StatusMenuActions& actions);

// The tray symbol's logical name ("stopwatch.fill", …).
QString symbolName(const ClockStore& store);
// " 1:05" while running or paused with the time shown in the tray, else empty.
QString title(const ClockStore& store, const UserDefaults& defaults);
// "Tiklo", or "Tiklo – " and the error.
QString toolTip(const ClockStore& store);
// The line the tooltip adds where hosts show a description: the header's title
// (or why there is none).
QString toolTipDetail(const ClockStore& store);

} // namespace StatusMenu
