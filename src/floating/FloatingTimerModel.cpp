#include "floating/FloatingTimerModel.h"

#include "clock/Fmt.h"
#include "design/Wemba.h"

namespace {

// The `action` is one of the names FloatingActions::run() knows, so a view can pass it on
// unchanged.
QVariantMap button(Wemba::IconKind icon, const QString& toolTip, bool primary, bool enabled,
                   const QString& action) {
    return {{QStringLiteral("icon"), int(icon)},
            {QStringLiteral("toolTip"), toolTip},
            {QStringLiteral("primary"), primary},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("action"), action}};
}

// Takes over `next` and tells whether it differed.
template <typename T> bool take(T& field, T next) {
    if (field == next)
        return false;
    field = std::move(next);
    return true;
}

} // namespace

// What the card is read from, besides the times.
struct FloatingTimerModel::Reading {
    // Null without a store. `token` is true only when there is one, so testing `token` also guards
    // the use of `s` in takeTimes() and update().
    const ClockStore* s = nullptr;
    bool token = false;
    ClockState state = ClockState::unknown;
    std::optional<QString> error;
    std::optional<QString> notice;
    bool noticeIsError = false;
};

FloatingTimerModel::FloatingTimerModel(QObject* parent) : QObject(parent) {
    // Gives the card its look without a store, so the properties are filled before a view reads
    // them.
    update();
}

void FloatingTimerModel::setStore(ClockStore* store) {
    if (store == m_store)
        return;
    // Drops the destroyed handler too; otherwise the old store, dying later, would clear the
    // pointer to the new one.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        // Everything the card shows comes through one of these.
        for (auto signal :
             {&ClockStore::statusChanged, &ClockStore::stateChanged, &ClockStore::hasTokenChanged,
              &ClockStore::isBusyChanged, &ClockStore::errorMessageChanged,
              &ClockStore::noticeChanged, &ClockStore::noticeIsErrorChanged,
              &ClockStore::todayWorkedMinutesChanged, &ClockStore::permissionsChanged,
              &ClockStore::pendingChanged})
            connect(store, signal, this, &FloatingTimerModel::update);
        // The tick: only the times move. A new `now` always comes with timesChanged
        // after it, so nowChanged would only ask twice.
        connect(store, &ClockStore::timesChanged, this, &FloatingTimerModel::updateTimes);
        // A store that goes away leaves the card as it looks without one.
        connect(store, &QObject::destroyed, this, [this] {
            // The signal comes from the QObject destructor, when the ClockStore part is already
            // gone, so the pointer must be null before update() reads through it.
            m_store = nullptr;
            emit storeChanged();
            update();
        });
    }
    emit storeChanged();
    update();
}

FloatingTimerModel::Reading FloatingTimerModel::read() const {
    Reading r;
    r.s = m_store;
    // Without a store the card looks as it does before a token is set.
    r.token = r.s && r.s->hasToken();
    r.state = r.token ? r.s->state() : ClockState::unknown;
    r.error = r.s ? r.s->errorMessage() : std::nullopt;
    r.notice = r.s ? r.s->notice() : std::nullopt;
    // The store keeps the flag after the notice is gone; it only counts with one.
    r.noticeIsError = r.notice && r.s->noticeIsError();
    return r;
}

void FloatingTimerModel::updateTimes() {
    takeTimes(read());
}

void FloatingTimerModel::takeTimes(const Reading& r) {
    const ClockStore* s = r.s;
    const bool token = r.token;
    const ClockState state = r.state;

    QString bigTime;
    if (!token) {
        bigTime = QStringLiteral("Tiklo");
    } else {
        switch (state) {
        case ClockState::idle:
            bigTime = Fmt::hm(s->todayWorkedMinutes().value_or(0) * 60);
            break;
        case ClockState::running:
        case ClockState::paused:
            bigTime = Fmt::hms(s->workSeconds());
            break;
        case ClockState::waiting:
            //: The floating timer's big line while the clock waits to start; keep it short
            bigTime = tr("Starting…");
            break;
        case ClockState::unknown:
            bigTime = QStringLiteral("–:––");
            break;
        }
    }

    std::optional<qint64> overtime;
    if (token && !r.notice && !r.error && state == ClockState::running)
        overtime = s->overtimeSeconds();
    const bool showsPill = overtime.has_value();
    //: Floating timer's badge; keep it short. %1 is a duration like 0:15
    const QString pillText = overtime ? tr("Overtime +%1").arg(Fmt::hm(*overtime)) : QString();

    QString secondaryText;
    if (r.notice) {
        secondaryText = *r.notice;
    } else if (r.error) {
        secondaryText = *r.error;
    } else if (!token) {
        //: Floating timer's status line, beside a button; keep it short
        secondaryText = tr("Add your Timebutler token");
    } else if (s->hasPending()) {
        // Shown as taken; the line says it is still on its way, in the card's width.
        //: Floating timer's status line; keep it short
        const QString waiting = tr("Waiting for Timebutler");
        //: Floating timer's status line; keep it short
        const QString savedLater = tr("Saved when back online");
        secondaryText = state == ClockState::running ? waiting : savedLater;
    } else {
        switch (state) {
        case ClockState::running:
            if (const auto start = s->workStart())
                //: Floating timer's status line; keep it short. %1 is a clock time like 08:05
                secondaryText = tr("Working since %1").arg(Fmt::clockTime(*start));
            else
                //: Floating timer's status line; keep it short
                secondaryText = tr("Working");
            break;
        case ClockState::paused:
            //: Floating timer's status line; keep it short. %1 is a duration like 0:12:05
            secondaryText = tr("Break · %1").arg(Fmt::hms(s->breakSeconds()));
            break;
        case ClockState::waiting:
            //: Floating timer's status line; keep it short. The clock waits to start
            secondaryText = tr("Waiting period");
            break;
        case ClockState::unknown:
            //: Floating timer's status line; keep it short
            secondaryText = tr("Connecting…");
            break;
        case ClockState::idle:
            //: Floating timer's status line, below today's saved time; keep it short
            const QString savedToday = tr("Clocked out · saved today");
            //: Floating timer's status line; keep it short
            const QString clockedOut = tr("Clocked out");
            secondaryText = s->todayWorkedMinutes() ? savedToday : clockedOut;
            break;
        }
    }

    // Each property is told apart, so a tick that only moves the big time redraws
    // only that.
    const bool bigTimeMoved = take(m_bigTime, bigTime);
    const bool showsPillMoved = take(m_showsPill, showsPill);
    const bool pillTextMoved = take(m_pillText, pillText);
    const bool secondaryTextMoved = take(m_secondaryText, secondaryText);
    if (bigTimeMoved)
        emit bigTimeChanged();
    if (showsPillMoved)
        emit showsPillChanged();
    if (pillTextMoved)
        emit pillTextChanged();
    if (secondaryTextMoved)
        emit secondaryTextChanged();
}

