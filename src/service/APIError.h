#pragma once

#include <QString>
#include <optional>

// Every way a request to the service can fail, each with the text shown to the user.
class APIError {
public:
    enum class Kind {
        forbidden,
        badRequest,
        conflict,
        server,
        network,
        noToken,
        unauthorized,
        decoding,
        // The request was ended on our side (shutting down) before any answer: not
        // an answer, so callers change nothing.
        cancelled
    };

    static APIError forbidden(std::optional<QString> message) {
        return {Kind::forbidden, std::move(message)};
    }
    static APIError badRequest(std::optional<QString> message) {
        return {Kind::badRequest, std::move(message)};
    }
    static APIError conflict(std::optional<QString> message) {
        return {Kind::conflict, std::move(message)};
    }
    static APIError server(int code, std::optional<QString> message) {
        APIError e{Kind::server, std::move(message)};
        e.m_code = code;
        return e;
    }
    // `description` is the transport's own text; kept for diagnosis, never shown.
    static APIError network(QString description) {
        APIError e{Kind::network, std::nullopt};
        e.m_description = std::move(description);
        return e;
    }
    static APIError noToken() { return {Kind::noToken, std::nullopt}; }
    static APIError unauthorized() { return {Kind::unauthorized, std::nullopt}; }
    static APIError decoding() { return {Kind::decoding, std::nullopt}; }
    static APIError cancelled() { return {Kind::cancelled, std::nullopt}; }

    Kind kind() const { return m_kind; }
    const std::optional<QString>& message() const { return m_message; }
    int code() const { return m_code; }
    const QString& description() const { return m_description; }

    // Never empty.
    QString userMessage() const;

    // No answer from the service itself: the network, a time-out or a 5xx. Such a
    // failure says nothing about the clock, so a press is worth keeping and retrying.
    bool isUnreachable() const {
        return m_kind == Kind::network ||
               (m_kind == Kind::server && m_code >= 500 && m_code <= 599);
    }

    bool operator==(const APIError&) const = default;

private:
    APIError(Kind kind, std::optional<QString> message)
        : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    std::optional<QString> m_message;
    int m_code = 0;
    QString m_description;
};
