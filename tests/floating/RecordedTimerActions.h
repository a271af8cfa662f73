#pragma once

#include "floating/TimerActions.h"

#include <QList>
#include <QPoint>
#include <QStringList>

// What the floating timer's buttons and context menu asked for, in order: a test
// hands `actions()` to the panel and reads back what was clicked. It must outlive
// the panel the actions went to.
struct RecordedTimerActions {
    QStringList commands;
    QList<QPoint> menus;

    TimerActions actions() {
        TimerActions a;
        auto record = [this](const char* name) {
            return [this, name] { commands.append(QString::fromLatin1(name)); };
        };
        a.start = record("start");
        a.pause = record("pause");
        a.resume = record("resume");
        a.stop = record("stop");
        a.refresh = record("refresh");
        a.openSettings = record("openSettings");
        a.contextMenu = [this](QPoint at) { menus.append(at); };
        return a;
    }
};
