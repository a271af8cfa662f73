/*
 * Reads a signed decimal integer digit by digit, refusing overflow before it can happen.
 */
#include "dialogs/Decimal.h"

#include <limits>

std::optional<qint64> parseDecimal(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate negatively so the smallest value fits too.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Division truncates toward zero, so after 922337203685477580 a final 8 still fits but a 9
        // is refused.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The smallest value has no positive counterpart, so it is valid only with a minus.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}
