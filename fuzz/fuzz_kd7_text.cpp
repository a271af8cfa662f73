// KD-7 text at any place and scale: each drawing is checked pixel by pixel
// against the font (a lit glyph pixel covers a scale x scale block, clipped to the
// grid; every other pixel keeps what it had), drawRight ends the text at its
// column, the font's glyphs are well formed, and hm reads back as its seconds.

#include "FuzzSupport.h"
#include "floating/KD7Screen.h"

#include <QRegularExpression>
#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <vector>

namespace {

using KD7Screen::Grid;
using KD7Screen::height;
using KD7Screen::width;

int anyInt(FuzzedDataProvider& in, int small) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-small, small) : in.ConsumeIntegral<int>();
}

struct Placed {
    qint64 left; // first column
    QStringList rows;
};

// The columns the text covers, at its scale, without the gap after the last glyph.
qint64 wideWidth(const QString& text, int scale) {
    qint64 columns = 0;
    for (QChar c : text)
        if (const auto g = KD7Screen::glyph(c))
            columns += g->first().size() + 1;
    return columns * scale - scale;
}

// What drawing `text` at (x, y) should give on `before`.
Grid expected(const Grid& before, qint64 x, int y, const QString& text, int scale, bool on) {
    Grid grid = before;
    if (scale < 1)
        return grid;
    // The glyphs that reach into the grid's columns.
    std::vector<Placed> placed;
    qint64 cursor = x;
    for (QChar c : text) {
        if (cursor >= width)
            break;
        const auto g = KD7Screen::glyph(c);
        if (!g)
            continue;
        const qint64 span = qint64(g->first().size()) * scale;
        if (cursor + span > 0)
            placed.push_back({cursor, *g});
        cursor += span + scale;
    }
    for (int py = 0; py < height; ++py) {
        const qint64 dy = qint64(py) - y;
        if (dy < 0 || dy >= 7 * qint64(scale))
            continue;
        const int row = int(dy / scale);
        for (int px = 0; px < width; ++px)
            for (const Placed& p : placed) {
                const qint64 dx = px - p.left;
                if (dx < 0 || dx >= p.rows.first().size() * qint64(scale))
                    continue;
                if (p.rows.at(row).at(int(dx / scale)) == u'1')
                    grid[size_t(py * width + px)] = on;
            }
    }
    return grid;
}

QString gridDiff(const Grid& got, const Grid& want) {
    for (int i = 0; i < width * height; ++i)
        if (got[size_t(i)] != want[size_t(i)])
            return QStringLiteral("first difference at (%1, %2)").arg(i % width).arg(i / width);
    return {};
}

void checkGlyphs(const QString& text) {
    const QString font = KD7Screen::fontCharacters();
    for (QChar c : text) {
        const auto g = KD7Screen::glyph(c);
        FUZZ_CHECK(g.has_value() == font.contains(c), QString(c));
        if (!g)
            continue;
        FUZZ_CHECK(g->size() == 7, QString(c));
        const qsizetype w = g->first().size();
        FUZZ_CHECK(w >= 1 && w <= 5, QString(c));
        for (const QString& row : *g) {
            FUZZ_CHECK(row.size() == w, QString(c));
            for (QChar bit : row)
                FUZZ_CHECK(bit == u'0' || bit == u'1', QString(c));
        }
    }
}

void checkHm(qint64 seconds) {
    const QString text = KD7Screen::hm(seconds);
    static const QRegularExpression form(QStringLiteral("^([0-9]+):([0-5][0-9])$"));
    const auto match = form.match(text);
    FUZZ_CHECK(match.hasMatch(), text);
    bool ok = false;
    const qint64 hours = match.captured(1).toLongLong(&ok);
    FUZZ_CHECK(ok, text);
    const qint64 minutes = match.captured(2).toLongLong();
    const qint64 s = std::max<qint64>(seconds, 0);
    FUZZ_CHECK(hours == s / 3600 && minutes == s % 3600 / 60,
               QString::number(seconds) + u' ' + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int x = anyInt(in, 200);
    const int y = anyInt(in, 60);
    const int scale =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 40) : in.ConsumeIntegral<int>();
    const int right = anyInt(in, 200);
    const bool on = in.ConsumeBool();
    const qint64 seconds = in.ConsumeBool() ? in.ConsumeIntegralInRange<qint64>(-100000, 10000000)
                                            : in.ConsumeIntegral<qint64>();
    // A pattern under the text, so pixels it must not touch can be told apart.
    Grid before{};
    const uint64_t pattern = in.ConsumeIntegral<uint64_t>();
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = (pattern >> (i % 64)) & 1;
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));

    checkGlyphs(text);
    checkHm(seconds);

    const qint64 wide = wideWidth(text, scale);
    const int narrow = KD7Screen::textWidth(text, scale);
    if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
        FUZZ_CHECK(narrow == wide,
                   QStringLiteral("textWidth %1, columns say %2").arg(narrow).arg(wide));

    Grid grid = before;
    KD7Screen::draw(grid, x, y, text, scale, on);
    FUZZ_CHECK(gridDiff(grid, expected(before, x, y, text, scale, on)).isEmpty(),
               QStringLiteral("draw: ") + gridDiff(grid, expected(before, x, y, text, scale, on)));

    grid = before;
    KD7Screen::drawRight(grid, right, y, text, scale);
    const Grid want = expected(before, qint64(right) - wide + 1, y, text, scale, true);
    FUZZ_CHECK(gridDiff(grid, want).isEmpty(),
               QStringLiteral("drawRight: ") + gridDiff(grid, want));
    return 0;
}
