// The Qt-drawn tray menu: content in order, a rebuild at every opening, where it
// opens, and the keyboard and mouse running each item's handler once, after the
// menu has closed; every part of it reachable by a screen reader.
#include "design/WembaAppearance.h"
#include "menubar/ClosureMenuItem.h"
#include "menubar/MenuControlRow.h"
#include "menubar/MenuHeaderView.h"
#include "menubar/MenuSymbolButton.h"
#include "menubar/TrayMenu.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

namespace {

// What ran, and whether the menu was still open when it did.
struct Log {
    // Keys are appended in the order the handlers run, so a handler that ran twice shows up as a
    // repeated key. Comparing with a list of one entry therefore proves both that the right item
    // ran and that it ran once.
    QStringList ran;
    // Kept in step with ran: every handler appends to both lists, so entry i tells how the menu
    // stood when ran[i] was logged.
    QList<bool> menuOpen;
};

// Builds one plain item whose handler writes its own key into the log. The menu comes as a pointer
// to the fixture's pointer because content can be built before that pointer is set; the handler
// reads it only when it runs.
MenuAction item(Log& log, const QMenu* const* menu, const QString& key, const QString& title,
                bool enabled = true, const QString& shortcut = {}) {
    MenuAction a;
    a.key = key;
    a.title = title;
    a.shortcut = shortcut;
    a.enabled = enabled;
    // The log is captured by reference and the menu by address, so the Fixture must outlive
    // anything that may still call this handler. The key is copied, since the caller's string is
    // often a temporary.
    a.handler = [&log, menu, key] {
        log.ran << key;
        // A null menu pointer is logged as closed. A test that checks menuOpen has to set
        // Fixture::menu first, or false says nothing about the order of closing and running.
        log.menuOpen << (*menu && (*menu)->isVisible());
    };
    return a;
}

// The tests declare the Fixture before the TrayMenu, so it is destroyed after it. That order
// matters because the handlers built here point back into the fixture, which for the same reason
// must not be moved or copied once content was made from it.
struct Fixture {
    Log log;
    QMenu* menu = nullptr; // set once the TrayMenu exists

    // With controls this gives 13 entries: header, separator, button row, backdate, discard,
    // separator, floating-timer, time-in-menu-bar, separator, update, settings, separator, quit.
    // Without them it gives 12 and everything after the first separator moves up by one. Several
    // tests index into this order, so a new entry means new numbers there.
    MenuContent content(const QString& title = QStringLiteral("Working · 1:05 h"),
                        bool withControls = true) {
        MenuContent c;
        MenuHeader h;
        h.title = title;
        h.titleTrailing = QStringLiteral("since 8:12");
        h.detail = QStringLiteral("Breaks 0:30 · Saved today 2:00");
        h.padConnected = true;
        c.emplace_back(h);
        c.emplace_back(MenuSeparator{});
        if (withControls) {
            std::vector<MenuControl> controls;
            // Makes one button whose help text is also its log key, so a test compares the log
            // with the very words given to the button.
            const auto control = [this](WembaIconKind icon, const char* help, bool enabled,
                                        bool primary) {
                // The help texts hold non-ASCII characters such as the ellipsis, so the bytes are
                // decoded as UTF-8 before they are used as text and key.
                const QString key = QString::fromUtf8(help);
                return MenuControl{icon, key, enabled, primary, [this, key] {
                                       log.ran << key;
                                       log.menuOpen << (menu && menu->isVisible());
                                   }};
            };
            // Start is disabled on purpose: the first usable button is then index 1, not 0, which
            // lets the keyboard tests tell "first usable" from "first".
            controls.push_back(control(WembaIconKind::Play, "Start", false, false));
            controls.push_back(control(WembaIconKind::Pause, "Pause", true, true));
            controls.push_back(control(WembaIconKind::Stop, "Stop and save…", true, false));
            c.emplace_back(std::move(controls));
        }
        c.emplace_back(
            item(log, &menu, QStringLiteral("backdate"), QStringLiteral("Forgot to clock in…")));
        // A disabled item directly after an enabled one, so that stepping down from backdate has
        // something to skip and a click has something to be refused by.
        c.emplace_back(
            item(log, &menu, QStringLiteral("discard"), QStringLiteral("Discard session…"), false));
        c.emplace_back(MenuSeparator{});
        MenuAction floating =
            item(log, &menu, QStringLiteral("floating-timer"), QStringLiteral("Floating timer"));
        // One checkable item is checked and the next is not, so both states are covered by the
        // same content.
        floating.checkable = true;
        floating.checked = true;
        c.emplace_back(floating);
        MenuAction inBar = item(log, &menu, QStringLiteral("time-in-menu-bar"),
                                QStringLiteral("Time in menu bar"));
        inBar.checkable = true;
        c.emplace_back(inBar);
        c.emplace_back(MenuSeparator{});
        MenuAction update =
            item(log, &menu, QStringLiteral("update"), QStringLiteral("Update to Tiklo 1.2…"));
        update.emphasised = true;
        c.emplace_back(update);
        c.emplace_back(item(log, &menu, QStringLiteral("settings"), QStringLiteral("Settings…"),
                            true, QStringLiteral("Ctrl+,")));
        c.emplace_back(MenuSeparator{});
        c.emplace_back(item(log, &menu, QStringLiteral("quit"), QStringLiteral("Quit Tiklo"), true,
                            QStringLiteral("Ctrl+Q")));
        return c;
    }
};

// Finds an action by the key its MenuAction carried, which the menu keeps as the object name.
// Returns null when there is no such key. The menu's content is rebuilt at each opening, so look
// an action up after popup() and don't keep it across openings.
QAction* actionNamed(QMenu* menu, const QString& key) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

// The available area leaves out space the desktop reserves, such as panels, and is the area the
// opening tests expect the whole menu to stay inside.
QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A paint device that keeps the font and text of everything drawn on it as text.
class TextRecorder : public QPaintDevice {
public:
    // One drawTextItem() call. A single label may arrive as several runs, so a run is not
    // necessarily a whole label.
    struct Run {
        QString family;
        QString text;
    };

