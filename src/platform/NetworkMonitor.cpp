/*
 * Turns Qt's reachability changes into one signal, loading a backend first if none is loaded yet;
 * where none loads, nothing is connected.
 */
#include "platform/NetworkMonitor.h"

#include <QNetworkInformation>

NetworkMonitor::NetworkMonitor(QObject* parent) : QObject(parent) {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    m_hasBackend = true;
    // Fires on changes only, so a network already online at construction emits nothing.
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    emit online();
            });
}
