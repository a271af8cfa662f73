// WembaModal: the panel it opens, how it ends (Escape, default and cancel
// buttons, the window manager, finishing twice) and what the awaiting caller
// gets back, all through real windows and real key events; on a screen too small
// for it, the panel fits and its content scrolls.
#include "OffscreenScreens.h"
#include "WembaAppearance.h"
#include "WembaModal.h"
#include "WembaQml.h"
#include "WembaScreenArea.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

QUrl content(const char* file) {
    return QUrl(QStringLiteral("qrc:/wemba-test/") + QString::fromLatin1(file));
}

// QTest types strings into widgets only; windows get one key at a time.
void typeText(QWindow* window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// The one visible modal panel, once it is up and active.
QQuickWindow* activePanel() {
    QQuickWindow* found = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible() && quick->modality() == Qt::ApplicationModal)
            found = quick;
    }
    if (found && !QTest::qWaitForWindowActive(found))
        return nullptr;
    return found;
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Whether all of `item` shows inside the card's scrolling view.
bool inView(QQuickItem* view, QQuickItem* item) {
    const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    return shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

// The offscreen platform's own screen, as the other tests expect it.
const QSize defaultScreen(800, 800);

template <typename T>
std::optional<std::optional<T>> resultOf(QCoro::Task<std::optional<T>>& task) {
    if (!QTest::qWaitFor([&] { return task.isReady(); }))
        return std::nullopt;
    return QCoro::waitFor(task);
}

} // namespace

class WembaModalTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;

