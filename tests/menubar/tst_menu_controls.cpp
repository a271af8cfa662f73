// The symbol buttons and their row: how a button draws in each state, hover, the
// keyboard, accessibility, and that a click closes the menu before its action runs.
#include "design/WembaAppearance.h"
#include "menubar/MenuControlRow.h"
#include "menubar/MenuSymbolButton.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

namespace {

// Empty RenderFlags turn off the two defaults, DrawWindowBackground and DrawChildren, so a pixel's
// alpha is what the button's own painting left there. With the window background drawn as well,
// the tests that expect a transparent fill could not pass. The image has a pixel ratio of 1, so
// widget coordinates can be used to read it, and the widget need not be shown.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// A point inside the box, clear of its outline and of the icon in the middle.
QPoint fillPoint(const QWidget& button) {
    return {8, button.height() / 2};
}

// Alpha is checked before the colour channels. QVERIFY2 returns from this helper only: a mismatch
// marks the test as failed, but the calling test runs on to its next line.
void expectColour(const QColor& actual, const QColor& expected, int alphaTolerance = 3) {
    QVERIFY2(
        qAbs(actual.alpha() - expected.alpha()) <= alphaTolerance,
        qPrintable(
            QStringLiteral("alpha %1, expected %2").arg(actual.alpha()).arg(expected.alpha())));
    // An almost transparent pixel has no colour worth comparing, so for the expected QColor(0, 0,
    // 0, 0) the alpha check alone decides.
    if (expected.alpha() < 8)
        return;
    // Faint colours lose precision to premultiplication.
    const int tolerance = expected.alpha() < 40 ? 40 : 4;
    // An example of the lost precision: at alpha 20, one step of a stored channel becomes about
    // 255 / 20 = 13 steps once the colour is read back, so a tolerance of 40 allows some three
    // steps. From alpha 40 up, only 4 is allowed.
    QVERIFY2(qAbs(actual.red() - expected.red()) <= tolerance &&
                 qAbs(actual.green() - expected.green()) <= tolerance &&
                 qAbs(actual.blue() - expected.blue()) <= tolerance,
             qPrintable(actual.name() + QStringLiteral(" expected ") + expected.name()));
}

// Hands the event straight to the widget, so its handler has run when this returns. Neither a
// shown window nor a real pointer is involved; hoverFollowsThePointer covers that path.
void enter(QWidget& widget) {
    const QPointF centre = QRectF(widget.rect()).center();
    QEnterEvent event(centre, widget.mapToGlobal(centre), widget.mapToGlobal(centre));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// What one control's action saw. menuWasOpen starts as true so that a check for false can pass
// only once the action has run and found the menu closed.
struct Ran {
    int count = 0;
    bool menuWasOpen = true;
};

// Builds Play, Pause and Stop in that order, with only the first one primary. The actions keep the
// plain pointers ran and menu, so ran needs three entries that outlive every queued action; a test
// therefore waits for its actions before its array goes away.
std::vector<MenuControl> controls(Ran* ran, QMenu* menu, std::array<bool, 3> enabled) {
    std::vector<MenuControl> list;
    const WembaIconKind icons[] = {WembaIconKind::Play, WembaIconKind::Pause, WembaIconKind::Stop};
    const char* helps[] = {"Start", "Pause", "Stop and save…"};
    for (int i = 0; i < 3; ++i) {
        list.push_back(
            {icons[i], QString::fromUtf8(helps[i]), enabled[size_t(i)], i == 0, [ran, menu, i] {
                 ran[i].count++;
                 // Looked up when the action runs, not when the button is clicked, which is what
                 // tells the two moments apart. A null menu counts as closed.
                 ran[i].menuWasOpen = menu && menu->isVisible();
             }});
    }
    return list;
}

// Lets everything queued so far run: a disabled button's action, had it been
// queued, runs before this returns.
void drainQueue() {
    bool done = false;
    // Posted events of the same priority are delivered in the order they were posted, so once this
    // call has run, those queued before it have run too. Calls queued by these in turn are not
    // covered.
    QMetaObject::invokeMethod(
        qApp, [&done] { done = true; }, Qt::QueuedConnection);
    // Spins the event loop until the flag is set; without that, nothing queued would be delivered.
    QTRY_VERIFY(done);
}

} // namespace

class MenuControlsTest : public QObject {
    Q_OBJECT

