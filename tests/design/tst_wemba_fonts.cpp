// Fonts by weight and size: Satoshi, else Inter, else the system sans; the same
// fonts from QML, and the easing curve.
#include "Wemba.h"
#include "WembaQml.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using Wemba::Face;
using Wemba::FontCatalog;
using Wemba::Weight;
using OptionalFace = std::optional<Face>;

namespace {

// Set in the copy of this test that runs with Satoshi and Inter hidden.
const char* const withoutFacesVariable = "WEMBA_FONTS_HIDDEN";

// A fontconfig setup that is the system's, less every Satoshi and Inter file.
const char* const hidingFontsConf = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <glob>*Satoshi*</glob>
      <glob>*satoshi*</glob>
      <glob>*Inter*</glob>
      <glob>*inter*</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

// Shared by several rows of facesByPreference_data. The Inter rows expect Medium, Bold or Bold
// Italic from it; near misses such as Semi Bold, Medium Italic and Black stand beside them so that
// a loose match on the style name would show.
const QStringList interStyles{"Thin",          "Light",     "Regular", "Italic",      "Medium",
                              "Medium Italic", "Semi Bold", "Bold",    "Bold Italic", "Black"};

// DemiBold is the limit because the system may answer a request for bold with a semi-bold face.
// Medium lies below it, so a medium font does not count as bold.
bool isBold(const QFontInfo& real) {
    return real.weight() >= QFont::DemiBold;
}

} // namespace

// Lets an optional face travel through a test data column and QFETCH. It has to stand at global
// scope, ahead of the addColumn that uses the type.
Q_DECLARE_METATYPE(OptionalFace)

class WembaFontsTest : public QObject {
    Q_OBJECT

private slots:
    // Which face draws a weight, among made-up sets of installed families.
    void facesByPreference_data() {
        // The column names and types must match the QFETCH lines in facesByPreference, and each
        // row streams its values in this order.
        QTest::addColumn<FontCatalog>("installed");
        QTest::addColumn<Weight>("weight");
        QTest::addColumn<OptionalFace>("face");
        const QStringList satoshiStyles{"Medium", "Bold", "Bold Italic"};
        const FontCatalog both{{"Satoshi", satoshiStyles}, {"Inter", interStyles}};
        // How Debian's fonts-inter shows in the font database.
        const FontCatalog debianInter{{"DejaVu Sans", {"Book", "Bold", "Bold Oblique"}},
                                      {"Inter", interStyles},
                                      {"Inter Display", interStyles},
                                      {"Inter Medium", {"Regular", "Italic"}}};
        // DejaVu Sans does have a Bold style, yet the rows with this catalog expect no face: a
        // system family is not chosen here, whatever styles it has.
        const FontCatalog systemOnly{{"DejaVu Sans", {"Book", "Bold", "Bold Oblique"}}};

        // Inter sorts before Satoshi by name, so this row would catch a choice that takes the
        // first family with a fitting style.
        QTest::newRow("Satoshi before Inter")
            << both << Weight::Medium << OptionalFace(Face{"Satoshi", "Medium"});
        QTest::newRow("Satoshi bold italic")
            << both << Weight::BoldItalic << OptionalFace(Face{"Satoshi", "Bold Italic"});
        // Three families could pass for Inter here. The plain one is expected, not Inter Display
        // with the same styles, nor Inter Medium, whose name holds the weight.
        QTest::newRow("Inter medium")
            << debianInter << Weight::Medium << OptionalFace(Face{"Inter", "Medium"});
        QTest::newRow("Inter bold")
            << debianInter << Weight::Bold << OptionalFace(Face{"Inter", "Bold"});
        QTest::newRow("Inter bold italic")
            << debianInter << Weight::BoldItalic << OptionalFace(Face{"Inter", "Bold Italic"});
        // An empty optional means that no face was chosen, which is a valid answer and not an
        // error.
        QTest::newRow("neither") << systemOnly << Weight::Bold << OptionalFace();
        QTest::newRow("nothing installed") << FontCatalog() << Weight::Medium << OptionalFace();
        // Each weight on its own: a Satoshi without bold leaves bold to Inter.
        QTest::newRow("Satoshi lacks the weight")
            << FontCatalog{{"Satoshi", {"Medium"}}, {"Inter", interStyles}} << Weight::Bold
            << OptionalFace(Face{"Inter", "Bold"});
        // Bold is there but Bold Italic is not. The answer is no face at all, not the upright bold
        // as the nearest one.
        QTest::newRow("Inter lacks the weight")
            << FontCatalog{{"Inter", {"Regular", "Medium", "Bold"}}} << Weight::BoldItalic
            << OptionalFace();
        // Some installs put the weight in the family name and call the style Regular. The face
        // then comes back with an empty style. Satoshi in this form still goes before a plain
        // Inter that has Bold.
        QTest::newRow("weight in the family name")
            << FontCatalog{{"Satoshi Bold", {"Regular"}}, {"Inter", interStyles}} << Weight::Bold
            << OptionalFace(Face{"Satoshi Bold", ""});
        // Within one typeface the order turns round: the plain family with a Medium style wins
        // over the family named after the weight, though that one is listed first.
        QTest::newRow("plain family before the weight in the name")
            << FontCatalog{{"Inter Medium", {"Regular"}}, {"Inter", {"Medium"}}} << Weight::Medium
            << OptionalFace(Face{"Inter", "Medium"});
        // BoldItalic matches Bold Italic, but the result keeps the installed spelling, since that
        // is the name the font database knows.
        QTest::newRow("style spelt without spaces")
            << FontCatalog{{"Satoshi", {"BoldItalic"}}} << Weight::BoldItalic
            << OptionalFace(Face{"Satoshi", "BoldItalic"});
        QTest::newRow("Inter as one variable font")
            << FontCatalog{{"Inter Variable", {"Regular", "Medium", "Bold"}}} << Weight::Medium
            << OptionalFace(Face{"Inter Variable", "Medium"});
        // The family has a Bold style, so the empty result comes from the family name alone.
        QTest::newRow("Inter Display is not Inter")
            << FontCatalog{{"Inter Display", interStyles}} << Weight::Bold << OptionalFace();
        // Interstate begins with Inter and Satoshi Sans with Satoshi, and both have Medium. A test
        // on the start of the name would wrongly take them.
        QTest::newRow("only a name that starts alike")
            << FontCatalog{{"Interstate", {"Medium", "Bold"}}, {"Satoshi Sans", {"Medium"}}}
            << Weight::Medium << OptionalFace();
    }

