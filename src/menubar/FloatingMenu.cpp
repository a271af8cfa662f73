#include "menubar/FloatingMenu.h"

#include "clock/ClockStore.h"

#include <QCoreApplication>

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
    if (!store.hasToken()) {
        //: Floating timer's menu item; keep it short
        menu.emplace_back(
            menuItem(QStringLiteral("set-up"),
                     QCoreApplication::translate("FloatingMenu", "Set up Timebutler…"),
                     actions.openSettings));
        return;
    }
    //: Floating timer's menu item; keep it short
    const QString stopTitle = QCoreApplication::translate("FloatingMenu", "Stop and save…");
    switch (store.state()) {
    case ClockState::idle:
        //: Floating timer's menu item; keep it short
        menu.emplace_back(command(QStringLiteral("start"),
                                  QCoreApplication::translate("FloatingMenu", "Start"),
                                  store.canStart(), actions.start));
        break;
    case ClockState::running:
        //: Floating timer's menu item; keep it short
        menu.emplace_back(command(QStringLiteral("pause"),
                                  QCoreApplication::translate("FloatingMenu", "Pause"),
                                  store.canPause(), actions.pause));
        menu.emplace_back(
            command(QStringLiteral("stop"), stopTitle, store.canStop(), actions.stop));
        break;
    case ClockState::paused:
        //: Floating timer's menu item; keep it short
        menu.emplace_back(command(QStringLiteral("resume"),
                                  QCoreApplication::translate("FloatingMenu", "Resume"),
                                  store.canResume(), actions.resume));
        menu.emplace_back(
            command(QStringLiteral("stop"), stopTitle, store.canStop(), actions.stop));
        break;
    case ClockState::waiting:
        //: Floating timer's menu item, while the clock waits to start; keep it short
        menu.emplace_back(command(QStringLiteral("stop"),
                                  QCoreApplication::translate("FloatingMenu", "Stop"),
                                  store.canStop(), actions.stop));
        break;
    case ClockState::unknown:
        // Offered even while busy: a refresh may overlap another.
        //: Floating timer's menu item: asks Timebutler for the clock's state again
        menu.emplace_back(menuItem(QStringLiteral("refresh"),
                                   QCoreApplication::translate("FloatingMenu", "Refresh"),
                                   actions.refresh));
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
    if (actions.canBackdate && actions.canBackdate()) {
        //: Floating timer's menu item; keep it short
        menu.emplace_back(menuItem(
            QStringLiteral("backdate"),
            QCoreApplication::translate("FloatingMenu", "Forgot to clock in…"), actions.backdate));
        added = true;
    }
    if (store.canCancel()) {
        //: Floating timer's menu item; keep it short
        menu.emplace_back(menuItem(QStringLiteral("discard"),
                                   QCoreApplication::translate("FloatingMenu", "Discard session…"),
                                   actions.discardSession));
        added = true;
    }
    if (added)
        menu.emplace_back(MenuSeparator{});

    //: Floating timer's menu item
    const QString toKD7 =
        QCoreApplication::translate("FloatingMenu", "Switch to KD-7 display style");
    //: Floating timer's menu item
    const QString toStandard =
        QCoreApplication::translate("FloatingMenu", "Switch to standard style");
    menu.emplace_back(menuItem(QStringLiteral("style"),
                               style == FloatingStyle::standard ? toKD7 : toStandard,
                               actions.switchStyle));
    //: Floating timer's menu item
    menu.emplace_back(menuItem(QStringLiteral("hide-floating"),
                               QCoreApplication::translate("FloatingMenu", "Hide floating timer"),
                               actions.hideFloating));
    if (actions.update)
        if (auto item = updateItem(actions.update(), false))
            menu.emplace_back(std::move(*item));
    //: Floating timer's menu item; keep it short
    menu.emplace_back(menuItem(QStringLiteral("open-timebutler"),
                               QCoreApplication::translate("FloatingMenu", "Open Timebutler"),
                               actions.openTimebutler));
    //: Floating timer's menu item; keep it short
    menu.emplace_back(menuItem(QStringLiteral("settings"),
                               QCoreApplication::translate("FloatingMenu", "Settings…"),
                               actions.openSettings));
    return menu;
}

} // namespace FloatingMenu
