#pragma once

#include "menubar/MenuContent.h"
#include "service/Records.h"

#include <QString>
#include <functional>
#include <optional>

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

// Everything the menu shows, read without building it: while it stays the same, a
// build gives the same items (their actions aside), so hosts need not hear of one.
// The header's texts are at the minute, so a running clock changes it once a minute.
// Without a token the menu shows only the footer, so only that is read then. The
// busy flag shows through the permissions and `canBackdate`.
struct MenuShown {
    bool hasToken = false;
    ClockState state = ClockState::unknown;
    bool canStart = false, canPause = false, canResume = false, canStop = false, canCancel = false;
    // The header's texts.
    QString title;
    std::optional<QString> titleTrailing;
    QString detail;
    bool padConnected = false;
    std::optional<QString> warning;
    bool canBackdate = false;
    bool showFloating = false;
    bool showMenuBarTime = false;
    // The update entry's inputs.
    QString availableVersion;
    bool updateWorking = false, updateConfigured = false, canInstall = false, canCheck = false;

    bool operator==(const MenuShown&) const = default;
};

// The tray's menu and button, read from the clock's state. Pure: every call reads
// the store and the options anew and holds no state.
namespace StatusMenu {

// The whole menu for the state now.
MenuContent build(ClockStore& store, UserDefaults& defaults, const StatusMenuActions& actions);
MenuHeader header(const ClockStore& store);
// What `build` would show; `header` is header(store), read once for the tooltip too.
MenuShown shown(const ClockStore& store, const UserDefaults& defaults,
                const StatusMenuActions& actions, const MenuHeader& header);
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
// The same with the header already read.
QString toolTipDetail(const ClockStore& store, const MenuHeader& header);

} // namespace StatusMenu
