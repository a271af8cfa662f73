/*
 * Maps the kind of an APIError to one translated sentence for the user. For forbidden, badRequest,
 * conflict and server, the message carried by the error wins and the fixed text is only the
 * fallback; the other kinds ignore any message.
 */
#include "service/APIError.h"

#include <QCoreApplication>

QString APIError::userMessage() const {
    switch (m_kind) {
    case Kind::noToken:
        return QCoreApplication::translate("APIError", "No API token set");
    case Kind::unauthorized:
        return QCoreApplication::translate("APIError", "Token invalid or revoked");
    case Kind::forbidden:
        return m_message.value_or(
            QCoreApplication::translate("APIError", "Only allowed at the time terminal"));
    case Kind::badRequest:
        return m_message.value_or(
            QCoreApplication::translate("APIError", "Time clock isn't enabled for your account"));
    case Kind::conflict:
        return m_message.value_or(
            QCoreApplication::translate("APIError", "Clock was changed elsewhere"));
    case Kind::server:
        //: %1 is the HTTP status code, like 502
        return m_message.value_or(
            QCoreApplication::translate("APIError", "Timebutler error (%1)").arg(m_code));
    case Kind::network:
        return QCoreApplication::translate("APIError", "Can't reach Timebutler");
    case Kind::decoding:
        return QCoreApplication::translate("APIError", "Unexpected response from Timebutler");
    case Kind::cancelled:
        return QCoreApplication::translate("APIError", "Request cancelled");
    }
    // The switch has no default, so a compiler that checks enum switches can report a Kind left
    // out above; this return serves a value outside the enum.
    return QCoreApplication::translate("APIError", "Unexpected response from Timebutler");
}
