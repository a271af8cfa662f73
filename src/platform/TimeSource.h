#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

// The one source of the current time and of timers. Everything that counts time
// asks it, so tests can move time instead of waiting for it.
class TimeSource {
public:
    // A running timer; destroying the handle stops it.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    virtual ~TimeSource() = default;

    virtual QDateTime now() const = 0;

    // Calls `fn` on the event loop after `interval`, again every `interval` when
    // `repeat` is set, until the returned handle is destroyed.
    [[nodiscard]] virtual std::unique_ptr<Timer>
    schedule(std::chrono::milliseconds interval, bool repeat, std::function<void()> fn) = 0;

    // The wall clock with QTimer on the calling thread's event loop.
    static TimeSource& system();
};