    explicit TextRecorder(QSize size) : m_size(size) {}
    // paintEngine() is const but must hand out a pointer to a non-const engine that goes on
    // collecting runs, which is why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<Run>& runs() const { return m_engine.runs; }

protected:
    // The painter and the widgets ask the device for its size, depth and resolution through this
    // one method. The answers describe a plain device at 96 dpi with a pixel ratio of 1, so layout
    // and font sizes don't depend on the screen the test runs on.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // This metric is an integer, so Qt has the ratio multiplied by a fixed scale. The
            // plain ratio of 1 becomes that scale times 1.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps the painter from replacing operations with others that the
        // engine is said to support, so text reaches drawTextItem() as text.
        Engine() : QPaintEngine(AllFeatures) {}
        // The painter becomes active only if begin() reports success; with false nothing would be
        // drawn and the list of runs would stay empty.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Shapes are swallowed here and in the neighbouring overrides, because only text is of
        // interest. Falling through to the base class would bring its own fallback handling for
        // shapes.
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            // The family is the one the font was asked for, not the face the system finally picked
            // for it. That makes the comparison independent of the fonts installed on the machine.
            runs.append({item.font().family(), item.text()});
        }
        Type type() const override { return User; }
        QList<Run> runs;
    };
    mutable Engine m_engine;
    QSize m_size;
};

