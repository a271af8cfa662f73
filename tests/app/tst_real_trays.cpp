// Tiklo in real panels on the test session's X server: an XEmbed-only tray
// (trayer) takes the fallback icon, and xfce4-panel's status tray (a real
// StatusNotifierWatcher and host) takes our own item. Each panel talks to a bus
// of the test's own, so nothing else registers there. On dark and light panels the
// symbol, as the X server shows it, stands out from the panel around it.
#include "FlowFixture.h"
#include "PrivateBus.h"
#include "clock/Prefs.h"
#include "menubar/StatusItemController.h"
#include "menubar/TraySymbols.h"
#include "platform/StatusNotifierItem.h"
#include "platform/UserDefaults.h"
#include "platform/X11.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <cmath>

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

// What the X server shows in `area` of the root window.
QImage grab(const QRect& area) {
    xcb_connection_t* c = X11::qtConnection();
    if (!c || area.isEmpty())
        return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, X11::root(c), qint16(area.x()),
                      qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    // The test session's screen is 24 bits deep in 32-bit pixels, as Format_RGB32.
    QImage image;
    if (reply->depth == 24 && xcb_get_image_data_length(reply) == area.width() * area.height() * 4)
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32)
                    .copy();
    free(reply);
    return image;
}

QRect screenRect() {
    xcb_connection_t* c = X11::qtConnection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

// Where a screenshot of the display goes, when asked for one.
void shoot(const QString& name) {
    const QString dir = qEnvironmentVariable("TIKLO_TRAY_SHOTS");
    if (dir.isEmpty())
        return;
    grab(screenRect()).save(dir + u'/' + name + QStringLiteral(".png"));
}

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb rgb) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The symbol as drawn on a panel: the panel's colour (the most common one in the
// area) and the symbol's ink (the most common colour among the pixels that differ
// from it clearly: the symbol's solid strokes, not its soft edges).
struct Ink {
    QRgb background = 0;
    QRgb ink = 0;
    int inkPixels = 0;
    QRect bounds; // of every pixel that differs from the panel
    // How many pixels' worth of ink: each pixel counted by how far it is from the
    // panel's colour towards the ink's, so soft edges count in part.
    double coverage = 0;
    double ratio() const { return contrast(ink, background); }
    QString describe() const {
        return QStringLiteral("ink %1 (%2 px, %9 covered) on %3 in %4,%5 %6x%7: %8:1")
            .arg(QColor(ink).name(), QString::number(inkPixels), QColor(background).name())
            .arg(bounds.x())
            .arg(bounds.y())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(ratio(), 0, 'f', 2)
            .arg(coverage, 0, 'f', 1);
    }
};

Ink measure(const QImage& area) {
    Ink result;
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y) | 0xFF000000];
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = it.key();
        }
    }
    const auto distance = [](QRgb a, QRgb b) {
        return std::max(
            {qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
    };
    QHash<QRgb, int> inks;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = area.pixel(x, y) | 0xFF000000;
            const int d = distance(p, result.background);
            if (d > 8)
                result.bounds |= QRect(x, y, 1, 1);
            if (d > 24)
                ++inks[p];
        }
    }
    for (auto it = inks.cbegin(); it != inks.cend(); ++it) {
        if (it.value() > result.inkPixels) {
            result.inkPixels = it.value();
            result.ink = it.key();
        }
    }
    const int full = distance(result.ink, result.background);
    for (int y = 0; full > 0 && y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            result.coverage += std::min(
                1.0, distance(area.pixel(x, y) | 0xFF000000, result.background) / double(full));
    }
    return result;
}

