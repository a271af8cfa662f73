#pragma once

#include <QStringView>
#include <optional>

// A decimal integer as typed or sent by the service: ASCII digits with an
// optional leading "+" or "-", nothing else. Nothing for empty text, any other
// character, or a value beyond 64 bits.
std::optional<qint64> parseDecimal(QStringView text);
