// The menu's header row: its height with and without a warning, where each line
// goes, what is cut short and what never is, and how it reads to a screen reader.
#include "design/WembaAppearance.h"
#include "menubar/MenuHeaderView.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

// height_data() streams optional warnings into a table column and height() fetches them back, so
// the type has to be known to the meta-type system. The macro must stay at global scope, outside
// the namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Leaving out the warning means none, but leaving out the trailing text means "since 8:12"; a test
// that wants no trailing text must pass std::nullopt itself.
MenuHeader header(const QString& detail, bool pad, std::optional<QString> warning = {},
                  std::optional<QString> trailing = QStringLiteral("since 8:12")) {
    MenuHeader h;
    h.title = QStringLiteral("Working · 1:05 h");
    h.titleTrailing = trailing;
    h.detail = detail;
    h.padConnected = pad;
    h.warning = warning;
    return h;
}

// The empty render flags leave out the window background and child widgets, so pixels the view
// does not paint stay fully transparent and the ink checks can tell them apart. The image is one
// pixel per widget unit, which lets layout rectangles be used as pixel coordinates.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// Compares channel by channel and ignores alpha. With the default tolerance a red of 200 still
// matches 240 but not 241, which leaves room for blended edges.
bool close(const QColor& a, const QColor& b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// The pixels of a colour (ignoring faint edges) inside and outside a rectangle.
struct Count {
    int inside = 0;
    int outside = 0;
};
Count countColour(const QImage& image, const QColor& colour, const QRectF& area) {
    Count c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // pixelColor() undoes the premultiplication, so a faint edge pixel still reports
            // nearly the full colour; only its alpha gives it away. The area is then grown by 1 px
            // on each side and tested against the pixel's centre, so a 6 by 6 dot accepts matches
            // in an 8 by 8 square.
            if (p.alpha() < 160 || !close(p, colour))
                continue;
            (area.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5)) ? c.inside
                                                                             : c.outside)++;
        }
    }
    return c;
}

// The tests measure the detail, the pad label and the trailing text with this font. It has to
// match the one the view lays them out in, or the width and baseline checks compare unrelated
// numbers.
QFont smallFont() {
    return Wemba::tabular(Wemba::nsFont(Wemba::Weight::Medium, 12));
}

} // namespace

// Each test builds its own view, gives it a width and reads the geometry back from layout(). What
// the tests share is the appearance source, so a test that changes it has to put it back.
class MenuHeaderTest : public QObject {
    Q_OBJECT

    WembaFixedAppearance* m_appearance = nullptr;

private slots:
    void initTestCase() {
        auto fixed = std::make_unique<WembaFixedAppearance>();
        // The raw pointer is taken before the move, which leaves `fixed` empty. It is how
        // warningIsTheThirdLine() switches between light and dark later.
        m_appearance = fixed.get();
        WembaAppearance::instance().setSource(std::move(fixed));
    }

    void height_data() {
        QTest::addColumn<std::optional<QString>>("warning");
        QTest::addColumn<int>("expected");
        QTest::newRow("no warning") << std::optional<QString>() << 50;
        QTest::newRow("warning") << std::optional<QString>(QStringLiteral("The connection failed."))
                                 << 68;
    }

    void height() {
        QFETCH(std::optional<QString>, warning);
        QFETCH(int, expected);
        MenuHeaderView view(header(QStringLiteral("Breaks 0:30"), false, warning));
        // The height is already right after construction, before any resize. The other tests rely
        // on this when they pass view.height() back to resize() and change only the width.
        QCOMPARE(view.height(), expected);
        QCOMPARE(view.sizeHint(), QSize(MenuLayout::width, expected));
        QCOMPARE(view.minimumWidth(), MenuLayout::width);
        // The block of lines sits in the middle.
        view.resize(300, view.height());
        const MenuHeaderView::Layout l = view.layout();
        const qreal bottom = warning ? l.warningRect.bottom() : l.detailRect.bottom();
        // The space above the title must match the space below the last line. With a height of 50
        // and a title starting at 8, the last line has to end between 41 and 43.
        QVERIFY(qAbs(l.titleRect.top() - (view.height() - bottom)) < 1.0);
        QVERIFY2(l.titleRect.top() >= 0 && bottom <= view.height(), "lines stay inside");
    }

