/*
 * Turns the compiled-in address into the API root and the web root, and judges by scheme and host
 * alone whether a URL may carry the token.
 */
#include "service/ServiceAddress.h"

#include "BuildConfig.h"

#include <QHostAddress>

QUrl ServiceAddress::apiBase() {
    static const QUrl url(QString::fromUtf8(BuildConfig::serviceUrl));
    return url;
}

bool ServiceAddress::isAcceptable(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // No name is looked up: a host that is not an IP literal gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl ServiceAddress::webBase(const QUrl& apiBase) {
    QUrl web = apiBase;
    QString path = web.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    // "/app/api/v2/" has lost its last slash by now, so cutting these 7 characters leaves "/app".
    if (path.endsWith(u"/api/v2"))
        path.chop(7);
    web.setPath(path);
    web.setQuery(QString());
    web.setFragment(QString());
    return web;
}
