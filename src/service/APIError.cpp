/*
 * Turns a failure into the single line shown to the user, letting text that came with the failure
 * win for the kinds that may carry one.
 */
#include "service/APIError.h"

QString APIError::userMessage() const {
    switch (m_kind) {
    case Kind::noToken:
        return QStringLiteral("No API token set");
    case Kind::unauthorized:
        return QStringLiteral("Token invalid or revoked");
    case Kind::forbidden:
        return m_message.value_or(QStringLiteral("Only allowed at the time terminal"));
    case Kind::badRequest:
        return m_message.value_or(QStringLiteral("Time clock isn't enabled for your account"));
    case Kind::conflict:
        return m_message.value_or(QStringLiteral("Clock was changed elsewhere"));
    case Kind::server:
        // Without a message the code is shown instead: 503 gives "Timebutler error (503)".
        return m_message.value_or(QStringLiteral("Timebutler error (%1)").arg(m_code));
    case Kind::network:
        return QStringLiteral("Can't reach Timebutler");
    case Kind::decoding:
        return QStringLiteral("Unexpected response from Timebutler");
    case Kind::cancelled:
        return QStringLiteral("Request cancelled");
    }
    // Every Kind has returned by now; this covers a value outside the enum.
    return QStringLiteral("Unexpected response from Timebutler");
}
