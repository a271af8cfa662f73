/*
 * Turns the clock store's state, the options and the app's callbacks into what the tray shows:
 * menu entries, symbol, title and tooltip. `build` joins the header, the control row, the option
 * toggles and a shared footer, while `shown` reads the same inputs into a comparable value without
 * making an item. The two must stay in step: an input that `build` starts to use has to enter
 * `shown` too, or a host comparing those values misses the change. Some entries hold callbacks
 * that refer to the store or the options, so both must outlive the menu.
 */
#include "menubar/StatusMenu.h"

#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <QStringList>

namespace {

// One text for the menu's first row and the tooltip's detail line, so both give the same reason.
const QString notConnected = QStringLiteral("Not connected to Timebutler");

// A check-marked item that writes the negation of a boolean option; the visible
// effect follows from the app re-applying the options.
MenuAction toggle(const QString& key, const QString& title, UserDefaults& defaults,
                  const QString& pref) {
    // The option is read again at the click, so the click flips its value at that moment, not the
    // one the check mark was drawn from. `defaults` is captured by reference and `pref` by value,
    // since the item outlives this call.
    MenuAction a = menuItem(
        key, title, [&defaults, pref] { defaults.setValue(pref, !defaults.boolValue(pref)); });
    a.checkable = true;
    a.checked = defaults.boolValue(pref);
    return a;
}

// Ends the menu both with and without a token, so settings and quit can be reached in either case.
void addFooter(MenuContent& menu, const StatusMenuActions& actions) {
    menu.emplace_back(MenuSeparator{});
    // Calling an empty std::function throws, so the callback is tested first. `updateItem` may
    // still give nothing, and the footer then goes on without that entry.
    if (actions.update)
        if (auto item = updateItem(actions.update(), true))
            menu.emplace_back(std::move(*item));
    menu.emplace_back(menuItem(QStringLiteral("open-timebutler"), QStringLiteral("Open Timebutler"),
                               actions.openTimebutler));
    menu.emplace_back(menuItem(QStringLiteral("settings"), QStringLiteral("Settings…"),
                               actions.openSettings, QStringLiteral("Ctrl+,")));
    menu.emplace_back(MenuSeparator{});
    menu.emplace_back(menuItem(QStringLiteral("quit"), QStringLiteral("Quit Tiklo"), actions.quit,
                               QStringLiteral("Ctrl+Q")));
}

// The states that have a working time to show. The header's start time and the tray title both ask
// here, so the two can't disagree about a state.
bool timeShown(ClockState state) {
    return state == ClockState::running || state == ClockState::paused;
}

} // namespace

