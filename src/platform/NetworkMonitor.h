#pragma once

#include <QObject>

// Tells when the network comes back, from Qt's network information backend
// (NetworkManager, or GLib's monitor) where one loads. Without a backend it never
// signals; callers keep their own retries.
class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    explicit NetworkMonitor(QObject* parent = nullptr);

    bool hasBackend() const { return m_hasBackend; }

signals:
    // The reachability turned to online from anything less.
    void online();

private:
    bool m_hasBackend = false;
};
