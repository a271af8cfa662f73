// Bringing a window to the front on X11 (Xvfb): with a window manager that takes
// activation requests, the request says it is the user's and carries the server's
// current time; without one, the window gets the focus directly. And whether a
// compositor runs, which decides if a dialog may show the desktop around its card.
#include "DialogDriver.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"
#include "platform/WindowActivation.h"
#include "platform/X11.h"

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

    // A compositing manager owns _NET_WM_CM_S0 while it runs.
    void theCompositorIsTheSelectionOwner() {
        QVERIFY(!X11::hasCompositor());
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t owner = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner,
                          xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, owner, atom(c, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(c);
        QTRY_VERIFY(X11::hasCompositor());
        xcb_disconnect(c);
        QTRY_VERIFY(!X11::hasCompositor());
    }

    // Without a compositor nothing shows through: a dialog is just its card.
    void aDialogWithoutACompositorIsJustItsCard() {
        DialogHost host;
        DialogDriver driver(host);
        auto answer = StopDialog::confirmDiscard(host, 60);
        QQuickWindow* panel = driver.waitForPanel();
        QVERIFY(panel);
        QVERIFY(panel->property("flat").toBool());
        QCOMPARE(panel->width(), 440);
        QVERIFY(panel->color().alpha() == 255);
        panel->close();
        QVERIFY(driver.waitForClosed());
        QVERIFY(!QCoro::waitFor(answer));
    }
};

QTEST_MAIN(TestWindowActivation)
#include "tst_window_activation.moc"