    WembaFixedAppearance* m_appearance = nullptr;

private slots:
    void initTestCase() {
        auto fixed = std::make_unique<WembaFixedAppearance>();
        // The plain pointer has to be taken before the move, which leaves fixed empty. From then
        // on the appearance singleton owns the source, and m_appearance only borrows it.
        m_appearance = fixed.get();
        WembaAppearance::instance().setSource(std::move(fixed));
    }

    // Runs after each data row, also after a failed one, so a dark row cannot change what
    // current() gives the next test.
    void cleanup() { m_appearance->setAppearance(Wemba::Appearance::Light); }

    // The button is neither shown nor laid out, so the sizes must already be set by its
    // constructor.
    void buttonSize() {
        MenuSymbolButton button(WembaIconKind::Play, QStringLiteral("Start"), true);
        QCOMPARE(button.height(), 32);
        QCOMPARE(button.minimumWidth(), 60);
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(button.toolTip(), QStringLiteral("Start"));
    }

    void fill_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("expected");
        for (const auto& [appearance, name] : {std::pair{Wemba::Appearance::Light, "light"},
                                               std::pair{Wemba::Appearance::Dark, "dark"}}) {
            const auto tag = [label = name](const char* what) {
                return QByteArray(what) + ' ' + label;
            };
            const QColor stylo = Wemba::stylo().resolve(appearance);
            const QColor styloD = Wemba::styloD().resolve(appearance);
            const QColor hover = Wemba::hover().resolve(appearance);
            QTest::newRow(tag("primary")) << appearance << true << true << false << stylo;
            QTest::newRow(tag("primary hovered")) << appearance << true << true << true << styloD;
            // Disabled, the accent goes: drawn as a plain button.
            QTest::newRow(tag("primary disabled"))
                << appearance << true << false << false << QColor(0, 0, 0, 0);
            QTest::newRow(tag("primary disabled hovered"))
                << appearance << true << false << true << QColor(0, 0, 0, 0);
            QTest::newRow(tag("plain"))
                << appearance << false << true << false << QColor(0, 0, 0, 0);
            QTest::newRow(tag("plain hovered")) << appearance << false << true << true << hover;
            QTest::newRow(tag("plain disabled hovered"))
                << appearance << false << false << true << QColor(0, 0, 0, 0);
        }
    }

    void fill() {
        QFETCH(Wemba::Appearance, appearance);
        QFETCH(bool, primary);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(QColor, expected);
        m_appearance->setAppearance(appearance);
        MenuSymbolButton button(WembaIconKind::Pause, QStringLiteral("Pause"), primary);
        button.resize(74, 32);
        button.setEnabled(enabled);
        if (hovered)
            enter(button);
        // Two separate states: isHovering follows the pointer even on a disabled button, while
        // isHighlighted needs the button enabled as well. Merging them would break the "disabled
        // hovered" rows.
        QCOMPARE(button.isHovering(), hovered);
        QCOMPARE(button.isHighlighted(), hovered && enabled);
        expectColour(rendered(button).pixelColor(fillPoint(button)), expected);
    }

    // One button is drawn three times, so the last check shows that leaving takes the hover fill
    // away again and not merely that a fresh button has none.
    void hoverComesAndGoes() {
        MenuSymbolButton button(WembaIconKind::Stop, QStringLiteral("Stop and save…"), false);
        button.resize(74, 32);
        const QColor none(0, 0, 0, 0);
        expectColour(rendered(button).pixelColor(fillPoint(button)), none);
        enter(button);
        expectColour(rendered(button).pixelColor(fillPoint(button)), Wemba::hover().current());
        leave(button);
        QVERIFY(!button.isHovering());
        expectColour(rendered(button).pixelColor(fillPoint(button)), none);
    }

