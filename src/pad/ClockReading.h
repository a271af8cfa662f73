#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class ClockStore;

// What the pad and its on-screen imitation show, read from the store in one go: the
// state word of the status line and the times behind it.
struct ClockReading {
    // "nosetup" without a token, "error" with an error message or an unknown state,
    // otherwise the state: "idle", "running", "paused" or "waiting".
    QString word;
    QDateTime now;
    qint64 workSeconds = 0;
    qint64 breakSeconds = 0;
    std::optional<QDateTime> workStart;
    std::optional<qint64> todayWorkedMinutes;
    std::optional<qint64> overtimeSeconds;

    static ClockReading of(const ClockStore& store);
    bool operator==(const ClockReading&) const = default;
};
