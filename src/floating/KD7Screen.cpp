/*
 * Turns the clock's state into a 128 x 32 grid of lit and dark pixels in two steps. A reading is
 * first reduced to a face, the few short texts to show, and the face is then drawn with a small
 * bitmap font. The drawing measures text before placing it: the right column is aligned by its
 * last pixel, and the big time takes the largest scale that leaves that column clear. Measuring
 * and drawing have to treat characters alike, or right-aligned text would miss its edge. Apart
 * from the font table, built once, no state is kept between calls.
 */
#include "floating/KD7Screen.h"

#include "pad/ClockReading.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace {

// Rows of one glyph must be equally long, because the first row's length is taken as the width of
// all of them when drawing.
struct Glyph {
    char16_t c;
    const char* rows; // seven rows, separated by '/'
};

// The order here is the order fontCharacters() reports. A character listed twice would appear
// twice there, while the lookup table would keep only its later entry.
constexpr Glyph glyphTable[] = {
    {u'0', "01110/10001/10011/10101/11001/10001/01110"},
    {u'1', "00100/01100/00100/00100/00100/00100/01110"},
    {u'2', "01110/10001/00001/00010/00100/01000/11111"},
    {u'3', "11111/00010/00100/00010/00001/10001/01110"},
    {u'4', "00010/00110/01010/10010/11111/00010/00010"},
    {u'5', "11111/10000/11110/00001/00001/10001/01110"},
    {u'6', "00110/01000/10000/11110/10001/10001/01110"},
    {u'7', "11111/00001/00010/00100/01000/01000/01000"},
    {u'8', "01110/10001/10001/01110/10001/10001/01110"},
    {u'9', "01110/10001/10001/01111/00001/00010/01100"},
    {u':', "0/0/1/0/1/0/0"},
    {u'-', "000/000/000/111/000/000/000"},
    {u' ', "00/00/00/00/00/00/00"},
    {u'>', "1000/1100/1110/1111/1110/1100/1000"}, // play
    {u'|', "0000/1101/1101/1101/1101/1101/0000"}, // pause
    {u'+', "00000/00100/00100/11111/00100/00100/00000"},
    {u'A', "01110/10001/10001/11111/10001/10001/10001"},
    {u'B', "11110/10001/10001/11110/10001/10001/11110"},
    {u'E', "11111/10000/10000/11110/10000/10000/11111"},
    {u'F', "11111/10000/10000/11110/10000/10000/10000"},
    {u'I', "111/010/010/010/010/010/111"},
    {u'K', "10001/10010/10100/11000/10100/10010/10001"},
    {u'O', "01110/10001/10001/10001/10001/10001/01110"},
    {u'P', "11110/10001/10001/11110/10000/10000/10000"},
    {u'R', "11110/10001/10001/11110/10100/10010/10001"},
    {u'S', "01111/10000/10000/01110/00001/00001/11110"},
    {u'T', "11111/00100/00100/00100/00100/00100/00100"},
    {u'U', "10001/10001/10001/10001/10001/10001/01110"},
    {u'V', "10001/10001/10001/10001/10001/01010/00100"},
    {u'W', "10001/10001/10001/10101/10101/10101/01010"},
};

// Built on the first call and shared afterwards, so the row strings are split only once.
const QHash<QChar, QStringList>& font() {
    static const QHash<QChar, QStringList> table = [] {
        QHash<QChar, QStringList> t;
        for (const Glyph& g : glyphTable)
            t.insert(QChar(g.c), QString::fromLatin1(g.rows).split(u'/'));
        return t;
    }();
    return table;
}

// Pads but never cuts: 5 gives "05", 123 stays "123".
QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

std::optional<QStringList> KD7Screen::glyph(QChar c) {
    const auto it = font().constFind(c);
    if (it == font().constEnd())
        return std::nullopt;
    return *it;
}

QString KD7Screen::fontCharacters() {
    QString chars;
    for (const Glyph& g : glyphTable)
        chars.append(QChar(g.c));
    return chars;
}