    void warningIsTheThirdLine_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("light") << Wemba::Appearance::Light;
        QTest::newRow("dark") << Wemba::Appearance::Dark;
    }

    void warningIsTheThirdLine() {
        QFETCH(Wemba::Appearance, appearance);
        m_appearance->setAppearance(appearance);
        const QString text = QStringLiteral("The connection to Timebutler failed.");
        MenuHeaderView view(header(QStringLiteral("Breaks 0:30"), false, text));
        view.resize(MenuLayout::width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QCOMPARE(l.warning, text);
        QCOMPARE(l.warningRect.top(), l.detailRect.bottom() + 3);
        QCOMPARE(l.detailRect.top(), l.titleRect.bottom() + 3);
        QCOMPARE(l.warningRect.left(), qreal(MenuLayout::inset));

        // Drawn in the danger colour there and nowhere else.
        const Count danger =
            countColour(rendered(view), Wemba::danger().resolve(appearance), l.warningRect);
        // Without a minimum of painted pixels, a view that drew no warning at all would still pass
        // the check that nothing lies outside.
        QVERIFY2(danger.inside > 20, qPrintable(QString::number(danger.inside)));
        QCOMPARE(danger.outside, 0);
        // The source is shared through the singleton, so the tests that follow start from light
        // again.
        m_appearance->setAppearance(Wemba::Appearance::Light);
    }

    void longWarningIsCutButKeptWhole() {
        const QString text = QStringLiteral("The connection to Timebutler failed because the "
                                            "server did not answer within sixty seconds.");
        MenuHeaderView view(header(QStringLiteral(" "), false, text));
        view.resize(MenuLayout::width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QVERIFY(l.warning.endsWith(QChar(0x2026)));
        // The ellipsis counts as one character, so being shorter than the text means at least two
        // characters were dropped.
        QVERIFY(l.warning.size() < text.size());
        QCOMPARE(view.toolTip(), text);
        QVERIFY(view.accessibleDescription().contains(text));
    }

    // The menu grows for the day's figures (overtime, longer languages) rather than
    // cutting them, up to its widest; the usual header keeps the usual width.
    void widensForItsFigures_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("pad");
        // A word stands for the expected width because the exact number of pixels depends on the
        // font's metrics.
        QTest::addColumn<QString>("width");
        QTest::newRow("usual") << "Breaks 0:30" << false << "usual";
        QTest::newRow("overtime, pad")
            << "Overtime +0:25 · Breaks 0:45 · Saved today 2:00" << true << "whole";
        QTest::newRow("German overtime, pad")
            << "Überstunden +0:25 · Pausen 0:45 · Heute gespeichert 2:00" << true << "whole";
        QTest::newRow("beyond any figures")
            << QString(QLatin1Char('x')).repeated(300) << false << "widest";
    }
    void widensForItsFigures() {
        QFETCH(QString, detail);
        QFETCH(bool, pad);
        QFETCH(QString, width);
        MenuHeaderView view(header(detail, pad));
        const int wide = view.sizeHint().width();
        if (width == u"usual")
            QCOMPARE(wide, MenuLayout::width);
        else if (width == u"widest")
            QCOMPARE(wide, MenuLayout::maxWidth);
        else
            QVERIFY(wide > MenuLayout::width && wide < MenuLayout::maxWidth);
        // layout() is read at the width the view asked for, which shows that the hint is really
        // enough for the text and not merely larger than usual.
        view.resize(wide, view.height());
        if (width != u"widest")
            QCOMPARE(view.layout().detail, detail); // nothing cut
    }

    void padLabelStaysWhole_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << MenuLayout::width;
        QTest::newRow("wide") << 420;
    }

    void padLabelStaysWhole() {
        QFETCH(int, width);
        const QString detail = QStringLiteral("Overtime +0:25 · Breaks 0:45 · Saved today 2:00 · "
                                              "and more figures than fit");
        MenuHeaderView view(header(detail, true));
        // The detail is too long for either width, so both rows force the view to choose between
        // the detail and the pad label.
        view.resize(width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        const QFontMetricsF metrics(smallFont());

        // The label is whole and flush with the right inset, the dot 5 px before it.
        QVERIFY(l.padLabelRect.width() >= metrics.horizontalAdvance(MenuHeaderView::padLabel()));
        QCOMPARE(l.padLabelRect.right(), qreal(width - MenuLayout::inset));
        QCOMPARE(l.dotRect.size(), QSizeF(6, 6));
        // Laid out from right to left: a label starting at 300 puts the dot at 289 to 295, and the
        // detail's text must then end by 281.
        QCOMPARE(l.dotRect.right() + 5, l.padLabelRect.left());
        // The dot sits within the label's line.
        QVERIFY(l.dotRect.top() >= l.padLabelRect.top() &&
                l.dotRect.bottom() <= l.padLabelRect.bottom());

        // The detail gives way: cut with an ellipsis, ending 8 px or more before the dot.
        QVERIFY2(l.detail.endsWith(QChar(0x2026)), qPrintable(l.detail));
        // With the ellipsis taken off, the rest must be the beginning of the original, so the cut
        // is at the end and not in the middle.
        QVERIFY(detail.startsWith(l.detail.chopped(1)));
        QVERIFY(MenuLayout::inset + metrics.horizontalAdvance(l.detail) <= l.dotRect.left() - 8);

        // On screen: the dot's colour fills the dot and nothing else.
        const QImage image = rendered(view);
        const Count dot = countColour(image, Wemba::stylo().current(), l.dotRect);
        // The dot's square holds 36 pixels; a third of them is enough, since a round shape leaves
        // the corners empty and its edges faint.
        QVERIFY(dot.inside >= 12);
        QCOMPARE(dot.outside, 0);
        // Ink reaches the label's last letter, right at the inset.
        int rightmost = -1;
        // Only the rows of the pad label are scanned, so the trailing text above cannot count as
        // its ink. Columns run left to right, so the last hit is the rightmost; with no ink the
        // value stays -1 and fails the range check.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = int(l.padLabelRect.top()); y < int(l.padLabelRect.bottom()); ++y) {
                // The threshold is lower than in countColour() because the last letter's edge may
                // be only partly covered.
                if (image.pixelColor(x, y).alpha() > 60)
                    rightmost = x;
            }
        }
        // The last letter may end up to three columns short of the inset but not enter it. Were
        // the inset 14, a width of 420 would accept columns 403 to 405.
        QVERIFY2(rightmost >= width - MenuLayout::inset - 3 &&
                     rightmost < width - MenuLayout::inset,
                 qPrintable(QString::number(rightmost)));
    }

    void shortDetailIsWhole_data() {
        QTest::addColumn<bool>("pad");
        QTest::newRow("pad") << true;
        QTest::newRow("no pad") << false;
    }

    void shortDetailIsWhole() {
        QFETCH(bool, pad);
        MenuHeaderView view(header(QStringLiteral("Breaks 0:30"), pad));
        view.resize(300, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QCOMPARE(l.detail, QStringLiteral("Breaks 0:30"));
        QCOMPARE(l.padLabelRect.isEmpty(), !pad);
        QCOMPARE(l.detailRect.left(), qreal(MenuLayout::inset));
        // The dot's rectangle is consulted only with a pad; otherwise the right inset is the
        // limit.
        QVERIFY(l.detailRect.right() <= (pad ? l.dotRect.left() - 8 : 300 - MenuLayout::inset));
    }

    void withoutPadTheDetailUsesTheWidth() {
        const QString detail = QStringLiteral("Overtime +0:25 · Breaks 0:45 · Saved today 2:00 · "
                                              "and more figures than fit");
        MenuHeaderView view(header(detail, false));
        view.resize(MenuLayout::width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QVERIFY(l.detail.endsWith(QChar(0x2026)));
        QCOMPARE(l.detailRect.right(), qreal(MenuLayout::width - MenuLayout::inset));
        // Checks the measured text as well as the rectangle, which only says how much room the
        // text was given.
        QVERIFY(MenuLayout::inset + QFontMetricsF(smallFont()).horizontalAdvance(l.detail) <=
                MenuLayout::width - MenuLayout::inset);
    }

    void trailingIsRightAlignedOnTheTitleBaseline_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << MenuLayout::width;
        QTest::newRow("wide") << 400;
    }

    void trailingIsRightAlignedOnTheTitleBaseline() {
        QFETCH(int, width);
        MenuHeaderView view(header(QStringLiteral("Breaks 0:30"), true));
        view.resize(width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QCOMPARE(l.trailing, QStringLiteral("since 8:12"));
        QCOMPARE(l.title, QStringLiteral("Working · 1:05 h"));
        QCOMPARE(l.trailingRect.right(), qreal(width - MenuLayout::inset));
        const QFontMetricsF titleMetrics(Wemba::tabular(Wemba::nsFont(Wemba::Weight::Bold, 15)));
        const QFontMetricsF smallMetrics(smallFont());
        // A baseline is the top of the line plus its font's ascent. The fonts differ in size, so
        // the tops must differ too: ascents of 14 and 11 would put the trailing text 3 px lower
        // than the title.
        QVERIFY(qAbs((l.titleRect.top() + titleMetrics.ascent()) -
                     (l.trailingRect.top() + smallMetrics.ascent())) < 0.01);
        // The title ends before the trailing text begins.
        QVERIFY(l.titleRect.left() + titleMetrics.horizontalAdvance(l.title) <
                l.trailingRect.left());
    }

    void longTitleGivesWayToTrailing() {
        MenuHeader h = header(QStringLiteral(" "), false);
        h.title = QStringLiteral("Working on something with a very long name · 1:05 h");
        MenuHeaderView view(h);
        view.resize(MenuLayout::width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QCOMPARE(l.trailing, QStringLiteral("since 8:12"));
        QVERIFY(l.title.endsWith(QChar(0x2026)));
        const QFontMetricsF titleMetrics(Wemba::tabular(Wemba::nsFont(Wemba::Weight::Bold, 15)));
        // When both do not fit, the title is shortened and the trailing text stays whole, with at
        // least 8 px between them.
        QVERIFY(l.titleRect.left() + titleMetrics.horizontalAdvance(l.title) <=
                l.trailingRect.left() - 8);
    }

    void noTrailingWithoutOne() {
        MenuHeaderView view(header(QStringLiteral(" "), false, {}, std::nullopt));
        view.resize(MenuLayout::width, view.height());
        const MenuHeaderView::Layout l = view.layout();
        QVERIFY(l.trailing.isEmpty());
        // With nothing on the right, the title's room runs to the inset, and the accessible name
        // is the title alone with no trailing space.
        QCOMPARE(l.titleRect.right(), qreal(MenuLayout::width - MenuLayout::inset));
        QCOMPARE(view.accessibleName(), QStringLiteral("Working · 1:05 h"));
    }

    void accessible() {
        MenuHeaderView view(header(QStringLiteral("Breaks 0:30"), true,
                                   QStringLiteral("The connection to Timebutler failed.")));
        QCOMPARE(view.focusPolicy(), Qt::NoFocus);
        // Qt keeps ownership of the interface, so the test does not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        // The name joins the title and the trailing text with a space, while the detail and the
        // warning go into the description.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Working · 1:05 h since 8:12"));
        const QString description = iface->text(QAccessible::Description);
        QVERIFY(description.contains(QStringLiteral("Breaks 0:30")));
        QVERIFY(description.contains(QStringLiteral("The connection to Timebutler failed.")));
        QVERIFY(!iface->state().focusable);
    }
};

QTEST_MAIN(MenuHeaderTest)
#include "tst_menu_header.moc"
