#pragma once

#include "pad/PadSession.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <limits>
#include <memory>

class PadLinkWorker;

// The serial link to the KD-7 pad. Every port operation runs on the link's own worker
// thread, one step after another; `send` only queues a step and returns at once, so
// the main thread never waits for a port, not even while a scan waits seconds for a
// silent one. Connection changes arrive on the thread that owns the link.
//
// The link is passive: it works only inside the steps that `send` queues. Without
// sends it neither looks for the pad nor notices its loss.
class PadLink : public QObject {
    Q_OBJECT
public:
    // Ports are the entries of /dev beginning "ttyACM", recognised through udev.
    explicit PadLink(QObject* parent = nullptr);
    // Another folder, prefix, clock or recogniser (a pty in a test folder).
    explicit PadLink(PadSession::Config config, QObject* parent = nullptr);
    // /dev, "ttyACM", the system clock and udev's view of the ports.
    static PadSession::Config standardConfig();
    // Ends a hello wait at its next poll and stops the worker.
    ~PadLink() override;

    // Queues one step with `text`; the link adds the final line feed when it writes.
    // Without a pad, and with no step queued, a step before the next scan is due
    // would do nothing: it is skipped, so an idle link's thread sleeps between scans.
    void send(const QString& text);

signals:
    // True when a pad said hello on a port, false each time the link drops one (a loss
    // may be told more than once: treat it as a state, not an event to count).
    void connectionChanged(bool connected);
    // A send has been dealt with: its step has run, or it was skipped (then at once,
    // on this thread); lets observers know the worker caught up.
    void stepFinished();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    friend class PadLinkWorker;
    // What the worker publishes after each step, read by `send` on the owner's thread.
    struct Shared {
        static constexpr qint64 never = std::numeric_limits<qint64>::min();
        std::atomic<bool> connected{false};
        std::atomic<int> queued{0};
        std::atomic<qint64> lastScan{never}; // PadClock milliseconds
    };

    QThread m_thread;
    PadClock* m_clock;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    PadLinkWorker* m_worker;
    bool m_forwardingSteps = false;
};
