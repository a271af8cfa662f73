#include "menubar/StatusMenu.h"

#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString notConnected() {
    //: Tray menu line and tooltip when no token is set up
    return QCoreApplication::translate("StatusMenu", "Not connected to Timebutler");
}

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

void addFooter(MenuContent& menu, const StatusMenuActions& actions) {
    menu.emplace_back(MenuSeparator{});
    if (actions.update)
        if (auto item = updateItem(actions.update(), true))
            menu.emplace_back(std::move(*item));
    //: Tray menu item; keep it short
    menu.emplace_back(menuItem(QStringLiteral("open-timebutler"),
                               QCoreApplication::translate("StatusMenu", "Open Timebutler"),
                               actions.openTimebutler));
    //: Tray menu item; keep it short
    menu.emplace_back(menuItem(QStringLiteral("settings"),
                               QCoreApplication::translate("StatusMenu", "Settings…"),
                               actions.openSettings, QStringLiteral("Ctrl+,")));
    menu.emplace_back(MenuSeparator{});
    //: Tray menu item; keep it short
    menu.emplace_back(menuItem(QStringLiteral("quit"),
                               QCoreApplication::translate("StatusMenu", "Quit Tiklo"),
                               actions.quit, QStringLiteral("Ctrl+Q")));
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
    if (!store.hasToken()) {
        menu.emplace_back(menuItem(QStringLiteral("not-connected"), notConnected(), {}));
        menu.emplace_back(MenuSeparator{});
        //: Tray menu item; keep it short
        menu.emplace_back(menuItem(QStringLiteral("set-up-token"),
                                   QCoreApplication::translate("StatusMenu", "Set up token…"),
                                   actions.openSettings));
        addFooter(menu, actions);
        return menu;
    }

    menu.emplace_back(header(store));
    menu.emplace_back(MenuSeparator{});
    if (store.state() == ClockState::unknown) {
        //: Tray menu item; keep it short. Asks Timebutler for the clock's state again
        menu.emplace_back(menuItem(QStringLiteral("retry"),
                                   QCoreApplication::translate("StatusMenu", "Retry"),
                                   [&store] { store.refresh(); }));
    } else {
        menu.emplace_back(controls(store, actions));
    }
    if (actions.canBackdate && actions.canBackdate())
        //: Tray menu item; keep it short
        menu.emplace_back(menuItem(QStringLiteral("backdate"),
                                   QCoreApplication::translate("StatusMenu", "Forgot to clock in…"),
                                   actions.backdate));
    if (store.canCancel())
        //: Tray menu item; keep it short
        menu.emplace_back(menuItem(QStringLiteral("discard"),
                                   QCoreApplication::translate("StatusMenu", "Discard session…"),
                                   actions.discardSession));
    menu.emplace_back(MenuSeparator{});
    //: Tray menu item with a check mark; keep it short. Shows the floating timer
    menu.emplace_back(toggle(QStringLiteral("floating-timer"),
                             QCoreApplication::translate("StatusMenu", "Floating timer"), defaults,
                             Prefs::showFloating));
    //: Tray menu item with a check mark; keep it short. Shows the running time beside the
    //: tray icon
    menu.emplace_back(toggle(QStringLiteral("time-in-menu-bar"),
                             QCoreApplication::translate("StatusMenu", "Time in menu bar"),
                             defaults, Prefs::showMenuBarTime));
    addFooter(menu, actions);
    return menu;
}

MenuHeader header(const ClockStore& store) {
    MenuHeader h;
    const ClockState state = store.state();
    switch (state) {
    case ClockState::running:
        //: Tray menu header and tooltip. %1 is a duration like 7:32
        h.title = QCoreApplication::translate("StatusMenu", "Working · %1 h")
                      .arg(Fmt::hm(store.workSeconds()));
        break;
    case ClockState::paused:
        //: Tray menu header and tooltip. %1 is a duration like 7:32 (the time worked)
        h.title = QCoreApplication::translate("StatusMenu", "On break · %1 h")
                      .arg(Fmt::hm(store.workSeconds()));
        break;
    case ClockState::waiting:
        //: Tray menu header and tooltip: the clock is in its waiting period
        h.title = QCoreApplication::translate("StatusMenu", "Starting…");
        break;
    case ClockState::unknown:
        //: Tray menu header and tooltip
        h.title = QCoreApplication::translate("StatusMenu", "Status unknown");
        break;
    case ClockState::idle:
        //: Tray menu header and tooltip
        h.title = QCoreApplication::translate("StatusMenu", "Clocked out");
        break;
    }
    if (timeShown(state)) {
        if (const auto start = store.workStart())
            //: Tray menu header, beside “Working · 7:32 h”. %1 is a clock time like 08:05
            h.titleTrailing =
                QCoreApplication::translate("StatusMenu", "since %1").arg(Fmt::clockTime(*start));
    }

    QStringList parts;
    if (QString kept = store.pendingNote(); !kept.isEmpty()) {
        // The service's figures leave out what it hasn't seen yet.
        kept[0] = kept[0].toUpper();
        parts << kept;
    } else {
        if (const auto over = store.overtimeSeconds())
            //: Tray menu header detail. %1 is a duration like 0:15
            parts << QCoreApplication::translate("StatusMenu", "Overtime +%1").arg(Fmt::hm(*over));
        if (const auto breaks = store.totalBreakSeconds())
            //: Tray menu header detail. %1 is a duration like 0:30
            parts << QCoreApplication::translate("StatusMenu", "Breaks %1").arg(Fmt::hm(*breaks));
        if (const auto minutes = store.todayWorkedMinutes())
            //: Tray menu header detail. %1 is a duration like 6:45
            parts << QCoreApplication::translate("StatusMenu", "Saved today %1")
                         .arg(Fmt::hm(*minutes * 60));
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
    //: Tray menu button's tooltip and accessible name; keep it short
    const QString resume = QCoreApplication::translate("StatusMenu", "Resume");
    //: Tray menu button's tooltip and accessible name; keep it short
    const QString start = QCoreApplication::translate("StatusMenu", "Start");
    play.help = paused ? resume : start;
    play.enabled = paused ? store.canResume() : state == ClockState::idle && store.canStart();
    play.primary = state == ClockState::idle || paused;
    // Chosen by the state the menu was built in.
    play.action = paused ? actions.resume : actions.start;

    MenuControl pause;
    pause.icon = WembaIconKind::Pause;
    //: Tray menu button's tooltip and accessible name; keep it short
    pause.help = QCoreApplication::translate("StatusMenu", "Pause");
    pause.enabled = state == ClockState::running && store.canPause();
    pause.primary = state == ClockState::running;
    pause.action = actions.pause;

    MenuControl stop;
    stop.icon = WembaIconKind::Stop;
    //: Tray menu button's tooltip and accessible name, while the clock waits to start;
    //: keep it short
    const QString stopOnly = QCoreApplication::translate("StatusMenu", "Stop");
    //: Tray menu button's tooltip and accessible name; keep it short
    const QString stopAndSave = QCoreApplication::translate("StatusMenu", "Stop and save…");
    stop.help = state == ClockState::waiting ? stopOnly : stopAndSave;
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
        return notConnected();
    return header(store).title;
}

QString toolTipDetail(const ClockStore& store, const MenuHeader& header) {
    return store.hasToken() ? header.title : notConnected();
}

} // namespace StatusMenu
