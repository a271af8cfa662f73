// The settings window on the test session's X server, as on a desktop: it fits
// the part of the screen a panel leaves (the work area a desktop announces on the
// root window) and follows it as it changes; the close button's tooltip goes with
// the window that button closed, from Qt and from the screen. The pointer is
// moved and clicked through XTest.
#include "FlowFixture.h"
#include "XPointer.h"
#include "settings/SettingsWindow.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// The tooltip windows Qt shows now.
QList<QWindow*> shownTips() {
    QList<QWindow*> tips;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows)
        if (w->isVisible() && w->type() == Qt::ToolTip)
            tips.append(w);
    return tips;
}

// The desktop's side of the X server: the work area on the root window, and a
// window's place as the server has it.
class Desktop : public XPointer {
public:
    void setWorkArea(const QRect& area) {
        const std::uint32_t values[] = {std::uint32_t(area.x()), std::uint32_t(area.y()),
                                        std::uint32_t(area.width()), std::uint32_t(area.height())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, workArea(), XCB_ATOM_CARDINAL, 32, 4,
                            values);
        sync();
    }
    void clearWorkArea() {
        xcb_delete_property(c, root, workArea());
        sync();
    }
    QRect geometry(xcb_window_t window) {
        QRect rect;
        if (auto* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
            rect = QRect(reply->x, reply->y, reply->width, reply->height);
            free(reply);
        }
        return rect;
    }

private:
    xcb_atom_t workArea() {
        static const char name[] = "_NET_WORKAREA";
        auto* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }
};

} // namespace

class TestSettingsX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<FlowFixture> f;
    Desktop desktop;

    QQuickWindow* window() const {
        SettingsWindow* settings = f->controller->settingsWindow();
        return settings ? settings->window() : nullptr;
    }
    bool open() {
        f->controller->openSettings();
        return QTest::qWaitFor([this] { return window() && window()->isVisible(); }) &&
               QTest::qWaitForWindowExposed(window());
    }
    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The button that closes the window, found by its tooltip.
    QQuickItem* closeButton() const {
        const std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->property("toolTip").toString() == u"Close")
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = walk(child))
                    return found;
            return static_cast<QQuickItem*>(nullptr);
        };
        return walk(window()->contentItem());
    }
    static QPoint centreOf(QQuickItem* item) {
        return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void init() {
        desktop.moveTo(QPoint(5, 5));
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        f->launch();
    }
    void cleanup() {
        f.reset();
        desktop.clearWorkArea();
    }

    // A panel takes the top 40 and leaves 700 below it: the window is that tall
    // and lies there, as the server has it too; the panel going, it grows to show
    // everything the screen has room for; a panel taking more again, it shrinks and
    // moves into what is left.
    void fitsTheWorkArea() {
        const QRect full(QPoint(0, 0), QGuiApplication::primaryScreen()->size());
        const QRect panelled(0, 40, full.width(), 700);
        desktop.setWorkArea(panelled);
        QTRY_COMPARE(screenArea(), panelled);

        QVERIFY(open());
        const auto id = xcb_window_t(window()->winId());
        QCOMPARE(window()->height(), 700);
        QVERIFY(panelled.contains(window()->geometry()));
        QTRY_COMPARE(desktop.geometry(id), window()->geometry());

        desktop.setWorkArea(full);
        QTRY_COMPARE(screenArea(), full);
        // As tall as the content, or the whole screen where that is less.
        const int whole = std::min(qCeil(f->controller->settingsWindow()->view()->implicitHeight()),
                                   full.height());
        QVERIFY(whole > 700);
        QTRY_COMPARE(window()->height(), whole);

        const QRect lower(0, 300, full.width(), 600);
        desktop.setWorkArea(lower);
        QTRY_COMPARE(window()->height(), 600);
        QTRY_VERIFY(lower.contains(window()->geometry()));
        QTRY_COMPARE(desktop.geometry(id), window()->geometry());
    }

    // The pointer rests on the close button until its tooltip shows, then clicks
    // it: the window and the tip are gone, and the tip does not come back; opened
    // again, away from the pointer, there is no tip either.
    void closeTooltipGoesWithTheWindow() {
        QVERIFY(open());
        QQuickItem* close = closeButton();
        QVERIFY(close);
        QQuickItem* tipItem = nullptr;
        for (QQuickItem* child : close->childItems())
            if (child->property("rested").isValid())
                tipItem = child;
        QVERIFY(tipItem);
        tipItem->setProperty("delay", 0);

        desktop.moveTo(centreOf(close));
        QTRY_COMPARE(shownTips().size(), 1);
        const auto tip = xcb_window_t(shownTips().constFirst()->winId());
        QTRY_VERIFY(desktop.isViewable(tip));

        desktop.click(centreOf(close));
        QTRY_VERIFY(!window()->isVisible());
        QTRY_VERIFY(shownTips().isEmpty() && !desktop.isViewable(tip));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(shownTips().isEmpty());

        desktop.moveTo(QPoint(5, 5));
        QVERIFY(open());
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(shownTips().isEmpty());
    }
};

QTEST_MAIN(TestSettingsX11)
#include "tst_settings_x11.moc"
