// The palette in both appearances, from C++ and from QML, and the appearance
// following the desktop: a settings portal on the private session bus, and the
// application palette when no portal answers.
#include "Wemba.h"
#include "WembaAppearance.h"
#include "WembaQml.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// The D-Bus names the fake portal registers under and signals from. withoutPortalThePaletteDecides
// also looks up the service name, to be sure that nobody owns it.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings part of a desktop portal, on its own bus connection so calls go
// over the bus like the real one's.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Opens a connection of its own under connectionName. connectToBus returns the existing
    // connection for a name already in use, so two portals alive at once need different names. An
    // invalid scheme stands for a portal that lacks the setting. A failed connection shows only in
    // publish().
    FakePortal(const QString& connectionName, QVariant scheme, bool wrapTwice)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
          m_scheme(std::move(scheme)), m_wrapTwice(wrapTwice) {}
    // Gives the service name back before closing the connection, so the next test starts with no
    // portal on the bus. Disconnecting by name also frees that name, which lets both rows of
    // portalDecidesAndFollowsChanges use the same one.
    ~FakePortal() override {
        m_bus.unregisterObject(portalPath);
        m_bus.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Registers the object before the service name, so whoever sees the service can already call
    // Read on it. The chain stops at the first failure and gives false, for instance when another
    // process already owns the name.
    bool publish() {
        return m_bus.isConnected() &&
               m_bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(portalService);
    }

    // Sends SettingChanged by hand and leaves m_scheme alone, so a later Read would still answer
    // with the value given at construction.
    void change(const QString& group, const QString& key, uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        // Wrapped in QDBusVariant so that the third argument travels as a D-Bus variant; a bare
        // uint would give the signal another signature.
        signal << group << key << QVariant::fromValue(QDBusVariant(scheme));
        m_bus.send(signal);
    }

    // Counts every Read, refused ones included, so a test can wait until the portal has been asked
    // even when the answer is an error.
    int reads = 0;

public slots:
    // Exported under exactly this name, capital letter included, with the interface name taken
    // from the class info above. After sendErrorReply the returned value is not sent, so the empty
    // one only satisfies the return type.
    QDBusVariant Read(const QString& group, const QString& key) {
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme") || !m_scheme.isValid()) {
            // Like the portal for a setting it does not have.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        const QDBusVariant inner(m_scheme);
        // The return type is itself a variant on the bus, so a plain 1 arrives as a variant
        // holding 1. With m_wrapTwice it arrives as a variant holding a variant holding 1.
        return m_wrapTwice ? QDBusVariant(QVariant::fromValue(inner)) : inner;
    }

private:
    QDBusConnection m_bus;
    // Kept as QVariant rather than uint so that it can be invalid, which makes Read refuse even
    // the right group and key.
    QVariant m_scheme;
    bool m_wrapTwice;
};

// Asks for the process-wide shared connection, not the separate one a FakePortal opens. Tests that
// need the bus skip without it instead of failing.
bool hasSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

// Light text on a dark window, which the tests expect to count as Dark. The other colour roles
// keep their default values.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    return p;
}

} // namespace

