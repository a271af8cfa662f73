/*
 * Holds the state behind the settings page: copies of the preferences, the token field and its
 * feedback, and the launch-at-login switch. Setters update the copy, signal the change and write
 * it to the stored defaults, while syncFromDefaults() brings in changes made elsewhere. The copy
 * is updated before the store is written, so a change signal caused by that write finds nothing
 * left to do. A token takes another path: saveToken() checks its form and starts check(), which
 * waits for the ClockStore to try it, and removeToken() raises m_tokenGeneration so that a check
 * still running drops its result.
 */
#include "settings/SettingsModel.h"

#include "BuildConfig.h"
#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "floating/KD7Colour.h"
#include "platform/Autostart.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <cmath>

namespace {

QString couldNotConnect() {
    // Translated at each call rather than kept in a constant, so the text follows the translation
    // loaded at that time.
    return SettingsModel::tr("Couldn't connect with this token.");
}

} // namespace

SettingsModel::SettingsModel(ClockStore& store, Updater& updater, Autostart& autostart,
                             std::function<void()> openTokenPage, QObject* parent)
    : QObject(parent), m_store(store), m_updater(updater), m_defaults(store.defaults()),
      m_autostart(autostart), m_openTokenPage(std::move(openTokenPage)) {
    // The fields are filled directly and not through the setters, so loading emits no signals and
    // writes nothing back.
    m_showFloating = m_defaults.boolValue(Prefs::showFloating);
    m_showMenuBarTime = m_defaults.boolValue(Prefs::showMenuBarTime);
    m_confirmStop = m_defaults.boolValue(Prefs::confirmStop);
    m_padDisplay = m_defaults.boolValue(Prefs::padDisplay);
    m_padKeys = m_defaults.boolValue(Prefs::padKeys);
    m_floatingStyle = FloatingStyle::current(m_defaults).rawValue();
    m_kd7Colour = KD7Colour::current(m_defaults).rawValue();
    m_overtimeReminder = m_defaults.boolValue(Prefs::overtimeReminder);
    m_overtimeHours = m_defaults.doubleValue(Prefs::overtimeHours);
    // Read from the system's autostart entry and not from the defaults, so it shows what is really
    // set.
    m_launchAtLogin = m_autostart.isEnabled();
    m_awayMinutes = Prefs::awayMinutesOf(m_defaults);
    m_clockInReminder = m_defaults.boolValue(Prefs::clockInReminder);
    connect(&m_defaults, &UserDefaults::changed, this, &SettingsModel::syncFromDefaults);
    // showsConnected() and connectedText() are computed from the store's token and name and from
    // the two flags below, so a change in any of these is passed on as tokenStateChanged.
    for (auto changed : {&ClockStore::hasTokenChanged, &ClockStore::userNameChanged})
        connect(&store, changed, this, &SettingsModel::tokenStateChanged);
    for (auto changed : {&SettingsModel::isEditingTokenChanged, &SettingsModel::isCheckingChanged})
        connect(this, changed, this, &SettingsModel::tokenStateChanged);
}

bool SettingsModel::showsConnected() const {
    // While a typed token is tried, the field and its progress stay in view.
    return m_store.hasToken() && !m_isEditingToken && !m_isChecking;
}

QString SettingsModel::connectedText() const {
    const auto& name = m_store.userName();
    //: %1 is the user's name in Timebutler
    return name ? tr("Connected as %1").arg(*name) : tr("Connected");
}

QString SettingsModel::tokenDescription() const {
    // Comes before the connected case, so that a token in use is not described as stored when it
    // will be lost on quitting.
    if (!m_keyringAvailable)
        return tr("This desktop has no keyring, so Tiklo can't keep your token: it works until "
                  "Tiklo quits. Install and start GNOME Keyring or KWallet to keep it.");
    if (showsConnected())
        return tr("Personal token, stored in your system keyring.");
    //: "Settings › My account › API tokens" is the path to the page in Timebutler's own
    //: menus: use the names Timebutler shows in this language.
    return tr("Create a personal token in Timebutler under Settings › My account › API tokens. "
              "Your admin has to enable API v2.");
}

void SettingsModel::setPadKeysHint(const QString& hint) {
    if (hint == m_padKeysHint)
        return;
    m_padKeysHint = hint;
    emit padKeysHintChanged();
}

void SettingsModel::setPadKeysWaiting(bool waiting) {
    if (waiting == m_padKeysWaiting)
        return;
    // What is shown is compared before and after, because the waiting flag alone need not change
    // the result of padKeys().
    const bool shown = padKeys();
    m_padKeysWaiting = waiting;
    if (padKeys() != shown)
        emit padKeysChanged();
}

