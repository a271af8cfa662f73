// The logo path reader on good and bad texts, the embedded artwork, and the
// logo's placement in a rectangle.
#include "WembaLogo.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using Elements = QList<QPair<int, QPointF>>; // element type, point

// Needed for the expected columns of both parser tests.
Q_DECLARE_METATYPE(Elements)

namespace {

// Flattens a path into a list that QCOMPARE can compare in one go. A cubic takes three entries:
// one Curve with the first control point, then two CurveData with the second control point and the
// end.
Elements elements(const QPainterPath& path) {
    Elements result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        result.append({int(e.type), QPointF(e.x, e.y)});
    }
    return result;
}

// Plain integers, because Elements stores the element type as int; the short names keep the tables
// readable.
constexpr int Move = QPainterPath::MoveToElement;
constexpr int Line = QPainterPath::LineToElement;
constexpr int Curve = QPainterPath::CurveToElement;
constexpr int CurveData = QPainterPath::CurveToDataElement;

} // namespace

// Tests the reader first on texts with known results, then on random and very long ones, and after
// that the artwork that the logo is drawn from. The last tests place that artwork in a rectangle
// and paint it. Parsed paths are compared element by element, painted ones by their pixels.
class WembaLogoTest : public QObject {
    Q_OBJECT

private slots:
    void goodTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Elements>("expected");
        // Z shows up as a line back to the start of the subpath.
        QTest::newRow("triangle") << "M0 0L10 0L10 10Z"
                                  << Elements{{Move, {0, 0}},
                                              {Line, {10, 0}},
                                              {Line, {10, 10}},
                                              {Line, {0, 0}}};
        QTest::newRow("commas and spaces") << "M 1,2 L\t3 , 4\n"
                                           << Elements{{Move, {1, 2}}, {Line, {3, 4}}};
        QTest::newRow("pairs after M are lines")
            << "M0 0 5 0 5 5" << Elements{{Move, {0, 0}}, {Line, {5, 0}}, {Line, {5, 5}}};
        QTest::newRow("repeated L")
            << "M0 0L1 1 2 2" << Elements{{Move, {0, 0}}, {Line, {1, 1}}, {Line, {2, 2}}};
        // No separator is needed before a minus: 10-5 reads as 10 and -5.
        QTest::newRow("minus starts a number")
            << "M10-5L-3-4" << Elements{{Move, {10, -5}}, {Line, {-3, -4}}};
        QTest::newRow("decimals and exponents")
            << "M.5 1.25L1e2 2.5E-1" << Elements{{Move, {0.5, 1.25}}, {Line, {100, 0.25}}};
        // A number can hold one dot, so 1.5.5 reads as 1.5 and .5.
        QTest::newRow("a second dot starts a number")
            << "M1.5.5L2 2" << Elements{{Move, {1.5, 0.5}}, {Line, {2, 2}}};
        QTest::newRow("cubic") << "M0 0C1 2 3 4 5 6"
                               << Elements{{Move, {0, 0}},
                                           {Curve, {1, 2}},
                                           {CurveData, {3, 4}},
                                           {CurveData, {5, 6}}};
        // After six numbers the command repeats by itself, and the second cubic starts where the
        // first one ended, at (3, 3).
        QTest::newRow("two cubics in one command")
            << "M0 0C1 1 2 2 3 3 4 4 5 5 6 6"
            << Elements{{Move, {0, 0}},      {Curve, {1, 1}}, {CurveData, {2, 2}},
                        {CurveData, {3, 3}}, {Curve, {4, 4}}, {CurveData, {5, 5}},
                        {CurveData, {6, 6}}};
        // Each Z returns to the start of its own subpath, the second to (5, 5) and not to the
        // origin.
        QTest::newRow("two subpaths")
            << "M0 0L1 0ZM5 5L6 5Z" << Elements{{Move, {0, 0}}, {Line, {1, 0}}, {Line, {0, 0}},
                                                {Move, {5, 5}}, {Line, {6, 5}}, {Line, {5, 5}}};
        QTest::newRow("empty") << "" << Elements{};
        QTest::newRow("separators only") << " ,\n\t, " << Elements{};
    }

    void goodTexts() {
        QFETCH(QString, text);
        QFETCH(Elements, expected);
        const QPainterPath path = WembaLogoPath::parse(text);
        QCOMPARE(elements(path), expected);
        // An empty text gives no elements, and its fill rule is left open.
        if (!expected.isEmpty())
            QCOMPARE(path.fillRule(), Qt::WindingFill);
    }

    // Anything not understood ends the path there; what came before stays.
    void badTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Elements>("expected");
        // What must remain of the texts that break off after their first line. The valid L5 5 at
        // the end of some rows shows that reading does not resume after the bad part.
        const Elements line{{Move, {0, 0}}, {Line, {10, 0}}};
        QTest::newRow("unknown command") << "M0 0L10 0Q1 2 3 4L5 5" << line;
        // Lower case commands are not read as their upper case forms; they end the path like an
        // unknown letter.
        QTest::newRow("relative command") << "M0 0L10 0l5 5" << line;
        QTest::newRow("unknown first") << "H10" << Elements{};
        QTest::newRow("symbol") << "M0 0L10 0#L5 5" << line;
        // A point counts only when complete: the lone 5 adds nothing, not even a point with y = 0.
        QTest::newRow("missing y") << "M0 0L10 0L5" << line;
        QTest::newRow("missing move y") << "M 10" << Elements{};
        // Five numbers where a cubic needs six. No part of the curve may be added, since control
        // points without an end would leave a broken path.
        QTest::newRow("short cubic") << "M0 0L10 0C1 2 3 4 5" << line;
        QTest::newRow("NaN") << "M0 0L10 0L NaN 5" << line;
        QTest::newRow("nan first") << "M nan 0" << Elements{};
        QTest::newRow("infinity") << "M0 0L10 0L inf 5" << line;
        // 1e999 is too large for a double. It must end the path, not come through as infinity.
        QTest::newRow("overflow") << "M0 0L10 0L1e999 5" << line;
        QTest::newRow("beyond a million") << "M0 0L10 0L2000000 5" << line;
        // 400 nines overflow a double too, this time without an exponent.
        QTest::newRow("huge digits")
            << QStringLiteral("M0 0L10 0L") + QString(400, QLatin1Char('9')) + " 1" << line;
        QTest::newRow("numbers before any command") << "10 20 L 5 5" << Elements{};
        // A path has to begin with M. The good M0 0 later in the text does not rescue it.
        QTest::newRow("line before move") << "L5 5M0 0" << Elements{};
        QTest::newRow("close before move") << "Z M0 0" << Elements{};
        // Z takes no numbers, so 4 4 ends the reading, but the closing line already added stays.
        QTest::newRow("numbers after close")
            << "M0 0L10 0Z 4 4" << Elements{{Move, {0, 0}}, {Line, {10, 0}}, {Line, {0, 0}}};
        QTest::newRow("double minus") << "M0 0L10 0L--5 5" << line;
        QTest::newRow("lone dot") << "M0 0L10 0L. 5" << line;
        QTest::newRow("lone exponent") << "M0 0L10 0Le5 5" << line;
    }

    void badTexts() {
        QFETCH(QString, text);
        QFETCH(Elements, expected);
        QCOMPARE(elements(WembaLogoPath::parse(text)), expected);
    }

    // Random texts of path characters: the reader always ends, with finite points.
    void randomTextsEnd() {
        const QString alphabet = QStringLiteral("MLCZQmlcz0123456789.-+eE, \n");
        // The fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // The upper bound is not included: lengths run from 0, the empty text, to 119.
            const int length = random.bounded(0, 120);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            const QPainterPath path = WembaLogoPath::parse(text);
            for (int i = 0; i < path.elementCount(); ++i) {
                QVERIFY(qIsFinite(path.elementAt(i).x) && qIsFinite(path.elementAt(i).y));
                // The same limit of a million as in the bad texts, here for whatever the random
                // digits and exponents make up.
                QVERIFY(qAbs(path.elementAt(i).x) <= 1e6 && qAbs(path.elementAt(i).y) <= 1e6);
            }
        }
    }

    void longTextEnds() {
        QString text = QStringLiteral("M0 0");
        // The remainders keep the points within the 3015 by 1567 space of the artwork.
        // Neighbouring points differ, so one move and 50000 lines make 50001 elements.
        for (int i = 1; i <= 50000; ++i)
            text += QStringLiteral("L%1 %2").arg(i % 3015).arg(i % 1567);
        QCOMPARE(WembaLogoPath::parse(text).elementCount(), 50001);
    }

    void artworkFillsItsSpace() {
        const QPainterPath& art = WembaLogo::artwork();
        QVERIFY(art.elementCount() > 10);
        // Compares addresses: a second call must return the same object, not an equal copy.
        QCOMPARE(&art, &WembaLogo::artwork()); // parsed once, shared
        const QRectF bounds = art.boundingRect();
        QVERIFY(QRectF(0, 0, 3015, 1567).contains(bounds));
        // It uses most of the space, so the aspect is the artwork's.
        QVERIFY(bounds.width() > 0.9 * 3015);
        QVERIFY(bounds.height() > 0.9 * 1567);
        QCOMPARE(art.fillRule(), Qt::WindingFill);
        // The aspect is 3015 / 1567, width over height.
        QCOMPARE(WembaLogo::kAspect, 1.9240587109125717);
    }

    // The mark is strokes that overlap at their joints, and a dot. With one
    // winding direction the overlaps fill; mixed directions would punch holes.
    void artworkJointsAreFilled_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // Where two strokes of the same direction overlap, the winding count is 2 and the point is
        // filled. With opposite directions it would be 0, a hole at this joint.
        QTest::newRow("first joint") << QPointF(690, 1377) << true;
        QTest::newRow("middle peak") << QPointF(1190, 640) << true;
        QTest::newRow("second joint") << QPointF(1690, 1377) << true;
        QTest::newRow("dot") << QPointF(2745, 1282) << true;
        QTest::newRow("under the peak") << QPointF(1190, 1300) << false;
        QTest::newRow("between w and dot") << QPointF(2420, 1300) << false;
        QTest::newRow("corner") << QPointF(5, 5) << false;
    }

    void artworkJointsAreFilled() {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(WembaLogo::artwork().contains(point), inside);
    }

    void pathFitsTheRectangleFromItsTopLeft_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("scale");
        // The scale is the smaller of width / 3015 and height / 1567. The lockup box has the
        // artwork's own aspect, so both agree.
        QTest::newRow("lockup, 30 high") << QRectF(0, 0, 30 * 3015.0 / 1567, 30) << 30 / 1567.0;
        // 400 / 3015 is 0.133 and 50 / 1567 is 0.032, so the height decides and the rest of the
        // width stays free on the right.
        QTest::newRow("wide box") << QRectF(5, 7, 400, 50) << 50 / 1567.0;
        // Here the width decides, with 0.033 against 0.319. The negative x checks that the offset
        // is added after scaling.
        QTest::newRow("tall box") << QRectF(-3, 2, 100, 500) << 100 / 3015.0;
    }

    void pathFitsTheRectangleFromItsTopLeft() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, scale);
        const QRectF art = WembaLogo::artwork().boundingRect();
        const QRectF placed = WembaLogo::path(rect).boundingRect();
        // The artwork need not begin exactly at (0, 0), so its own margin is scaled as well and
        // added to the corner of the rectangle.
        QVERIFY(qAbs(placed.left() - (rect.left() + art.left() * scale)) < 1e-6);
        QVERIFY(qAbs(placed.top() - (rect.top() + art.top() * scale)) < 1e-6);
        QVERIFY(qAbs(placed.width() - art.width() * scale) < 1e-6);
        QVERIFY(rect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(placed));
    }

    // Overlapping strokes of the mark fill as one shape, without holes.
    void logoPaintsSolid() {
        WembaLogo logo;
        // Almost the artwork's aspect: 100 / 1567 is slightly below 193 / 3015, so the height
        // decides and the mark is about 192.4 wide.
        logo.setSize(QSizeF(193, 100));
        logo.setColor(QColor(0x51, 0x6E, 0xEC));
        QImage image(193, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        logo.paint(&painter);
        painter.end();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += image.pixelColor(x, y).alpha() == 255 ? 1 : 0;
        // An eighth of the 19300 pixels is 2412, a low bar that an empty or merely outlined mark
        // should not reach.
        QVERIFY2(painted > image.width() * image.height() / 8,
                 qPrintable(QString::number(painted)));
        const QPainterPath placed = WembaLogo::path(QRectF(0, 0, 193, 100));
        int checked = 0;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                // The centre of the pixel is tested, hence the half. Samples outside the mark are
                // left out.
                if (!placed.contains(QPointF(x + 0.5, y + 0.5)))
                    continue;
                ++checked;
                // A pixel on the edge may be covered in part, so any alpha above 0 will do. A hole
                // at a joint would give 0.
                QVERIFY(image.pixelColor(x, y).alpha() > 0);
            }
        }
        // Without this the loop would also pass if no sample fell inside the mark.
        QVERIFY(checked > 50);
    }
};

QTEST_MAIN(WembaLogoTest)
#include "tst_wemba_logo.moc"
