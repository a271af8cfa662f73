// The tray symbols: every name draws at the panel's sizes in the colour asked for,
// unknown names fall back, and images come from the cache the second time. Each has
// a symbolic icon of the same shape, in one colour hosts replace, where a program
// finds it.
#include "BuildConfig.h"
#include "menubar/TraySymbols.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What coverage() found in one image. A fully transparent image leaves onlyColour true, because
// there was no pixel to object to, so the counts are what tell a drawing from an empty picture.
struct Coverage {
    int solid = 0;   // fully covered pixels
    int partial = 0; // anti-aliased edges
    bool onlyColour = true;
};

// Sorts the pixels of a premultiplied image by alpha and checks that each visible one is the given
// colour and nothing else. An opaque colour is assumed: with a translucent one no pixel would
// reach alpha 255 and solid would stay 0.
Coverage coverage(const QImage& image, const QColor& colour) {
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y); // premultiplied
            const int a = qAlpha(p);
            // A transparent pixel has no colour to compare and counts as neither solid nor
            // partial.
            if (a == 0)
                continue;
            (a == 255 ? c.solid : c.partial)++;
            // Each channel is the colour's share of the coverage.
            const auto off = [a](int channel, int wanted) {
                // In a premultiplied pixel the channel is already scaled by alpha. With a wanted
                // value of 242 and alpha 128 that gives 242 * 128 / 255 = 121, and 119 to 123 are
                // accepted. The slack of 2 absorbs rounding in the renderer.
                return qAbs(channel - wanted * a / 255) > 2;
            };
            if (off(qRed(p), colour.red()) || off(qGreen(p), colour.green()) ||
                off(qBlue(p), colour.blue()))
                c.onlyColour = false;
        }
    }
    return c;
}

} // namespace

// Most checks go through TraySymbols::names(), so a symbol added there is drawn and compared by
// them without new rows. The pixel positions, the states and the list in names() are written out
// and have to be extended by hand.
class TraySymbolsTest : public QObject {
    Q_OBJECT

private slots:
    void names() {
        // The order counts as well, since whole lists are compared.
        const QStringList expected{
            "stopwatch",           "stopwatch.fill", "clock.badge.exclamationmark.fill",
            "cup.and.saucer.fill", "hourglass",      "exclamationmark.triangle"};
        QCOMPARE(TraySymbols::names(), expected);
        for (const QString& name : expected)
            QVERIFY2(QFile::exists(QStringLiteral(":/symbols/%1.svg").arg(name)), qPrintable(name));
    }

