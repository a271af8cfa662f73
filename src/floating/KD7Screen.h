#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class ClockStore;
struct ClockReading;

// The KD-7 pad's 128 x 32 pixel display, imitated on screen: a 5 x 7 pixel font and
// the layout of the clock's state. Pure functions; only the grid passed in changes.
namespace KD7Screen {

inline constexpr int width = 128;
inline constexpr int height = 32;
inline constexpr int bigX = 0;
inline constexpr int bigY = 2;
inline constexpr int bigScale = 4;
inline constexpr int bigMaxWidth = 88; // wider big text drops to scale 3
// Dark columns at least between the big text and the right column's first two rows
// beside it; a big text that would come closer drops a scale (down to 1).
inline constexpr int bigGap = 4;
inline constexpr int colRight = 127;
inline constexpr int row1Y = 2;
inline constexpr int row2Y = 13;
inline constexpr int row3Y = 24;

// Row by row: the pixel at (x, y) is element y * width + x; true is lit.
using Grid = std::array<bool, width * height>;

// The glyph of `c`: 7 rows of '0' (dark) and '1' (lit), top first; none for
// characters outside the font (lower-case letters among them).
std::optional<QStringList> glyph(QChar c);
// Every character the font has, in table order.
QString fontCharacters();

// "HH:mm" of `at` in the local time zone.
QString clock(const QDateTime& at);
// "H:MM", hours unbounded; negative counts as 0.
QString hm(qint64 seconds);

// Text is placed and measured in 64 bits, so any place and scale is safe: a scale
// below 1 draws nothing, and a width beyond int's range answers its nearest end.
int textWidth(const QString& text, int scale = 1);
void draw(Grid& grid, int x, int y, const QString& text, int scale = 1, bool on = true);
// Draws `text` lit so that its last column is `right`.
void drawRight(Grid& grid, int right, int y, const QString& text, int scale = 1);
// Sets columns [x0, x1) of rows [y0, y1), clipped to the grid.
void fill(Grid& grid, int x0, int y0, int x1, int y1, bool on);

// The texts a screen is drawn from: `render` draws nothing else, so two readings with
// the same face give the same grid. Comparing faces is far cheaper than drawing.
struct Face {
    QString label;     // row 1: the state's word
    QString big;       // the big time (or "--:--")
    QString row2;      // the line below the label; may be empty
    QString row3;      // the time of day under it; empty when the big time shows it
    bool over = false; // running in overtime: a dark "OVER" on a lit block for the label
    bool operator==(const Face&) const = default;
};

Face face(const ClockReading& reading);
// The scale the big text is drawn at on this face's screen.
int bigScaleFor(const Face& face);
Grid render(const Face& face);
Grid render(const ClockReading& reading);
Grid render(const ClockStore& store);

} // namespace KD7Screen
