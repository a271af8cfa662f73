// Bringing a window to the front on X11 (Xvfb): with a window manager that takes
// activation requests, the request says it is the user's and carries the server's
// current time; without one, the window gets the focus directly.
#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

// Plays the part of a window manager: advertises activation and listens on the root.
class ManagerPlay {
public:
    ManagerPlay() : c(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        supported = atom(c, "_NET_SUPPORTED");
        active = atom(c, "_NET_ACTIVE_WINDOW");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 1,
                            &active);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~ManagerPlay() {
        xcb_delete_property(c, root, supported);
        xcb_flush(c);
        xcb_disconnect(c);
    }

    // The next activation request, if one comes.
    std::optional<xcb_client_message_event_t> request() {
        std::optional<xcb_client_message_event_t> found;
        (void)QTest::qWaitFor([&] {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                    auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    if (m->type == active)
                        found = *m;
                }
                free(e);
            }
            return found.has_value();
        });
        return found;
    }

    xcb_connection_t* c;
    xcb_window_t root;
    xcb_atom_t supported;
    xcb_atom_t active;
};

} // namespace

class TestWindowActivation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void theServerTimeMovesOn() {
        const unsigned int first = WindowActivation::x11ServerTime();
        QVERIFY(first > 0);
        QTest::qWait(20);
        QVERIFY(WindowActivation::x11ServerTime() > first);
    }

    // First: Qt learns of a window manager's support once and keeps it.
    void withoutAManagerTheWindowTakesTheFocus() {
        QWindow window;
        window.resize(200, 100);
        WindowActivation::bringToFront(window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void withAManagerTheRequestIsTheUsersAtTheServersTime() {
        ManagerPlay manager;
        QWindow window;
        window.resize(200, 100);
        const unsigned int before = WindowActivation::x11ServerTime();
        WindowActivation::bringToFront(window);
        QVERIFY(window.isVisible());
        const auto request = manager.request();
        const unsigned int after = WindowActivation::x11ServerTime();
        QVERIFY(request);
        QCOMPARE(request->window, xcb_window_t(window.winId()));
        QCOMPARE(request->format, uint8_t(32));
        QCOMPARE(request->data.data32[0], 2u); // on the user's behalf
        QVERIFY(request->data.data32[1] >= before);
        QVERIFY(request->data.data32[1] <= after);
    }
};

QTEST_MAIN(TestWindowActivation)
#include "tst_window_activation.moc"
