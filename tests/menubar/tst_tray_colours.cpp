// The colours an XEmbed tray manager publishes, as TrayColours follows them on the
// test session's X server. The test plays the manager on a connection of its own: it
// takes the tray selection with a window, announces itself to the root window as
// managers do, and publishes, changes and withdraws _NET_SYSTEM_TRAY_COLORS.
#include "platform/TrayColours.h"
#include "platform/X11.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

// Known to the meta-type system before any use below: clang instantiates it early.
Q_DECLARE_METATYPE(std::vector<uint32_t>)

namespace {

// A tray manager of the test's own, gone with the object (its window destroyed,
// which gives the selection up).
class Manager {
public:
    Manager(xcb_connection_t* c, int screen, std::optional<QColor> colours = std::nullopt)
        : m_c(c) {
        const xcb_window_t root = X11::root(c);
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Colours set before it takes the selection are there for the first reader.
        if (colours)
            publish(*colours);
        const xcb_atom_t selection =
            X11::atom(c, ("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
        xcb_set_selection_owner(c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = root;
        message.type = X11::atom(c, "MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = m_window;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }
    ~Manager() {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
    }

    // Foreground, then error, warning and success, as panels write them.
    void publish(const QColor& foreground) {
        const QRgba64 fg = foreground.rgba64();
        const uint32_t values[12] = {fg.red(), fg.green(), fg.blue(), 0xFFFF, 0,      0,
                                     0xFFFF,   0xA000,     0,         0,      0xC000, 0};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, colours(), XCB_ATOM_CARDINAL, 32,
                            12, values);
        xcb_flush(m_c);
    }
    void withdraw() {
        xcb_delete_property(m_c, m_window, colours());
        xcb_flush(m_c);
    }
    xcb_window_t window() const { return m_window; }

private:
    xcb_atom_t colours() { return X11::atom(m_c, "_NET_SYSTEM_TRAY_COLORS"); }

    xcb_connection_t* m_c;
    xcb_window_t m_window = XCB_NONE;
};

const QColor dark(0x2E, 0x34, 0x36);
const QColor light(0xEE, 0xEE, 0xEC);
const QColor grey(0x80, 0x80, 0x80);

} // namespace

class TestTrayColours : public QObject {
    Q_OBJECT
private:
    xcb_connection_t* c = nullptr;
    int screen = 0;

private slots:
    void initTestCase() {
        if (!X11::qtConnection())
            QSKIP("needs the X server of the test session");
        c = xcb_connect(nullptr, &screen);
        QVERIFY(!xcb_connection_has_error(c));
        // Another tray on the display would answer in the manager's place.
        QCOMPARE(X11::trayManager(c, screen), xcb_window_t(XCB_NONE));
    }
    void cleanupTestCase() {
        if (c)
            xcb_disconnect(c);
    }

    void parses_data() {
        QTest::addColumn<std::vector<uint32_t>>("values");
        QTest::addColumn<QColor>("expected"); // invalid: none
        QTest::newRow("all four colours")
            << std::vector<uint32_t>{0x2E2E, 0x3434, 0x3636, 0xFFFF, 0,      0,
                                     0xFFFF, 0xA000, 0,      0,      0xC000, 0}
            << dark;
        QTest::newRow("the foreground alone")
            << std::vector<uint32_t>{0xEEEE, 0xEEEE, 0xECEC} << light;
        QTest::newRow("16 bits kept")
            << std::vector<uint32_t>{0x8001, 0x0001, 0xFFFE}
            << QColor(QRgba64::fromRgba64(0x8001, 0x0001, 0xFFFE, 0xFFFF));
        QTest::newRow("wider than 16 bits")
            << std::vector<uint32_t>{0x1FFFF, 0xFFFFFFFF, 0x10000}
            << QColor(QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
        QTest::newRow("too short") << std::vector<uint32_t>{0xFFFF, 0xFFFF} << QColor();
        QTest::newRow("empty") << std::vector<uint32_t>{} << QColor();
    }
    void parses() {
        QFETCH(std::vector<uint32_t>, values);
        QFETCH(QColor, expected);
        const std::optional<QColor> colour = X11::trayForeground(values.data(), int(values.size()));
        QCOMPARE(colour.has_value(), expected.isValid());
        if (colour) {
            QCOMPARE(colour->rgba64(), expected.rgba64());
            QCOMPARE(colour->alpha(), 255);
        }
    }

    void readsAManagerAlreadyThere() {
        Manager manager(c, screen, light);
        QCOMPARE(X11::trayManager(c, screen), manager.window());
        QCOMPARE(X11::trayForeground(c, manager.window()), std::optional<QColor>(light));
        TrayColours colours;
        QCOMPARE(colours.foreground(), light);
    }

    void followsTheManager() {
        TrayColours colours;
        QSignalSpy changed(&colours, &TrayColours::foregroundChanged);
        QVERIFY(!colours.foreground().isValid());

        // A manager that comes without colours, then publishes them.
        auto manager = std::make_unique<Manager>(c, screen);
        manager->publish(dark);
        QTRY_COMPARE(colours.foreground(), dark);
        QCOMPARE(changed.count(), 1);

        // A new theme.
        manager->publish(light);
        QTRY_COMPARE(colours.foreground(), light);
        QCOMPARE(changed.count(), 2);
        // The same colours again change nothing: the next change is the only signal.
        manager->publish(light);
        manager->publish(grey);
        QTRY_COMPARE(colours.foreground(), grey);
        QCOMPARE(changed.count(), 3);

        manager->withdraw();
        QTRY_VERIFY(!colours.foreground().isValid());
        QCOMPARE(changed.count(), 4);

        // Gone, and another one in its place with colours from its start.
        manager->publish(dark);
        QTRY_COMPARE(colours.foreground(), dark);
        manager.reset();
        QTRY_VERIFY(!colours.foreground().isValid());
        manager = std::make_unique<Manager>(c, screen, light);
        QTRY_COMPARE(colours.foreground(), light);
        // And that one is followed too.
        manager->publish(grey);
        QTRY_COMPARE(colours.foreground(), grey);
        QCOMPARE(changed.count(), 8);
    }

    void aManagerReplacedWhileItRuns() {
        // A second panel takes the selection from the first (a replace), which lives on.
        Manager first(c, screen, dark);
        TrayColours colours;
        QCOMPARE(colours.foreground(), dark);
        Manager second(c, screen, light);
        QTRY_COMPARE(colours.foreground(), light);
        // The first one's colours no longer count.
        first.publish(grey);
        second.publish(dark);
        QTRY_COMPARE(colours.foreground(), dark);
    }
};

QTEST_MAIN(TestTrayColours)
#include "tst_tray_colours.moc"
