// The floating timer on a real X server at 192 dpi: the test sets
// Xft.dpi in the root window's resources (as a desktop's settings do) and holds its
// connection while dialog-shots draws on the xcb platform, so the server keeps the
// setting; each surface comes out at twice its size in pixels.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Sets RESOURCE_MANAGER on the root window for as long as it lives, then puts back
// what was there.
class XResources {
public:
    explicit XResources(const QByteArray& resources) {
        m_connection = xcb_connect(nullptr, &m_screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_before = read();
        set(resources);
        m_ok = read() == resources;
    }
    ~XResources() {
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            return;
        }
        set(m_before);
        xcb_disconnect(m_connection);
    }
    bool isSet() const { return m_ok; }

private:
    QByteArray read() const {
        auto* reply = xcb_get_property_reply(m_connection,
                                             xcb_get_property(m_connection, 0, m_root,
                                                              XCB_ATOM_RESOURCE_MANAGER,
                                                              XCB_ATOM_STRING, 0, 1 << 16),
                                             nullptr);
        if (!reply)
            return {};
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }
    void set(const QByteArray& value) {
        if (value.isEmpty())
            xcb_delete_property(m_connection, m_root, XCB_ATOM_RESOURCE_MANAGER);
        else
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root,
                                XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                uint32_t(value.size()), value.constData());
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = 0;
    QByteArray m_before;
    bool m_ok = false;
};

} // namespace

class Shots192DpiTest : public QObject {
    Q_OBJECT
    // Held for the whole run: an X server resets (and forgets the setting) when its
    // last client goes.
    std::unique_ptr<XResources> resources;

private slots:
    void initTestCase() {
        resources = std::make_unique<XResources>("Xft.dpi:\t192\n");
        QVERIFY2(resources->isSet(), "the X server took no resources");
        QVERIFY(QDir().mkpath(dir));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(DIALOG_SHOTS), {QStringLiteral("--floating"), dir});
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }
    void cleanupTestCase() { resources.reset(); }

    void twiceTheirSize_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size"); // in pixels at 192 dpi
        QTest::newRow("standard") << "floating-running-standard-dark.png" << QSize(512, 152);
        QTest::newRow("KD-7 panel") << "floating-running-kd7-light.png" << QSize(440, 136);
        QTest::newRow("no token") << "floating-no-token-standard-light.png" << QSize(512, 152);
    }
    void twiceTheirSize() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QImage shot(QDir(dir).filePath(file));
        QVERIFY2(!shot.isNull(), qPrintable(file));
        QCOMPARE(shot.size(), size);
    }

private:
    const QString dir = QStringLiteral(SHOTS_DIR "/192dpi");
};

QTEST_MAIN(Shots192DpiTest)
#include "tst_shots_192dpi.moc"
