/*
 * Reads typed fields out of one JSON object and remembers the first thing wrong with it. A getter
 * returns nothing both for an absent key and for a wrong type; only the second goes through
 * fail(). Results therefore mean little until failed() has been checked after the last read, as
 * decodeObject does.
 */
#include "service/JsonReader.h"

#include "service/Records.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<QJsonObject> JsonReader::parseObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON such as [1] is refused too, as its top level is an array.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<qint64> JsonReader::wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its default for fractions and out-of-range numbers;
    // two different defaults tell that apart from a real value.
    const qint64 a = value.toInteger(0);
    // For 2.5 the two calls answer 0 and 1, so it is refused; a real 0 answers 0 both times and is
    // kept.
    if (a == 0 && value.toInteger(1) == 1)
        return std::nullopt;
    return a;
}

void JsonReader::fail(const QString& why) {
    // The first reason wins: for a numeric name, text() records "name is not a string", and the
    // "name is missing" that requiredText adds is dropped. An empty reason would not count as a
    // failure, since failed() looks at the text.
    if (m_failure.isEmpty())
        m_failure = why;
}

std::optional<QJsonValue> JsonReader::present(const QString& key) const {
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

std::optional<qint64> JsonReader::integer(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    auto n = wholeNumber(*v);
    if (!n)
        fail(key + QStringLiteral(" is not a whole number"));
    return n;
}

std::optional<QString> JsonReader::text(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (!v->isString()) {
        fail(key + QStringLiteral(" is not a string"));
        return std::nullopt;
    }
    return v->toString();
}

std::optional<bool> JsonReader::boolean(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (!v->isBool()) {
        fail(key + QStringLiteral(" is not a boolean"));
        return std::nullopt;
    }
    return v->toBool();
}

std::optional<FlexID> JsonReader::flexID(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    QString why;
    auto id = FlexID::fromJson(*v, &why);
    if (!id)
        fail(why);
    return id;
}

std::optional<QJsonObject> JsonReader::object(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (!v->isObject()) {
        fail(key + QStringLiteral(" is not an object"));
        return std::nullopt;
    }
    return v->toObject();
}

std::optional<QJsonArray> JsonReader::array(const QString& key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (!v->isArray()) {
        fail(key + QStringLiteral(" is not an array"));
        return std::nullopt;
    }
    return v->toArray();
}

// Null counts as missing here, because text() treats it like an absent key.
QString JsonReader::requiredText(const QString& key) {
    auto t = text(key);
    if (!t) {
        fail(key + QStringLiteral(" is missing"));
        return {};
    }
    return *t;
}

FlexID JsonReader::requiredFlexID(const QString& key) {
    // A required identifier may not be null: null is "neither string nor number".
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        fail(key + QStringLiteral(" is missing"));
        // A placeholder to return; the recorded failure is what makes decodeObject drop the
        // record.
        return FlexID{};
    }
    QString why;
    auto id = FlexID::fromJson(*it, &why);
    if (!id) {
        fail(why);
        return FlexID{};
    }
    return *id;
}
