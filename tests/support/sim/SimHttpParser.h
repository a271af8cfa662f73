#pragma once

#include "SimHttp.h"

#include <optional>

// Cuts HTTP/1.x requests out of a byte stream that arrives in pieces. Bodies are
// framed by Content-Length only. The first malformed or oversized request puts
// the parser into a failed state that names the status to answer before closing.
class SimHttpParser {
public:
    struct Limits {
        qsizetype maxHeadBytes = 32 * 1024;
        qsizetype maxBodyBytes = 1024 * 1024;
        int maxHeaders = 100;
    };

    SimHttpParser() = default;
    explicit SimHttpParser(Limits limits) : m_limits(limits) {}

    void feed(QByteArrayView data) { m_buffer.append(data); }

    // The next complete request, or nothing while it is still incomplete or
    // after a failure.
    std::optional<SimHttpRequest> next();

    bool failed() const { return m_errorStatus != 0; }
    int errorStatus() const { return m_errorStatus; }
    const QString& errorReason() const { return m_errorReason; }

    // Bytes received but not yet part of a returned request.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    bool parseHead(QByteArrayView head);
    bool parseRequestLine(QByteArrayView line);
    bool parseHeaderLine(QByteArrayView line);
    bool takeBodyLength();
    void fail(int status, const QString& reason);

    Limits m_limits;
    QByteArray m_buffer;
    SimHttpRequest m_current;
    qsizetype m_bodyLength = -1; // -1 while the head is not complete
    int m_errorStatus = 0;
    QString m_errorReason;
};
