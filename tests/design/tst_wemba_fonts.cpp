// Fonts by weight and size, with the system fallback when Satoshi is missing,
// the same fonts from QML, and the easing curve.
#include "Wemba.h"
#include "WembaQml.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class WembaFontsTest : public QObject {
    Q_OBJECT

private slots:
    void weightsAndSizes_data() {
        QTest::addColumn<Wemba::Weight>("weight");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QString>("satoshiStyle");
        QTest::addColumn<int>("fallbackWeight");
        QTest::addColumn<bool>("fallbackItalic");
        QTest::newRow("medium 14")
            << Wemba::Weight::Medium << 14.0 << "Medium" << int(QFont::Medium) << false;
        QTest::newRow("bold 13.5")
            << Wemba::Weight::Bold << 13.5 << "Bold" << int(QFont::Bold) << false;
        QTest::newRow("bold italic 24")
            << Wemba::Weight::BoldItalic << 24.0 << "Bold Italic" << int(QFont::Bold) << true;
        QTest::newRow("medium 12.5")
            << Wemba::Weight::Medium << 12.5 << "Medium" << int(QFont::Medium) << false;
    }

    void weightsAndSizes() {
        QFETCH(Wemba::Weight, weight);
        QFETCH(qreal, size);
        QFETCH(QString, satoshiStyle);
        QFETCH(int, fallbackWeight);
        QFETCH(bool, fallbackItalic);

        const QFont font = Wemba::nsFont(weight, size);
        // Sizes are logical pixels at 96 dpi.
        QCOMPARE(font.pointSizeF(), size * 72.0 / 96.0);
        if (Wemba::hasSatoshi(weight)) {
            QVERIFY(font.family().startsWith(QLatin1String("Satoshi")));
            if (!font.styleName().isEmpty())
                QCOMPARE(font.styleName(), satoshiStyle);
        } else {
            // Same size and weight in the system font; bold italic becomes italic bold.
            QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
            QCOMPARE(int(font.weight()), fallbackWeight);
            QCOMPARE(font.italic(), fallbackItalic);
            // And the font the system really gives is bold (italic) too.
            const QFontInfo real(font);
            QCOMPARE(real.italic(), fallbackItalic);
            if (fallbackWeight == QFont::Bold)
                QVERIFY(real.weight() >= QFont::DemiBold);
        }
    }

    void tabularKeepsTheFont() {
        const QFont font = Wemba::nsFont(Wemba::Weight::Bold, 26);
        const QFont tabular = Wemba::tabular(font);
        QCOMPARE(tabular.family(), font.family());
        QCOMPARE(tabular.pointSizeF(), font.pointSizeF());
        QCOMPARE(tabular.weight(), font.weight());
        const QFont viaFont = Wemba::font(26, Wemba::Weight::Bold, true);
        QCOMPARE(viaFont.family(), font.family());
        QCOMPARE(viaFont.pointSizeF(), font.pointSizeF());
    }

    void qmlGetsTheSameFonts() {
        QQmlEngine engine;
        Wemba::registerQmlModule(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Wemba\nQtObject {\n"
            "  property font plain: Wemba.font(14)\n"
            "  property font title: Wemba.font(24, Wemba.Weight.BoldItalic, false, -0.36)\n"
            "  property font digits: Wemba.font(26, Wemba.Weight.Bold, true)\n"
            "}",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        const QFont plain = object->property("plain").value<QFont>();
        QCOMPARE(plain, Wemba::font(14));
        const QFont title = object->property("title").value<QFont>();
        QCOMPARE(title.family(), Wemba::nsFont(Wemba::Weight::BoldItalic, 24).family());
        QCOMPARE(title.pointSizeF(), 18.0);
        // Qt keeps spacing in 1/64 pixel steps.
        QVERIFY(qAbs(title.letterSpacing() - -0.36) <= 1.0 / 64);
        QCOMPARE(title.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(object->property("digits").value<QFont>().pointSizeF(), 26 * 0.75);
    }

    void easeStartsFastAndLandsSoftly() {
        const QEasingCurve ease = Wemba::ease();
        QCOMPARE(ease.type(), QEasingCurve::BezierSpline);
        QCOMPARE(ease.valueForProgress(0), 0.0);
        QCOMPARE(ease.valueForProgress(1), 1.0);
        // Two thirds of the way in the first fifth, then a long landing
        // (the cubic through (0.22, 1) and (0.36, 1) gives 0.674 and 0.961).
        QVERIFY(qAbs(ease.valueForProgress(0.2) - 0.674) < 0.01);
        QVERIFY(qAbs(ease.valueForProgress(0.5) - 0.961) < 0.01);
        qreal previous = 0;
        for (int i = 1; i <= 20; ++i) {
            const qreal value = ease.valueForProgress(i / 20.0);
            QVERIFY(value >= previous - 1e-9);
            QVERIFY(value <= 1.0 + 1e-9);
            previous = value;
        }
        QCOMPARE(Wemba::easeBezier(), (QList<qreal>{0.22, 1, 0.36, 1, 1, 1}));
    }
};

QTEST_MAIN(WembaFontsTest)
#include "tst_wemba_fonts.moc"
