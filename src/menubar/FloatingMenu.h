#pragma once

#include "clock/Prefs.h"
#include "menubar/MenuContent.h"

#include <functional>

class ClockStore;

// What the floating timer's context menu does. The app fills it in.
struct FloatingMenuActions {
    std::function<void()> start;
    std::function<void()> pause;
    std::function<void()> resume;
    std::function<void()> stop;
    std::function<void()> refresh;
    std::function<void()> backdate;
    std::function<void()> discardSession;
    // Writes the other style to the options.
    std::function<void()> switchStyle;
    std::function<void()> hideFloating;
    std::function<void()> openTimebutler;
    std::function<void()> openSettings;
    std::function<bool()> canBackdate;
    // The updater's state now; no update entry without it.
    std::function<UpdateOffer()> update;
};

// The floating timer's context menu: the clock's commands for its state, then the
// panel's own options. Built anew for every opening; pure.
namespace FloatingMenu {

MenuContent build(const ClockStore& store, FloatingStyle style, const FloatingMenuActions& actions);

} // namespace FloatingMenu