QString KD7Screen::clock(const QDateTime& at) {
    // An invalid time would report -1 for hour and minute, so it is shown as 00:00 instead.
    const QTime t = at.toLocalTime().time();
    const int hour = t.isValid() ? t.hour() : 0;
    const int minute = t.isValid() ? t.minute() : 0;
    return twoDigits(hour) + u':' + twoDigits(minute);
}

QString KD7Screen::hm(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    // Leftover seconds are dropped, not rounded: 3725 s gives "1:02". The minutes are at most 59,
    // so the narrowing cast loses nothing.
    return QString::number(s / 3600) + u':' + twoDigits(static_cast<int>(s % 3600 / 60));
}

namespace {

// Text is laid out in 64 bits: a scale or a place anywhere in int's range stays exact.
qint64 wideWidth(const QString& text, int scale) {
    // Each known glyph counts its width plus one dark column; unknown characters count nothing.
    // "12:30" gives 6 + 6 + 2 + 6 + 6 = 26 columns, less the last gap 25, so 100 pixels at scale
    // 4. Text without any glyph comes out as -scale.
    qint64 columns = 0;
    for (QChar c : text)
        if (const auto g = KD7Screen::glyph(c))
            columns += g->first().size() + 1;
    // No gap after the last glyph. Beyond 2^62 (a text longer than memory holds)
    // it stays there, which is off the grid all the same.
    qint64 pixels = 0;
    constexpr qint64 far = qint64(1) << 62;
    if (__builtin_mul_overflow(columns - 1, qint64(scale), &pixels))
        return columns > 0 && scale > 0 ? far : -far;
    return std::clamp(pixels, -far, far);
}

void drawAt(KD7Screen::Grid& grid, qint64 x, int y, const QString& text, int scale, bool on) {
    using KD7Screen::height, KD7Screen::width;
    if (scale < 1)
        return;
    qint64 cursor = x;
    for (QChar c : text) {
        // Stopping here also keeps the cursor small, so the additions below cannot overflow
        // however long the text is.
        if (cursor >= width)
            return; // the rest lies right of the grid
        const auto g = KD7Screen::glyph(c);
        // Skipped without moving the cursor, matching wideWidth, which gives such characters no
        // width.
        if (!g)
            continue;
        const int glyphWidth = static_cast<int>(g->first().size());
        for (int r = 0; r < g->size(); ++r) {
            const QString& row = g->at(r);
            // Each lit pixel is a scale x scale block, clipped to the grid.
            const qint64 top = y + qint64(r) * scale;
            // Clamping both ends makes a block outside the grid an empty range. With top 30 and
            // scale 4, only rows 30 and 31 are painted.
            const int y0 = int(std::clamp<qint64>(top, 0, height));
            const int y1 = int(std::clamp<qint64>(top + scale, 0, height));
            for (int col = 0; col < glyphWidth; ++col) {
                if (row.at(col) != u'1')
                    continue;
                const qint64 left = cursor + qint64(col) * scale;
                const int x0 = int(std::clamp<qint64>(left, 0, width));
                const int x1 = int(std::clamp<qint64>(left + scale, 0, width));
                for (int py = y0; py < y1; ++py)
                    for (int px = x0; px < x1; ++px)
                        grid[py * width + px] = on;
            }
        }
        cursor += qint64(glyphWidth + 1) * scale;
    }
}

} // namespace

