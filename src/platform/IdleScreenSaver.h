#pragma once

#include "platform/IdleSource.h"
#include "platform/TimeSource.h"

#include <QDBusConnection>
#include <functional>
#include <memory>

// The desktop's org.freedesktop.ScreenSaver GetSessionIdleTime (milliseconds since
// the last input, as KDE answers it), asked once a minute while something needs
// it: the one source that has to poll. The threshold is seen within a minute of
// being reached, with the right start; input is seen within a minute too, at the
// last input the desktop saw.
class IdleScreenSaver final : public IdleSource {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes interval{1};

    // Asks the desktop once; `answer` gets the source if it answered, else null.
    // Nothing is asked where the name has no owner (the answer comes at once).
    static void probe(TimeSource& time, const QDBusConnection& bus, QObject* context,
                      std::function<void(std::unique_ptr<IdleScreenSaver>)> answer);

    IdleScreenSaver(TimeSource& time, const QDBusConnection& bus, QObject* parent = nullptr);
    ~IdleScreenSaver() override;

    QString name() const override { return QStringLiteral("ScreenSaver"); }
    void setThreshold(std::chrono::milliseconds threshold) override;
    void watchActivity() override;

private:
    void update();
    void ask();
    void onAnswer(qint64 idleMs);

    TimeSource& m_time;
    QDBusConnection m_bus;
    std::unique_ptr<TimeSource::Timer> m_poll;
    std::chrono::milliseconds m_threshold{0};
    // The last input as the desktop saw it when the idle period began.
    QDateTime m_idleSince;
    // When someone began waiting for the next input.
    QDateTime m_watchingSince;
};
