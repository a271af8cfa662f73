// A tooltip on the X server: shown while the pointer rests on its control, and
// gone, from Qt's windows and from the screen, as soon as the pointer leaves,
// the control goes, or the control's window is hidden or closed, its own button
// closing it included; it does not come back by itself afterwards. The pointer is
// moved and clicked through XTest.
#include "WembaAppearance.h"
#include "WembaQml.h"
#include "XPointer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

QPoint centreOf(QQuickItem* item) {
    return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class WembaToolTipX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    XPointer m_pointer;

    QQuickItem* find(const char* name) const {
        return m_window ? m_window->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    // The WembaToolTip inside `button`.
    static QQuickItem* tipOf(QQuickItem* button) {
        const auto children = button->childItems();
        for (QQuickItem* child : children)
            if (child->property("rested").isValid())
                return child;
        return nullptr;
    }
    // Nothing of the tip on the screen: no tooltip window Qt shows, and the X
    // window the tip had is unmapped or gone.
    bool tipGone(xcb_window_t tip) { return shownTips().isEmpty() && !m_pointer.isViewable(tip); }

    // Rests the pointer on `button` until its tip shows; the tip's X window.
    xcb_window_t hover(QQuickItem* button) {
        m_pointer.moveTo(centreOf(button));
        if (!QTest::qWaitFor([] { return shownTips().size() == 1; }))
            return XCB_NONE;
        const auto tip = xcb_window_t(shownTips().constFirst()->winId());
        if (!QTest::qWaitFor([&] { return m_pointer.isViewable(tip); }))
            return XCB_NONE;
        return tip;
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
    }

    void init() {
        // Away from where the window goes.
        m_pointer.moveTo(QPoint(700, 700));
        m_engine = std::make_unique<QQmlEngine>();
        Wemba::registerQmlModule(*m_engine);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Wemba\n"
                          "Window { x: 100; y: 100; width: 300; height: 200; visible: true\n"
                          "  flags: Qt.Window | Qt.FramelessWindowHint; color: Wemba.wmApfel\n"
                          "  WembaButton { objectName: 'close'; x: 40; y: 40; square: 28;"
                          " iconKind: Wemba.IconKind.Close; toolTip: 'Close';"
                          " onClicked: Window.window.close() }\n"
                          "  WembaButton { objectName: 'other'; x: 160; y: 40; text: 'Other' }\n"
                          "}",
                          QUrl(QStringLiteral("file:///tooltip-x11.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // No waiting for the rest: the tip may show as soon as the pointer is on it.
        QQuickItem* tip = tipOf(find("close"));
        QVERIFY(tip);
        tip->setProperty("delay", 0);
    }

    void cleanup() {
        m_window.reset();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The tip shows under its button while the pointer rests there, on the screen.
    void showsWhileThePointerRests() {
        QQuickItem* button = find("close");
        const xcb_window_t tip = hover(button);
        QVERIFY(tip != XCB_NONE);
        QWindow* shown = shownTips().constFirst();
        QCOMPARE(shown->transientParent(), m_window.get());
        const QPoint below =
            button->mapToGlobal(QPointF(button->width() / 2, button->height())).toPoint();
        QVERIFY2(qAbs(shown->y() - below.y() - 6) <= 2, qPrintable(QString::number(shown->y())));
    }

    // After the tip showed: what takes it away, and what the test then checks.
    void goesWith_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("the window closed by the tip's own button") << "click";
        QTest::newRow("the window closed") << "close";
        QTest::newRow("the window hidden") << "hide";
        QTest::newRow("the button destroyed") << "destroy";
        QTest::newRow("the pointer on another button") << "other";
        QTest::newRow("the pointer out of the window") << "out";
    }
    void goesWith() {
        QFETCH(QString, what);
        QPointer<QQuickItem> button = find("close");
        QPointer<QQuickItem> tipItem = tipOf(button);
        const xcb_window_t tip = hover(button);
        QVERIFY(tip != XCB_NONE);

        if (what == u"click")
            m_pointer.click(centreOf(button));
        else if (what == u"close")
            m_window->close();
        else if (what == u"hide")
            m_window->hide();
        else if (what == u"destroy")
            button->deleteLater();
        else if (what == u"other")
            m_pointer.moveTo(centreOf(find("other")));
        else
            m_pointer.moveTo(m_window->geometry().bottomRight() + QPoint(50, 50));
        QTRY_VERIFY(tipGone(tip));

        // A window that went sees no pointer leave; still nothing in it counts as
        // under the pointer any more, so no new rest starts and the tip stays gone.
        if (what == u"click" || what == u"close" || what == u"hide") {
            QVERIFY(!m_window->isVisible());
            // A rest that started again would have ended by now (its delay is 0).
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            QVERIFY(tipGone(tip));
            QVERIFY(!button->property("hovered").toBool());
            QVERIFY(!tipItem->property("rested").toBool());

            // Shown again, it has no tip until the pointer comes to rest on the button.
            m_pointer.moveTo(QPoint(700, 700));
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            QCoreApplication::processEvents();
            QVERIFY(shownTips().isEmpty());
            m_pointer.moveTo(centreOf(button));
            QTRY_COMPARE(shownTips().size(), 1);
        }
        if (what == u"destroy")
            QTRY_VERIFY(!button && !tipItem);
    }
};

QTEST_MAIN(WembaToolTipX11Test)
#include "tst_wemba_tooltip_x11.moc"