// Waits until a marker queued now has run. Queued calls to the same receiver arrive in the order
// they were posted, so handlers already waiting there have had their turn by then. Tests call it
// before checking that nothing ran, or that nothing ran a second time.
void drainQueue() {
    bool done = false;
    QMetaObject::invokeMethod(
        qApp, [&done] { done = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(done);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The tests share no members; the one thing that
// carries over between them is the global appearance source.
class TrayMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Swaps the process-wide source for a fixed one, so colours don't depend on the theme of
        // the desktop the tests run under.
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
    }

    // Fills the menu directly through setContent() with no builder and never opens it, so this
    // checks the translation from content to actions by itself.
    void contentInOrder() {
        Fixture f;
        TrayMenu tray(nullptr);
        tray.setContent(f.content());
        const QList<QAction*> actions = tray.menu()->actions();
        QCOMPARE(actions.size(), 13);

        auto* header = qobject_cast<QWidgetAction*>(actions[0]);
        QVERIFY(header);
        QVERIFY(qobject_cast<MenuHeaderView*>(header->defaultWidget()));
        QVERIFY2(!header->isEnabled(), "the header is never chosen");
        // The action's text is the title and its trailing part joined by a space. The detail line
        // is not part of it.
        QCOMPARE(header->text(), QStringLiteral("Working · 1:05 h since 8:12"));
        QVERIFY(actions[1]->isSeparator());
        auto* row = qobject_cast<QWidgetAction*>(actions[2]);
        QVERIFY(row);
        QVERIFY(qobject_cast<MenuControlRow*>(row->defaultWidget()));
        QVERIFY(row->isEnabled());

        // The entries from index 3 on, after header, separator and button row; an empty string
        // stands for a separator. For example keys[2] is empty, so actions[5] must be the
        // separator after discard.
        const QStringList keys{
            "backdate", "discard", "",    "floating-timer", "time-in-menu-bar", "", "update",
            "settings", "",        "quit"};
        for (int i = 0; i < keys.size(); ++i) {
            QAction* a = actions[3 + i];
            if (keys[i].isEmpty()) {
                QVERIFY2(a->isSeparator(), qPrintable(QString::number(3 + i)));
                continue;
            }
            QVERIFY2(qobject_cast<ClosureMenuItem*>(a), qPrintable(keys[i]));
            QCOMPARE(a->objectName(), keys[i]);
        }
        QCOMPARE(actionNamed(tray.menu(), "backdate")->text(),
                 QStringLiteral("Forgot to clock in…"));
        QVERIFY(actionNamed(tray.menu(), "backdate")->isEnabled());
        QVERIFY(!actionNamed(tray.menu(), "discard")->isEnabled());
        QVERIFY(actionNamed(tray.menu(), "floating-timer")->isCheckable());
        QVERIFY(actionNamed(tray.menu(), "floating-timer")->isChecked());
        QVERIFY(actionNamed(tray.menu(), "time-in-menu-bar")->isCheckable());
        QVERIFY(!actionNamed(tray.menu(), "time-in-menu-bar")->isChecked());
        QVERIFY(!actionNamed(tray.menu(), "backdate")->isCheckable());
        // The emphasised flag turns into a bold font on the action; settings, which lacks the
        // flag, is the counter-check.
        QVERIFY(actionNamed(tray.menu(), "update")->font().bold());
        QVERIFY(!actionNamed(tray.menu(), "settings")->font().bold());
        // The content gives the shortcut as text, "Ctrl+,", and the action must hold the parsed
        // key combination, not just a label.
        QCOMPARE(actionNamed(tray.menu(), "settings")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(actionNamed(tray.menu(), "quit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(actionNamed(tray.menu(), "backdate")->shortcut().isEmpty());
    }

    void rowWithoutUsableButtonsIsPassedBy() {
        TrayMenu tray(nullptr);
        // Three default-constructed controls, which leave no button to use. The row's action must
        // then be disabled, so that the arrow keys don't stop on it.
        std::vector<MenuControl> controls(3);
        tray.setContent({controls});
        QVERIFY(!tray.menu()->actions().first()->isEnabled());
    }

    void setContentReplaces() {
        Fixture f;
        TrayMenu tray(nullptr);
        tray.setContent(f.content());
        // The QPointer turns null when the widget is deleted. It is checked right after the second
        // setContent() with no event loop in between, so the old widget has to be gone at once and
        // not merely be scheduled for deletion.
        QPointer<QWidget> oldHeader =
            qobject_cast<QWidgetAction*>(tray.menu()->actions().first())->defaultWidget();
        tray.setContent({MenuSeparator{}});
        QCOMPARE(tray.menu()->actions().size(), 1);
        QVERIFY(!oldHeader);
    }

    void rebuiltAtEveryOpening() {
        Fixture f;
        int builds = 0;
        QStringList order;
        // The builder counts its calls and puts the count in the title, so the first opening reads
        // 1:01 and the second 1:02. A header left over from the earlier opening would show the
        // wrong minute.
        TrayMenu tray([&] {
            ++builds;
            order << QStringLiteral("build");
            return f.content(QStringLiteral("Working · 1:0%1 h").arg(builds));
        });
        f.menu = tray.menu();
        connect(&tray, &TrayMenu::aboutToShow, this, [&] { order << QStringLiteral("about"); });

        for (int i = 1; i <= 2; ++i) {
            tray.popup(QPoint(100, 100));
            QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
            QVERIFY(tray.isOpen());
            QCOMPARE(builds, i);
            auto* header = qobject_cast<MenuHeaderView*>(
                qobject_cast<QWidgetAction*>(tray.menu()->actions().first())->defaultWidget());
            QCOMPARE(header->header().title, QStringLiteral("Working · 1:0%1 h").arg(i));
            tray.menu()->close();
            // Checked without waiting: once close() returns, isOpen() must already say false.
            QVERIFY(!tray.isOpen());
        }
        // The signal comes before the build each time, so whoever listens to aboutToShow can bring
        // its state up to date before the content is read from it.
        QCOMPARE(order, QStringList({"about", "build", "about", "build"}));
        // Still 13 and not 26 after two openings: a rebuild replaces the entries instead of adding
        // to them. They also stay in place after the menu closes.
        QCOMPARE(tray.menu()->actions().size(), 13);
    }

    void opensOnTheScreen_data() {
        QTest::addColumn<QPoint>("at");
        const QRect area = screenArea();
        QTest::newRow("top left") << area.topLeft() + QPoint(10, 10);
        // QRect::bottomRight() is the last pixel inside the area, so the point is on the screen
        // but the menu has no room below or to the right of it.
        QTest::newRow("bottom right corner") << area.bottomRight();
        QTest::newRow("near the bottom") << QPoint(area.center().x(), area.bottom() - 5);
        QTest::newRow("near the right") << QPoint(area.right() - 5, area.center().y());
        // Points that lie on no screen at all must still lead to a menu that is fully visible.
        QTest::newRow("off every screen, far right below")
            << area.bottomRight() + QPoint(3000, 3000);
        QTest::newRow("off every screen, above left") << area.topLeft() - QPoint(500, 500);
    }

    void opensOnTheScreen() {
        QFETCH(QPoint, at);
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        tray.popup(at);
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        const QRect geometry = tray.menu()->geometry();
        const QRect area = screenArea();
        // Uses the geometry of the window as really shown, unlike placement(), which checks only
        // the calculation. The message gives x, y and size so a failure can be read without a
        // debugger.
        QVERIFY2(area.contains(geometry), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(geometry.x())
                                                         .arg(geometry.y())
                                                         .arg(geometry.width())
                                                         .arg(geometry.height())));
        QVERIFY(geometry.width() >= MenuLayout::width);
        // Where there is room, the menu's corner is at the point.
        if (at == area.topLeft() + QPoint(10, 10))
            QCOMPARE(geometry.topLeft(), at);
        tray.menu()->close();
    }

    // Every row uses the size and area set in placement(): a 200 x 400 menu in an 800 x 600 area
    // that starts at 0,0.
    void placement_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("expected");
        // 100 + 200 is within 800 and 100 + 400 is within 600, so the corner stays at the point.
        QTest::newRow("room below right") << QPoint(100, 100) << QPoint(100, 100);
        // To the right the menu would end at 900 and below at 999, so both directions flip: 700 -
        // 200 = 500 and 599 - 400 = 199.
        QTest::newRow("flips above a bottom panel") << QPoint(700, 599) << QPoint(500, 199);
        // Only the horizontal direction lacks room: 799 - 200 = 599, while y stays at 100.
        QTest::newRow("flips left at the edge") << QPoint(799, 100) << QPoint(599, 100);
        // Below, the menu would end at 650; above, it would start at -150. With neither possible
        // it is moved up until it just fits: 600 - 400 = 200.
        QTest::newRow("pushed in when neither side fits") << QPoint(100, 250) << QPoint(100, 200);
        // Here the result is the nearest position inside: x at most 800 - 200 = 600, y at least 0.
        QTest::newRow("far off screen") << QPoint(5000, -300) << QPoint(600, 0);
        QTest::newRow("off screen left") << QPoint(-40, 20) << QPoint(0, 20);
    }

    void placement() {
        QFETCH(QPoint, at);
        QFETCH(QPoint, expected);
        const QSize size(200, 400);
        const QRect area(0, 0, 800, 600);
        const QPoint p = TrayMenu::placement(size, at, area);
        QCOMPARE(p, expected);
        // Besides the exact point, the rule behind all the rows is checked: the whole menu lies
        // within the area.
        QVERIFY(area.contains(QRect(p, size)));
    }

    void placementOnASecondScreen() {
        // A screen right of the first, with a panel on top.
        const QRect area(1920, 32, 1280, 992);
        const QSize size(260, 400);
        // The area spans x 1920 to 3199 and y 32 to 1023. From 3190 the menu would run past the
        // right edge, so it flips to 3190 - 260 = 2930, and y 20 lies behind the panel, so it
        // becomes 32.
        QCOMPARE(TrayMenu::placement(size, QPoint(3190, 20), area), QPoint(2930, 32));
        // A point left of this screen is moved to its left edge at 1920, not to 0. This catches a
        // calculation that forgets the area's origin.
        QCOMPARE(TrayMenu::placement(size, QPoint(1900, 500), area), QPoint(1920, 500));
    }

    void escapeCloses() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        // Keys go to the widget with the focus, as they would from a real keyboard. When nothing
        // has the focus the menu itself gets them.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tray.menu(),
                        Qt::Key_Escape);
        QTRY_VERIFY(!tray.isOpen());
        // A handler queued by the closing would run only now, so the empty log means something
        // only after this.
        drainQueue();
        QVERIFY(f.log.ran.isEmpty());
    }

    // The header is passed by (the first stop is the first plain item) and so are
    // disabled items; Return runs the item once, after the menu closed.
    void keyboardChoosesAPlainItemOnce_data() {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("chosen");
        // One Down skips the disabled header and the separator. A second one also skips the
        // disabled discard and the separator behind it, and lands on floating-timer.
        QTest::newRow("first plain item") << 1 << "backdate";
        QTest::newRow("past the disabled ones") << 2 << "floating-timer";
    }
    void keyboardChoosesAPlainItemOnce() {
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        Fixture f;
        // Built without the button row, so the keys meet plain items only. The row's own key
        // handling is tested further down.
        TrayMenu tray([&] { return f.content(QStringLiteral("Clocked out"), false); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(tray.menu(), Qt::Key_Down);
        // Checked before Return, so a wrong stop is reported as such and not as a wrong handler.
        QCOMPARE(tray.menu()->activeAction(), actionNamed(tray.menu(), qPrintable(chosen)));
        QTest::keyClick(tray.menu(), Qt::Key_Return);
        QTRY_VERIFY(!tray.isOpen());
        drainQueue();
        QCOMPARE(f.log.ran, QStringList{chosen});
        QCOMPARE(f.log.menuOpen, QList<bool>{false});
    }

    void keyboardReachesTheControls() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        auto* row = qobject_cast<MenuControlRow*>(
            qobject_cast<QWidgetAction*>(tray.menu()->actions()[2])->defaultWidget());
        QVERIFY(row);

        // Down lands on the row and its first usable button (Start is disabled).
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Waits, because the focus may reach the button only after the key press has been handled.
        QTRY_VERIFY(row->buttons()[1]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(row->buttons()[2]->hasFocus());
        // Stop is the last button, so another Right must stay there and not wrap round or leave
        // the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(row->buttons()[2]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(row->buttons()[1]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!tray.isOpen());
        // The menu may report closed before the handler has run, so the log is polled here instead
        // of compared at once.
        QTRY_COMPARE(f.log.ran, QStringList{"Pause"});
        QCOMPARE(f.log.menuOpen, QList<bool>{false});
        // The poll above ends at the first entry. Draining the queue and comparing again is what
        // shows that no second run follows.
        drainQueue();
        QCOMPARE(f.log.ran, QStringList{"Pause"});
    }

    void keyboardLeavesTheControls() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The first Down put the focus on Pause; this one leaves the row for the plain item
        // beneath it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Return now chooses the plain item, not the button that had the focus.
        QCOMPARE(tray.menu()->activeAction(), actionNamed(tray.menu(), "backdate"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!tray.isOpen());
        drainQueue();
        QCOMPARE(f.log.ran, QStringList{"backdate"});
    }

    void clickRunsAnItemOnceAfterClosing() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        QAction* settings = actionNamed(tray.menu(), "settings");
        // The click is sent to the menu at the middle of the item's rectangle, since a plain
        // action is no widget of its own and actionGeometry() is in the menu's coordinates.
        QTest::mouseClick(tray.menu(), Qt::LeftButton, {},
                          tray.menu()->actionGeometry(settings).center());
        QTRY_VERIFY(!tray.isOpen());
        drainQueue();
        QCOMPARE(f.log.ran, QStringList{"settings"});
        QCOMPARE(f.log.menuOpen, QList<bool>{false});
    }

    void clickOnADisabledItemRunsNothing() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        QAction* discard = actionNamed(tray.menu(), "discard");
        QTest::mouseClick(tray.menu(), Qt::LeftButton, {},
                          tray.menu()->actionGeometry(discard).center());
        // There is no waiting for the menu to close here: the test asks only that nothing runs,
        // and closes the menu itself at the end.
        drainQueue();
        QVERIFY(f.log.ran.isEmpty());
        tray.menu()->close();
    }

    void buttonClickInTheMenu() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        auto* row = qobject_cast<MenuControlRow*>(
            qobject_cast<QWidgetAction*>(tray.menu()->actions()[2])->defaultWidget());
        MenuSymbolButton* stop = row->buttons()[2];
        QVERIFY(stop->isVisible());
        QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
        // A click on a button must have closed the menu by the time mouseClick() returns, while
        // the handler may follow later and is waited for.
        QVERIFY(!tray.isOpen());
        QTRY_COMPARE(f.log.ran, QStringList{"Stop and save…"});
        QCOMPARE(f.log.menuOpen, QList<bool>{false});
    }

    void pointerOverTheRow() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        f.menu = tray.menu();
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        auto* row = qobject_cast<MenuControlRow*>(
            qobject_cast<QWidgetAction*>(tray.menu()->actions()[2])->defaultWidget());
        QAction* backdate = actionNamed(tray.menu(), "backdate");
        // Lights a plain item first. Without that, the later check that no action is active could
        // pass without the pointer having changed anything.
        QTest::mouseMove(tray.menu(), tray.menu()->actionGeometry(backdate).center());
        QTRY_COMPARE(tray.menu()->activeAction(), backdate);
        // Onto a button: the plain item is no longer lit, the button is, and no
        // keyboard ring appears.
        MenuSymbolButton* stop = row->buttons()[2];
        QTest::mouseMove(stop, stop->rect().center());
        QTRY_VERIFY(stop->isHovering());
        QVERIFY(!tray.menu()->activeAction());
        for (MenuSymbolButton* button : row->buttons())
            QVERIFY(!button->showsFocusRing());
        tray.menu()->close();
    }

    void keyboardShowsWhereItIs() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));
        auto* row = qobject_cast<MenuControlRow*>(
            qobject_cast<QWidgetAction*>(tray.menu()->actions()[2])->defaultWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // The counterpart to pointerOverTheRow(): reached by key, the button shows its ring, and
        // the ring goes again when the next Down moves on to the plain item.
        QTRY_VERIFY(row->buttons()[1]->showsFocusRing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_VERIFY(!row->buttons()[1]->showsFocusRing());
        tray.menu()->close();
    }

    void everyPartIsAccessible() {
        Fixture f;
        TrayMenu tray([&] { return f.content(); });
        tray.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(tray.menu()));

        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(tray.menu());
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        // One accessible child for each action, separators included, so a screen reader's
        // positions match the menu's own.
        QCOMPARE(menu->childCount(), tray.menu()->actions().size());
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* child = menu->child(i);
            QVERIFY(child);
            QVERIFY(child->role() != QAccessible::NoRole);
            // A separator has a role but needs no name; all other children must have one to be
            // read out.
            if (child->role() != QAccessible::Separator)
                QVERIFY2(!child->text(QAccessible::Name).isEmpty(), qPrintable(QString::number(i)));
        }

        // The rows' own widgets, reached by focus and by the widget tree.
        const QList<QWidget*> widgets = tray.menu()->findChildren<QWidget*>();
        QVERIFY(widgets.size() >= 5); // header, row, three buttons
        for (QWidget* w : widgets) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY(iface);
            // Client is the role Qt reports for a plain QWidget that nobody gave a meaning.
            // Refusing it forces each custom widget in the menu to declare what it is.
            QVERIFY2(iface->role() != QAccessible::NoRole && iface->role() != QAccessible::Client,
                     w->metaObject()->className());
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
        }
        tray.menu()->close();
    }

    void rendersOffscreen_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("light") << Wemba::Appearance::Light;
        QTest::newRow("dark") << Wemba::Appearance::Dark;
    }

    void rendersOffscreen() {
        QFETCH(Wemba::Appearance, appearance);
        auto fixed = std::make_unique<WembaFixedAppearance>(appearance);
        // The source is global, so the test puts the default fixed one back at its end for the
        // tests that come after.
        WembaAppearance::instance().setSource(std::move(fixed));
        Fixture f;
        // Draws the content to an image without any popup, so no window has to be exposed.
        const QImage image = TrayMenu::render(f.content());
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= MenuLayout::width);
        QVERIFY(image.height() > 50 + 42);
        // The background follows the appearance, so the rows' texts show on it.
        const QColor background = image.pixelColor(image.width() - 4, image.height() / 2);
        if (appearance == Wemba::Appearance::Dark)
            QVERIFY2(background.lightness() < 80, qPrintable(background.name()));
        else
            QVERIFY2(background.lightness() > 180, qPrintable(background.name()));
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
    }

    // The header, the plain items (an emphasised one and the shortcuts too) draw their
    // texts in one family: the design's.
    void everyRowDrawsInOneFamily() {
        Fixture f;
        TrayMenu tray(nullptr);
        tray.setContent(f.content());
        QMenu* menu = tray.menu();
        // A widget normally gets its final style and font just before it is first shown. This menu
        // is never shown, so it is polished and sized by hand before its size is used for the
        // recorder.
        menu->ensurePolished();
        menu->adjustSize();
        TextRecorder recorder(menu->size());
        // Renders the menu together with its child widgets, so the header's own text lands in the
        // same list as the plain items' text.
        menu->render(&recorder);

        // The expected family is taken from the design's font function, so a change of the
        // design's font needs no change here.
        const QString family = Wemba::nsFont(Wemba::Weight::Medium, 13).family();
        QStringList texts;
        for (const TextRecorder::Run& run : recorder.runs()) {
            texts << run.text;
            QVERIFY2(run.family == family,
                     qPrintable(
                         QStringLiteral("\"%1\" in %2, not %3").arg(run.text, run.family, family)));
        }
        // The runs are joined with spaces so that a phrase is still found when its words were
        // drawn one after another. This second check is needed because the loop above would also
        // pass if nothing had been drawn.
        const QString all = texts.join(u' ');
        for (const char* shown : {"Working", "since 8:12", "KD-7", "Forgot to clock in…",
                                  "Update to Tiklo 1.2…", "Ctrl+Q"})
            QVERIFY2(all.contains(QString::fromUtf8(shown)), qPrintable(shown + (" in " + all)));
    }

    void paletteFollowsTheAppearance() {
        QVERIFY(TrayMenu::palette(Wemba::Appearance::Dark).color(QPalette::Window).lightness() <
                60);
        QVERIFY(TrayMenu::palette(Wemba::Appearance::Dark).color(QPalette::Text).lightness() > 200);
        QVERIFY(TrayMenu::palette(Wemba::Appearance::Light).color(QPalette::Window).lightness() >
                200);
        // Disabled text is readable but clearly dimmer.
        const QPalette dark = TrayMenu::palette(Wemba::Appearance::Dark);
        const int disabled = dark.color(QPalette::Disabled, QPalette::Text).lightness();
        // Lightness must lie at least 50 steps above the window and 50 below the normal text,
        // which pins disabled text between the two.
        QVERIFY(disabled > dark.color(QPalette::Window).lightness() + 50);
        QVERIFY(disabled < dark.color(QPalette::Active, QPalette::Text).lightness() - 50);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(TrayMenuTest)
#include "tst_tray_menu.moc"