    void hoverFollowsThePointer() {
        // Real pointer moves on a shown window, as the menu gets them.
        QWidget window;
        window.resize(200, 100);
        auto* button =
            new MenuSymbolButton(WembaIconKind::Stop, QStringLiteral("Stop"), false, &window);
        button->setGeometry(20, 20, 74, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starts from a point in the window but off the button, which spans x 20 to 93 and y 20 to
        // 51. The next move then crosses the button's edge, to (50, 36) in the window, and that
        // crossing is what produces the enter event.
        QTest::mouseMove(&window, QPoint(150, 80));
        QTest::mouseMove(button, QPoint(30, 16));
        // Pointer moves on a real window arrive through the event loop, so the state is polled and
        // not read once.
        QTRY_VERIFY(button->isHovering());
        QTest::mouseMove(&window, QPoint(150, 80));
        QTRY_VERIFY(!button->isHovering());
    }

    void outlineAndIconFadeWhenDisabled() {
        MenuSymbolButton on(WembaIconKind::Stop, QStringLiteral("Stop"), false);
        MenuSymbolButton off(WembaIconKind::Stop, QStringLiteral("Stop"), false);
        on.resize(74, 32);
        off.resize(74, 32);
        off.setEnabled(false);
        const QImage a = rendered(on);
        const QImage b = rendered(off);
        // The middle of the stop square's left edge, and the outline's middle.
        const QPoint icon(37 - 4, 16);
        // Half of the width of 74, on the top edge of the box.
        const QPoint outline(37, 0);
        // Needed before the ratio is tested: if nothing were drawn, both alphas would be 0 and the
        // next check would pass. The outline gets the same guard below.
        QVERIFY(a.pixelColor(icon).alpha() > 100);
        // With an icon pixel of alpha 255, the faded one must lie between 91 and 102, around 255 *
        // 0.38 = 96.9.
        QVERIFY(qAbs(b.pixelColor(icon).alpha() - a.pixelColor(icon).alpha() * 0.38) < 6);
        QVERIFY(a.pixelColor(outline).alpha() > 0);
        QVERIFY(qAbs(b.pixelColor(outline).alpha() - a.pixelColor(outline).alpha() * 0.38) < 3);
    }

    void iconColour_data() {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("primary light") << true << Wemba::Appearance::Light;
        QTest::newRow("primary dark") << true << Wemba::Appearance::Dark;
        QTest::newRow("plain light") << false << Wemba::Appearance::Light;
        QTest::newRow("plain dark") << false << Wemba::Appearance::Dark;
    }

    void iconColour() {
        QFETCH(bool, primary);
        QFETCH(Wemba::Appearance, appearance);
        m_appearance->setAppearance(appearance);
        MenuSymbolButton button(WembaIconKind::Pause, QStringLiteral("Pause"), primary);
        button.resize(74, 32);
        const QImage image = rendered(button);
        // The pause icon's left bar: x = 9 of 24 at 15/24 scale, from the box's centre.
        const QPointF centre = QRectF(0.5, 0.5, 73, 31).center();
        // Traced: the centre is (37, 16) and the icon is 15 px wide, so its left edge is at 37 -
        // 7.5 = 29.5. The bar lies 9 * 0.625 = 5.625 further on; less 0.5 for the pixel's own
        // centre this gives 34.625, rounded to pixel (35, 16).
        const QPoint bar(qRound(centre.x() - 7.5 + 9 * 0.625 - 0.5), qRound(centre.y()));
        const QColor pixel = image.pixelColor(bar);
        // A primary icon is white in both appearances, a plain one follows the ink colour. Only
        // lightness is compared, with a wide margin, since the pixel may be partly covered; the
        // alpha check makes sure that the icon was hit at all.
        const QColor want = primary ? QColor(Qt::white) : Wemba::ink().resolve(appearance);
        QVERIFY2(qAbs(pixel.lightness() - want.lightness()) < 60 && pixel.alpha() > 150,
                 qPrintable(pixel.name(QColor::HexArgb)));
    }

    // The text given to the constructor doubles as the accessible name, because the button shows
    // only a symbol. The interface belongs to Qt's cache and must not be deleted here.
    void accessible() {
        MenuSymbolButton button(WembaIconKind::Play, QStringLiteral("Resume"), true);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resume"));
        QVERIFY(iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }

    void accessiblePressClicksOnce() {
        MenuSymbolButton button(WembaIconKind::Play, QStringLiteral("Start"), true);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QAccessible::queryAccessibleInterface(&button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        // The click may come through the event loop, so the first count is waited for. Draining
        // the queue and counting again then catches a second click that arrives late.
        QTRY_COMPARE(clicked.size(), 1);
        drainQueue();
        QCOMPARE(clicked.size(), 1);
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }

    void keys() {
        QFETCH(int, key);
        MenuSymbolButton button(WembaIconKind::Play, QStringLiteral("Start"), true);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // Sends a press and a release. A button that clicked on both would reach a count of 2,
        // which the check after the drain finds.
        QTest::keyClick(&button, Qt::Key(key));
        QTRY_COMPARE(clicked.size(), 1);
        drainQueue();
        QCOMPARE(clicked.size(), 1);
    }

    void focusRing_data() {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<QColor>("ring");
        // The ring needs a colour that stands out from the fill: a primary button is itself filled
        // with stylo, so its ring is white.
        QTest::newRow("plain") << false << Wemba::stylo().current();
        QTest::newRow("primary") << true << QColor(Qt::white);
    }

    void focusRing() {
        QFETCH(bool, primary);
        QFETCH(QColor, ring);
        QWidget window;
        window.resize(200, 100);
        auto* button =
            new MenuSymbolButton(WembaIconKind::Stop, QStringLiteral("Stop"), primary, &window);
        button->setGeometry(20, 20, 74, 32);
        window.show();
        // Only an active window gives its child the keyboard focus, so waiting for exposure would
        // not be enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Where the ring runs: the middle of the left side, inside the outline.
        const QPoint onRing(2, 16);
        const QColor before = rendered(*button).pixelColor(onRing);

        // A window that becomes active hands the focus on without a ring.
        QVERIFY(button->hasFocus());
        QVERIFY(!button->showsFocusRing());
        // Setting the focus on a widget that already has it does nothing, so it must be cleared
        // first for the Tab reason to reach the button.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->showsFocusRing());
        const QColor shown = rendered(*button).pixelColor(onRing);
        QVERIFY2(shown != before, qPrintable(shown.name(QColor::HexArgb)));
        QVERIFY2(qAbs(shown.red() - ring.red()) < 40 && qAbs(shown.green() - ring.green()) < 40 &&
                     qAbs(shown.blue() - ring.blue()) < 40 && shown.alpha() > 150,
                 qPrintable(shown.name(QColor::HexArgb)));
        button->clearFocus();
        QVERIFY(!button->showsFocusRing());
        // An exact match with the first picture: the ring has to vanish completely, which also
        // requires a repaint state that depends on nothing but the focus.
        QCOMPARE(rendered(*button).pixelColor(onRing), before);
    }

    void rowLayout_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << MenuLayout::width;
        QTest::newRow("wide") << 331;
    }

    void rowLayout() {
        QFETCH(int, width);
        Ran ran[3];
        MenuControlRow row(controls(ran, nullptr, {true, false, true}));
        QCOMPARE(row.height(), 42);
        QCOMPARE(row.minimumWidth(), MenuLayout::width);
        row.resize(width, row.height());
        // Showing the row makes its layout place the buttons; before that their geometry would not
        // mean anything.
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QList<MenuSymbolButton*>& buttons = row.buttons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->x(), MenuLayout::inset);
        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1.
        // The gap check below subtracts 1 for the same reason: a button at x 20, 74 wide, has
        // right() 93, and with a 6 px gap the next starts at 100.
        QCOMPARE(buttons[2]->geometry().right() + 1, width - MenuLayout::inset);
        for (int i = 0; i < 3; ++i) {
            // The free width need not divide by three, so the widths may differ by the one pixel
            // left over.
            QVERIFY(qAbs(buttons[i]->width() - buttons[0]->width()) <= 1);
            QCOMPARE(buttons[i]->height(), 32);
            // Centred: (42 - 32) / 2 = 5.
            QCOMPARE(buttons[i]->y(), 5);
            if (i > 0)
                QCOMPARE(buttons[i]->x() - buttons[i - 1]->geometry().right() - 1, 6);
        }
        QVERIFY(buttons[0]->isEnabled());
        QVERIFY(!buttons[1]->isEnabled());
        QVERIFY(buttons[0]->isPrimary());
        QVERIFY(!buttons[2]->isPrimary());
        QCOMPARE(buttons[2]->toolTip(), QStringLiteral("Stop and save…"));
    }

    void clickClosesTheMenuThenRuns_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << 2 << true;
        // The index and the flag must agree with the enabled list {true, false, true} in the test
        // below.
        QTest::newRow("disabled") << 1 << false;
    }