    void facesByPreference() {
        QFETCH(FontCatalog, installed);
        QFETCH(Weight, weight);
        QFETCH(OptionalFace, face);
        const OptionalFace chosen = Wemba::chooseFace(weight, installed);
        // QCOMPARE leaves the method on a mismatch. Past this line a set face means that chosen is
        // set too, so it may be dereferenced below.
        QCOMPARE(chosen.has_value(), face.has_value());
        if (face) {
            QCOMPARE(chosen->family, face->family);
            QCOMPARE(chosen->style, face->style);
        }
    }

    void weightsAndSizes_data() {
        QTest::addColumn<Wemba::Weight>("weight");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QString>("satoshiStyle");
        // Despite the names, this column and the next are compared with the font whichever family
        // draws it; satoshiStyle also serves as the Inter style name.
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

        // For example 14 pixels become 14 * 72 / 96 = 10.5 points, and 13.5 become 10.125, so
        // sizes must not be rounded to whole points.
        const QFont font = Wemba::nsFont(weight, size);
        // Sizes are logical pixels at 96 dpi.
        QCOMPARE(font.pointSizeF(), size * 72.0 / 96.0);
        // Weight and slant say what the face is, whichever family draws it.
        QCOMPARE(int(font.weight()), fallbackWeight);
        QCOMPARE(font.italic(), fallbackItalic);
        // QFont holds what was asked for, QFontInfo what the system matched. Checking both catches
        // a request that looks right but is drawn by an upright or lighter face.
        const QFontInfo real(font);
        QCOMPARE(real.italic(), fallbackItalic);
        QCOMPARE(isBold(real), fallbackWeight == QFont::Bold);
        // What is installed differs between machines, so the test follows it: Satoshi, then Inter,
        // then the system sans. One run takes one of these branches per row.
        if (Wemba::hasSatoshi(weight)) {
            QVERIFY(font.family().startsWith(QLatin1String("Satoshi")));
            // The style name may be empty, as when the weight is part of the family name, like
            // Satoshi Bold. That is also why the family is only checked by its start.
            if (!font.styleName().isEmpty())
                QCOMPARE(font.styleName(), satoshiStyle);
        } else if (QFontDatabase::styles(QStringLiteral("Inter")).contains(satoshiStyle)) {
            // fonts-inter has every weight Wemba uses, by the same style names.
            QCOMPARE(font.family(), QStringLiteral("Inter"));
            QCOMPARE(font.styleName(), satoshiStyle);
            QCOMPARE(real.family(), QStringLiteral("Inter"));
            QCOMPARE(real.styleName(), satoshiStyle);
        } else {
            systemSansStandsIn(font, fallbackWeight, fallbackItalic);
        }
    }

