#include "pad/ClockReading.h"

#include "clock/ClockStore.h"

namespace {

QString stateWord(const ClockStore& store) {
    if (!store.hasToken())
        return QStringLiteral("nosetup");
    if (store.errorMessage())
        return QStringLiteral("error");
    switch (store.state()) {
    case ClockState::idle:
        return QStringLiteral("idle");
    case ClockState::running:
        return QStringLiteral("running");
    case ClockState::paused:
        return QStringLiteral("paused");
    case ClockState::waiting:
        return QStringLiteral("waiting");
    case ClockState::unknown:
        break;
    }
    return QStringLiteral("error");
}

} // namespace

ClockReading ClockReading::of(const ClockStore& store) {
    ClockReading r;
    r.word = stateWord(store);
    r.now = store.now();
    r.workSeconds = store.workSeconds();
    r.breakSeconds = store.breakSeconds();
    r.workStart = store.workStart();
    r.todayWorkedMinutes = store.todayWorkedMinutes();
    r.overtimeSeconds = store.overtimeSeconds();
    return r;
}
