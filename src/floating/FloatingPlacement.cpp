/*
 * Works out where the panel may stand and turns its frame into text and back, without touching a
 * window; text that is not a plausible frame gives nothing.
 */
#include "floating/FloatingPlacement.h"

#include <QStringList>
#include <algorithm>

namespace FloatingPlacement {

bool isOnScreen(const QRect& frame, const QList<QRect>& areas) {
    // A 256 × 76 panel shrinks to 216 × 56 here, so more than 20 pixels of its width and 10 of its
    // height must lie on one area.
    const QRect inner = frame.adjusted(keepX, keepY, -keepX, -keepY);
    if (inner.isEmpty())
        return false;
    return std::any_of(areas.begin(), areas.end(),
                       [&](const QRect& area) { return area.intersects(inner); });
}

QPoint topRight(QSize size, const QRect& area) {
    // For an area 1920 wide at 0,0 and a 256 wide panel: 1920 - 256 - 20 = 1644, at y 16.
    return {area.x() + area.width() - size.width() - marginRight, area.y() + marginTop};
}

std::optional<QRect> parseFrame(const QString& saved) {
    const QStringList parts = saved.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    // Far beyond any desktop: a damaged value, not a place.
    constexpr int limit = 1 << 20;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || values[i] < -limit || values[i] > limit)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QString formatFrame(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace FloatingPlacement