void FloatingTimerModel::update() {
    const Reading r = read();
    const ClockStore* s = r.s;
    const bool token = r.token;
    const ClockState state = r.state;
    const std::optional<QString>& error = r.error;
    const std::optional<QString>& notice = r.notice;
    const bool noticeIsError = r.noticeIsError;

    const QString mute = QStringLiteral("wmMute");
    const QString ink = QStringLiteral("wmInk");

    const bool inkTime = token && (state == ClockState::running || state == ClockState::paused ||
                                   state == ClockState::waiting);
    const QString bigTimeColour = inkTime ? ink : mute;

    QString dotColour = QStringLiteral("wmLine2");
    bool dotIsRing = true;
    if (error || noticeIsError) {
        dotColour = QStringLiteral("wmDanger");
        dotIsRing = false;
    } else if (token && (state == ClockState::running || state == ClockState::waiting)) {
        dotColour = QStringLiteral("wmStylo");
        dotIsRing = false;
    } else if (token && state == ClockState::paused) {
        // As the line beside it: clearly there on either card, yet not the accent.
        dotColour = QStringLiteral("wmMute");
        dotIsRing = false;
    }

    const QString secondaryColour =
        notice  ? (noticeIsError ? QStringLiteral("wmErrFg") : QStringLiteral("wmInk2"))
        : error ? QStringLiteral("wmErrFg")
                : mute;

    Controls controls = Controls::Buttons;
    QVariantList buttons;
    if (!token) {
        controls = Controls::SetUp;
    } else if (s->isBusy()) {
        controls = Controls::Busy;
    } else {
        using Wemba::IconKind;
        //: Floating timer's button: tooltip and accessible name; keep it short
        const QString stopAndSave = tr("Stop and save");
        const QString stop = QStringLiteral("stop");
        switch (state) {
        case ClockState::idle:
            //: Floating timer's button: tooltip and accessible name; keep it short
            buttons << button(IconKind::Play, tr("Start"), true, s->canStart(),
                              QStringLiteral("start"));
            break;
        case ClockState::running:
            //: Floating timer's button: tooltip and accessible name; keep it short
            buttons << button(IconKind::Pause, tr("Pause"), true, s->canPause(),
                              QStringLiteral("pause"))
                    << button(IconKind::Stop, stopAndSave, false, s->canStop(), stop);
            break;
        case ClockState::paused:
            //: Floating timer's button: tooltip and accessible name; keep it short
            buttons << button(IconKind::Play, tr("Resume"), true, s->canResume(),
                              QStringLiteral("resume"))
                    << button(IconKind::Stop, stopAndSave, false, s->canStop(), stop);
            break;
        case ClockState::waiting:
            //: Floating timer's button while the clock waits to start: tooltip and accessible
            //: name; keep it short
            buttons << button(IconKind::Close, tr("Stop"), false, s->canStop(), stop);
            break;
        case ClockState::unknown:
            //: Floating timer's button: tooltip and accessible name; keep it short. Asks
            //: Timebutler for the clock's state again
            buttons << button(IconKind::Restore, tr("Retry"), false, true,
                              QStringLiteral("refresh"));
            break;
        }
    }

    //: Floating timer's tooltip
    const QString toolTip = error ? *error : tr("Drag to move · right-click for options");

    // All values are taken before any signal goes out, so a view reading one
    // property on another's change sees the whole new state.
    const bool bigTimeColourMoved = take(m_bigTimeColour, bigTimeColour);
    const bool dotColourMoved = take(m_dotColour, dotColour);
    const bool dotIsRingMoved = take(m_dotIsRing, dotIsRing);
    const bool secondaryColourMoved = take(m_secondaryColour, secondaryColour);
    const bool controlsMoved = take(m_controls, controls);
    const bool buttonsMoved = take(m_buttons, buttons);
    const bool toolTipMoved = take(m_toolTip, toolTip);

    takeTimes(r);
    if (bigTimeColourMoved)
        emit bigTimeColourChanged();
    if (dotColourMoved)
        emit dotColourChanged();
    if (dotIsRingMoved)
        emit dotIsRingChanged();
    if (secondaryColourMoved)
        emit secondaryColourChanged();
    if (controlsMoved)
        emit controlsChanged();
    if (buttonsMoved)
        emit buttonsChanged();
    if (toolTipMoved)
        emit toolTipChanged();
}