void SettingsModel::setKeyringAvailable(bool available) {
    if (available == m_keyringAvailable)
        return;
    m_keyringAvailable = available;
    // tokenDescription() depends on this flag, and tokenStateChanged is what makes its readers ask
    // again.
    emit tokenStateChanged();
}

QString SettingsModel::version() {
    return QString::fromLatin1(BuildConfig::version);
}

void SettingsModel::setTokenInput(const QString& text) {
    if (text == m_tokenInput)
        return;
    // canConnect() is derived from the text, so its signal is sent only when the answer flips:
    // going from nothing to "a" does so, from "a" to "ab" or from nothing to a space does not.
    const bool could = canConnect();
    m_tokenInput = text;
    emit tokenInputChanged();
    if (canConnect() != could)
        emit canConnectChanged();
}

void SettingsModel::setEditingToken(bool on) {
    if (on == m_isEditingToken)
        return;
    m_isEditingToken = on;
    emit isEditingTokenChanged();
}

void SettingsModel::setChecking(bool on) {
    if (on == m_isChecking)
        return;
    // With a text typed in, starting a check turns canConnect() from true to false and ending it
    // turns it back, so both directions need the signal.
    const bool could = canConnect();
    m_isChecking = on;
    emit isCheckingChanged();
    if (canConnect() != could)
        emit canConnectChanged();
}

bool SettingsModel::canConnect() const {
    return !m_isChecking && !m_tokenInput.trimmed().isEmpty();
}

void SettingsModel::setFeedback(const QString& text) {
    if (text == m_feedback)
        return;
    m_feedback = text;
    emit feedbackChanged();
}

QString SettingsModel::tokenProblem(const QString& token) {
    // An empty result means no problem was found. Length is tested first, so a huge paste is
    // refused without being scanned.
    if (token.size() > maxTokenLength)
        return tr("This is too long to be a token. Copy just the token from Timebutler and "
                  "paste it again.");
    // It travels in a request header: only visible ASCII can be part of it.
    for (QChar c : token) {
        // The range runs from ! to ~ and is stricter than the client's own check: the space in "ab
        // cd" is 0x20 and is refused here.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return tr("A token has no spaces, line breaks or other special characters. Copy "
                      "just the token from Timebutler and paste it again.");
    }
    return {};
}

void SettingsModel::saveToken() {
    // Refuses a blank field and also a second check while one is running.
    if (!canConnect())
        return;
    // White space around a pasted token is dropped, so a line break at its end does no harm while
    // one in the middle is reported.
    const QString token = m_tokenInput.trimmed();
    if (const QString problem = tokenProblem(token); !problem.isEmpty()) {
        setFeedback(problem);
        return;
    }
    setChecking(true);
    setFeedback({});
    // The returned task is not kept: the coroutine starts at once and runs on by itself, and its
    // outcome reaches the page through signals.
    check(token);
}

QCoro::Task<> SettingsModel::check(QString token) {
    QPointer self(this);
    // Taken before the wait, to be compared afterwards with a count that removeToken() may have
    // raised meanwhile.
    const int generation = m_tokenGeneration;
    const ClockStore::TokenCheck tried = co_await m_store.setToken(std::move(token));
    // The model may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    // Done even when the result is stale, as otherwise the page would stay in its checking state
    // and canConnect() would remain false.
    setChecking(false);
    // Removed while it was being tried: nothing of the check is left to show.
    if (generation != m_tokenGeneration)
        co_return;
    // A token that was taken empties the field and closes it. A dropped one changes nothing on the
    // page, and other failures show the store's message or, if that is empty, the general one.
    if (tried) {
        setTokenInput({});
        setEditingToken(false);
    } else if (tried.outcome != ClockStore::TokenCheck::Outcome::dropped) {
        // Nothing was stored; the typed text stays to be corrected.
        setFeedback(tried.message.isEmpty() ? couldNotConnect() : tried.message);
    }
}

void SettingsModel::cancelEditing() {
    setEditingToken(false);
    setTokenInput({});
}

void SettingsModel::removeToken() {
    // Raised first, so a check that resumes while the store removes the token already finds itself
    // stale and leaves no feedback.
    ++m_tokenGeneration;
    m_store.removeToken();
    setFeedback({});
}

void SettingsModel::openTokenPage() const {
    // Calling an empty std::function would throw, so a model made without a callback does nothing
    // here.
    if (m_openTokenPage)
        m_openTokenPage();
}

void SettingsModel::setBool(bool& field, bool on, const QString& key,
                            void (SettingsModel::*changed)()) {
    // The field and the store are compared separately: if the field already has the value but the
    // store doesn't, the store is still written, without a signal.
    if (on != field) {
        field = on;
        emit(this->*changed)();
    }
    // Skipping an equal value spares a write and the change signal that could follow it.
    if (m_defaults.boolValue(key) != on)
        m_defaults.setValue(key, on);
}

