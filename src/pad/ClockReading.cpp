#include "pad/ClockReading.h"

#include "clock/ClockStore.h"

namespace {

QString stateWord(const ClockStore& store) {
    if (!store.hasToken())
        return QStringLiteral("nosetup");
    if (store.errorMessage())
        return QStringLiteral("error");
    // The clock's own word, but a state the app can't tell is shown as an error.
    const ClockState state = store.state();
    return state == ClockState::unknown ? QStringLiteral("error") : rawValue(state);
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
