#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class FlexID;

// Reads the fields of one JSON object by the service's rules: keys match exactly,
// unknown keys are ignored, an absent key or null gives nothing, and a value of the
// wrong type (or a number that is not a whole number fitting 64 bits where one is
// expected) fails the whole record.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object) : m_object(std::move(object)) {}

    std::optional<qint64> integer(const QString& key);
    std::optional<QString> text(const QString& key);
    std::optional<bool> boolean(const QString& key);
    std::optional<FlexID> flexID(const QString& key);
    std::optional<QJsonObject> object(const QString& key);
    std::optional<QJsonArray> array(const QString& key);

    // For fields that must be present: a missing one fails the record.
    QString requiredText(const QString& key);
    FlexID requiredFlexID(const QString& key);

    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    void fail(const QString& why);

    // The top-level object of a body; nothing when it is not JSON or not an object.
    static std::optional<QJsonObject> parseObject(const QByteArray& body);
    // Decodes a body whose top level is an object, with `read` filling the record;
    // nothing when the body is no such object or any field breaks the rules.
    template <typename T, typename Read>
    static std::optional<T> decodeObject(const QByteArray& body, Read read) {
        const auto top = parseObject(body);
        if (!top)
            return std::nullopt;
        JsonReader in(*top);
        T record = read(in);
        if (in.failed())
            return std::nullopt;
        return record;
    }
    // The whole number a JSON value holds, if it holds one that fits 64 bits.
    static std::optional<qint64> wholeNumber(const QJsonValue& value);

private:
    std::optional<QJsonValue> present(const QString& key) const;

    QJsonObject m_object;
    QString m_failure;
};
