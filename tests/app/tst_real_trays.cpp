// Tiklo in real panels on the test session's X server: an XEmbed-only tray
// (trayer) takes the fallback icon, and xfce4-panel's status tray (a real
// StatusNotifierWatcher and host) takes our own item. Each panel talks to a bus
// of the test's own, so nothing else registers there.
#include "FlowFixture.h"
#include "PrivateBus.h"
#include "menubar/StatusItemController.h"
#include "platform/StatusNotifierItem.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// A panel process, ended with the test.
class Panel {
public:
    Panel(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
    }
    ~Panel() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};

QStringList registeredItems(const QDBusConnection& bus) {
    QDBusInterface watcher(watcherName, QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    QDBusReply<QDBusVariant> reply = watcher.call(QStringLiteral("Get"), watcherName,
                                                  QStringLiteral("RegisteredStatusNotifierItems"));
    return reply.isValid() ? reply.value().variant().toStringList() : QStringList();
}

bool hasOwner(const QDBusConnection& bus, const QString& name) {
    return bus.interface()->isServiceRegistered(name).value();
}

// Where a screenshot of the display goes, when asked for one.
void shoot(const QString& name) {
    const QString dir = qEnvironmentVariable("TIKLO_TRAY_SHOTS");
    if (dir.isEmpty())
        return;
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 dir + u'/' + name + QStringLiteral(".png")});
}

} // namespace

class TestRealTrays : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FlowFixture> f;
    QTemporaryDir config;

    QProcessEnvironment panelEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        return env;
    }
    void launchTiklo() {
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->controller->setTrayBus(bus->connection());
        f->launch();
    }

private slots:
    void init() {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            QSKIP("needs the X server of the test session");
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
    }
    void cleanup() {
        f.reset();
        bus.reset();
    }

    void xembedTrayShowsTheFallbackIcon() {
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            QFAIL("trayer is not installed (scripts/install-deps.sh installs it)");
        Panel trayer(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")},
                     panelEnvironment());
        QVERIFY(trayer.started());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

        launchTiklo();
        StatusItemController* item = f->controller->statusItem();
        QVERIFY(item);
        QCOMPARE(item->tray(), QStringLiteral("xembed"));
        QVERIFY(item->fallbackIcon());
        QVERIFY(item->fallbackIcon()->isVisible());
        // Docked: the tray gave the icon a place on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(!item->fallbackIcon()->geometry().isEmpty(), 10000);
        QCOMPARE(item->fallbackIcon()->toolTip(), QStringLiteral("Tiklo\nWorking · 1:05 h"));
        QTest::qWait(300); // the tray paints the icon
        shoot(QStringLiteral("tray-xembed"));
    }

    void statusNotifierPanelShowsOurItem() {
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-panel")).isEmpty())
            QFAIL("xfce4-panel is not installed (scripts/install-deps.sh installs it)");
        Panel panel(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")},
                    panelEnvironment());
        QVERIFY(panel.started());
        const QDBusConnection tikloBus = bus->connection();
        QTRY_VERIFY_WITH_TIMEOUT(hasOwner(tikloBus, watcherName), 20000);

        launchTiklo();
        StatusItemController* item = f->controller->statusItem();
        QVERIFY(item);
        QTRY_COMPARE_WITH_TIMEOUT(item->tray(), QStringLiteral("status-notifier"), 10000);
        QVERIFY(!item->fallbackIcon());
        const QString name = item->statusNotifierItem()->serviceName();
        QTRY_VERIFY_WITH_TIMEOUT(registeredItems(tikloBus).join(u' ').contains(name), 10000);
        QTest::qWait(500); // the panel reads the icon and draws it
        shoot(QStringLiteral("tray-xfce4-panel"));
    }
};

QTEST_MAIN(TestRealTrays)
#include "tst_real_trays.moc"
