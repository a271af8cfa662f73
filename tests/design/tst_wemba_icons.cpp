// The icon paths point by point, their placement in a rectangle, the stroke,
// and what WembaIcon actually paints.
#include "WembaAppearance.h"
#include "WembaIcons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QtMath>

using Polyline = QList<QPointF>;
using Polylines = QList<Polyline>;

// Needed for the expected column of straightIcons_data; the alias gives the nested list type one
// name.
Q_DECLARE_METATYPE(Polylines)

namespace {

// The path's subpaths as lists of points; curves are not expected here.
Polylines polylines(const QPainterPath& path) {
    // Each move element opens a new list and the points after it join that list. A closed subpath
    // therefore ends with its first point again.
    Polylines result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            result.append(Polyline{});
        // last() needs a list to exist, which holds because a painter path begins with a move
        // element.
        result.last().append(QPointF(e.x, e.y));
    }
    return result;
}

// Compares each axis within 1e-9, since scaling and trigonometry leave small rounding errors that
// an exact comparison would reject.
bool near(const QPointF& a, const QPointF& b) {
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

// The circle has its centre at (12, 12) and radius 8 in the 24 unit grid. As y grows downwards, 90
// degrees is the bottom, (12, 20), and 180 degrees the left end, (4, 12).
QPointF onCircle(qreal degrees) {
    const qreal a = qDegreesToRadians(degrees);
    return {12 + 8 * qCos(a), 12 + 8 * qSin(a)};
}

} // namespace

