/*
 * Checks how a clock reading becomes the KD-7's picture of 128 by 32 pixels, from single glyphs up
 * to the full screen. The lower tests call the font, width, draw and fill functions directly and
 * compare the grid with small pictures from gridOf() or with the box around the lit pixels. The
 * upper ones send a ClockReading through render() and compare the result with stored grids, or
 * stop at face() in between to judge the size of the big text. The time zone is fixed before the
 * tests run, because clock texts are local while the readings are built in UTC.
 */
#include "GridText.h"
#include "floating/KD7Screen.h"
#include "pad/ClockReading.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <climits>
#include <ctime>

namespace {
// Initialised before main(), so the zone is set before a test first asks for local time. Without
// it the expected clock texts would depend on the machine.
const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// A local time on a winter day, when Berlin is one hour ahead, handed out in UTC: local(8, 5, 59)
// is 07:05:59 UTC. Code that forgot to convert back would show 07:05.
QDateTime local(int h, int m, int s = 0) {
    return QDateTime(QDate(2025, 12, 16), QTime(h, m, s), Qt::LocalTime).toUTC();
}

using KD7Screen::Grid;

// A grid from rows of '#' and '.', placed with its top left corner at (x, y).
Grid gridOf(const QStringList& rows, int x = 0, int y = 0) {
    // The grid starts out dark and a '.' is skipped, so a picture can only add light. Nothing is
    // clipped here: the rows must fit at (x, y), as one running past the right edge would go on at
    // the left of the next row.
    Grid g{};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == u'#')
                g[(y + r) * KD7Screen::width + x + c] = true;
    return g;
}

// The common base of the readings. The fixed now of 09:45:02 keeps the stored grids independent of
// the time of day; the tests set the durations afterwards.
ClockReading reading(QString word) {
    ClockReading r;
    r.word = std::move(word);
    r.now = local(9, 45, 2);
    return r;
}
} // namespace