    void draws_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("colour");
        // A near-white, a near-black and a tinted colour. The last has three different channels,
        // so swapped channels would be noticed, which greys could not show.
        const QColor colours[] = {QColor(0xF2, 0xF2, 0xF2), QColor(0x12, 0x12, 0x12),
                                  QColor(0x51, 0x6E, 0xEC)};
        // Six names, two sizes and three colours make 36 rows. Name, size and colour all go into
        // the tag, which keeps each row's tag unique and tells at once which picture failed.
        for (const QString& name : TraySymbols::names()) {
            for (int size : {22, 44}) {
                for (const QColor& colour : colours) {
                    const QByteArray tag = (name + QLatin1Char(' ') + QString::number(size) +
                                            QLatin1Char(' ') + colour.name())
                                               .toUtf8();
                    QTest::newRow(tag.constData()) << name << size << colour;
                }
            }
        }
    }

    void draws() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QColor, colour);
        const QImage image = TraySymbols::image(name, colour, size);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(size, size));
        // The format matters to coverage(), which reads the pixels as premultiplied.
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        const Coverage c = coverage(image, colour);
        QVERIFY2(c.onlyColour, "only the colour asked for, at varying alpha");
        // A real drawing: solid strokes and soft edges, neither empty nor a block.
        QVERIFY2(c.solid >= size * size / 12, qPrintable(QString::number(c.solid)));
        // At least one soft pixel shows that the drawing is anti-aliased.
        QVERIFY(c.partial > 0);
        QVERIFY(c.solid + c.partial < size * size * 3 / 4);
    }

    void crispAtThePanelSize_data() {
        // Straight parts sit on whole pixels: at 22 px (and doubled at 44) a run of
        // pixels is fully covered and the row or column beside it is untouched.
        QTest::addColumn<QString>("name");
        // Both rectangles are x, y, width and height on the 22 px grid; the test doubles them for
        // 44 px.
        QTest::addColumn<QRect>("solid");
        QTest::addColumn<QRect>("empty");
        // Columns 9 to 12 are fully covered in rows 1 and 2, and row 0 right above them is blank.
        // A shape lying half a pixel off would leave partial alpha in one of the two.
        QTest::newRow("stopwatch crown") << "stopwatch" << QRect(9, 1, 4, 2) << QRect(9, 0, 4, 1);
        QTest::newRow("stopwatch hand") << "stopwatch" << QRect(10, 9, 2, 4) << QRect(9, 9, 1, 4);
        // For a cut-out the roles turn round: the empty rectangle is the mark itself, and the
        // solid one is the strip of filled shape beside it.
        QTest::newRow("stopwatch.fill hand cut out")
            << "stopwatch.fill" << QRect(9, 9, 1, 4) << QRect(10, 8, 2, 6);
        QTest::newRow("clock hands cut out")
            << "clock.badge.exclamationmark.fill" << QRect(8, 8, 1, 4) << QRect(9, 11, 5, 2);
        QTest::newRow("badge mark cut out")
            << "clock.badge.exclamationmark.fill" << QRect(15, 3, 1, 3) << QRect(16, 2, 2, 4);
        QTest::newRow("saucer") << "cup.and.saucer.fill" << QRect(2, 17, 16, 2)
                                << QRect(2, 19, 16, 1);
        QTest::newRow("cup rim") << "cup.and.saucer.fill" << QRect(3, 4, 13, 2)
                                 << QRect(3, 3, 13, 1);
        QTest::newRow("hourglass top") << "hourglass" << QRect(5, 1, 12, 2) << QRect(5, 0, 12, 1);
        // The side wall covers columns 5 and 6, and column 7 next to it is already the untouched
        // inside.
        QTest::newRow("hourglass side") << "hourglass" << QRect(5, 3, 2, 3) << QRect(7, 3, 1, 3);
        QTest::newRow("triangle base")
            << "exclamationmark.triangle" << QRect(5, 18, 12, 2) << QRect(5, 20, 12, 1);
        QTest::newRow("triangle mark")
            << "exclamationmark.triangle" << QRect(10, 9, 2, 4) << QRect(9, 9, 1, 4);
    }

    void crispAtThePanelSize() {
        QFETCH(QString, name);
        QFETCH(QRect, solid);
        QFETCH(QRect, empty);
        // The same rectangles serve both sizes. QRect(9, 1, 4, 2) becomes x 18, y 2, 8 wide and 4
        // high at scale 2.
        for (int scale : {1, 2}) {
            const QImage image = TraySymbols::image(name, Qt::black, 22 * scale);
            // Returns a message for the first pixel whose alpha differs, or an empty string when
            // all match. It can't use QVERIFY2 itself, because that macro leaves the enclosing
            // function with a plain return while this lambda has to return a string.
            const auto check = [&](const QRect& area, int alpha) {
                const QRect r(area.topLeft() * scale, area.size() * scale);
                // QRect::bottom() and right() are the last row and column inside the rectangle,
                // hence the <= in both loops.
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        if (qAlpha(image.pixel(x, y)) != alpha)
                            return QStringLiteral("at %1 px, pixel %2,%3 has alpha %4")
                                .arg(22 * scale)
                                .arg(x)
                                .arg(y)
                                .arg(qAlpha(image.pixel(x, y)));
                    }
                }
                return QString();
            };
            const QString solidError = check(solid, 255);
            QVERIFY2(solidError.isEmpty(), qPrintable(solidError));
            const QString emptyError = check(empty, 0);
            QVERIFY2(emptyError.isEmpty(), qPrintable(emptyError));
        }
    }

    void symbolsDiffer() {
        QList<QImage> seen;
        for (const QString& name : TraySymbols::names()) {
            const QImage image = TraySymbols::image(name, Qt::black, 22);
            // Each picture is compared with all earlier ones, so each pair is covered once. Two
            // names that drew the same shape would make two tray states look alike.
            for (const QImage& other : std::as_const(seen))
                QVERIFY2(image != other, qPrintable(name));
            seen.append(image);
        }
    }

    void unknownFallsBackToStopwatch_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("bell.fill");
        QTest::newRow("empty") << QString();
        // Names are matched against the known ones and not used as a path. This row and the next,
        // a resource path to an existing symbol, must both give the plain stopwatch and not
        // whatever they point to.
        QTest::newRow("path") << QStringLiteral("../design/wemba-logo");
        QTest::newRow("resource") << QStringLiteral(":/symbols/stopwatch.fill.svg");
    }

    void unknownFallsBackToStopwatch() {
        QFETCH(QString, name);
        const QImage image = TraySymbols::image(name, Qt::red, 22);
        QVERIFY(!image.isNull());
        // Compared in the same colour and size, so the fallback keeps both and replaces only the
        // shape.
        QCOMPARE(image, TraySymbols::image(QStringLiteral("stopwatch"), Qt::red, 22));
    }

    void badSizes() {
        // A size of zero or less gives a null image and not a fallback picture, so callers that
        // compute a size can test for isNull().
        QVERIFY(TraySymbols::image(QStringLiteral("stopwatch"), Qt::black, 0).isNull());
        QVERIFY(TraySymbols::image(QStringLiteral("stopwatch"), Qt::black, -22).isNull());
    }

    void cached() {
        const QImage a = TraySymbols::image(QStringLiteral("hourglass"), Qt::darkGreen, 22);
        const QImage b = TraySymbols::image(QStringLiteral("hourglass"), Qt::darkGreen, 22);
        // Copies of a QImage that share their data have the same cache key, while a second
        // rendering would have a new one even with equal pixels. Equal keys thus prove that the
        // second call drew nothing.
        QCOMPARE(a.cacheKey(), b.cacheKey());
        // Another colour or size is another image.
        QVERIFY(TraySymbols::image(QStringLiteral("hourglass"), Qt::darkRed, 22).cacheKey() !=
                a.cacheKey());
        QVERIFY(TraySymbols::image(QStringLiteral("hourglass"), Qt::darkGreen, 44).cacheKey() !=
                a.cacheKey());
        // A translucent colour keys apart from the opaque one.
        QColor faint(Qt::darkGreen);
        // Same red, green and blue as before and only the alpha differs, so a cache keyed on the
        // three channels alone would return the opaque picture here.
        faint.setAlpha(128);
        const QImage c = TraySymbols::image(QStringLiteral("hourglass"), faint, 22);
        QVERIFY(c.cacheKey() != a.cacheKey());
        int maxAlpha = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                maxAlpha = qMax(maxAlpha, qAlpha(c.pixel(x, y)));
        // The highest alpha anywhere is the colour's own 128: fully covered pixels take the
        // colour's alpha, and no spot gets darker by being painted twice.
        QCOMPARE(maxAlpha, 128);
    }

    void panelColours() {
        const QColor dark = TraySymbols::panelTextColour(Wemba::Appearance::Dark);
        const QColor light = TraySymbols::panelTextColour(Wemba::Appearance::Light);
        // Lightness runs from 0 to 255: light text for a dark panel and dark text for a light one.
        // The appearance passed in is the panel's, not the text's.
        QVERIFY(dark.lightness() > 220);
        QVERIFY(light.lightness() < 40);
        // Opaque in both cases, which coverage() relies on when these colours are checked in the
        // icon tests.
        QCOMPARE(dark.alpha(), 255);
        QCOMPARE(light.alpha(), 255);
    }

    void panelAppearance_data() {
        QTest::addColumn<Wemba::Appearance>("scheme");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<Wemba::Appearance>("panel");
        const auto light = Wemba::Appearance::Light;
        const auto dark = Wemba::Appearance::Dark;
        QTest::newRow("KDE follows the scheme") << light << "KDE" << light;
        QTest::newRow("XFCE dark") << dark << "XFCE" << dark;
        QTest::newRow("no desktop") << light << "" << light;
        // The desktop decides here and not the scheme: a light scheme still gives a dark panel, so
        // the symbol has to be light.
        QTest::newRow("GNOME's bar is dark in light") << light << "GNOME" << dark;
        // The desktop string can be a list separated by colons, and one matching part is enough.
        QTest::newRow("Ubuntu's session") << light << "ubuntu:GNOME" << dark;
        // The other side of that rule: a part has to match as a whole, so a longer name that
        // merely starts with GNOME follows the scheme.
        QTest::newRow("not a part of a name") << light << "GNOME-Flashback-ish" << light;
        QTest::newRow("sway") << light << "sway" << light;
    }
    void panelAppearance() {
        QFETCH(Wemba::Appearance, scheme);
        QFETCH(QString, desktop);
        QFETCH(Wemba::Appearance, panel);
        QCOMPARE(TraySymbols::panelAppearance(scheme, desktop), panel);
    }

    void states_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::newRow("idle") << "stopwatch"
                              << "idle";
        QTest::newRow("running") << "stopwatch.fill"
                                 << "running";
        QTest::newRow("overtime") << "clock.badge.exclamationmark.fill"
                                  << "overtime";
        QTest::newRow("paused") << "cup.and.saucer.fill"
                                << "paused";
        QTest::newRow("waiting") << "hourglass"
                                 << "waiting";
        QTest::newRow("attention") << "exclamationmark.triangle"
                                   << "attention";
        // What draws the stopwatch is named so too.
        QTest::newRow("unknown") << "bell.fill"
                                 << "idle";
        // The path contains the name of a real state, yet the result is idle, because the whole
        // string is no known symbol name.
        QTest::newRow("a path") << "../symbolic/running"
                                << "idle";
    }
    void states() {
        QFETCH(QString, name);
        QFETCH(QString, state);
        QCOMPARE(TraySymbols::state(name), state);
        // The file name is put together from the application id, the state and a fixed ending, so
        // running gives the id followed by "-running-symbolic". The state used is the one after
        // the fallback, so an unknown name still leads to an icon that exists.
        QCOMPARE(TraySymbols::iconName(name),
                 QLatin1String(BuildConfig::appId) + u'-' + state + QStringLiteral("-symbolic"));
    }

    void symbolicIcons_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : TraySymbols::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    // The build tree's symbolic icon of each symbol (as installed and bundled): drawn in
    // fills of one colour that hosts replace (GTK fills every shape with the panel's
    // text colour, strokes would come out solid; KDE restyles ColorScheme-Text), in the
    // symbol's own shape.
    void symbolicIcons() {
        QFETCH(QString, name);
        // The macro comes from the build and has to be a string literal, since it is joined with
        // "/" by the preprocessor's literal concatenation.
        const QString path = QStringLiteral(TIKLO_SYMBOLIC_ICONS "/") +
                             TraySymbols::iconName(name) + QStringLiteral(".svg");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        // Searches the raw text, so the word may not appear anywhere in the file, not even as part
        // of an attribute name or a comment.
        QVERIFY(!text.contains(QLatin1String("stroke")));
        // Compared as literal text: the order of the attributes and the spacing are part of what
        // is expected, so a tool that reformats the SVG breaks this even if the picture stays the
        // same.
        QVERIFY(text.contains(QLatin1String("class=\"ColorScheme-Text\" fill=\"currentColor\"")));
        QVERIFY(text.contains(QLatin1String(
            "<style type=\"text/css\" id=\"current-color-scheme\">.ColorScheme-Text { "
            "color: #bebebe; }</style>")));
        static const QRegularExpression colours(QStringLiteral("#[0-9a-fA-F]{3,8}\\b"));
        QStringList found;
        for (const auto& match : colours.globalMatch(text))
            found << match.captured();
        // Exactly one hex colour in the whole file, the one in the style block. A second one on
        // some shape would stay as it is when a host swaps the colour.
        QCOMPARE(found, QStringList{QStringLiteral("#bebebe")});
        static const QRegularExpression fills(QStringLiteral("fill=\"([^\"]*)\""));
        // Covers fills that are not hex values either, such as a colour name or "none".
        for (const auto& match : fills.globalMatch(text))
            QCOMPARE(match.captured(1), QStringLiteral("currentColor"));

        for (int size : {22, 44}) {
            QSvgRenderer renderer(path);
            QVERIFY(renderer.isValid());
            QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined content, so it is cleared before anything is drawn over
            // it.
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
            // The painter must let go of the image before its pixels are read.
            painter.end();
            // Qt's own renderer has to resolve currentColor through the style block, so the
            // visible pixels are the #bebebe given there.
            QVERIFY(coverage(drawn, QColor(0xBE, 0xBE, 0xBE)).onlyColour);

            // Outlines where the symbol has strokes: the same pixels but for soft edges.
            const QImage own = TraySymbols::image(name, Qt::black, size);
            int worst = 0;
            qint64 total = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Only alpha is compared, because the two pictures differ in colour by design:
                    // one is grey, the other black.
                    const int d = qAbs(qAlpha(drawn.pixel(x, y)) - qAlpha(own.pixel(x, y)));
                    worst = qMax(worst, d);
                    total += d;
                }
            }
            // A single pixel may differ by 64 of 255 steps, about a quarter of full coverage,
            // which allows for edges but not for a missing part.
            QVERIFY2(worst <= 64, qPrintable(QStringLiteral("%1 px: %2").arg(size).arg(worst)));
            // The sum allows an average of 3 steps per pixel, 1452 in all at 22 px and 5808 at 44
            // px. It catches a shape that is slightly off everywhere while no single pixel exceeds
            // the first limit.
            QVERIFY2(total <= 3 * size * size,
                     qPrintable(QStringLiteral("%1 px: %2").arg(size).arg(total)));
        }
    }

    void iconThemePath_data() {
        // A trailing slash means a folder of that name is made instead of a file.
        QTest::addColumn<QString>("layout"); // files under the temporary folder
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("found");
        // The idle icon serves as the sign that a folder holds this program's icons.
        const QString idle = QLatin1String(BuildConfig::appId) + QStringLiteral("-idle-symbolic");
        QTest::newRow("install") << "share/icons/hicolor/symbolic/apps/" + idle + ".svg"
                                 << "bin" << true;
        // The search starts from the program's folder and goes to the share folder beside it,
        // whatever the program's folder is called; here it is "src" and not "bin".
        QTest::newRow("build tree") << "share/icons/hicolor/symbolic/apps/" + idle + ".svg"
                                    << "src" << true;
        QTest::newRow("no icons beside it") << "share/icons/hicolor/scalable/apps/x.svg"
                                            << "bin" << false;
        // The folder exists and holds a symbolic icon, but under a different application id, so it
        // must not be taken for our own.
        QTest::newRow("another identity's")
            << "share/icons/hicolor/symbolic/apps/org.example.Other-idle-symbolic.svg"
            << "bin" << false;
        // Something with the right name exists, but it is a folder. Asking only whether the path
        // exists would accept it.
        QTest::newRow("a folder by the name")
            << "share/icons/hicolor/symbolic/apps/" + idle + ".svg/"
            << "bin" << false;
        QTest::newRow("no program folder") << "share/icons/hicolor/symbolic/apps/" + idle + ".svg"
                                           << "" << false;
    }
    void iconThemePath() {
        QFETCH(QString, layout);
        QFETCH(QString, program);
        QFETCH(bool, found);
        QTemporaryDir root;
        const QString file = root.filePath(layout);
        if (layout.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile svg(file);
            // Opening for writing creates the file. It stays empty, since only its presence and
            // name matter here.
            QVERIFY(svg.open(QIODevice::WriteOnly));
        }
        if (!program.isEmpty())
            QVERIFY(QDir().mkpath(root.filePath(program)));
        // An empty program folder is passed on as an empty string. Resolved against the root it
        // would become the root itself and the row would test something else.
        const QString folder =
            TraySymbols::iconThemePath(program.isEmpty() ? QString() : root.filePath(program));
        // The result must equal the plain path, so a returned path that still contained ".." would
        // fail even though it leads to the same folder.
        QCOMPARE(folder, found ? root.filePath(QStringLiteral("share/icons/hicolor/symbolic/apps"))
                               : QString());
    }

    void symbolColour_data() {
        QTest::addColumn<QColor>("tray");
        QTest::addColumn<Wemba::Appearance>("panel");
        QTest::addColumn<QColor>("expected");
        const auto light = Wemba::Appearance::Light;
        const auto dark = Wemba::Appearance::Dark;
        // Differs from both of the panel's own text colours as checked in panelColours(), or at
        // least is given for both appearances, so the rows show that the tray's colour wins
        // whatever the panel looks like.
        const QColor published(0xEE, 0xEE, 0xEC);
        QTest::newRow("the tray's, on a light scheme") << published << light << published;
        QTest::newRow("the tray's, on a dark scheme") << published << dark << published;
        // A default QColor is invalid and stands for a tray that names no colour. Only then does
        // the panel's appearance decide.
        QTest::newRow("no tray colour, light")
            << QColor() << light << TraySymbols::panelTextColour(light);
        QTest::newRow("no tray colour, dark")
            << QColor() << dark << TraySymbols::panelTextColour(dark);
    }
    void symbolColour() {
        QFETCH(QColor, tray);
        QFETCH(Wemba::Appearance, panel);
        QFETCH(QColor, expected);
        QCOMPARE(TraySymbols::symbolColour(tray, panel), expected);
        // The images follow it.
        for (const QImage& image : TraySymbols::iconSet(QStringLiteral("hourglass"),
                                                        TraySymbols::symbolColour(tray, panel)))
            QVERIFY(coverage(image, expected).onlyColour);
    }

    // The icon an XEmbed tray draws is rendered from the SVG at the size and scale it
    // is drawn at, not scaled from one of a few pictures.
    void iconDrawsAtTheHostsSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        // 37 is no usual icon size and is there to show that any size is rendered for itself. At a
        // ratio of 2 it has to equal the picture drawn at 74 px.
        for (int size : {16, 22, 24, 37})
            for (qreal ratio : {1.0, 2.0})
                QTest::addRow("%d at %g", size, ratio) << size << ratio;
    }
    void iconDrawsAtTheHostsSize() {
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        const QString name = QStringLiteral("hourglass");
        const QColor colour(0xF2, 0xF2, 0xF2);
        const QIcon icon = TraySymbols::icon(name, colour);
        QVERIFY(!icon.isNull());
        // The reference is the symbol drawn at the real number of pixels, logical size times
        // ratio.
        const QImage exact = TraySymbols::image(name, colour, qRound(size * ratio));

        const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        // QCOMPARE on images looks at format and pixel ratio as well as at the pixels, so both are
        // brought in line with the reference before comparing.
        QImage drawn = pixmap.toImage().convertToFormat(exact.format());
        drawn.setDevicePixelRatio(1);
        QCOMPARE(drawn, exact);

        // As QSystemTrayIcon paints it into its icon window.
        QImage window(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter below works in logical units: a rectangle of 22 x 22 at
        // ratio 2 fills all 44 x 44 pixels.
        window.setDevicePixelRatio(ratio);
        window.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is changed and compared.
            QPainter painter(&window);
            // Must match the reference pixel for pixel, so paint() may neither scale a finished
            // picture nor shift it within the rectangle.
            icon.paint(&painter, QRect(0, 0, size, size));
        }
        window.setDevicePixelRatio(1);
        QCOMPARE(window, exact);
    }

    void iconSet_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("light") << Wemba::Appearance::Light;
        QTest::newRow("dark") << Wemba::Appearance::Dark;
    }

    void iconSet() {
        QFETCH(Wemba::Appearance, appearance);
        const QList<QImage> set =
            TraySymbols::iconSet(QStringLiteral("cup.and.saucer.fill"), appearance);
        // The sizes panels use, 22 and its double among them, so a host that takes
        // pixels finds its own.
        QList<int> sizes;
        for (const QImage& image : set) {
            QCOMPARE(image.width(), image.height());
            // Each entry equals the picture drawn at its own width, so none of them is a scaled
            // copy of another. The set is asked for by appearance here, which has to give the
            // panel's text colour for that appearance.
            QCOMPARE(image,
                     TraySymbols::image(QStringLiteral("cup.and.saucer.fill"),
                                        TraySymbols::panelTextColour(appearance), image.width()));
            sizes << image.width();
        }
        // Ascending and without repeats. The extra parentheses keep the macro from reading the
        // commas in the braces as separators between its arguments.
        QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 44, 48, 64}));
        const QColor colour = TraySymbols::panelTextColour(appearance);
        for (const QImage& image : set)
            QVERIFY(coverage(image, colour).onlyColour);
    }
};

// Makes this a test program of its own with its own main(). As Q_OBJECT is used in a source file,
// the generated moc code has to be included after the class.
QTEST_MAIN(TraySymbolsTest)
#include "tst_tray_symbols.moc"