// Checks the icons from the inside out: the raw paths in 24 units, then the same paths scaled into
// a rectangle, the pen, and last the item painting into an image. The appearance is one shared
// object, so a source set by one test stays in place for the tests after it.
class WembaIconsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other tests. The fixed source keeps the colours
    // independent of the desktop's own setting.
    void initTestCase() {
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
    }

    void straightIcons_data() {
        QTest::addColumn<WembaIconKind>("kind");
        QTest::addColumn<Polylines>("expected");
        // Four points for a triangle: closing the path adds a line back to (8, 5.5).
        QTest::newRow("play") << WembaIconKind::Play
                              << Polylines{{{8, 5.5}, {8, 18.5}, {18.5, 12}, {8, 5.5}}};
        QTest::newRow("pause") << WembaIconKind::Pause
                               << Polylines{{{9, 5.5}, {9, 18.5}}, {{15, 5.5}, {15, 18.5}}};
        QTest::newRow("close") << WembaIconKind::Close
                               << Polylines{{{6.5, 6.5}, {17.5, 17.5}}, {{17.5, 6.5}, {6.5, 17.5}}};
        QTest::newRow("plus") << WembaIconKind::Plus
                              << Polylines{{{12, 5}, {12, 19}}, {{5, 12}, {19, 12}}};
        QTest::newRow("minus") << WembaIconKind::Minus << Polylines{{{5, 12}, {19, 12}}};
        QTest::newRow("down") << WembaIconKind::Down << Polylines{{{6, 9}, {12, 15}, {18, 9}}};
        QTest::newRow("check") << WembaIconKind::Check
                               << Polylines{{{5, 12.5}, {9.5, 17}, {19, 7.5}}};
    }

    void straightIcons() {
        QFETCH(WembaIconKind, kind);
        QFETCH(Polylines, expected);
        const Polylines actual = polylines(WembaIconPath::make(kind));
        // The sizes are compared before the points, so a path that is too short fails here instead
        // of being indexed past its end.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(actual[i].size(), expected[i].size());
            for (qsizetype j = 0; j < expected[i].size(); ++j)
                QVERIFY2(near(actual[i][j], expected[i][j]),
                         qPrintable(QStringLiteral("subpath %1 point %2").arg(i).arg(j)));
        }
    }

    void playIsClosed() {
        const QPainterPath play = WembaIconPath::make(WembaIconKind::Play);
        // At y = 12 the triangle reaches from x = 8 to its tip at 18.5, so 11 is inside and 7 is
        // to the left of it.
        QVERIFY(play.contains(QPointF(11, 12)));
        QVERIFY(!play.contains(QPointF(7, 12)));
    }

    void stopIsARoundedSquare() {
        const QPainterPath stop = WembaIconPath::make(WembaIconKind::Stop);
        // The square is 11 wide and centred on 12, from 6.5 to 17.5.
        QCOMPARE(stop.boundingRect(), QRectF(6.5, 6.5, 11, 11));
        QVERIFY(stop.contains(QPointF(12, 12)));
        QVERIFY(stop.contains(QPointF(6.6, 12)));   // a straight side
        // The corner's arc has its centre at (8.5, 8.5). This point is 1.8 * 1.414 = 2.55 away
        // from it, more than the radius 2; the next one is 1.41 away and so inside.
        QVERIFY(!stop.contains(QPointF(6.7, 6.7))); // cut off by the radius-2 corner
        QVERIFY(stop.contains(QPointF(7.5, 7.5)));  // inside the corner's arc
    }

    void restoreIsAnOpenCircleWithAnArrowHead() {
        const Polylines parts = polylines(WembaIconPath::make(WembaIconKind::Restore));
        QCOMPARE(parts.size(), 2);
        const Polyline& circle = parts[0];
        // 48 straight steps need 49 points.
        QCOMPARE(circle.size(), 49);
        QVERIFY(near(circle.first(), QPointF(4, 12)));
        for (int i = 0; i <= 48; ++i) {
            // Each step takes off 313.5 / 48 = 6.53 degrees, so the line runs from the left over
            // the bottom, the right and the top, and ends at -133.5 degrees. The gap of 46.5
            // degrees there is about 6.3 units across, hence the limit of 5 below.
            QVERIFY2(near(circle[i], onCircle(180.0 - i * 313.5 / 48)),
                     qPrintable(QStringLiteral("circle point %1").arg(i)));
        }
        // It stops short of a full turn: the gap is at the upper left.
        QVERIFY(QLineF(circle.first(), circle.last()).length() > 5);
        QCOMPARE(parts[1], (Polyline{{4, 4}, {4, 8.5}, {8.5, 8.5}}));
    }

    void shapeScalesByTheShorterSideFromTheTopLeft_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("firstPlayPoint");
        QTest::addColumn<QRectF>("stopBounds");
        // The scale is the shorter side over 24, here 2, so (8, 5.5) lands on (16, 11) and the
        // stop square of 11 becomes 22.
        QTest::newRow("square 48")
            << QRectF(0, 0, 48, 48) << QPointF(16, 11) << QRectF(13, 13, 22, 22);
        // The height decides: 36 / 24 = 1.5. The play point is (10 + 12, 20 + 8.25) = (22, 28.25).
        // The spare width stays on the right; the icon is not centred.
        QTest::newRow("wide, offset")
            << QRectF(10, 20, 48, 36) << QPointF(22, 28.25) << QRectF(19.75, 29.75, 16.5, 16.5);
        QTest::newRow("tall") << QRectF(0, 0, 12, 40) << QPointF(4, 2.75)
                              << QRectF(3.25, 3.25, 5.5, 5.5);
    }

    void shapeScalesByTheShorterSideFromTheTopLeft() {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, firstPlayPoint);
        QFETCH(QRectF, stopBounds);
        const QPainterPath play = WembaIconShape::path(WembaIconKind::Play, rect);
        QVERIFY(near(QPointF(play.elementAt(0).x, play.elementAt(0).y), firstPlayPoint));
        const QRectF stop = WembaIconShape::path(WembaIconKind::Stop, rect).boundingRect();
        QVERIFY(qAbs(stop.left() - stopBounds.left()) < 1e-9);
        QVERIFY(qAbs(stop.top() - stopBounds.top()) < 1e-9);
        QVERIFY(qAbs(stop.width() - stopBounds.width()) < 1e-9);
    }

    void strokeIsRoundAndScalesWithSize_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("width");
        // The line is 1.7 wide at size 24 and shrinks in proportion, to about 1.13 at size 16.
        QTest::newRow("16") << 16.0 << 1.7 * 16 / 24;
        QTest::newRow("24") << 24.0 << 1.7;
        QTest::newRow("15") << 15.0 << 1.7 * 15 / 24;
    }

    void strokeIsRoundAndScalesWithSize() {
        QFETCH(qreal, size);
        QFETCH(qreal, width);
        const QPen pen = WembaIconShape::pen(Qt::red, size);
        QCOMPARE(pen.widthF(), width);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
        QCOMPARE(pen.joinStyle(), Qt::RoundJoin);
        QCOMPARE(pen.color(), QColor(Qt::red));
    }

    // The item strokes in its colour: the pause bars are painted, the gap is not.
    void iconPaintsItsStroke() {
        WembaIcon icon;
        icon.setKind(WembaIconKind::Pause);
        icon.setSize(48);
        icon.setColor(QColor(0x20, 0x40, 0xC0));
        QCOMPARE(icon.implicitWidth(), 48.0);

        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so the checks for alpha 0 below depend on this
        // fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter);
        painter.end();

        // The bars at x = 9 and 15 in 24 units, i.e. 18 and 30 here.
        QCOMPARE(image.pixelColor(18, 24), QColor(0x20, 0x40, 0xC0));
        QCOMPARE(image.pixelColor(30, 24), QColor(0x20, 0x40, 0xC0));
        // At twice the size the line is 3.4 wide. The bars cover 16.3 to 19.7 and 28.3 to 31.7, so
        // pixels 18 and 30 have the full colour and 24 has none.
        QCOMPARE(image.pixelColor(24, 24).alpha(), 0);
        // Round caps reach past the end points by half the line width (1.7).
        QVERIFY(image.pixelColor(18, 10).alpha() > 0);
        // The bar starts at y = 11 and its cap reaches up to 9.3, so row 10 is touched and row 6
        // is not.
        QCOMPARE(image.pixelColor(18, 6).alpha(), 0);
    }

    void iconColourFollowsTheAppearanceUntilSet() {
        auto fixed = std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light);
        // Ownership moves to the appearance on the next line. This plain pointer stays usable for
        // as long as the appearance keeps that source.
        WembaFixedAppearance* source = fixed.get();
        WembaAppearance::instance().setSource(std::move(fixed));
        WembaIcon icon;
        QCOMPARE(icon.color(), Wemba::ink().light());
        source->setAppearance(Wemba::Appearance::Dark);
        QCOMPARE(icon.color(), Wemba::ink().dark());
        // A colour set by hand wins over the appearance, so the switch back to light must leave it
        // green. Only resetColor makes the icon follow again, and it takes the current ink at
        // once.
        icon.setColor(Qt::green);
        source->setAppearance(Wemba::Appearance::Light);
        QCOMPARE(icon.color(), QColor(Qt::green));
        icon.resetColor();
        QCOMPARE(icon.color(), Wemba::ink().light());
    }
};

QTEST_MAIN(WembaIconsTest)
#include "tst_wemba_icons.moc"
