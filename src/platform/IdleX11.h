#pragma once

#include "platform/IdleSource.h"

#include <cstdint>
#include <memory>

class TimeSource;

// The X server's IDLETIME counter (the one the screen saver goes by) through
// alarms of the SYNC extension, on an X connection of its own: one alarm when the
// counter reaches the threshold, one when it falls back (input). Only where the
// application runs on X11.
class IdleX11 final : public IdleSource {
    Q_OBJECT
public:
    // Null off X11, or where the server lacks SYNC or its IDLETIME counter.
    static std::unique_ptr<IdleX11> create(TimeSource& time, QObject* parent = nullptr);
    ~IdleX11() override;

    QString name() const override { return QStringLiteral("X11"); }
    void setThreshold(std::chrono::milliseconds threshold) override;
    void watchActivity() override;

private:
    struct Connection;
    IdleX11(TimeSource& time, std::unique_ptr<Connection> connection, QObject* parent);
    void readEvents();
    void onAlarm(std::uint32_t alarm, std::int64_t counter, std::int64_t value);
    void armIdle();
    void armActive(std::int64_t below);

    TimeSource& m_time;
    std::unique_ptr<Connection> d;
    std::chrono::milliseconds m_threshold{0};
    bool m_idle = false;
    bool m_wantsActivity = false;
};
