#pragma once

#include "clock/ClockStore.h"
#include "updater/Updater.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Autostart;
class UserDefaults;

// What the settings window shows and changes: the token editor, every option
// (written to the options store only on a real change, and read back when the tray
// or the floating timer changes one), and opening at login. Problems end up in
// one `feedback` text.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(ClockStore* store READ store CONSTANT)

    Q_PROPERTY(QString tokenInput READ tokenInput WRITE setTokenInput NOTIFY tokenInputChanged)
    Q_PROPERTY(
        bool isEditingToken READ isEditingToken WRITE setEditingToken NOTIFY isEditingTokenChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY canConnectChanged)
    // Empty when there is nothing to say.
    Q_PROPERTY(QString feedback READ feedback NOTIFY feedbackChanged)

    Q_PROPERTY(bool showFloating READ showFloating WRITE setShowFloating NOTIFY showFloatingChanged)
    Q_PROPERTY(bool showMenuBarTime READ showMenuBarTime WRITE setShowMenuBarTime NOTIFY
                   showMenuBarTimeChanged)
    Q_PROPERTY(bool confirmStop READ confirmStop WRITE setConfirmStop NOTIFY confirmStopChanged)
    Q_PROPERTY(bool padDisplay READ padDisplay WRITE setPadDisplay NOTIFY padDisplayChanged)
    Q_PROPERTY(bool padKeys READ padKeys WRITE setPadKeys NOTIFY padKeysChanged)
    Q_PROPERTY(
        QString floatingStyle READ floatingStyle WRITE setFloatingStyle NOTIFY floatingStyleChanged)
    Q_PROPERTY(QString kd7Colour READ kd7Colour WRITE setKd7Colour NOTIFY kd7ColourChanged)
    Q_PROPERTY(bool overtimeReminder READ overtimeReminder WRITE setOvertimeReminder NOTIFY
                   overtimeReminderChanged)
    Q_PROPERTY(
        double overtimeHours READ overtimeHours WRITE setOvertimeHours NOTIFY overtimeHoursChanged)
    // "8:00 h"
    Q_PROPERTY(QString overtimeText READ overtimeText NOTIFY overtimeHoursChanged)
    Q_PROPERTY(bool canLessOvertime READ canLessOvertime NOTIFY overtimeHoursChanged)
    Q_PROPERTY(bool canMoreOvertime READ canMoreOvertime NOTIFY overtimeHoursChanged)
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)

    // The connected line instead of the token field.
    Q_PROPERTY(bool showsConnected READ showsConnected NOTIFY tokenStateChanged)
    // "Connected as Ada", or "Connected" while the name is unknown.
    Q_PROPERTY(QString connectedText READ connectedText NOTIFY tokenStateChanged)
    // What the token card says: how to get a token, where it is kept, or that it
    // cannot be kept without a keyring.
    Q_PROPERTY(QString tokenDescription READ tokenDescription NOTIFY tokenStateChanged)
    // How to get the pad's keys where the app cannot take them itself, or where they
    // went (GNOME's keyboard shortcuts); empty when there is nothing to say.
    Q_PROPERTY(QString padKeysHint READ padKeysHint NOTIFY padKeysHintChanged)
    // Away from the desk: minutes away before asking (0: never), and the reminder.
    Q_PROPERTY(int awayMinutes READ awayMinutes WRITE setAwayMinutes NOTIFY awayMinutesChanged)
    Q_PROPERTY(bool clockInReminder READ clockInReminder WRITE setClockInReminder NOTIFY
                   clockInReminderChanged)
    Q_PROPERTY(QVariantList awayChoices READ awayChoices CONSTANT)
    // Why being away can't be noticed here, when it can't; empty otherwise.
    Q_PROPERTY(QString idleHint READ idleHint NOTIFY idleHintChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The updater, for the footer's update control.
    Q_PROPERTY(Updater* updater READ updater CONSTANT)

    // The choices of the two segmented rows: lists of { value, title }.
    Q_PROPERTY(QVariantList floatingStyles READ floatingStyles CONSTANT)
    Q_PROPERTY(QVariantList kd7Colours READ kd7Colours CONSTANT)

public:
    static constexpr double minOvertimeHours = 4;
    static constexpr double maxOvertimeHours = 12;
    static constexpr double overtimeStep = 0.5;
    // Far longer than any personal token; longer text is a paste gone wrong.
    static constexpr int maxTokenLength = 4096;

    SettingsModel(ClockStore& store, Updater& updater, Autostart& autostart,
                  std::function<void()> openTokenPage, QObject* parent = nullptr);

    ClockStore* store() const { return &m_store; }
    Updater* updater() const { return &m_updater; }

    QString tokenInput() const { return m_tokenInput; }
    void setTokenInput(const QString& text);
    bool isEditingToken() const { return m_isEditingToken; }
    void setEditingToken(bool on);
    bool isChecking() const { return m_isChecking; }
    bool canConnect() const;
    QString feedback() const { return m_feedback; }

    bool showFloating() const { return m_showFloating; }
    void setShowFloating(bool on);
    bool showMenuBarTime() const { return m_showMenuBarTime; }
    void setShowMenuBarTime(bool on);
    bool confirmStop() const { return m_confirmStop; }
    void setConfirmStop(bool on);
    bool padDisplay() const { return m_padDisplay; }
    void setPadDisplay(bool on);
    // Off while the keys wait for the user's word (GNOME's shortcuts are added only
    // when the user turns this on), whatever the option says.
    bool padKeys() const { return m_padKeys && !m_padKeysWaiting; }
    void setPadKeys(bool on);
    QString floatingStyle() const { return m_floatingStyle; }
    void setFloatingStyle(const QString& raw);
    QString kd7Colour() const { return m_kd7Colour; }
    void setKd7Colour(const QString& raw);
    bool overtimeReminder() const { return m_overtimeReminder; }
    void setOvertimeReminder(bool on);
    double overtimeHours() const { return m_overtimeHours; }
    void setOvertimeHours(double hours);
    QString overtimeText() const;
    bool canLessOvertime() const { return m_overtimeHours > minOvertimeHours; }
    bool canMoreOvertime() const { return m_overtimeHours < maxOvertimeHours; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);
    int awayMinutes() const { return m_awayMinutes; }
    // One of the offered lengths; any other number takes the nearest.
    void setAwayMinutes(int minutes);
    bool clockInReminder() const { return m_clockInReminder; }
    void setClockInReminder(bool on);
    static QVariantList awayChoices();
    QString idleHint() const { return m_idleHint; }
    // Whether this desktop tells how long the user has been idle.
    void setIdleAvailable(bool available);

    bool showsConnected() const;
    QString connectedText() const;
    QString tokenDescription() const;
    QString padKeysHint() const { return m_padKeysHint; }
    void setPadKeysHint(const QString& hint);
    // Whether the keys wait for the user to turn them on before going into the
    // desktop's own shortcuts.
    void setPadKeysWaiting(bool waiting);
    // Whether a secret store (the Secret Service) can keep the token.
    void setKeyringAvailable(bool available);
    static QString version();

    static QVariantList floatingStyles();
    static QVariantList kd7Colours();

    // Tries the typed token with the service and keeps it when it works.
    Q_INVOKABLE void saveToken();
    // Leaves the editor, forgetting what was typed.
    Q_INVOKABLE void cancelEditing();
    // Forgets the stored token.
    Q_INVOKABLE void removeToken();
    Q_INVOKABLE void openTokenPage() const;
    // The overtime stepper: half an hour less or more, within 4 and 12 hours.
    Q_INVOKABLE void lessOvertime();
    Q_INVOKABLE void moreOvertime();

signals:
    void tokenInputChanged();
    void isEditingTokenChanged();
    void isCheckingChanged();
    void canConnectChanged();
    void feedbackChanged();
    void showFloatingChanged();
    void showMenuBarTimeChanged();
    void confirmStopChanged();
    void padDisplayChanged();
    void padKeysChanged();
    void floatingStyleChanged();
    void kd7ColourChanged();
    void overtimeReminderChanged();
    void overtimeHoursChanged();
    void launchAtLoginChanged();
    void tokenStateChanged();
    void padKeysHintChanged();
    // The user turned the pad keys on: their word that the keys may go into the
    // desktop's own shortcuts.
    void padKeysConfirmed();
    void awayMinutesChanged();
    void clockInReminderChanged();
    void idleHintChanged();

private:
    QCoro::Task<> check(QString token);
    // Reads back what another part of the app changed.
    void syncFromDefaults();
    void setChecking(bool on);
    void setFeedback(const QString& text);
    // Sets a boolean option field and writes it through when the stored value differs.
    void setBool(bool& field, bool on, const QString& key, void (SettingsModel::*changed)());
    void setString(QString& field, const QString& raw, const QString& key,
                   void (SettingsModel::*changed)());
    // Why `token` (already trimmed) cannot be a token, or empty.
    static QString tokenProblem(const QString& token);

    ClockStore& m_store;
    Updater& m_updater;
    UserDefaults& m_defaults;
    Autostart& m_autostart;
    std::function<void()> m_openTokenPage;
    QString m_tokenInput;
    bool m_isEditingToken = false;
    bool m_isChecking = false;
    // Bumped when the token is removed, so a check still running then is dropped.
    int m_tokenGeneration = 0;
    QString m_feedback;
    bool m_showFloating = false;
    bool m_showMenuBarTime = false;
    bool m_confirmStop = false;
    bool m_padDisplay = false;
    bool m_padKeys = false;
    QString m_floatingStyle;
    QString m_kd7Colour;
    bool m_overtimeReminder = false;
    double m_overtimeHours = 8;
    bool m_launchAtLogin = false;
    bool m_isSyncingLogin = false;
    QString m_padKeysHint;
    bool m_padKeysWaiting = false;
    int m_awayMinutes = 15;
    bool m_clockInReminder = true;
    QString m_idleHint;
    bool m_keyringAvailable = true;
};
