#pragma once

#include <QObject>

class QSocketNotifier;

// Quits the application's event loop on SIGINT and SIGTERM. The handler only
// writes a byte to a socket pair; the quit happens on the event loop.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    static void handle(int signal);
    static int s_fds[2];
    QSocketNotifier* m_notifier = nullptr;
};