namespace StatusMenu {

MenuContent build(ClockStore& store, UserDefaults& defaults, const StatusMenuActions& actions) {
    MenuContent menu;
    // This branch leaves before the clock's state is read. `shown` makes the same cut, so a new
    // input used here has to be read outside its `hasToken` block.
    if (!store.hasToken()) {
        menu.emplace_back(menuItem(QStringLiteral("not-connected"), notConnected, {}));
        menu.emplace_back(MenuSeparator{});
        menu.emplace_back(menuItem(QStringLiteral("set-up-token"), QStringLiteral("Set up token…"),
                                   actions.openSettings));
        addFooter(menu, actions);
        return menu;
    }

    menu.emplace_back(header(store));
    menu.emplace_back(MenuSeparator{});
    // Retry takes the place of the control row: with the state unknown there is no telling which
    // of the buttons would apply.
    if (store.state() == ClockState::unknown) {
        menu.emplace_back(menuItem(QStringLiteral("retry"), QStringLiteral("Retry"),
                                   [&store] { store.refresh(); }));
    } else {
        menu.emplace_back(controls(store, actions));
    }
    // A callback that isn't set counts as "no", here and in `shown`.
    if (actions.canBackdate && actions.canBackdate())
        menu.emplace_back(menuItem(QStringLiteral("backdate"),
                                   QStringLiteral("Forgot to clock in…"), actions.backdate));
    if (store.canCancel())
        menu.emplace_back(menuItem(QStringLiteral("discard"), QStringLiteral("Discard session…"),
                                   actions.discardSession));
    menu.emplace_back(MenuSeparator{});
    menu.emplace_back(toggle(QStringLiteral("floating-timer"), QStringLiteral("Floating timer"),
                             defaults, Prefs::showFloating));
    menu.emplace_back(toggle(QStringLiteral("time-in-menu-bar"), QStringLiteral("Time in menu bar"),
                             defaults, Prefs::showMenuBarTime));
    addFooter(menu, actions);
    return menu;
}

MenuHeader header(const ClockStore& store) {
    MenuHeader h;
    const ClockState state = store.state();
    // No default label, so a compiler that checks switches over enums can point out a new state
    // that has no title yet.
    switch (state) {
    case ClockState::running:
        h.title =
            QStringLiteral("Working · ") + Fmt::hm(store.workSeconds()) + QStringLiteral(" h");
        break;
    case ClockState::paused:
        h.title =
            QStringLiteral("On break · ") + Fmt::hm(store.workSeconds()) + QStringLiteral(" h");
        break;
    case ClockState::waiting:
        h.title = QStringLiteral("Starting…");
        break;
    case ClockState::unknown:
        h.title = QStringLiteral("Status unknown");
        break;
    case ClockState::idle:
        h.title = QStringLiteral("Clocked out");
        break;
    }
    if (timeShown(state)) {
        // The start may be absent even while time is shown; `titleTrailing` then stays unset.
        if (const auto start = store.workStart())
            h.titleTrailing = QStringLiteral("since ") + Fmt::clockTime(*start);
    }

    QStringList parts;
    // A pending note replaces the three figures below instead of joining them. The test for empty
    // also guards `kept[0]`, which needs at least one character.
    if (QString kept = store.pendingNote(); !kept.isEmpty()) {
        // The service's figures leave out what it hasn't seen yet.
        kept[0] = kept[0].toUpper();
        parts << kept;
    } else {
        // A figure the store doesn't have is left out, not shown as zero. With overtime and breaks
        // but no saved time, two parts are joined by one dot.
        if (const auto over = store.overtimeSeconds())
            parts << QStringLiteral("Overtime +") + Fmt::hm(*over);
        if (const auto breaks = store.totalBreakSeconds())
            parts << QStringLiteral("Breaks ") + Fmt::hm(*breaks);
        // `Fmt::hm` is given seconds everywhere, and this figure comes in minutes: 90 goes in as
        // 5400.
        if (const auto minutes = store.todayWorkedMinutes())
            parts << QStringLiteral("Saved today ") + Fmt::hm(*minutes * 60);
    }
    // A space keeps the row's height when there is nothing to say.
    h.detail = parts.isEmpty() ? QStringLiteral(" ") : parts.join(QStringLiteral(" · "));
    h.padConnected = store.padConnected();
    h.warning = store.errorMessage();
    return h;
}

MenuShown shown(const ClockStore& store, const UserDefaults& defaults,
                const StatusMenuActions& actions, const MenuHeader& header) {
    MenuShown s;
    s.hasToken = store.hasToken();
    // Without a token these fields keep their defaults, so two readings compare equal even if an
    // option changed between them.
    if (s.hasToken) {
        s.state = store.state();
        s.canStart = store.canStart();
        s.canPause = store.canPause();
        s.canResume = store.canResume();
        s.canStop = store.canStop();
        s.canCancel = store.canCancel();
        s.title = header.title;
        s.titleTrailing = header.titleTrailing;
        s.detail = header.detail;
        s.padConnected = header.padConnected;
        s.warning = header.warning;
        s.canBackdate = actions.canBackdate && actions.canBackdate();
        s.showFloating = defaults.boolValue(Prefs::showFloating);
        s.showMenuBarTime = defaults.boolValue(Prefs::showMenuBarTime);
    }
    // Read with or without a token, because the footer with the update entry is part of both
    // menus.
    if (actions.update) {
        const UpdateOffer offer = actions.update();
        s.availableVersion = offer.availableVersion;
        s.updateWorking = offer.working;
        s.updateConfigured = offer.configured;
        // Only the presence of the two callbacks is recorded: swapping one for another doesn't
        // count as a change, setting or clearing one does.
        s.canInstall = bool(offer.install);
        s.canCheck = bool(offer.check);
    }
    return s;
}

std::vector<MenuControl> controls(const ClockStore& store, const StatusMenuActions& actions) {
    const ClockState state = store.state();
    const bool paused = state == ClockState::paused;

    MenuControl play;
    play.icon = WembaIconKind::Play;
    play.help = paused ? QStringLiteral("Resume") : QStringLiteral("Start");
    // Reads as paused ? canResume : (idle && canStart). While running, waiting or unknown the
    // button is therefore off, whatever `canStart` says.
    play.enabled = paused ? store.canResume() : state == ClockState::idle && store.canStart();
    play.primary = state == ClockState::idle || paused;
    // Chosen by the state the menu was built in.
    play.action = paused ? actions.resume : actions.start;

    MenuControl pause;
    pause.icon = WembaIconKind::Pause;
    pause.help = QStringLiteral("Pause");
    // The state is checked besides the permission, so the button that is enabled and the one
    // marked primary agree.
    pause.enabled = state == ClockState::running && store.canPause();
    pause.primary = state == ClockState::running;
    pause.action = actions.pause;

    MenuControl stop;
    stop.icon = WembaIconKind::Stop;
    stop.help =
        state == ClockState::waiting ? QStringLiteral("Stop") : QStringLiteral("Stop and save…");
    stop.enabled = store.canStop();
    stop.primary = false;
    stop.action = actions.stop;

    return {std::move(play), std::move(pause), std::move(stop)};
}

QString symbolName(const ClockStore& store) {
    // Comes before the state: a running clock with an error shows the triangle, not the stopwatch.
    if (!store.hasToken() || store.errorMessage())
        return QStringLiteral("exclamationmark.triangle");
    switch (store.state()) {
    case ClockState::running:
        // The presence of an overtime figure decides, not its size.
        return store.overtimeSeconds() ? QStringLiteral("clock.badge.exclamationmark.fill")
                                       : QStringLiteral("stopwatch.fill");
    case ClockState::paused:
        return QStringLiteral("cup.and.saucer.fill");
    case ClockState::waiting:
        return QStringLiteral("hourglass");
    case ClockState::idle:
    case ClockState::unknown:
        break;
    }
    return QStringLiteral("stopwatch");
}

QString title(const ClockStore& store, const UserDefaults& defaults) {
    if (!defaults.boolValue(Prefs::showMenuBarTime) || !timeShown(store.state()))
        return {};
    return u' ' + Fmt::hm(store.workSeconds());
}

QString toolTip(const ClockStore& store) {
    // One message at most: an error hides a pending note, and the plain name is left for when
    // there is neither.
    if (const auto& error = store.errorMessage())
        return QStringLiteral("Tiklo – ") + *error;
    if (const QString kept = store.pendingNote(); !kept.isEmpty())
        return QStringLiteral("Tiklo – ") + kept;
    return QStringLiteral("Tiklo");
}

QString toolTipDetail(const ClockStore& store) {
    if (!store.hasToken())
        return notConnected;
    return header(store).title;
}

QString toolTipDetail(const ClockStore& store, const MenuHeader& header) {
    // Takes the title from the caller's header, so tooltip and menu can be filled from a single
    // reading of the store.
    return store.hasToken() ? header.title : notConnected;
}

} // namespace StatusMenu