private slots:
    void init() {
        QVERIFY2(OffscreenScreens::set(defaultScreen),
                 "the offscreen platform takes no screen configuration");
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
        m_engine = std::make_unique<QQmlEngine>();
        Wemba::registerQmlModule(*m_engine);
    }

    void cleanup() {
        // Panels go with deleteLater; let them before the engine goes.
        QTRY_VERIFY(!activePanel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_engine.reset();
    }

    void placement_data() {
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QPoint>("topLeft");
        // Centred, then raised by 8 % of the visible height (86 of 1080).
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QSize(560, 300) << QPoint(680, 304);
        QTest::newRow("second screen with a panel bar")
            << QRect(1920, 32, 1280, 992) << QSize(560, 400) << QPoint(2280, 249);
        QTest::newRow("taller than the screen")
            << QRect(0, 0, 800, 600) << QSize(560, 900) << QPoint(120, 0);
    }

    void placement() {
        QFETCH(QRect, visible);
        QFETCH(QSize, panel);
        QFETCH(QPoint, topLeft);
        QCOMPARE(WembaModal::placement(visible, panel), topLeft);
    }

    // The caller is resumed only when the modal ends; until then the event loop
    // runs as usual (no nested loop holds the caller).
    void escapeGivesNoValue() {
        auto task = WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"));
        QVERIFY(!task.isReady());
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QPointer<QQuickWindow> alive(panel);

        QTest::keyClick(panel, Qt::Key_Escape);
        const auto result = resultOf(task);
        QVERIFY(result);
        QVERIFY(!result->has_value());
        QVERIFY(!panel->isVisible());
        QTRY_VERIFY(alive.isNull());
    }

    void defaultActionReturnsItsValue() {
        auto task = WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QTest::keyClick(panel, Qt::Key_Return);
        const auto result = resultOf(task);
        QVERIFY(result && result->has_value());
        QCOMPARE(**result, 42);
    }

    // A button that is the cancel action answers for Escape with its own value.
    void cancelButtonAnswersEscape() {
        auto task = WembaModal::run<bool>(*m_engine, content("LaterContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QTest::keyClick(panel, Qt::Key_Escape);
        const auto result = resultOf(task);
        QVERIFY(result && result->has_value());
        QCOMPARE(**result, false);
    }

    void finishingTwiceKeepsTheFirst() {
        auto task = WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        auto* twice = panel->findChild<QQuickItem*>(QStringLiteral("twice"));
        QVERIFY(twice);
        QTest::mouseClick(
            panel, Qt::LeftButton, {},
            twice->mapToScene(QPointF(twice->width() / 2, twice->height() / 2)).toPoint());
        const auto result = resultOf(task);
        QVERIFY(result && result->has_value());
        QCOMPARE(**result, 1);
    }

    void sessionEndsOnce() {
        WembaModalSession session;
        QSignalSpy ended(&session, &WembaModalSession::ended);
        session.finish(QVariant(7));
        session.finish(QVariant(8));
        session.cancel();
        QVERIFY(session.isDone());
        QCOMPARE(session.result(), std::optional<QVariant>(QVariant(7)));
        // Reported from the event loop, once.
        QCOMPARE(ended.count(), 0);
        QTRY_COMPARE(ended.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 1);
    }

    void noValueFromQml_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("undefined") << QVariant();
        QTest::newRow("null") << QVariant::fromValue(nullptr);
    }

    void noValueFromQml() {
        QFETCH(QVariant, value);
        WembaModalSession session;
        session.finish(value);
        QVERIFY(session.isDone());
        QVERIFY(!session.result().has_value());
    }

    void closedByTheWindowManagerCancels() {
        auto task = WembaModal::run<int>(*m_engine, content("PlainContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QVERIFY(panel->close());
        const auto result = resultOf(task);
        QVERIFY(result);
        QVERIFY(!result->has_value());
    }

    void plainContentEndsWithEscape() {
        auto task = WembaModal::run<int>(*m_engine, content("PlainContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QTest::keyClick(panel, Qt::Key_Escape);
        const auto result = resultOf(task);
        QVERIFY(result);
        QVERIFY(!result->has_value());
    }

    // The field has the focus at once and submits its text with Return.
    void autofocusFieldSubmits() {
        auto task = WembaModal::run<QString>(*m_engine, content("FieldContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        auto* note = panel->findChild<QQuickItem*>(QStringLiteral("note"));
        QVERIFY(note);
        QTRY_VERIFY(note->hasActiveFocus());
        typeText(panel, "done");
        QTest::keyClick(panel, Qt::Key_Return);
        const auto result = resultOf(task);
        QVERIFY(result && result->has_value());
        QCOMPARE(**result, QStringLiteral("done"));
    }

    void valueOfAnotherTypeIsNone() {
        auto task =
            WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"), 440,
                                 {{QStringLiteral("answer"), QStringLiteral("not a number")}});
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QTest::keyClick(panel, Qt::Key_Return);
        const auto result = resultOf(task);
        QVERIFY(result);
        QVERIFY(!result->has_value());
    }

    // A frameless, application-modal panel sized to the card and its shadow
    // room, centred on the screen and raised by 8 %.
    void panelIsPlacedAndShaped_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("default width") << 440;
        QTest::newRow("narrow") << 360;
    }

    void panelIsPlacedAndShaped() {
        QFETCH(int, width);
        auto task = WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"), width);
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QVERIFY(panel->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(panel->modality(), Qt::ApplicationModal);
        QCOMPARE(panel->color(), QColor(Qt::transparent));
        auto* card = qvariant_cast<QQuickItem*>(panel->property("card"));
        QVERIFY(card);
        QCOMPARE(card->width(), qreal(width));
        QCOMPARE(panel->width(), width + 120);
        QCOMPARE(panel->height(), qRound(card->height()) + 110);
        QVERIFY(card->height() > 52);
        QCOMPARE(card->position(), QPointF(60, 30));
        QScreen* screen = panel->screen();
        QCOMPARE(panel->position(),
                 WembaModal::placement(screen->availableGeometry(), panel->size()));
        QTRY_COMPARE(card->property("reveal").toReal(), 1.0);
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(resultOf(task));
    }

    // A window sticking out of its screen's area moves into it, its top-left
    // winning where it is larger. Its height is the area's where it wants more.
    void keepInsideTheArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("topLeft");
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("inside") << QRect(100, 50, 520, 600) << laptop << QPoint(100, 50);
        QTest::newRow("sticking out below")
            << QRect(100, 400, 520, 600) << laptop << QPoint(100, 168);
        QTest::newRow("above the top") << QRect(100, -40, 520, 600) << laptop << QPoint(100, 0);
        QTest::newRow("taller than the area")
            << QRect(100, 50, 520, 900) << laptop << QPoint(100, 0);
        QTest::newRow("half off to the right")
            << QRect(1200, 50, 520, 600) << laptop << QPoint(846, 50);
        QTest::newRow("off to the left") << QRect(-300, 50, 520, 600) << laptop << QPoint(0, 50);
        QTest::newRow("wider than the area")
            << QRect(-300, 50, 1500, 600) << laptop << QPoint(0, 50);
        QTest::newRow("below a top panel on a second screen")
            << QRect(2000, 700, 520, 600) << QRect(1920, 32, 1280, 992) << QPoint(2000, 424);
        QTest::newRow("no area") << QRect(100, 400, 520, 600) << QRect() << QPoint(100, 400);
    }
    void keepInsideTheArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, topLeft);
        QCOMPARE(WembaScreenArea::keepInside(frame, area), topLeft);
    }

    // On a screen it has just moved to, a window being dragged there keeps its place
    // across (its centre is on it); one that Qt put there from a screen that went
    // comes inside, as does one whose screen's area changed. Up and down it always
    // comes inside.
    void followTheArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("keepAcross");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("dragged onto it") << QRect(1700, 400, 520, 768) << true << QPoint(1700, 300);
        QTest::newRow("left on it by a screen that went")
            << QRect(3400, 400, 520, 768) << true << QPoint(2766, 300);
        QTest::newRow("its area shrank")
            << QRect(1700, 400, 520, 768) << false << QPoint(1920, 300);
    }
    void followTheArea() {
        QFETCH(QRect, frame);
        QFETCH(bool, keepAcross);
        QFETCH(QPoint, topLeft);
        const QRect laptop(1920, 300, 1366, 768);
        QCOMPARE(WembaScreenArea::keepInside(frame, laptop, keepAcross), topLeft);
    }

    void fitTheArea_data() {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("height");
        QTest::newRow("room") << 600 << QRect(0, 0, 1366, 768) << 600;
        QTest::newRow("exactly") << 768 << QRect(0, 0, 1366, 768) << 768;
        QTest::newRow("too little") << 1009 << QRect(0, 0, 1366, 768) << 768;
        QTest::newRow("a panel takes some") << 1009 << QRect(0, 32, 1920, 1048) << 1009;
        QTest::newRow("no area") << 1009 << QRect() << 1009;
    }
    void fitTheArea() {
        QFETCH(int, wanted);
        QFETCH(QRect, area);
        QFETCH(int, height);
        QCOMPARE(WembaScreenArea::fit(wanted, area), height);
    }

    // Content taller than the screen: the panel is as tall as the screen and no
    // taller, lies on it, and the card's content scrolls, with a scroll bar, to
    // whatever Tab gives the focus to; the last button then takes a click. Flat
    // (no room for a shadow) the card alone is that tall.
    void tallContentScrollsOnASmallScreen_data() {
        QTest::addColumn<bool>("flat");
        QTest::newRow("with its shadow") << false;
        QTest::newRow("flat") << true;
    }
    void tallContentScrollsOnASmallScreen() {
        QFETCH(bool, flat);
        const QSize tiny(640, 360);
        QVERIFY(OffscreenScreens::set(tiny));
        auto task = WembaModal::run<int>(*m_engine, content("TallContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        panel->setProperty("flat", flat);
        auto* card = qvariant_cast<QQuickItem*>(panel->property("card"));
        auto* view = qvariant_cast<QQuickItem*>(card->property("scrollView"));
        auto* bar = qvariant_cast<QQuickItem*>(view->property("scrollBar"));
        QVERIFY(card && view && bar);
        QVERIFY(card->implicitHeight() > tiny.height());
        QCOMPARE(panel->height(), tiny.height());
        QCOMPARE(qRound(card->height()), tiny.height() - (flat ? 0 : 110));
        QVERIFY(QRect(QPoint(0, 0), tiny).contains(panel->geometry()));
        QVERIFY(bar->isVisible());

        auto* last = panel->findChild<QQuickItem*>(QStringLiteral("last"));
        QVERIFY(last);
        QVERIFY(!inView(view, last));
        int tabs = 0;
        while (panel->activeFocusItem() != last && tabs++ < 30) {
            QTest::keyClick(panel, Qt::Key_Tab);
            QVERIFY(panel->activeFocusItem());
            QVERIFY(inView(view, panel->activeFocusItem()));
        }
        QCOMPARE(panel->activeFocusItem(), last);
        QTest::mouseClick(panel, Qt::LeftButton, {}, centreOf(last));
        const auto result = resultOf(task);
        QVERIFY(result && result->has_value());
        QCOMPARE(**result, 1);
    }

    // The screen's area changing under an open panel: it grows to show all of its
    // content where there is room, and shrinks and moves onto a smaller area.
    void panelFollowsItsScreen() {
        QVERIFY(OffscreenScreens::set(QSize(1280, 1024)));
        auto task = WembaModal::run<int>(*m_engine, content("TallContent.qml"));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        auto* card = qvariant_cast<QQuickItem*>(panel->property("card"));
        auto* view = qvariant_cast<QQuickItem*>(card->property("scrollView"));
        auto* bar = qvariant_cast<QQuickItem*>(view->property("scrollBar"));
        const int whole = qCeil(card->implicitHeight()) + 110;
        QVERIFY(whole < 1024);
        QCOMPARE(panel->height(), whole);
        QVERIFY(!bar->isVisible());

        QVERIFY(OffscreenScreens::set(QSize(800, 480)));
        QTRY_COMPARE(panel->height(), 480);
        QVERIFY(QRect(0, 0, 800, 480).contains(panel->geometry()));
        QVERIFY(bar->isVisible());

        QVERIFY(OffscreenScreens::set(QSize(1280, 1024)));
        QTRY_COMPARE(panel->height(), whole);
        QVERIFY(!bar->isVisible());
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(resultOf(task));
    }

    void infoClosesWithOk() {
        auto task = WembaModal::info(*m_engine, QStringLiteral("Update didn’t *work*"),
                                     QStringLiteral("No signature."));
        QQuickWindow* panel = activePanel();
        QVERIFY(panel);
        QVERIFY(!task.isReady());
        QTest::keyClick(panel, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }));
    }

    // Quitting with modals open: each caller is resumed with no value before the
    // call returns (no loop may turn again), and the panels are gone.
    void closeAllEndsEverySessionAtOnce() {
        auto first = WembaModal::run<int>(*m_engine, content("ChoiceContent.qml"));
        QPointer<QQuickWindow> firstPanel(activePanel());
        QVERIFY(firstPanel);
        auto second = WembaModal::info(*m_engine, QStringLiteral("Update didn’t *work*"),
                                       QStringLiteral("No signature."));
        QPointer<QQuickWindow> secondPanel(activePanel());
        QVERIFY(secondPanel && secondPanel != firstPanel);
        // A session on another engine stays.
        QQmlEngine other;
        Wemba::registerQmlModule(other);
        auto elsewhere = WembaModal::run<int>(other, content("ChoiceContent.qml"));
        QVERIFY(activePanel());

        WembaModal::closeAll(*m_engine);
        QVERIFY(first.isReady() && second.isReady());
        QCOMPARE(QCoro::waitFor(first), std::optional<int>());
        QVERIFY(!firstPanel && !secondPanel);
        QVERIFY(!elsewhere.isReady());

        WembaModal::closeAll(other);
        QVERIFY(elsewhere.isReady());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void contentThatDoesNotLoadGivesNoValue() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("WembaModal:.*")));
        auto task = WembaModal::run<int>(*m_engine, content("Missing.qml"));
        const auto result = resultOf(task);
        QVERIFY(result);
        QVERIFY(!result->has_value());
        QVERIFY(!activePanel());
    }
};

QTEST_MAIN(WembaModalTest)
#include "tst_wemba_modal.moc"