// The tests share two pieces of process-wide state, the application palette and the source inside
// WembaAppearance::instance(). Portals are locals of a test, so they leave the bus when it
// returns.
class WembaPaletteTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a palette or source left behind by one does
    // not reach the next. Tests that expect Light from the palette rely on this reset.
    void init() {
        QGuiApplication::setPalette(QPalette());
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>());
    }

    void everyPairMatchesTheTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        // Sets the alpha with setAlphaF because fromRgb ignores any alpha in the number. QCOMPARE
        // on colours is exact, so 0.78 has to pass through the same rounding as a QColor built
        // from a fraction.
        auto rgba = [](quint32 rgb, qreal alpha = 1.0) {
            QColor c = QColor::fromRgb(QRgb(rgb));
            c.setAlphaF(float(alpha));
            return c;
        };
        // The second column is both the name looked up in the palette and the QML property name,
        // so it has to match each of them letter for letter.
        QTest::newRow("stylo") << "wmStylo" << rgba(0x516EEC) << rgba(0x516EEC);
        QTest::newRow("styloD") << "wmStyloD" << rgba(0x4560D8) << rgba(0x4560D8);
        QTest::newRow("apfel") << "wmApfel" << rgba(0xEFEDE7) << rgba(0x121212);
        QTest::newRow("apfelD") << "wmApfelD" << rgba(0xE4E1D9) << rgba(0x262626);
        QTest::newRow("apfelDD") << "wmApfelDD" << rgba(0xD5D1C6) << rgba(0x3E3E3E);
        QTest::newRow("surface") << "wmSurface" << rgba(0xFFFFFF) << rgba(0x1C1C1C);
        QTest::newRow("ink") << "wmInk" << rgba(0x121212) << rgba(0xF2F2F2);
        QTest::newRow("ink2") << "wmInk2" << rgba(0x121212, 0.78) << rgba(0xF2F2F2, 0.82);
        QTest::newRow("mute") << "wmMute" << rgba(0x121212, 0.60) << rgba(0xF2F2F2, 0.58);
        QTest::newRow("line") << "wmLine" << rgba(0x121212, 0.09) << rgba(0xFFFFFF, 0.08);
        QTest::newRow("line2") << "wmLine2" << rgba(0x121212, 0.16) << rgba(0xFFFFFF, 0.16);
        QTest::newRow("hover") << "wmHover" << rgba(0x121212, 0.045) << rgba(0xFFFFFF, 0.06);
        QTest::newRow("danger") << "wmDanger" << rgba(0xB42318) << rgba(0xFF8A75);
        QTest::newRow("warnFg") << "wmWarnFg" << rgba(0x7A4E00) << rgba(0xF4C66A);
        QTest::newRow("warnBg") << "wmWarnBg" << rgba(0xFFF4DA) << rgba(0xF4C66A, 0.12);
        QTest::newRow("errFg") << "wmErrFg" << rgba(0x8A2416) << rgba(0xFF9C8A);
        QTest::newRow("errBg") << "wmErrBg" << rgba(0xFCEDEA) << rgba(0xFF7864, 0.12);
        QTest::newRow("success") << "wmSuccess" << rgba(0x1F9D55) << rgba(0x1F9D55);
        QTest::newRow("segOn") << "wmSegOn" << rgba(0xFFFFFF) << rgba(0x3A3A3A);
        QTest::newRow("logo") << "wmLogo" << rgba(0x516EEC) << rgba(0xFFFFFF);
        QTest::newRow("knob") << "wmKnob" << rgba(0xFFFFFF) << rgba(0xF2F2F2);
    }

    // Each pair resolves per appearance in C++ and in QML, and QML follows a switch.
    void everyPairMatchesTheTable() {
        QFETCH(QString, name);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);

        const auto entries = Wemba::palette();
        // Looked up by name, so the order of the palette does not matter, and a missing entry
        // fails with its name before it is dereferenced.
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
            return name == QLatin1String(e.name);
        });
        QVERIFY2(entry != entries.end(), qPrintable(name + " is not in the palette"));
        const Wemba::Pair& pair = entry->pair();
        QCOMPARE(pair.resolve(Wemba::Appearance::Light), light);
        QCOMPARE(pair.resolve(Wemba::Appearance::Dark), dark);

        auto fixed = std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light);
        // Taken before the move, since the singleton owns the source afterwards. The pointer is
        // used only while no other source has been set.
        WembaFixedAppearance* appearance = fixed.get();
        WembaAppearance::instance().setSource(std::move(fixed));
        QCOMPARE(pair.current(), light);

        // Declared before the component and the object so that it is destroyed after them. The
        // module has to be registered before setData, whose text imports it.
        QQmlEngine engine;
        Wemba::registerQmlModule(engine);
        QQmlComponent component(&engine);
        // The colour is a binding, not a value copied once, so the same object can show the switch
        // to Dark further down.
        component.setData(QStringLiteral("import QtQuick\nimport Wemba\n"
                                         "QtObject { property color value: Wemba.%1 }")
                              .arg(name)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("value").value<QColor>(), light);

        // The two checks after this do not wait: C++ and the QML binding must both have the dark
        // colour by the time setAppearance returns.
        appearance->setAppearance(Wemba::Appearance::Dark);
        QCOMPARE(pair.current(), dark);
        QCOMPARE(object->property("value").value<QColor>(), dark);
    }

    void paletteHasEveryNameOnce() {
        QSet<QString> names;
        for (const auto& entry : Wemba::palette())
            names.insert(QString::fromLatin1(entry.name));
        // Both counts are needed. With 21 entries and one duplicate the set would hold 20, and
        // with 22 entries and one duplicate it would hold 21, which only the list size catches. A
        // new colour changes both numbers and needs a row in the table above.
        QCOMPARE(names.size(), 21);
        QCOMPARE(qsizetype(Wemba::palette().size()), qsizetype(21));
    }

    void appearanceSignalsOnlyOnChange() {
        auto fixed = std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light);
        WembaFixedAppearance* source = fixed.get();
        WembaAppearance& appearance = WembaAppearance::instance();
        appearance.setSource(std::move(fixed));
        // Created after setSource, so a signal from installing the source is not counted and the
        // count starts at 0.
        QSignalSpy changed(&appearance, &WembaAppearance::appearanceChanged);

        source->setAppearance(Wemba::Appearance::Light);
        QCOMPARE(changed.count(), 0);
        source->setAppearance(Wemba::Appearance::Dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Wemba::Appearance>(), Wemba::Appearance::Dark);
        QVERIFY(appearance.isDark());

        // A new source takes over at once.
        appearance.setSource(std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light));
        // Replacing a Dark source with a Light one changes the appearance, so the swap itself
        // signals, without any setAppearance call.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(Wemba::appearance(), Wemba::Appearance::Light);
    }

    void colorSchemeValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1: no decision
        QTest::newRow("no preference") << QVariant(0u) << -1;
        QTest::newRow("prefer dark") << QVariant(1u) << int(Wemba::Appearance::Dark);
        QTest::newRow("prefer light") << QVariant(2u) << int(Wemba::Appearance::Light);
        // A number outside the known ones is no decision, just like 0, so the palette can still
        // choose.
        QTest::newRow("unknown number") << QVariant(7u) << -1;
        QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
        QTest::newRow("wrapped once")
            << QVariant::fromValue(QDBusVariant(1u)) << int(Wemba::Appearance::Dark);
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
            << int(Wemba::Appearance::Dark);
    }

    void colorSchemeValues() {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto scheme = WembaPortalAppearance::fromColorScheme(value);
        // An empty optional becomes -1, so a single int column can hold both the decisions and
        // their absence.
        QCOMPARE(scheme ? int(*scheme) : -1, expected);
    }

    // Without a portal on the bus the application palette decides, live.
    void withoutPortalThePaletteDecides() {
        if (!hasSessionBus())
            QSKIP("needs a session bus (run inside scripts/test-session.sh)");
        // A precondition: on a bus where a portal is running the test fails here. interface() is
        // null on an unconnected bus, so the check for a bus has to come first.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(portalService));

        WembaPortalAppearance source;
        QSignalSpy changed(&source, &WembaAppearanceSource::appearanceChanged);
        QCOMPARE(source.appearance(), Wemba::Appearance::Light);

        QGuiApplication::setPalette(darkPalette());
        // Waits, because the source may learn of the new palette only once the event loop turns.
        // The change must then have been signalled exactly once.
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!source.portalDecides());

        QGuiApplication::setPalette(QPalette());
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Light);
    }

    void portalDecidesAndFollowsChanges_data() {
        QTest::addColumn<bool>("wrapTwice");
        QTest::newRow("variant") << false;
        QTest::newRow("variant in a variant") << true;
    }

    void portalDecidesAndFollowsChanges() {
        QFETCH(bool, wrapTwice);
        if (!hasSessionBus())
            QSKIP("needs a session bus (run inside scripts/test-session.sh)");
        // The portal says dark while init() left the default palette, which counts as Light, so
        // Dark can only have come from the portal.
        FakePortal portal(QStringLiteral("fake-portal-follow"), QVariant(1u), wrapTwice);
        // Published before the source is created, so the one Read expected below finds a portal to
        // answer it.
        QVERIFY(portal.publish());

        WembaPortalAppearance source;
        // The portal lives in this same thread, so its Read runs only when the event loop turns,
        // which the waiting does.
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Dark);
        QVERIFY(source.portalDecides());
        QCOMPARE(portal.reads, 1);

        // The portal's word beats the palette.
        QGuiApplication::setPalette(QPalette());
        QCOMPARE(source.appearance(), Wemba::Appearance::Dark);

        QSignalSpy changed(&source, &WembaAppearanceSource::appearanceChanged);
        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                      2);
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Light);
        QCOMPARE(changed.count(), 1);

        // Other settings are none of its business.
        portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                      1);
        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                      1);
        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                      1);
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Dark);
        QCOMPARE(changed.count(), 2);

        // "No preference" hands the choice back to the palette.
        QGuiApplication::setPalette(darkPalette());
        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                      0);
        // Waits on portalDecides() because the appearance cannot show the handover: the portal's
        // last word and the palette are both dark.
        QTRY_VERIFY(!source.portalDecides());
        QCOMPARE(source.appearance(), Wemba::Appearance::Dark);
        // Only now do the two differ: going back to Light shows that the palette is followed live
        // again after the portal let go.
        QGuiApplication::setPalette(QPalette());
        QTRY_COMPARE(source.appearance(), Wemba::Appearance::Light);
    }

    // A portal without the setting leaves the choice to the palette.
    void portalWithoutTheSetting() {
        if (!hasSessionBus())
            QSKIP("needs a session bus (run inside scripts/test-session.sh)");
        FakePortal portal(QStringLiteral("fake-portal-empty"), QVariant(), false);
        QVERIFY(portal.publish());
        // Set before the source is created. The dark palette makes the expected result differ from
        // the Light that init() would leave.
        QGuiApplication::setPalette(darkPalette());

        WembaPortalAppearance source;
        QTRY_COMPARE(portal.reads, 1);
        QCOMPARE(source.appearance(), Wemba::Appearance::Dark);
        QVERIFY(!source.portalDecides());
    }

    // The process-wide appearance, fed by the portal, recolours QML at once.
    void portalSwitchRecoloursQml() {
        if (!hasSessionBus())
            QSKIP("needs a session bus (run inside scripts/test-session.sh)");
        FakePortal portal(QStringLiteral("fake-portal-qml"), QVariant(2u), false);
        QVERIFY(portal.publish());
        // The singleton owns this source and keeps it after the test, when the portal is already
        // gone, until the next setSource.
        WembaAppearance::instance().setSource(std::make_unique<WembaPortalAppearance>());

        QQmlEngine engine;
        Wemba::registerQmlModule(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Wemba\n"
            "QtObject { property color ink: Wemba.wmInk; property bool dark: Wemba.dark }",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Once the portal has been asked, ink must be the light value of wmInk from the table,
        // 0x121212.
        QTRY_COMPARE(portal.reads, 1);
        QCOMPARE(object->property("ink").value<QColor>(), QColor(0x12, 0x12, 0x12));

        portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                      1);
        // Waits on dark alone and then compares ink once, so both bindings have to change in the
        // same switch.
        QTRY_VERIFY(object->property("dark").toBool());
        QCOMPARE(object->property("ink").value<QColor>(), QColor(0xF2, 0xF2, 0xF2));
    }
};

// Supplies the application object that the palette calls and the event loop need. The moc include
// below is required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(WembaPaletteTest)
#include "tst_wemba_palette.moc"
