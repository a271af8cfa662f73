#pragma once

#include "floating/KD7Screen.h"

#include <QString>
#include <QStringList>

// A grid as 32 lines of 128 characters, '#' lit and '.' dark: readable in a failure
// message and in the expected grids under grids/.
inline QString gridText(const KD7Screen::Grid& grid) {
    QStringList lines;
    for (int y = 0; y < KD7Screen::height; ++y) {
        QString line;
        for (int x = 0; x < KD7Screen::width; ++x)
            line.append(grid[y * KD7Screen::width + x] ? u'#' : u'.');
        lines.append(line);
    }
    return lines.join(u'\n') + u'\n';
}

// The lit pixels' bounding box as "x0,y0-x1,y1" (inclusive), or "none".
inline QString litBox(const KD7Screen::Grid& grid, int x0 = 0, int y0 = 0,
                      int x1 = KD7Screen::width - 1, int y1 = KD7Screen::height - 1) {
    int l = 1000, t = 1000, r = -1, b = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (grid[y * KD7Screen::width + x]) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    if (r < 0)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2-%3,%4").arg(l).arg(t).arg(r).arg(b);
}
