#pragma once

#include "pad/PadClock.h"
#include "pad/PadInput.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// The pad link's state and its serial-port work, run one step at a time by whichever
// single thread owns it (PadLink's worker; a test's own thread). Not thread-safe:
// only `cancel` may be called from another thread.
//
// A step writes the line when a pad is connected; otherwise it scans, at most every
// 4 seconds, for a port under `directory` whose name begins with `prefix` that says
// "KD7 HELLO" within 3 seconds of being opened. A pad that has not said hello for 10
// seconds, or whose port fails, is dropped.
class PadSession {
public:
    struct Config {
        QString directory = QStringLiteral("/dev");
        QString prefix = QStringLiteral("ttyACM");
        PadClock* clock = &PadClock::system();
        // Device paths known to be a pad; others are tried once per appearance.
        std::function<QSet<QString>()> recognised;
        // Told true on connecting and false on dropping, on the stepping thread.
        std::function<void(bool)> connectionChanged;
    };

    static constexpr std::chrono::seconds helloWait{3};
    static constexpr std::chrono::seconds scanInterval{4};
    static constexpr std::chrono::seconds silenceLimit{10};
    static constexpr std::chrono::milliseconds helloPoll{100};
    static constexpr qsizetype bufferLimit = PadInput::bufferLimit;
    static constexpr qsizetype readChunk = 256;
    static inline const QByteArray& hello = PadInput::hello;

    explicit PadSession(Config config);
    // Closes the port, if one is open.
    ~PadSession();
    PadSession(const PadSession&) = delete;
    PadSession& operator=(const PadSession&) = delete;

    // One step of the link with `line` (without its line feed).
    void step(const QString& line);

    // Ends a hello wait at its next poll and makes later scans stop at once; for
    // shutting down. Safe from any thread.
    void cancel() { m_cancelled = true; }

    bool isConnected() const { return m_fd >= 0; }
    const QString& port() const { return m_port; }
    const QSet<QString>& probed() const { return m_probed; }
    std::optional<PadClock::Instant> lastScan() const { return m_lastScan; }
    std::optional<PadClock::Instant> lastHello() const { return m_lastHello; }
    qsizetype pendingInput() const { return m_rx.size(); }

private:
    void scan();
    QStringList presentPaths() const;
    int openAndConfigure(const QString& path) const;
    bool waitForHello(int fd, std::chrono::milliseconds limit);
    void readIncoming();
    void write(const QString& line);
    void disconnect();
    void notify(bool connected);
    bool passed(const std::optional<PadClock::Instant>& since,
                std::chrono::milliseconds limit) const;

    Config m_config;
    int m_fd = -1;
    QString m_port;
    std::optional<PadClock::Instant> m_lastHello; // none: the distant past
    std::optional<PadClock::Instant> m_lastScan;
    PadInput m_rx;
    QSet<QString> m_probed;
    std::atomic<bool> m_cancelled = false;
};
