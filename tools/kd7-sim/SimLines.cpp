/*
 * Parses the host's text lines into values and renders a pixel grid as framed text. Nothing is
 * stored between calls, so the caller has to keep the limit read by parseOvertime and pass it to
 * parseStatus. A field that does not parse becomes an empty optional, which rejects the line only
 * where the field is required.
 */
#include "SimLines.h"

#include <QStringList>

namespace {

std::optional<qint64> number(const QString& field) {
    bool ok = false;
    const qint64 n = field.toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

std::optional<QDateTime> timeOfDay(const QString& field, const QString& pattern,
                                   const QDate& today) {
    const QTime t = QTime::fromString(field, pattern);
    if (!t.isValid())
        return std::nullopt;
    return QDateTime(today, t, Qt::LocalTime);
}

} // namespace

std::optional<ClockReading> SimLines::parseStatus(const QString& line, std::optional<qint64> limit,
                                                  const QDate& today) {
    const QStringList f = line.split(u' ');
    // The split keeps empty parts, so a doubled or trailing space changes the count and the line
    // is rejected.
    if (f.size() != 7 || f[0] != u"S")
        return std::nullopt;
    ClockReading r;
    r.word = f[1];
    const auto work = number(f[2]);
    const auto pause = number(f[3]);
    const auto now = timeOfDay(f[6], QStringLiteral("HHmmss"), today);
    if (!work || !pause || !now)
        return std::nullopt;
    r.workSeconds = *work;
    r.breakSeconds = *pause;
    r.now = *now;
    // A malformed time leaves workStart empty just as "-" does; the rest of the reading still
    // stands.
    if (f[4] != u"-")
        r.workStart = timeOfDay(f[4], QStringLiteral("HHmm"), today);
    if (f[5] != u"-")
        r.todayWorkedMinutes = number(f[5]);
    // The pad works out the overtime itself, as the host's reminder does.
    if (r.word == u"running" && limit && *work >= *limit)
        r.overtimeSeconds = *work - *limit;
    return r;
}

std::optional<std::optional<qint64>> SimLines::parseOvertime(const QString& line) {
    if (!line.startsWith(QLatin1String("O ")))
        return std::nullopt;
    const auto limit = number(line.mid(2));
    if (!limit)
        return std::nullopt;
    // The conditional yields an optional that the return wraps in another: "O 0" gives a filled
    // outer value with an empty inner one, distinct from the nullopt for a line that did not
    // parse.
    return *limit > 0 ? std::optional(*limit) : std::nullopt;
}

QString SimLines::screenText(const KD7Screen::Grid& grid) {
    auto lit = [&](int x, int y) { return grid[y * KD7Screen::width + x]; };
    QString out =
        QString(u'\u250c') + QString(KD7Screen::width, u'\u2500') + QStringLiteral("\u2510\n");
    // Rows are taken in pairs, so the height must be even for y + 1 to stay inside the grid.
    for (int y = 0; y < KD7Screen::height; y += 2) {
        out += u'\u2502';
        for (int x = 0; x < KD7Screen::width; ++x) {
            const bool top = lit(x, y), bottom = lit(x, y + 1);
            out += top && bottom ? u'\u2588' : top ? u'\u2580' : bottom ? u'\u2584' : u' ';
        }
        out += QStringLiteral("\u2502\n");
    }
    out += QString(u'\u2514') + QString(KD7Screen::width, u'\u2500') + QStringLiteral("\u2518\n");
    return out;
}
