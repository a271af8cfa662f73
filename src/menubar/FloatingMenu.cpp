/*
 * Builds the context menu of the floating timer as a list of entries, without drawing or running
 * anything. The commands that fit the clock's state come first, then a group that appears only
 * when one of its items applies, then the entries for the panel and the app. Titles and enabled
 * flags are fixed at the moment of building, and the handlers are copied into the entries, so a
 * later change of state shows only in a newly built menu.
 */
#include "menubar/FloatingMenu.h"

#include "clock/ClockStore.h"

namespace {

// An item that is shown whatever the handler, enabled only when `enabled` says so.
MenuAction command(const QString& key, const QString& title, bool enabled,
                   std::function<void()> handler) {
    MenuAction a = menuItem(key, title, std::move(handler));
    // menuItem has already disabled an item without a handler. Combining the two keeps it so;
    // assigning `enabled` alone would offer a command with nothing to run.
    a.enabled = a.enabled && enabled;
    return a;
}

void addClockItems(MenuContent& menu, const ClockStore& store, const FloatingMenuActions& actions) {
    // Without a token the state is not looked at and set-up is the one clock entry. build still
    // appends the rest of the menu after it.
    if (!store.hasToken()) {
        menu.emplace_back(menuItem(QStringLiteral("set-up"), QStringLiteral("Set up Timebutler…"),
                                   actions.openSettings));
        return;
    }
    const QString stopTitle = QStringLiteral("Stop and save…");
    switch (store.state()) {
    case ClockState::idle:
        menu.emplace_back(command(QStringLiteral("start"), QStringLiteral("Start"),
                                  store.canStart(), actions.start));
        break;
    case ClockState::running:
        menu.emplace_back(command(QStringLiteral("pause"), QStringLiteral("Pause"),
                                  store.canPause(), actions.pause));
        menu.emplace_back(
            command(QStringLiteral("stop"), stopTitle, store.canStop(), actions.stop));
        break;
    case ClockState::paused:
        menu.emplace_back(command(QStringLiteral("resume"), QStringLiteral("Resume"),
                                  store.canResume(), actions.resume));
        menu.emplace_back(
            command(QStringLiteral("stop"), stopTitle, store.canStop(), actions.stop));
        break;
    case ClockState::waiting:
        // Same key and handler as the other stop items, only the title differs, so code that looks
        // for an item should go by its key.
        menu.emplace_back(
            command(QStringLiteral("stop"), QStringLiteral("Stop"), store.canStop(), actions.stop));
        break;
    case ClockState::unknown:
        // Offered even while busy: a refresh may overlap another.
        menu.emplace_back(
            menuItem(QStringLiteral("refresh"), QStringLiteral("Refresh"), actions.refresh));
        break;
    }
}

} // namespace

namespace FloatingMenu {

MenuContent build(const ClockStore& store, FloatingStyle style,
                  const FloatingMenuActions& actions) {
    MenuContent menu;
    addClockItems(menu, store, actions);
    menu.emplace_back(MenuSeparator{});

    bool added = false;
    // Calling an empty std::function throws, so its presence is tested first; without it the entry
    // is left out.
    if (actions.canBackdate && actions.canBackdate()) {
        menu.emplace_back(menuItem(QStringLiteral("backdate"),
                                   QStringLiteral("Forgot to clock in…"), actions.backdate));
        added = true;
    }
    if (store.canCancel()) {
        menu.emplace_back(menuItem(QStringLiteral("discard"), QStringLiteral("Discard session…"),
                                   actions.discardSession));
        added = true;
    }
    // Closes the optional group. If neither item was added, the separator above already divides
    // the clock's commands from the style entry, and a second would follow it directly.
    if (added)
        menu.emplace_back(MenuSeparator{});

    // The title names the style the switch leads to, not the current one.
    menu.emplace_back(menuItem(QStringLiteral("style"),
                               style == FloatingStyle::standard
                                   ? QStringLiteral("Switch to KD-7 display style")
                                   : QStringLiteral("Switch to standard style"),
                               actions.switchStyle));
    menu.emplace_back(menuItem(QStringLiteral("hide-floating"),
                               QStringLiteral("Hide floating timer"), actions.hideFloating));
    // With false for `orCheck` an entry appears only when a newer version is waiting; this menu
    // has no "Check for updates…".
    if (actions.update)
        if (auto item = updateItem(actions.update(), false))
            menu.emplace_back(std::move(*item));
    menu.emplace_back(menuItem(QStringLiteral("open-timebutler"), QStringLiteral("Open Timebutler"),
                               actions.openTimebutler));
    menu.emplace_back(
        menuItem(QStringLiteral("settings"), QStringLiteral("Settings…"), actions.openSettings));
    return menu;
}

} // namespace FloatingMenu