    // With neither Satoshi nor Inter installed the system sans draws every weight.
    // Shown by a copy of this test that runs with both hidden from fontconfig.
    void systemSansWithoutSatoshiOrInter() {
        // The method plays two parts. Run normally it starts a copy of this program; in that copy
        // the variable is set, and the checks in this block run instead.
        if (qEnvironmentVariableIsSet(withoutFacesVariable)) {
            // Proves that the hiding worked before anything is concluded from it. On failure the
            // message lists the families still found.
            QVERIFY2(Wemba::installedFaces().isEmpty(),
                     qPrintable(Wemba::installedFaces().keys().join(", ")));
            for (Weight weight : {Weight::Medium, Weight::Bold, Weight::BoldItalic}) {
                QVERIFY(!Wemba::hasSatoshi(weight));
                const bool medium = weight == Weight::Medium;
                const QFont font = Wemba::nsFont(weight, 14);
                // Bold and Bold Italic both ask for QFont::Bold; the slant goes separately as the
                // last argument.
                systemSansStandsIn(font, medium ? QFont::Medium : QFont::Bold,
                                   weight == Weight::BoldItalic);
                // A failed QCOMPARE inside the helper returns from the helper only. Without this
                // check the loop would go on after a failure.
                if (QTest::currentTestFailed())
                    return;
            }
            // The copy must stop here, or it would start a copy of its own, and so on without end.
            return;
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(hidingFontsConf);
        // Closing flushes the buffered text to disk before the copy reads the file.
        conf.close();
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A new process is needed because fontconfig takes this variable into account when it
        // loads its setup, which may already have happened in this one.
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
        env.insert(QString::fromLatin1(withoutFacesVariable), QStringLiteral("1"));
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        // The function name as argument makes Qt Test run this one function in the copy.
        copy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("systemSansWithoutSatoshiOrInter")});
        // The limit is in milliseconds, one minute. A copy that cannot start fails here as well.
        QVERIFY(copy.waitForFinished(60000));
        const QByteArray output = copy.readAll();
        QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                 output.constData());
        // Exit code 0 is not proof enough, since a skipped test gives it too. The PASS line shows
        // that the checks ran; its spacing is the plain text format of Qt Test.
        QVERIFY2(output.contains("PASS   : WembaFontsTest::systemSansWithoutSatoshiOrInter()"),
                 output.constData());
    }

    void tabularKeepsTheFont() {
        const QFont font = Wemba::nsFont(Wemba::Weight::Bold, 26);
        const QFont tabular = Wemba::tabular(font);
        QCOMPARE(tabular.family(), font.family());
        QCOMPARE(tabular.pointSizeF(), font.pointSizeF());
        QCOMPARE(tabular.weight(), font.weight());
        // The third argument asks for tabular digits directly; it must lead to the same family and
        // size as the two steps above.
        const QFont viaFont = Wemba::font(26, Wemba::Weight::Bold, true);
        QCOMPARE(viaFont.family(), font.family());
        QCOMPARE(viaFont.pointSizeF(), font.pointSizeF());
    }

    void qmlGetsTheSameFonts() {
        QQmlEngine engine;
        // The module must be registered before setData, which resolves the import of Wemba.
        Wemba::registerQmlModule(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Wemba\nQtObject {\n"
            "  property font plain: Wemba.font(14)\n"
            "  property font title: Wemba.font(24, Wemba.Weight.BoldItalic, false, -0.36)\n"
            "  property font digits: Wemba.font(26, Wemba.Weight.Bold, true)\n"
            "}",
            QUrl());
        // The caller owns what create returns. Declared after the engine and the component, the
        // object is destroyed before them.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        const QFont plain = object->property("plain").value<QFont>();
        // The whole font is compared, so the defaults that QML uses for the missing arguments must
        // be those of C++.
        QCOMPARE(plain, Wemba::font(14));
        const QFont title = object->property("title").value<QFont>();
        QCOMPARE(title.family(), Wemba::nsFont(Wemba::Weight::BoldItalic, 24).family());
        QCOMPARE(title.pointSizeF(), 18.0);
        // Qt keeps spacing in 1/64 pixel steps.
        QVERIFY(qAbs(title.letterSpacing() - -0.36) <= 1.0 / 64);
        // The spacing is in pixels, not a percentage of the width. For example -0.36 is -23.04
        // steps of 1/64, kept as -23 / 64 = -0.359375, within the one step allowed above.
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
        // In steps of 5 percent the curve must neither go back nor pass its end value; the 1e-9
        // leaves room for rounding.
        qreal previous = 0;
        for (int i = 1; i <= 20; ++i) {
            const qreal value = ease.valueForProgress(i / 20.0);
            QVERIFY(value >= previous - 1e-9);
            QVERIFY(value <= 1.0 + 1e-9);
            previous = value;
        }
        // The layout is that of a QML bezier curve: two control points, then the end point (1, 1).
        QCOMPARE(Wemba::easeBezier(), (QList<qreal>{0.22, 1, 0.36, 1, 1, 1}));
    }

private:
    // Same size, weight and slant in the system font; bold italic becomes italic bold.
    static void systemSansStandsIn(const QFont& font, int weight, bool italic) {
        // The expected family is asked from Qt at run time, so no particular system font is
        // assumed.
        QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(int(font.weight()), weight);
        QCOMPARE(font.italic(), italic);
        // And the font the system really gives is bold (italic) too.
        const QFontInfo real(font);
        QCOMPARE(real.italic(), italic);
        QCOMPARE(isBold(real), weight == QFont::Bold);
    }
};

QTEST_MAIN(WembaFontsTest)
#include "tst_wemba_fonts.moc"