// xfconfd, where xfce4-panel reads its configuration, as D-Bus would start it.
QString xfconfd() {
    QFile service(QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service"));
    if (!service.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : service.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromLocal8Bit(line.mid(5).trimmed());
    }
    return {};
}

// The panel xfce4-panel shows from `configHome`: one strip along the top of the screen
// holding the status tray alone, so whatever is drawn on it is a tray item.
bool writeXfcePanel(const QString& configHome) {
    const QString folder = configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
    QFile file(folder + QStringLiteral("/xfce4-panel.xml"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="false"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)") > 0;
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
        // The tray alone on the screen: the floating timer would sit over a tray at
        // the top right.
        f->defaults->defaults().setValue(Prefs::showFloating, false);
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

    void xembedTraySymbolStandsOut_data() {
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QColor>("published");
        QTest::addColumn<bool>("publishedOnceDocked");
        const QColor light(0xEE, 0xEE, 0xEC);
        const QColor dark(0x2E, 0x34, 0x36);
        QTest::newRow("dark") << QStringLiteral("0x202020") << light << false;
        QTest::newRow("light") << QStringLiteral("0xF0F0F0") << dark << false;
        // The tray tells its colours only once the icon is in: the symbol follows.
        QTest::newRow("dark, colours once docked") << QStringLiteral("0x202020") << light << true;
    }
    void xembedTraySymbolStandsOut() {
        QFETCH(QString, tint);
        QFETCH(QColor, published);
        QFETCH(bool, publishedOnceDocked);
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            QFAIL("trayer is not installed (scripts/install-deps.sh installs it)");
        Panel trayer(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                      QStringLiteral("--transparent"), QStringLiteral("true"),
                      QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                      tint},
                     panelEnvironment());
        QVERIFY(trayer.started());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        xcb_connection_t* c = X11::qtConnection();
        const xcb_window_t manager = X11::trayManager(c, 0);
        QVERIFY(manager != XCB_NONE);
        // trayer publishes no colours; the test does, on its manager window, as panels do.
        const auto publish = [&] {
            const QRgba64 rgb = published.rgba64();
            const uint32_t colours[12] = {rgb.red(), rgb.green(), rgb.blue(), 0xFFFF, 0,      0,
                                          0xFFFF,    0xA000,      0,          0,      0xC000, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager,
                                X11::atom(c, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32, 12,
                                colours);
            xcb_flush(c);
        };
        if (!publishedOnceDocked)
            publish();

        launchTiklo();
        StatusItemController* item = f->controller->statusItem();
        QCOMPARE(item->tray(), QStringLiteral("xembed"));
        QTRY_VERIFY_WITH_TIMEOUT(!item->fallbackIcon()->geometry().isEmpty(), 10000);
        if (publishedOnceDocked) {
            // Until then the application's palette (light here) decides.
            QCOMPARE(item->symbolColour(), TraySymbols::panelTextColour(Wemba::Appearance::Light));
            publish();
        }
        QTRY_COMPARE_WITH_TIMEOUT(item->symbolColour(), published, 10000);

        // The icon's window shows the tray's background around the symbol.
        const QRect area = item->fallbackIcon()->geometry().adjusted(0, -1, 0, 1) & screenRect();
        QTRY_VERIFY2_WITH_TIMEOUT(QColor(measure(grab(area)).ink) == published,
                                  qPrintable(measure(grab(area)).describe()), 10000);
        const Ink drawn = measure(grab(area));
        shoot(QStringLiteral("tray-xembed-") + QTest::currentDataTag());
        qInfo().noquote() << "trayer" << QTest::currentDataTag() << drawn.describe();
        QVERIFY2(drawn.inkPixels > 40, qPrintable(drawn.describe()));
        QVERIFY2(drawn.ratio() >= 4.5, qPrintable(drawn.describe()));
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

    void xfcePanelSymbolStandsOut_data() {
        QTest::addColumn<QString>("theme");
        // What the item offers: "both" as shipped, or only one of its two forms, so
        // each is seen on the panel.
        QTest::addColumn<QString>("offered");
        for (const auto& [tag, theme] : {std::pair{"light", "Adwaita"}, {"dark", "Adwaita:dark"}}) {
            for (const char* offered : {"both", "icon name", "pixels"})
                QTest::addRow("%s, %s", tag, offered)
                    << QString::fromLatin1(theme) << QString::fromLatin1(offered);
        }
    }
    void xfcePanelSymbolStandsOut() {
        QFETCH(QString, theme);
        QFETCH(QString, offered);
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-panel")).isEmpty())
            QFAIL("xfce4-panel is not installed (scripts/install-deps.sh installs it)");
        QTemporaryDir home;
        QVERIFY(writeXfcePanel(home.path()));
        QProcessEnvironment env = panelEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("GTK_THEME"), theme);
        // An xfconfd of the test's own serves the panel above: one the bus started would
        // read the configuration of the bus's environment.
        const QString settingsDaemon = xfconfd();
        QVERIFY2(!settingsDaemon.isEmpty(), "xfconfd not found");
        Panel settings(settingsDaemon, {}, env);
        QVERIFY(settings.started());
        QTRY_VERIFY_WITH_TIMEOUT(hasOwner(bus->connection(), QStringLiteral("org.xfce.Xfconf")),
                                 10000);
        Panel panel(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")}, env);
        QVERIFY(panel.started());
        const QDBusConnection tikloBus = bus->connection();
        QTRY_VERIFY_WITH_TIMEOUT(hasOwner(tikloBus, watcherName), 20000);
        // The whole panel, holding the status tray alone.
        const QRect strip(0, 0, screenRect().width(), 30);
        QTRY_VERIFY_WITH_TIMEOUT(measure(grab(strip)).inkPixels == 0 &&
                                     measure(grab(strip)).background != qRgb(0, 0, 0),
                                 10000);
        // The status tray is an XEmbed tray too, and says its text colour there.
        xcb_connection_t* c = X11::qtConnection();
        const std::optional<QColor> text = X11::trayForeground(c, X11::trayManager(c, 0));
        QVERIFY(text);

        launchTiklo();
        StatusItemController* item = f->controller->statusItem();
        StatusNotifierItem* sni = item->statusNotifierItem();
        // The build tree's icons, which the program run from there finds beside it.
        sni->setIconThemePath(QStringLiteral(TIKLO_SYMBOLIC_ICONS));
        QTRY_COMPARE_WITH_TIMEOUT(item->tray(), QStringLiteral("status-notifier"), 10000);
        QCOMPARE(item->symbolColour(), *text);
        if (offered == QLatin1String("icon name"))
            sni->setIcon(TraySymbols::iconName(item->symbol()), {});
        else if (offered == QLatin1String("pixels"))
            sni->setIcon(QString(), TraySymbols::iconSet(item->symbol(), item->symbolColour()));

        // The symbolic icon recoloured by the panel, or our pixels in the colour it
        // publishes: the panel's text colour either way.
        QTRY_VERIFY2_WITH_TIMEOUT(QColor(measure(grab(strip)).ink) == *text,
                                  qPrintable(measure(grab(strip)).describe()), 10000);
        const Ink drawn = measure(grab(strip));
        shoot(QStringLiteral("tray-xfce4-panel-") + QTest::currentDataTag());
        qInfo().noquote() << "xfce4-panel" << QTest::currentDataTag() << drawn.describe();
        QVERIFY2(drawn.inkPixels > 40, qPrintable(drawn.describe()));
        QVERIFY2(drawn.ratio() >= 4.5, qPrintable(drawn.describe()));

        if (offered != QLatin1String("icon name"))
            return;
        // Every state's icon as the panel draws it: the symbol's shape (as much ink, over
        // the same extent, as our own drawing at the panel's 22 px), in the panel's text
        // colour.
        for (const QString& symbol : TraySymbols::names()) {
            const QImage own = TraySymbols::image(symbol, Qt::black, 22);
            double coverage = 0;
            QRect extent;
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x) {
                    coverage += qAlpha(own.pixel(x, y)) / 255.0;
                    if (qAlpha(own.pixel(x, y)) > 0)
                        extent |= QRect(x, y, 1, 1);
                }
            }
            sni->setIcon(TraySymbols::iconName(symbol), {});
            // Another renderer's soft edges differ a little, the shape not.
            const auto drawsIt = [&] {
                const Ink ink = measure(grab(strip));
                return QColor(ink.ink) == *text && qAbs(ink.coverage - coverage) <= coverage / 10 &&
                       qAbs(ink.bounds.width() - extent.width()) <= 1 &&
                       qAbs(ink.bounds.height() - extent.height()) <= 1;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(drawsIt(),
                                      qPrintable(symbol + QStringLiteral(": ") +
                                                 measure(grab(strip)).describe() +
                                                 QStringLiteral(", own %1 px in %2x%3")
                                                     .arg(coverage, 0, 'f', 1)
                                                     .arg(extent.width())
                                                     .arg(extent.height())),
                                      10000);
            shoot(QStringLiteral("tray-xfce4-panel-") + QTest::currentDataTag() + u'-' +
                  TraySymbols::state(symbol));
        }
    }
};

QTEST_MAIN(TestRealTrays)
#include "tst_real_trays.moc"
