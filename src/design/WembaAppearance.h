#pragma once

#include "Wemba.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class OrgFreedesktopPortalSettingsInterface;
class QDBusPendingCallWatcher;
class QDBusVariant;
class QPalette;

// Where the light or dark decision comes from.
class WembaAppearanceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual Wemba::Appearance appearance() const = 0;

signals:
    void appearanceChanged();
};

// A source that says what it is told: for tests and the gallery.
class WembaFixedAppearance : public WembaAppearanceSource {
    Q_OBJECT
public:
    explicit WembaFixedAppearance(Wemba::Appearance appearance = Wemba::Appearance::Light,
                                  QObject* parent = nullptr);
    Wemba::Appearance appearance() const override { return m_appearance; }
    void setAppearance(Wemba::Appearance appearance);

private:
    Wemba::Appearance m_appearance;
};

// The desktop's choice: the xdg-desktop-portal setting
// org.freedesktop.appearance color-scheme, followed live. Where no portal
// answers, or it states no preference, the application palette decides.
class WembaPortalAppearance : public WembaAppearanceSource {
    Q_OBJECT
public:
    explicit WembaPortalAppearance(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);
    ~WembaPortalAppearance() override;

    Wemba::Appearance appearance() const override { return m_appearance; }
    // Whether the portal has answered with a light or dark preference.
    bool portalDecides() const { return m_scheme.has_value(); }

    // Light or dark from a palette: the window colour's lightness.
    static Wemba::Appearance fromPalette(const QPalette& palette);
    // The portal's color-scheme value: 1 prefers dark, 2 prefers light, anything
    // else (0 is "no preference") leaves the choice to the application.
    static std::optional<Wemba::Appearance> fromColorScheme(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onReadFinished(QDBusPendingCallWatcher* call);
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
    void takeScheme(std::optional<Wemba::Appearance> scheme);
    void update();

    std::unique_ptr<OrgFreedesktopPortalSettingsInterface> m_portal;
    std::optional<Wemba::Appearance> m_scheme;
    bool m_heardChange = false;
    Wemba::Appearance m_appearance = Wemba::Appearance::Light;
};

// The process-wide appearance every Wemba colour resolves against. It owns one
// source (by default the portal) and says when the appearance changes.
class WembaAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(Wemba::Appearance appearance READ appearance NOTIFY appearanceChanged)
public:
    // Lives as long as the application object; made on first use.
    static WembaAppearance& instance();

    Wemba::Appearance appearance() const { return m_appearance; }
    bool isDark() const { return m_appearance == Wemba::Appearance::Dark; }

    // Replaces the source; the appearance follows it at once.
    void setSource(std::unique_ptr<WembaAppearanceSource> source);
    WembaAppearanceSource* source() const { return m_source.get(); }

signals:
    void appearanceChanged(Wemba::Appearance appearance);

private:
    explicit WembaAppearance(QObject* parent);
    void follow();

    std::unique_ptr<WembaAppearanceSource> m_source;
    Wemba::Appearance m_appearance = Wemba::Appearance::Light;
};