int KD7Screen::textWidth(const QString& text, int scale) {
    return int(std::clamp<qint64>(wideWidth(text, scale), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void KD7Screen::draw(Grid& grid, int x, int y, const QString& text, int scale, bool on) {
    drawAt(grid, x, y, text, scale, on);
}

void KD7Screen::drawRight(Grid& grid, int right, int y, const QString& text, int scale) {
    // The + 1 makes `right` itself the last column: "WORK" is 23 wide, so with right = 127 it
    // starts at 105 and ends at 127.
    drawAt(grid, qint64(right) - wideWidth(text, scale) + 1, y, text, scale, true);
}

void KD7Screen::fill(Grid& grid, int x0, int y0, int x1, int y1, bool on) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
            grid[y * width + x] = on;
}

KD7Screen::Face KD7Screen::face(const ClockReading& r) {
    Face f;
    const QString& word = r.word;
    const bool running = word == u"running";
    const bool paused = word == u"paused";
    const bool idle = word == u"idle";

    // Stays for any word not matched below.
    f.label = QStringLiteral("ERR");
    if (running)
        f.label = QStringLiteral("WORK");
    else if (paused)
        f.label = QStringLiteral("BREAK");
    else if (idle)
        f.label = QStringLiteral("OUT");
    else if (word == u"waiting")
        f.label = QStringLiteral("WAIT");
    else if (word == u"nosetup")
        f.label = QStringLiteral("SETUP");

    const QString nowText = clock(r.now);
    f.big = QStringLiteral("--:--");
    if (running || paused || word == u"waiting")
        f.big = hm(r.workSeconds);
    else if (idle)
        f.big = nowText;

    // The first matching case wins, so overtime displaces the start time. If none matches, row 2
    // stays empty. The '>' and '|' put in front are drawn as the play and pause symbols.
    if (running && r.overtimeSeconds) {
        f.over = true;
        f.row2 = u'+' + hm(*r.overtimeSeconds);
    } else if (running && r.workStart) {
        f.row2 = u'>' + clock(*r.workStart);
    } else if (paused) {
        f.row2 = QStringLiteral("| ") + hm(r.breakSeconds);
    } else if (idle && r.todayWorkedMinutes) {
        // hm() takes seconds, hence the factor 60.
        f.row2 = u'+' + hm(*r.todayWorkedMinutes * 60);
    }

    if (!idle)
        f.row3 = nowText; // idle shows the time big already
    return f;
}

namespace {

// Left edge of the lit "OVER" block.
int overBlockLeft() {
    // "OVER" is 23 wide, so the block starts at 127 - 23 - 3 = 101. render() puts the text at 103
    // to 125, which leaves two lit columns on either side.
    return KD7Screen::colRight - KD7Screen::textWidth(QStringLiteral("OVER")) - 3;
}

} // namespace

int KD7Screen::bigScaleFor(const Face& f) {
    // Rows 1 and 2 of the right column stand beside the big text at every scale.
    qint64 columnLeft = colRight + 1;
    // Keeps the leftmost edge of the texts beside the big one; the wider of the two rows decides.
    const auto besides = [&columnLeft](qint64 left) { columnLeft = std::min(columnLeft, left); };
    besides(f.over ? overBlockLeft() : colRight - wideWidth(f.label, 1) + 1);
    if (!f.row2.isEmpty())
        besides(colRight - wideWidth(f.row2, 1) + 1);
    const qint64 room = columnLeft - bigGap - bigX;
    // At scale 4 the big text reaches down to row 29, beside row 3 as well, which starts at column
    // 103 for a time of day; bigMaxWidth keeps it clear of that. From scale 3 down it ends at row
    // 22 or higher, above row 3, so the loop below checks only the room.
    if (wideWidth(f.big, bigScale) <= std::min<qint64>(bigMaxWidth, room))
        return bigScale;
    for (int scale = bigScale - 1; scale > 1; --scale)
        if (wideWidth(f.big, scale) <= room)
            return scale;
    // Scale 1 is the floor and is returned without a width test.
    return 1;
}

KD7Screen::Grid KD7Screen::render(const Face& f) {
    Grid grid{};
    draw(grid, bigX, bigY, f.big, bigScaleFor(f));

    if (f.over) {
        // A dark "OVER" on a lit block, the overtime below it.
        const int x = colRight - textWidth(QStringLiteral("OVER")) - 1;
        // The fill has to come before the text, which is cut out of the lit block by setting its
        // pixels dark. Rows 0 to 10 leave two lit rows above and below the letters.
        fill(grid, overBlockLeft(), 0, colRight + 1, 11, true);
        draw(grid, x, row1Y, QStringLiteral("OVER"), 1, false);
    } else {
        drawRight(grid, colRight, row1Y, f.label);
    }
    if (!f.row2.isEmpty())
        drawRight(grid, colRight, row2Y, f.row2);
    if (!f.row3.isEmpty())
        drawRight(grid, colRight, row3Y, f.row3);
    return grid;
}

KD7Screen::Grid KD7Screen::render(const ClockReading& r) {
    return render(face(r));
}

KD7Screen::Grid KD7Screen::render(const ClockStore& store) {
    return render(ClockReading::of(store));
}
