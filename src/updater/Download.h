#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <chrono>

class QNetworkAccessManager;
class TimeSource;

// One GET into memory, never more than a cap, given up after `idle` without a
// byte arriving, counted on the given clock (so tests move time, not wait for it).
struct Download {
    int status = 0;  // the HTTP status; 0 when none came
    QByteArray body; // empty unless the whole body arrived within the cap
    bool tooLarge = false;
    bool timedOut = false;
    QString error; // the network's own words when the transfer failed

    bool ok() const { return status == 200 && !tooLarge && !timedOut && error.isEmpty(); }

    static QCoro::Task<Download> get(QNetworkAccessManager& network, QNetworkRequest request,
                                     qint64 maxBytes, TimeSource& time,
                                     std::chrono::milliseconds idle);
};
