/*
 * Merges the portal's colour scheme and the application palette into one light or dark value and
 * signals only when that value flips. Portal answers and change signals pass through takeScheme
 * into update, which palette changes reach directly; there a stored scheme wins over the palette.
 * The singleton holds one source at a time and copies its value in follow, so its listeners stay
 * connected when the source is replaced.
 */
#include "WembaAppearance.h"

#include "portal_settings_interface.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant inside a variant on older portals; unwrap either way.
QVariant unwrapped(QVariant value) {
    // Each round takes off one QDBusVariant, and a plain value passes through untouched: a
    // QDBusVariant around 1 comes out as 1 after one round. The depth limit bounds the loop.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

WembaFixedAppearance::WembaFixedAppearance(Wemba::Appearance appearance, QObject* parent)
    : WembaAppearanceSource(parent), m_appearance(appearance) {}

void WembaFixedAppearance::setAppearance(Wemba::Appearance appearance) {
    if (appearance == m_appearance)
        return;
    // Stored before the signal, because listeners such as WembaAppearance::follow read
    // appearance() back from inside it.
    m_appearance = appearance;
    emit appearanceChanged();
}

WembaPortalAppearance::WembaPortalAppearance(const QDBusConnection& bus, QObject* parent)
    : WembaAppearanceSource(parent),
      m_portal(
          std::make_unique<OrgFreedesktopPortalSettingsInterface>(portalService, portalPath, bus)) {
    connect(m_portal.get(), &OrgFreedesktopPortalSettingsInterface::SettingChanged, this,
            &WembaPortalAppearance::onSettingChanged);
    if (qApp)
        qApp->installEventFilter(this);
    // Gives m_appearance a first value from the palette. Nobody can be connected to this object
    // yet, so its creator has to read appearance() afterwards, as setSource does through follow.
    update();
    // Asked without waiting: until the portal answers the palette decides.
    auto* call = new QDBusPendingCallWatcher(m_portal->Read(appearanceGroup, colorSchemeKey), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &WembaPortalAppearance::onReadFinished);
}

WembaPortalAppearance::~WembaPortalAppearance() = default;

Wemba::Appearance WembaPortalAppearance::fromPalette(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Text lighter than its background means dark: window lightness 0.13 against text 1.0 gives
    // Dark. A tie gives Light.
    return window.lightnessF() < text.lightnessF() ? Wemba::Appearance::Dark
                                                   : Wemba::Appearance::Light;
}

std::optional<Wemba::Appearance> WembaPortalAppearance::fromColorScheme(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return Wemba::Appearance::Dark;
    if (scheme == 2)
        return Wemba::Appearance::Light;
    return std::nullopt;
}

bool WembaPortalAppearance::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object also sees events meant for other objects, hence the check
    // on watched.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    // False lets the event travel on to its receiver.
    return false;
}

void WembaPortalAppearance::onReadFinished(QDBusPendingCallWatcher* call) {
    // Deleted later, not here, since the watcher is still emitting finished.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A change signal that came first is newer than this answer.
    if (m_heardChange || reply.isError())
        return;
    takeScheme(fromColorScheme(reply.value().variant()));
}

void WembaPortalAppearance::onSettingChanged(const QString& group, const QString& key,
                                             const QDBusVariant& value) {
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    m_heardChange = true;
    takeScheme(fromColorScheme(value.variant()));
}

void WembaPortalAppearance::takeScheme(std::optional<Wemba::Appearance> scheme) {
    // An empty scheme replaces an earlier one too: after 1 (dark), a change to 0 clears m_scheme
    // and the palette decides again.
    m_scheme = scheme;
    update();
}

void WembaPortalAppearance::update() {
    const Wemba::Appearance next =
        m_scheme ? *m_scheme
                 : (qApp ? fromPalette(QGuiApplication::palette()) : Wemba::Appearance::Light);
    if (next == m_appearance)
        return;
    m_appearance = next;
    emit appearanceChanged();
}

WembaAppearance& WembaAppearance::instance() {
    // Parented to the application so it goes with it (and its D-Bus connection).
    static QPointer<WembaAppearance> current;
    // The QPointer clears itself when the application deletes the object, so a later application
    // object gets a new instance.
    if (!current) {
        Q_ASSERT_X(QCoreApplication::instance(), "WembaAppearance", "needs an application object");
        current = new WembaAppearance(QCoreApplication::instance());
    }
    return *current;
}

WembaAppearance::WembaAppearance(QObject* parent) : QObject(parent) {
    setSource(std::make_unique<WembaPortalAppearance>());
}

void WembaAppearance::setSource(std::unique_ptr<WembaAppearanceSource> source) {
    // Destroying the old source also ends its connection to follow. A null source is allowed and
    // reads as Light.
    m_source = std::move(source);
    if (m_source)
        connect(m_source.get(), &WembaAppearanceSource::appearanceChanged, this,
                &WembaAppearance::follow);
    follow();
}

void WembaAppearance::follow() {
    const Wemba::Appearance next = m_source ? m_source->appearance() : Wemba::Appearance::Light;
    if (next == m_appearance)
        return;
    m_appearance = next;
    emit appearanceChanged(m_appearance);
}