// The KD-7 screen: font, measuring, drawing, and the whole screen for each state as
// exact grids.
class TestKD7Screen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(berlin); }

    // The string pins the order of the characters as well as their number: ten digits, six signs
    // and fourteen capitals. Each glyph needs seven rows of equal length, but the widths may
    // differ between glyphs; | and > have four columns.
    void theFontHasThirtyWellFormedGlyphs() {
        const QString chars = KD7Screen::fontCharacters();
        QCOMPARE(chars, QStringLiteral("0123456789:- >|+ABEFIKOPRSTUVW"));
        for (QChar c : chars) {
            const auto g = KD7Screen::glyph(c);
            QVERIFY(g);
            QCOMPARE(g->size(), 7);
            for (const QString& row : *g) {
                QCOMPARE(row.size(), g->first().size());
                QVERIFY(QRegularExpression(QStringLiteral("^[01]+$")).match(row).hasMatch());
            }
        }
        QCOMPARE(KD7Screen::glyph(u'|')->join(u'/'),
                 QStringLiteral("0000/1101/1101/1101/1101/1101/0000"));
        QCOMPARE(KD7Screen::glyph(u'>')->join(u'/'),
                 QStringLiteral("1000/1100/1110/1111/1110/1100/1000"));
        // Some of these lower-case letters have a capital in the font and still give no glyph:
        // nothing is folded to upper case.
        for (QChar c : QStringLiteral("abcoCDGHx.;/\u00e4"))
            QVERIFY2(!KD7Screen::glyph(c), qPrintable(QString(c)));
    }

    // A text is as wide as its glyphs plus one dark column between neighbours, times the scale.
    // "9:59" has 5 + 1 + 5 + 5 columns and three gaps, 19 in all, so 76 at scale 4. Counting one
    // gap fewer than there are glyphs gives the empty text -1.
    void textWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << "" << 1 << -1;
        QTest::newRow("empty, scale 4") << "" << 4 << -4;
        QTest::newRow("digit") << "0" << 1 << 5;
        QTest::newRow("colon") << ":" << 1 << 1;
        QTest::newRow("9:59 at 4") << "9:59" << 4 << 76;
        QTest::newRow("10:05 at 4") << "10:05" << 4 << 100;
        QTest::newRow("10:05 at 3") << "10:05" << 3 << 75;
        QTest::newRow("OVER") << "OVER" << 1 << 23;
        QTest::newRow("pause sign and space") << "| 0:10" << 1 << 27;
        QTest::newRow("I is narrow") << "ERI" << 1 << 15;
        QTest::newRow("glyph-less characters count nothing") << "1a1" << 1 << 11;
        QTest::newRow("only glyph-less") << "abc" << 2 << -2;
        QTest::newRow("scale 0") << "12" << 0 << 0;
        // Measured in 64 bits, answered at int's nearest end (found by fuzzing).
        QTest::newRow("empty at the lowest scale") << "" << INT_MIN << INT_MAX;
        // Eleven times INT_MAX is cut to INT_MAX. In the row above, -1 times INT_MIN is just one
        // more than an int can hold.
        QTest::newRow("beyond int") << "88" << INT_MAX << INT_MAX;
    }
    void textWidth() {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(int, width);
        QCOMPARE(KD7Screen::textWidth(text, scale), width);
    }

    void drawPlacesGlyphsAtScale() {
        Grid g{};
        // The 1 fills columns 0 to 4 of the picture, column 5 is the gap and the colon stands in
        // column 6.
        KD7Screen::draw(g, 3, 4, QStringLiteral("1:"));
        QCOMPARE(gridText(g), gridText(gridOf({"..#....", ".##....", "..#...#", "..#....",
                                               "..#...#", "..#....", ".###..."},
                                              3, 4)));
        Grid big{};
        // The dash is row 3 of its glyph and three columns wide, so scale 2 puts it in rows 6 and
        // 7, six columns wide.
        KD7Screen::draw(big, 0, 0, QStringLiteral("-"), 2);
        QCOMPARE(gridText(big), gridText(gridOf({"######", "######"}, 0, 6)));
        Grid none{};
        KD7Screen::draw(none, 0, 0, QStringLiteral("8"), 0);
        QCOMPARE(litBox(none), QStringLiteral("none"));
    }

    // Places and scales anywhere in int's range draw what falls on the grid, at
    // once (a huge scale used to loop over every pixel of every block, and places
    // near the ends overflowed).
    void extremePlacesAndScalesStayOnTheGrid() {
        Grid huge{};
        KD7Screen::draw(huge, 0, 0, QStringLiteral("E"), INT_MAX); // its top-left pixel is lit
        QCOMPARE(litBox(huge), QStringLiteral("0,0-127,31"));
        Grid far{};
        // The second 8 starts beyond INT_MAX. If that sum wrapped around, it would turn negative
        // instead of staying far to the right.
        KD7Screen::draw(far, INT_MAX - 3, 0, QStringLiteral("88"), 1000);
        KD7Screen::draw(far, INT_MIN, INT_MIN, QStringLiteral("88"), 7);
        QCOMPARE(litBox(far), QStringLiteral("none"));
        Grid right{};
        KD7Screen::drawRight(right, INT_MIN, 0, QString(), INT_MAX);
        // At this scale the 1 is five times INT_MAX wide, so its true left edge lies far below
        // INT_MIN and doesn't fit an int. The lit part of its top row ends to the left of column
        // 0.
        KD7Screen::drawRight(right, INT_MAX, 0, QStringLiteral("1"), INT_MAX);
        QCOMPARE(litBox(right), QStringLiteral("none"));
    }

    void glyphLessCharactersLeaveNoGap() {
        Grid a{}, b{};
        // Neither a nor b has a glyph. Skipping them must skip their gaps too, or the colon would
        // move to the right.
        KD7Screen::draw(a, 10, 10, QStringLiteral("1a:b1"));
        KD7Screen::draw(b, 10, 10, QStringLiteral("1:1"));
        QCOMPARE(gridText(a), gridText(b));
    }

    void drawingClipsAtTheEdges() {
        Grid g{};
        KD7Screen::draw(g, 125, 28, QStringLiteral("8")); // 3 columns, 4 rows are inside
        QCOMPARE(gridText(g), gridText(gridOf({".##", "#..", "#..", ".##"}, 125, 28)));
        Grid left{};
        // The foot is row 6 with columns 1 to 3 lit. Shifted by -2 and -6 they land at -1, 0 and 1
        // of row 0, and two remain.
        KD7Screen::draw(left, -2, -6, QStringLiteral("1")); // only the foot shows
        QCOMPARE(gridText(left), gridText(gridOf({"##"}, 0, 0)));
    }

    void drawingDarkClearsPixels() {
        Grid g{};
        KD7Screen::fill(g, 0, 0, 10, 9, true);
        // Just the lit pixels of the glyph are written, here as dark: the dash covers columns 1 to
        // 3 of row 4, and the lit ground around it stays.
        KD7Screen::draw(g, 1, 1, QStringLiteral("-"), 1, false);
        QCOMPARE(g[4 * 128 + 1], false);
        QCOMPARE(g[4 * 128 + 3], false);
        QCOMPARE(g[4 * 128 + 4], true);
        QCOMPARE(g[3 * 128 + 1], true);
    }

    void drawRightEndsAtTheGivenColumn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("box");
        QTest::newRow("WORK") << "WORK" << 1 << "105,2-127,8";
        QTest::newRow("BREAK") << "BREAK" << 1 << "99,2-127,8";
        QTest::newRow("> start") << ">08:15" << 1 << "98,2-127,8";
        // The text is 22 columns wide and begins at 106, yet the box starts at 108: the first
        // column of the 1 is dark, which is two pixels at this scale.
        QTest::newRow("at scale 2") << "12" << 2 << "108,2-127,15";
    }
    void drawRightEndsAtTheGivenColumn() {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(QString, box);
        Grid g{};
        KD7Screen::drawRight(g, 127, 2, text, scale);
        QCOMPARE(litBox(g), box);
    }

    void fill_data() {
        QTest::addColumn<QList<int>>("rect");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("count");
        // The second corner is exclusive, so 2,3 to 5,4 lights columns 2 to 4 of row 3.
        QTest::newRow("inside") << QList<int>{2, 3, 5, 4} << "2,3-4,3" << 3;
        QTest::newRow("clipped") << QList<int>{-5, -5, 2, 2} << "0,0-1,1" << 4;
        QTest::newRow("past the right edge")
            << QList<int>{126, 30, 200, 99} << "126,30-127,31" << 4;
        QTest::newRow("empty") << QList<int>{4, 4, 4, 9} << "none" << 0;
        QTest::newRow("inverted") << QList<int>{9, 9, 4, 4} << "none" << 0;
    }
    void fill() {
        QFETCH(QList<int>, rect);
        QFETCH(QString, box);
        QFETCH(int, count);
        Grid g{};
        KD7Screen::fill(g, rect[0], rect[1], rect[2], rect[3], true);
        QCOMPARE(litBox(g), box);
        QCOMPARE(int(std::count(g.begin(), g.end(), true)), count);
    }

    // Seconds are dropped, not rounded: 3725 is 1:02:05 and reads 1:02. Hours may grow past two
    // digits, a negative duration reads as zero and an invalid time as midnight.
    void clockAndHm() {
        QCOMPARE(KD7Screen::clock(local(8, 5, 59)), QStringLiteral("08:05"));
        QCOMPARE(KD7Screen::clock(local(0, 0)), QStringLiteral("00:00"));
        QCOMPARE(KD7Screen::clock(local(23, 59, 59)), QStringLiteral("23:59"));
        QCOMPARE(KD7Screen::clock(QDateTime()), QStringLiteral("00:00"));
        QCOMPARE(KD7Screen::hm(3725), QStringLiteral("1:02"));
        QCOMPARE(KD7Screen::hm(0), QStringLiteral("0:00"));
        QCOMPARE(KD7Screen::hm(59), QStringLiteral("0:00"));
        QCOMPARE(KD7Screen::hm(-3600), QStringLiteral("0:00"));
        QCOMPARE(KD7Screen::hm(36000), QStringLiteral("10:00"));
        QCOMPARE(KD7Screen::hm(100 * 3600 + 61), QStringLiteral("100:01"));
    }

    // Every row of the screen table, compared pixel for pixel with grids/<name>.txt.
    void render_data() {
        QTest::addColumn<ClockReading>("reading");
        QTest::addColumn<QString>("grid");
        // Later readings are copies of earlier ones, so a field that isn't reset carries over.
        // Some fields are filled although the state must not show them; a screen that used them
        // would no longer match its grid.
        ClockReading running = reading("running");
        running.workSeconds = 2 * 3600 + 5 * 60 + 30;
        running.workStart = local(7, 40);
        running.todayWorkedMinutes = 95; // not shown while running
        QTest::newRow("running") << running << "running";
        ClockReading noStart = running;
        noStart.workStart.reset();
        QTest::newRow("running, start unknown") << noStart << "running-nostart";
        ClockReading over = running;
        over.workSeconds = 8 * 3600 + 25 * 60;
        over.overtimeSeconds = 25 * 60;
        QTest::newRow("running, overtime") << over << "running-overtime";
        ClockReading paused = reading("paused");
        paused.workSeconds = 3 * 3600 + 12 * 60;
        paused.breakSeconds = 14 * 60 + 59;
        paused.overtimeSeconds = 5; // never shown while paused
        QTest::newRow("paused") << paused << "paused";
        ClockReading waiting = reading("waiting");
        waiting.workSeconds = 61;
        QTest::newRow("waiting") << waiting << "waiting";
        ClockReading idle = reading("idle");
        idle.todayWorkedMinutes = 312;
        idle.workSeconds = 999; // not shown while idle
        QTest::newRow("idle") << idle << "idle";
        ClockReading idleUnknown = reading("idle");
        QTest::newRow("idle, today unknown") << idleUnknown << "idle-nottoday";
        ClockReading error = reading("error");
        error.workSeconds = 5000;
        QTest::newRow("error, unknown") << error << "error";
        QTest::newRow("no token") << reading("nosetup") << "nosetup";
        ClockReading tenHours = running;
        // "10:05" would take 100 pixels at scale 4, more than the 88 allowed there; at scale 3 it
        // takes 75.
        tenHours.workSeconds = 10 * 3600 + 5 * 60;
        QTest::newRow("ten hours: scale 3") << tenHours << "running-10h";
        ClockReading negative = reading("paused");
        negative.workSeconds = -50;
        negative.breakSeconds = -7;
        QTest::newRow("negative durations") << negative << "paused-negative";
    }
    void render() {
        QFETCH(ClockReading, reading);
        QFETCH(QString, grid);
        const QString actual = gridText(KD7Screen::render(reading));
        const QString dir = QStringLiteral(KD7_GRIDS);
        // With KD7_WRITE_GRIDS naming an existing directory, each row also leaves its actual
        // picture there, and the comparison still runs. The file is closed at the end of this
        // block, so a grid written straight into the expected directory is complete when it is
        // read back, and then matches itself.
        if (const QByteArray out = qgetenv("KD7_WRITE_GRIDS"); !out.isEmpty()) {
            QFile f(QString::fromLocal8Bit(out) + u'/' + grid + QStringLiteral(".txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(actual.toUtf8());
        }
        QFile f(dir + u'/' + grid + QStringLiteral(".txt"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString expected = QString::fromUtf8(f.readAll());
        if (actual != expected)
            qWarning().noquote() << "\nexpected:\n" << expected << "\nactual:\n" << actual;
        QCOMPARE(actual, expected);
    }

    // The big text drops from scale 4 to 3 when it grows past 88 pixels.
    void theBigTextScalesDownAtTenHours_data() {
        QTest::addColumn<qint64>("work");
        QTest::addColumn<QString>("box");
        QTest::newRow("9:59") << qint64(9 * 3600 + 59 * 60 + 59) << "0,2-75,29";
        // At scale 3 the text spans columns 0 to 74, but the box starts at 3 because the first
        // column of the 1 is dark. Its rows end at 22 instead of 29, being 21 high and not 28.
        QTest::newRow("10:00") << qint64(10 * 3600) << "3,2-74,22";
        QTest::newRow("99:59") << qint64(99 * 3600 + 59 * 60) << "0,2-74,22";
        QTest::newRow("100:00") << qint64(100 * 3600) << "3,2-92,22";
    }
    void theBigTextScalesDownAtTenHours() {
        QFETCH(qint64, work);
        QFETCH(QString, box);
        ClockReading r = reading("waiting");
        r.workSeconds = work;
        // The box is taken over the left part of the screen, as the pixels of the right column
        // would widen it.
        QCOMPARE(litBox(KD7Screen::render(r), 0, 0, 96, 31), box);
    }

    // From 100 hours on the big text is as wide as the right column allows: it keeps
    // at least bigGap dark columns before the column's rows beside it, dropping a
    // scale where it must, and is as big as that allows. Checked on the grid: the
    // screen with the big text against the same screen without it.
    void theBigTextKeepsClearOfTheRightColumn_data() {
        QTest::addColumn<ClockReading>("reading");
        QTest::addColumn<int>("scale");
        ClockReading running = reading("running");
        running.workStart = local(7, 40);
        running.workSeconds = 100 * 3600;
        QTest::newRow("running 100:00") << running << 3;
        ClockReading over = running;
        over.overtimeSeconds = 92 * 3600;
        QTest::newRow("running 100:00, 92 hours over") << over << 3;
        over.workSeconds = 123 * 3600 + 45 * 60;
        over.overtimeSeconds = 115 * 3600 + 45 * 60;
        // "123:45" is no wider than "100:00", 31 columns before scaling; the longer overtime
        // beside it is what costs a scale. The paused rows do the same with ten hours of break
        // against 14 minutes.
        QTest::newRow("running 123:45, 115 hours over") << over << 2;
        ClockReading paused = reading("paused");
        paused.workSeconds = 100 * 3600;
        paused.breakSeconds = 14 * 60;
        QTest::newRow("paused 100:00") << paused << 3;
        paused.breakSeconds = 10 * 3600;
        QTest::newRow("paused 100:00, 10 hours of break") << paused << 2;
        ClockReading waiting = reading("waiting");
        waiting.workSeconds = 1000 * 3600;
        QTest::newRow("waiting 1000:00") << waiting << 2;
        ClockReading huge = running;
        huge.workSeconds = 12345 * 3600 + 6 * 60;
        QTest::newRow("running 12345:06") << huge << 2;
        huge.workSeconds = qint64(1234567) * 3600;
        QTest::newRow("running 1234567:00") << huge << 1;
    }
    void theBigTextKeepsClearOfTheRightColumn() {
        QFETCH(ClockReading, reading);
        QFETCH(int, scale);
        const KD7Screen::Face face = KD7Screen::face(reading);
        QCOMPARE(KD7Screen::bigScaleFor(face), scale);
        // Both grids come from the same face with just the big text emptied, so a pixel lit in the
        // first and dark in the second belongs to the big text.
        KD7Screen::Face column = face;
        column.big.clear();
        const Grid all = KD7Screen::render(face);
        const Grid rest = KD7Screen::render(column);
        // Row by row over the big text's height, its last lit column against the
        // first lit column of the rest.
        int bigRows = 0;
        for (int y = 0; y < KD7Screen::height; ++y) {
            // The start values stand for an empty row: -1 for no big text, and the screen's width
            // for no column, in which case the gap is measured to the right edge.
            int bigRight = -1, columnLeft = KD7Screen::width;
            for (int x = 0; x < KD7Screen::width; ++x) {
                const int i = y * KD7Screen::width + x;
                if (all[i] && !rest[i])
                    bigRight = x;
                if (rest[i])
                    columnLeft = std::min(columnLeft, x);
            }
            if (bigRight < 0)
                continue;
            ++bigRows;
            // Counts the dark columns in between: text ending at 92 and a column starting at 98
            // would leave 98 - 92 - 1, or 5.
            QVERIFY2(columnLeft - bigRight - 1 >= KD7Screen::bigGap,
                     qPrintable(QStringLiteral("row %1: big text to %2, column from %3\n")
                                    .arg(y)
                                    .arg(bigRight)
                                    .arg(columnLeft) +
                                gridText(all)));
        }
        // Without this, a screen that showed no big text at all would pass.
        QVERIFY(bigRows > 0);
        // One scale larger would have come too close (or past 88 pixels for scale 4).
        const int larger = scale + 1;
        const int largerRight = KD7Screen::bigX + KD7Screen::textWidth(face.big, larger) - 1;
        int columnLeft = KD7Screen::width;
        // The larger text would also be taller, seven times its scale, and could meet rows that
        // the present one doesn't reach. The leftmost pixel over all those rows counts, down to
        // the screen's bottom at most.
        for (int y = KD7Screen::bigY; y < std::min(KD7Screen::height, KD7Screen::bigY + 7 * larger);
             ++y)
            for (int x = 0; x < KD7Screen::width; ++x)
                if (rest[y * KD7Screen::width + x])
                    columnLeft = std::min(columnLeft, x);
        // The width limit excuses scale 4 alone: "100:00" would be 124 pixels wide there, so 3 is
        // right whatever the gap. For smaller scales the gap has to be the reason.
        QVERIFY(columnLeft - largerRight - 1 < KD7Screen::bigGap ||
                (larger == KD7Screen::bigScale &&
                 KD7Screen::textWidth(face.big, larger) > KD7Screen::bigMaxWidth));
    }
};

QTEST_GUILESS_MAIN(TestKD7Screen)
#include "tst_kd7screen.moc"