void SettingsModel::setString(QString& field, const QString& raw, const QString& key,
                              void (SettingsModel::*changed)()) {
    // Works like setBool(); the callers have already made sure that raw names an existing case.
    if (raw != field) {
        field = raw;
        emit(this->*changed)();
    }
    if (m_defaults.stringValue(key) != raw)
        m_defaults.setValue(key, raw);
}

void SettingsModel::setShowFloating(bool on) {
    setBool(m_showFloating, on, Prefs::showFloating, &SettingsModel::showFloatingChanged);
}

void SettingsModel::setShowMenuBarTime(bool on) {
    setBool(m_showMenuBarTime, on, Prefs::showMenuBarTime, &SettingsModel::showMenuBarTimeChanged);
}

void SettingsModel::setConfirmStop(bool on) {
    setBool(m_confirmStop, on, Prefs::confirmStop, &SettingsModel::confirmStopChanged);
}

void SettingsModel::setPadDisplay(bool on) {
    setBool(m_padDisplay, on, Prefs::padDisplay, &SettingsModel::padDisplayChanged);
}

void SettingsModel::setPadKeys(bool on) {
    // Tests what padKeys() shows rather than the stored field, and emits before setBool(), so
    // listeners hear of the confirmation ahead of padKeysChanged and the write.
    if (on && !padKeys())
        emit padKeysConfirmed();
    setBool(m_padKeys, on, Prefs::padKeys, &SettingsModel::padKeysChanged);
}

void SettingsModel::setOvertimeReminder(bool on) {
    setBool(m_overtimeReminder, on, Prefs::overtimeReminder,
            &SettingsModel::overtimeReminderChanged);
}

void SettingsModel::setFloatingStyle(const QString& raw) {
    // Only the styles there are; anything else would read back as standard.
    if (!FloatingStyle::fromRaw(raw))
        return;
    setString(m_floatingStyle, raw, Prefs::floatingStyle, &SettingsModel::floatingStyleChanged);
}

void SettingsModel::setKd7Colour(const QString& raw) {
    // An unknown name is ignored and the present colour stays.
    if (!KD7Colour::fromRaw(raw))
        return;
    setString(m_kd7Colour, raw, Prefs::kd7Colour, &SettingsModel::kd7ColourChanged);
}

void SettingsModel::setOvertimeHours(double hours) {
    // NaN would pass through std::clamp unchanged and, being unequal even to itself, would be
    // signalled and written on every call.
    if (!std::isfinite(hours))
        return;
    hours = std::clamp(hours, minOvertimeHours, maxOvertimeHours);
    if (hours != m_overtimeHours) {
        m_overtimeHours = hours;
        emit overtimeHoursChanged();
    }
    // Compares with the clamped value, so a stored number outside the range is replaced by the
    // nearest limit.
    if (m_defaults.doubleValue(Prefs::overtimeHours) != hours)
        m_defaults.setValue(Prefs::overtimeHours, hours);
}

QString SettingsModel::overtimeText() const {
    // Works in whole seconds: 8.5 hours give 30600. Rounding keeps a product that lands just below
    // a whole second from losing that second.
    return Fmt::hm(qint64(std::llround(m_overtimeHours * 3600))) + QStringLiteral(" h");
}

void SettingsModel::lessOvertime() {
    if (canLessOvertime())
        setOvertimeHours(std::max(m_overtimeHours - overtimeStep, minOvertimeHours));
}

void SettingsModel::moreOvertime() {
    if (canMoreOvertime())
        setOvertimeHours(std::min(m_overtimeHours + overtimeStep, maxOvertimeHours));
}

void SettingsModel::setLaunchAtLogin(bool on) {
    if (on == m_launchAtLogin)
        return;
    m_launchAtLogin = on;
    emit launchAtLoginChanged();
    // Set only during the correction below, where the field has to follow the system without
    // asking it to change again.
    if (m_isSyncingLogin)
        return;
    const QString error = m_autostart.setEnabled(on);
    if (error.isEmpty()) {
        setFeedback({});
        return;
    }
    //: “Open at login” is the switch's label; %1 is the system's reason.
    setFeedback(tr("Couldn't change “Open at login”: %1").arg(error));
    // The switch shows what is really set.
    m_isSyncingLogin = true;
    // If switching on failed and the system still says off, this inner call sets the field back to
    // false, emits and returns at the guard, so the error text stays. If the system already agrees
    // with the field, it returns at once.
    setLaunchAtLogin(m_autostart.isEnabled());
    m_isSyncingLogin = false;
}