    void clickClosesTheMenuThenRuns() {
        QFETCH(int, index);
        QFETCH(bool, enabled);
        QMenu menu;
        Ran ran[3];
        auto* row = new MenuControlRow(controls(ran, &menu, {true, false, true}));
        QSignalSpy activated(row, &MenuControlRow::activated);
        auto* item = new QWidgetAction(&menu);
        // The widget action takes ownership of the row and is itself a child of the menu, so the
        // row goes with the menu and is not deleted by hand.
        item->setDefaultWidget(row);
        menu.addAction(item);
        menu.addAction(QStringLiteral("Other"));
        menu.popup(QPoint(50, 50));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));

        MenuSymbolButton* button = row->buttons()[index];
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        if (enabled) {
            // Closed at once; the action waits for the event loop.
            QVERIFY(!menu.isVisible());
            // Must come before anything that spins the event loop, or the queued action would
            // already have been counted. The activated signal, in contrast, is sent during the
            // click itself.
            QCOMPARE(ran[index].count, 0);
            QCOMPARE(activated.size(), 1);
            QCOMPARE(activated.first().first().toInt(), index);
            QTRY_COMPARE(ran[index].count, 1);
            QVERIFY(!ran[index].menuWasOpen);
        } else {
            // A click on a disabled button must not dismiss the menu either.
            QVERIFY(menu.isVisible());
            QCOMPARE(activated.size(), 0);
        }
        // Gives a wrongly queued action the chance to run, so the counts below prove that the
        // clicked control ran once and the others not at all.
        drainQueue();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ran[i].count, enabled && i == index ? 1 : 0);
    }

    void actionOutlivesTheRow() {
        // The menu is rebuilt, and the row deleted, before the queued action runs.
        Ran ran[3];
        auto* row = new MenuControlRow(controls(ran, nullptr, {true, true, true}));
        row->buttons()[1]->click();
        // Qt drops queued calls whose receiver is deleted, so this passes only if the queued
        // action does not depend on the row and carries its own copy of what it runs.
        delete row;
        QTRY_COMPARE(ran[1].count, 1);
    }

    void rowIsAccessible() {
        Ran ran[3];
        MenuControlRow row(controls(ran, nullptr, {false, true, true}));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&row);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Grouping);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QCOMPARE(iface->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* child = iface->child(i);
            QCOMPARE(child->role(), QAccessible::Button);
            QCOMPARE(child->text(QAccessible::Name), row.buttons()[i]->toolTip());
            QCOMPARE(child->state().disabled, i == 0);
        }
        // The keyboard enters the row at its first button that can be used.
        QCOMPARE(row.focusProxy(), row.buttons()[1]);
    }

    // With no usable button there is no focus proxy to pass the focus to, so the row must refuse
    // it altogether; otherwise Tab would stop on a row that can do nothing.
    void rowWithNothingEnabledTakesNoFocus() {
        Ran ran[3];
        MenuControlRow row(controls(ran, nullptr, {false, false, false}));
        QCOMPARE(row.focusPolicy(), Qt::NoFocus);
        QVERIFY(!row.focusProxy());
    }
};

// Creates the QApplication that widgets need and that drainQueue posts to through qApp.
QTEST_MAIN(MenuControlsTest)
#include "tst_menu_controls.moc"
