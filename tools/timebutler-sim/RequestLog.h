#pragma once

#include "TimebutlerSim.h"

#include <QString>

// The one line printed per answered request. The Authorization header is only
// described, never shown.
namespace RequestLog {

QString line(const TimebutlerSim::RecordedRequest& request, int status);
QString authorizationText(const TimebutlerSim::RecordedRequest& request);
// Control characters and anything beyond ASCII become '?', at most 200 characters.
QString printable(QByteArrayView text);

} // namespace RequestLog