void SettingsModel::syncFromDefaults() {
    // What the tray and the floating timer can change; the rest only changes here.
    const auto sync = [this](bool& field, const QString& key, void (SettingsModel::*changed)()) {
        // The field is assigned directly instead of through setBool(), since the value has just
        // come from the store. The slot isn't told which key changed, so the fields are compared
        // one by one.
        const bool stored = m_defaults.boolValue(key);
        if (stored != field) {
            field = stored;
            emit(this->*changed)();
        }
    };
    sync(m_showFloating, Prefs::showFloating, &SettingsModel::showFloatingChanged);
    sync(m_showMenuBarTime, Prefs::showMenuBarTime, &SettingsModel::showMenuBarTimeChanged);
    sync(m_confirmStop, Prefs::confirmStop, &SettingsModel::confirmStopChanged);
    sync(m_clockInReminder, Prefs::clockInReminder, &SettingsModel::clockInReminderChanged);
    // Read through Prefs::awayMinutesOf() as in the constructor, so both places interpret the
    // stored value alike.
    if (const int minutes = Prefs::awayMinutesOf(m_defaults); minutes != m_awayMinutes) {
        m_awayMinutes = minutes;
        emit awayMinutesChanged();
    }
    // current() gives an existing style even for an unknown stored name, so the field never takes
    // on such a name.
    if (const QString style = FloatingStyle::current(m_defaults).rawValue();
        style != m_floatingStyle) {
        m_floatingStyle = style;
        emit floatingStyleChanged();
    }
    if (const QString colour = KD7Colour::current(m_defaults).rawValue(); colour != m_kd7Colour) {
        m_kd7Colour = colour;
        emit kd7ColourChanged();
    }
}

void SettingsModel::setAwayMinutes(int minutes) {
    // Needs at least one choice in the list, as front() has no meaning on an empty one.
    int nearest = Prefs::awayChoices.front();
    for (const int choice : Prefs::awayChoices) {
        // With <= a tie goes to the later choice: if 10 is followed by 20, then 15 gives 20.
        if (std::abs(minutes - choice) <= std::abs(minutes - nearest))
            nearest = choice;
    }
    if (nearest == m_awayMinutes)
        return;
    // Set before the write, so a syncFromDefaults() caused by it sees no difference and
    // awayMinutesChanged is not sent twice.
    m_awayMinutes = nearest;
    m_defaults.setValue(Prefs::awayMinutes, nearest);
    emit awayMinutesChanged();
}

void SettingsModel::setClockInReminder(bool on) {
    setBool(m_clockInReminder, on, Prefs::clockInReminder, &SettingsModel::clockInReminderChanged);
}

void SettingsModel::setIdleAvailable(bool available) {
    // An empty hint means idle time is available. Comparing the texts keeps repeated calls with
    // the same answer silent.
    const QString hint = available ? QString() : tr("Idle time isn’t available on this desktop");
    if (hint == m_idleHint)
        return;
    m_idleHint = hint;
    emit idleHintChanged();
}

QVariantList SettingsModel::awayChoices() {
    QVariantList list;
    for (const int minutes : Prefs::awayChoices) {
        // Bare numbers keep the six in one row beside their label; screen readers
        // hear the minutes.
        //: A segment beside numbers of minutes: never ask. Keep it short.
        const QString title = minutes == 0 ? tr("Off") : QString::number(minutes);
        // The value is a number setAwayMinutes() takes unchanged. For 10 the title is the bare
        // number, while the spoken name goes through %n, which lets a translation choose the right
        // plural; 0 uses its title for both.
        list.append(QVariantMap{{QStringLiteral("value"), minutes},
                                {QStringLiteral("title"), title},
                                //: Read by screen readers for a segment showing just the number.
                                {QStringLiteral("accessibleName"),
                                 minutes == 0 ? title : tr("%n minute(s)", "", minutes)}});
    }
    return list;
}

QVariantList SettingsModel::floatingStyles() {
    QVariantList list;
    for (auto value : FloatingStyle::allCases) {
        const FloatingStyle style(value);
        // The value is the raw name that setFloatingStyle() accepts and floatingStyle is stored
        // under, while the title is only for display.
        list.append(QVariantMap{{QStringLiteral("value"), style.rawValue()},
                                {QStringLiteral("title"), style.title()}});
    }
    return list;
}

QVariantList SettingsModel::kd7Colours() {
    QVariantList list;
    for (auto value : KD7Colour::allCases) {
        const KD7Colour colour(value);
        // Has the same shape as the styles, with raw names that setKd7Colour() accepts.
        list.append(QVariantMap{{QStringLiteral("value"), colour.rawValue()},
                                {QStringLiteral("title"), colour.title()}});
    }
    return list;
}
