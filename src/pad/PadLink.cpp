/*
 * Wraps a PadSession in a worker object that lives on its own thread. Steps travel there as queued
 * calls and run in the order sent; the worker's signals travel back the same way.
 */
#include "pad/PadLink.h"

#include "pad/PadPorts.h"

// Lives on the link's thread and owns the session there.
class PadLinkWorker : public QObject {
    Q_OBJECT
public:
    explicit PadLinkWorker(PadSession::Config config)
        : m_session([this, config]() mutable {
              // Replaces any callback already in the config. It is called within a step, on the
              // worker's thread, so it does no more than emit.
              config.connectionChanged = [this](bool connected) {
                  emit connectionChanged(connected);
              };
              return config;
          }()) {}

    void step(const QString& line) {
        m_session.step(line);
        emit stepFinished();
    }
    void cancel() { m_session.cancel(); }

signals:
    void connectionChanged(bool connected);
    void stepFinished();

private:
    PadSession m_session;
};

PadSession::Config PadLink::standardConfig() {
    PadSession::Config config;
    config.recognised = &PadPorts::recognisedPorts;
    return config;
}

PadLink::PadLink(QObject* parent) : PadLink(standardConfig(), parent) {}

PadLink::PadLink(PadSession::Config config, QObject* parent)
    : QObject(parent), m_worker(new PadLinkWorker(std::move(config))) {
    m_thread.setObjectName(QStringLiteral("padlink"));
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, which moveToThread() requires, so the ending thread deletes it,
    // and the session closes its port then.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Queued across the threads: the receivers run on this object's thread.
    connect(m_worker, &PadLinkWorker::connectionChanged, this, &PadLink::connectionChanged);
    connect(m_worker, &PadLinkWorker::stepFinished, this, &PadLink::stepFinished);
    m_thread.start();
}

PadLink::~PadLink() {
    // Called directly, because a queued call would wait behind the very step it has to cut short.
    m_worker->cancel();
    m_thread.quit();
    m_thread.wait();
}

void PadLink::send(const QString& text) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, text] { worker->step(text); }, Qt::QueuedConnection);
}

#include "PadLink.moc"
