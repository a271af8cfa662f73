#include "floating/FloatingTimerModel.h"

#include "clock/Fmt.h"
#include "design/Wemba.h"

namespace {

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

FloatingTimerModel::FloatingTimerModel(QObject* parent) : QObject(parent) {
    update();
}

void FloatingTimerModel::setStore(ClockStore* store) {
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        // Everything the card shows comes through one of these.
        for (auto signal :
             {&ClockStore::statusChanged, &ClockStore::stateChanged, &ClockStore::nowChanged,
              &ClockStore::hasTokenChanged, &ClockStore::isBusyChanged,
              &ClockStore::errorMessageChanged, &ClockStore::noticeChanged,
              &ClockStore::noticeIsErrorChanged, &ClockStore::todayWorkedMinutesChanged,
              &ClockStore::timesChanged, &ClockStore::permissionsChanged})
            connect(store, signal, this, &FloatingTimerModel::update);
        // A store that goes away leaves the card as it looks without one.
        connect(store, &QObject::destroyed, this, [this] {
            m_store = nullptr;
            emit storeChanged();
            update();
        });
    }
    emit storeChanged();
    update();
}

void FloatingTimerModel::update() {
    const ClockStore* s = m_store;
    // Without a store the card looks as it does before a token is set.
    const bool token = s && s->hasToken();
    const ClockState state = token ? s->state() : ClockState::unknown;
    const std::optional<QString> error = s ? s->errorMessage() : std::nullopt;
    const std::optional<QString> notice = s ? s->notice() : std::nullopt;
    // The store keeps the flag after the notice is gone; it only counts with one.
    const bool noticeIsError = notice && s->noticeIsError();

    const QString mute = QStringLiteral("wmMute");
    const QString ink = QStringLiteral("wmInk");

    QString bigTime;
    QString bigTimeColour = mute;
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
            bigTimeColour = ink;
            break;
        case ClockState::waiting:
            bigTime = QStringLiteral("Starting…");
            bigTimeColour = ink;
            break;
        case ClockState::unknown:
            bigTime = QStringLiteral("–:––");
            break;
        }
    }

    std::optional<qint64> overtime;
    if (token && !notice && !error && state == ClockState::running)
        overtime = s->overtimeSeconds();
    const bool showsPill = overtime.has_value();
    const QString pillText =
        overtime ? QStringLiteral("Overtime +") + Fmt::hm(*overtime) : QString();

    QString dotColour = QStringLiteral("wmLine2");
    bool dotIsRing = true;
    if (error || noticeIsError) {
        dotColour = QStringLiteral("wmDanger");
        dotIsRing = false;
    } else if (token && (state == ClockState::running || state == ClockState::waiting)) {
        dotColour = QStringLiteral("wmStylo");
        dotIsRing = false;
    } else if (token && state == ClockState::paused) {
        dotColour = QStringLiteral("wmApfelDD");
        dotIsRing = false;
    }

    QString secondaryText;
    if (notice) {
        secondaryText = *notice;
    } else if (error) {
        secondaryText = *error;
    } else if (!token) {
        secondaryText = QStringLiteral("Add your Timebutler token");
    } else {
        switch (state) {
        case ClockState::running:
            if (const auto start = s->workStart())
                secondaryText = QStringLiteral("Working since ") + Fmt::clockTime(*start);
            else
                secondaryText = QStringLiteral("Working");
            break;
        case ClockState::paused:
            secondaryText = QStringLiteral("Break · ") + Fmt::hms(s->breakSeconds());
            break;
        case ClockState::waiting:
            secondaryText = QStringLiteral("Waiting period");
            break;
        case ClockState::unknown:
            secondaryText = QStringLiteral("Connecting…");
            break;
        case ClockState::idle:
            secondaryText = s->todayWorkedMinutes() ? QStringLiteral("Clocked out · saved today")
                                                    : QStringLiteral("Clocked out");
            break;
        }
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
        const QString stopAndSave = QStringLiteral("Stop and save");
        const QString stop = QStringLiteral("stop");
        switch (state) {
        case ClockState::idle:
            buttons << button(IconKind::Play, QStringLiteral("Start"), true, s->canStart(),
                              QStringLiteral("start"));
            break;
        case ClockState::running:
            buttons << button(IconKind::Pause, QStringLiteral("Pause"), true, s->canPause(),
                              QStringLiteral("pause"))
                    << button(IconKind::Stop, stopAndSave, false, s->canStop(), stop);
            break;
        case ClockState::paused:
            buttons << button(IconKind::Play, QStringLiteral("Resume"), true, s->canResume(),
                              QStringLiteral("resume"))
                    << button(IconKind::Stop, stopAndSave, false, s->canStop(), stop);
            break;
        case ClockState::waiting:
            buttons << button(IconKind::Close, QStringLiteral("Stop"), false, s->canStop(), stop);
            break;
        case ClockState::unknown:
            buttons << button(IconKind::Restore, QStringLiteral("Retry"), false, true,
                              QStringLiteral("refresh"));
            break;
        }
    }

    const QString toolTip =
        error ? *error : QStringLiteral("Drag to move · right-click for options");

    // Each group is told apart, so a tick that only moves the big time redraws only that.
    bool bigTimeMoved = take(m_bigTime, bigTime);
    bigTimeMoved |= take(m_bigTimeColour, bigTimeColour);
    bool pillMoved = take(m_showsPill, showsPill);
    pillMoved |= take(m_pillText, pillText);
    bool dotMoved = take(m_dotColour, dotColour);
    dotMoved |= take(m_dotIsRing, dotIsRing);
    bool secondaryMoved = take(m_secondaryText, secondaryText);
    secondaryMoved |= take(m_secondaryColour, secondaryColour);
    bool controlsMoved = take(m_controls, controls);
    controlsMoved |= take(m_buttons, buttons);
    const bool toolTipMoved = take(m_toolTip, toolTip);

    if (bigTimeMoved)
        emit bigTimeChanged();
    if (pillMoved)
        emit pillChanged();
    if (dotMoved)
        emit dotChanged();
    if (secondaryMoved)
        emit secondaryChanged();
    if (controlsMoved)
        emit controlsChanged();
    if (toolTipMoved)
        emit toolTipChanged();
}
