#pragma once

#include "floating/KD7Screen.h"
#include "pad/ClockReading.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What the simulated pad makes of the lines the host sends.
namespace SimLines {

// A status line ("S <state> <work> <break> <HHmm|-> <minutes|-> <HHmmss>") read back,
// with times of day placed on `today` in the local time zone and the overtime derived
// from the last overtime line's limit; nothing for any other line.
std::optional<ClockReading> parseStatus(const QString& line, std::optional<qint64> limit,
                                        const QDate& today);
// The limit of an overtime line ("O <seconds>"): 0 is no limit.
std::optional<std::optional<qint64>> parseOvertime(const QString& line);

// The grid in terminal characters, two grid rows per text line (upper and lower half
// blocks), framed.
QString screenText(const KD7Screen::Grid& grid);

} // namespace SimLines
