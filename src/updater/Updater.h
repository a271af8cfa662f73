#pragma once

#include "platform/TimeSource.h"
#include "updater/Release.h"
#include "updater/UpdateConfig.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Notifications;
class QNetworkAccessManager;
class UserDefaults;

// Keeps Tiklo up to date from its publisher's signed release feed: checks it soon
// after start and every six hours, tells the user once per new build, and on
// request replaces the running bundle with a verified newer one and restarts.
// Without a bundle that names a feed and a key it is not configured and does nothing.
class Updater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app")
    Q_PROPERTY(bool hasAvailable READ hasAvailable NOTIFY availableChanged)
    // The version of the newer release found, empty when none.
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availableChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY configuredChanged)
public:
    // How the updater talks to the user: a modal with `content` (a QML file whose
    // root ends it with a value), and the information dialog.
    struct Dialogs {
        std::function<QCoro::Task<std::optional<QVariant>>(QUrl content, QVariantMap properties)>
            run;
        std::function<QCoro::Task<>(QString title, QString text)> info;
    };
    struct Services {
        TimeSource* time = nullptr;
        UserDefaults* defaults = nullptr;
        Notifications* notifications = nullptr;
        Dialogs dialogs;
        // Ends the app after a successful update (the restart script waits for it).
        std::function<void()> quit;
    };

    static constexpr std::chrono::seconds firstCheckDelay{20};
    static constexpr std::chrono::seconds checkInterval{21600};
    static constexpr std::chrono::seconds feedTimeout{20};
    // The feed and the download are given up after this long without a byte.
    static constexpr std::chrono::seconds downloadTimeout{60};
    static constexpr qint64 maxFeedBytes = 1024 * 1024;
    static constexpr qint64 maxArchiveBytes = qint64(512) * 1024 * 1024;

    explicit Updater(Services services, QObject* parent = nullptr);
    ~Updater() override;

    // The bundle to keep up to date; none leaves the updater unconfigured. Set
    // before `start`; the app passes the bundle it runs from.
    void setBundle(std::optional<BundleInfo> bundle);
    // The process the restart script waits for; this process unless set.
    void setProcessId(qint64 pid) { m_pid = pid; }

    // The first check after `firstCheckDelay`, then one every `checkInterval`.
    void start();

    // Reads the feed. Quietly, only `available` and the notification follow; else
    // every outcome is shown, and a newer release goes straight on to `install`.
    QCoro::Task<> check(bool quietly);
    // Asks, then downloads, verifies, unpacks and swaps in `available`, and restarts.
    QCoro::Task<> install();

    // Ends the download under way, if any, and whatever waits on it, at once; checks
    // and installs started later do nothing. For quitting.
    void shutDown();

    // The same, for menus and views that only start them.
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void installNow();

    const std::optional<Release>& available() const { return m_available; }
    bool hasAvailable() const { return m_available.has_value(); }
    QString availableVersion() const { return m_available ? m_available->version : QString(); }
    bool isWorking() const { return m_working; }
    bool isConfigured() const { return m_config.isConfigured(); }
    const UpdateConfig& config() const { return m_config; }

    // The running bundle's version ("?" without one) and build (0 without one).
    QString currentVersion() const;
    qint64 currentBuild() const;

    // The prompt's text for `release`.
    static QString promptText(const Release& release);
    // The working folders are made here ("TikloUpdate-" + a UUID).
    static QString workingFolderPrefix() { return QStringLiteral("TikloUpdate-"); }

signals:
    void availableChanged();
    void isWorkingChanged();
    void configuredChanged();
    // A check has applied its result (tests and views may wait for it).
    void checked();

private:
    void setAvailable(std::optional<Release> release);
    void setWorking(bool on);
    QCoro::Task<> notifyOnce(Release release);
    // Every step after the user agreed; a failure is the error to show.
    QCoro::Task<std::optional<UpdateError>> installRelease(Release release);

    Services m_services;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<BundleInfo> m_bundle;
    UpdateConfig m_config;
    std::optional<Release> m_available;
    bool m_working = false;
    bool m_shutDown = false;
    bool m_prompting = false; // the prompt is open
    qint64 m_pid = 0;
    std::unique_ptr<TimeSource::Timer> m_firstCheck;
    std::unique_ptr<TimeSource::Timer> m_timer;
};
