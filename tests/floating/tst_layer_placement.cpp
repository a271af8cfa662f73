#include "platform/wayland/LayerPlacement.h"

#include <QTest>

Q_DECLARE_METATYPE(LayerPlacement)

char* toString(const LayerPlacement& p) {
    return QTest::toString(QStringLiteral("screen %1, %2 %3, top %4")
                               .arg(p.screen)
                               .arg(p.right ? u"right" : u"left")
                               .arg(p.side)
                               .arg(p.top));
}

// Where a layer surface goes for a frame: the screen that holds most of it, the
// nearer side, and margins that put its corner back where the frame's is.
class TestLayerPlacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<LayerPlacement>("expected");
        const QRect one(0, 0, 1280, 800);
        const QRect second(1280, 100, 1920, 1080);
        const QSize s(256, 76);
        QTest::newRow("the first start's place")
            << QRect(QPoint(1280 - 256 - 20, 16), s) << QList<QRect>{one}
            << LayerPlacement{0, true, 16, 20};
        QTest::newRow("left half") << QRect(QPoint(100, 200), s) << QList<QRect>{one}
                                   << LayerPlacement{0, false, 200, 100};
        // The centre one pixel right of the screen's: the right edge.
        QTest::newRow("just right of the middle")
            << QRect(QPoint(640 - 128 + 1, 0), s) << QList<QRect>{one}
            << LayerPlacement{0, true, 0, 1280 - (640 + 128 + 1)};
        QTest::newRow("on the second screen, offset")
            << QRect(QPoint(1300, 150), s) << QList<QRect>{one, second}
            << LayerPlacement{1, false, 50, 20};
        QTest::newRow("mostly on the second screen")
            << QRect(QPoint(1280 - 100, 120), s) << QList<QRect>{one, second}
            << LayerPlacement{1, false, 20, -100};
        QTest::newRow("partly off the top") << QRect(QPoint(900, -30), s) << QList<QRect>{one}
                                            << LayerPlacement{0, true, -30, 1280 - 900 - 256};
        QTest::newRow("no screen")
            << QRect(QPoint(0, 0), s) << QList<QRect>{} << LayerPlacement{-1, true, 0, 0};
    }
    void placement() {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, screens);
        QFETCH(LayerPlacement, expected);
        const LayerPlacement p = LayerPlacement::forFrame(frame, screens);
        QCOMPARE(p, expected);
        // And back: the corner the compositor puts the surface at is the frame's.
        if (p.screen >= 0)
            QCOMPARE(p.origin(frame.width(), screens[p.screen]), frame.topLeft());
    }
};

QTEST_GUILESS_MAIN(TestLayerPlacement)
#include "tst_layer_placement.moc"
