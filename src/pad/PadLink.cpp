/*
 * Runs a PadSession on a thread of its own and hands it lines as queued calls. A send raises a
 * count and posts a step; the worker runs it, publishes the session's state in atomics and lowers
 * the count. The next send reads those atomics to decide whether to post at all.
 */
#include "pad/PadLink.h"

#include "pad/PadPorts.h"

#include <QMetaMethod>

// Lives on the link's thread and owns the session there.
class PadLinkWorker : public QObject {
    Q_OBJECT
public:
    using Shared = PadLink::Shared;

    PadLinkWorker(PadSession::Config config, std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared)), m_session([this, config]() mutable {
              // Replaces any callback the caller put in the config.
              config.connectionChanged = [this](bool connected) {
                  emit connectionChanged(connected);
              };
              return config;
          }()) {}

    void step(const QString& line) {
        m_session.step(line);
        m_shared->connected = m_session.isConnected();
        const auto scanned = m_session.lastScan();
        m_shared->lastScan = scanned ? scanned->count() : Shared::never;
        // Lowered last, so a count of zero means the values above are already published.
        --m_shared->queued;
        emit stepFinished();
    }
    void cancel() { m_session.cancel(); }

signals:
    void connectionChanged(bool connected);
    void stepFinished();

private:
    std::shared_ptr<Shared> m_shared;
    PadSession m_session;
};

PadSession::Config PadLink::standardConfig() {
    PadSession::Config config;
    config.recognised = &PadPorts::recognisedPorts;
    return config;
}

PadLink::PadLink(QObject* parent) : PadLink(standardConfig(), parent) {}

// m_clock is declared before m_worker, so the clock is read before the config is moved from.
PadLink::PadLink(PadSession::Config config, QObject* parent)
    : QObject(parent), m_clock(config.clock),
      m_worker(new PadLinkWorker(std::move(config), m_shared)) {
    m_thread.setObjectName(QStringLiteral("padlink"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Queued across the threads: the receivers run on this object's thread.
    connect(m_worker, &PadLinkWorker::connectionChanged, this, &PadLink::connectionChanged);
    m_thread.start();
}

// A step's end wakes this thread only for someone who listens.
void PadLink::connectNotify(const QMetaMethod& signal) {
    if (signal != QMetaMethod::fromSignal(&PadLink::stepFinished) || m_forwardingSteps)
        return;
    // One connection serves every listener; a second would emit the signal twice per step.
    m_forwardingSteps = true;
    connect(m_worker, &PadLinkWorker::stepFinished, this, &PadLink::stepFinished);
}

PadLink::~PadLink() {
    // Called directly, since a queued call would wait behind the running step and wait() could
    // last through a 3 second hello wait.
    m_worker->cancel();
    m_thread.quit();
    m_thread.wait();
}

void PadLink::send(const QString& text) {
    const qint64 scanned = m_shared->lastScan;
    // The limit matches the session's own: after a scan at 10000 ms, a send at 14000 is skipped
    // and one at 14001 is queued.
    if (!m_shared->connected && m_shared->queued == 0 && scanned != Shared::never &&
        m_clock->now() - PadClock::Instant(scanned) <= PadSession::scanInterval) {
        emit stepFinished();
        return;
    }
    ++m_shared->queued;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, text] { worker->step(text); }, Qt::QueuedConnection);
}

#include "PadLink.moc"
