#pragma once

#include <QUrl>

// Where the service lives. The API root is fixed when the build is configured.
namespace ServiceAddress {

// The compiled-in API root (".../api/v2").
QUrl apiBase();

// Whether the token may be sent to `url`: an absolute https address, or plain
// http to this machine only (127.0.0.0/8, localhost, ::1).
bool isAcceptable(const QUrl& url);

// The service's web pages: the API root without its "/api/v2" path.
QUrl webBase(const QUrl& apiBase);

} // namespace ServiceAddress
