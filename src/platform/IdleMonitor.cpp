/*
 * Merges idle time, screen locks and sleep into single away periods. The constructor wires up a
 * lock watcher and a sleep watcher, then picks an idle-time source; their signals set or clear a
 * reason in Private first and then call begin(), over() or end(). That order matters, because
 * over() and end() look at the reasons left to decide whether the period may close.
 */
#include "platform/IdleMonitor.h"

#include "platform/IdleGnome.h"
#include "platform/IdleScreenLock.h"
#include "platform/IdleScreenSaver.h"
#include "platform/IdleSource.h"
#include "platform/IdleWayland.h"
#include "platform/IdleX11.h"
#include "platform/SleepMonitor.h"
#include "platform/TimeSource.h"

#include <utility>

struct IdleMonitor::Private {
    Private(IdleMonitor* monitor, TimeSource& clock) : q(monitor), time(clock) {}

    IdleMonitor* q;
    TimeSource& time;
    std::unique_ptr<IdleSource> source;
    // Kept here as well as in the source, since the screen saver source can arrive after the
    // threshold was set; use() hands it over.
    std::chrono::milliseconds threshold{0};

    // The reasons of the away period going on, each with its start.
    QDateTime idleSince;
    QDateTime lockedSince;
    QDateTime asleepSince;
    bool awaitingInput = false; // after an unlock or a wake
    QDateTime lastEnd;          // when the last lock or sleep ended

    // Valid exactly while a period is open. It outlives the reason that set it: idle since 10:00,
    // locked at 10:05, input at 10:06 clears the idle reason, yet the start stays 10:00.
    QDateTime awaySince;

    bool anyReason() const {
        return idleSince.isValid() || lockedSince.isValid() || asleepSince.isValid() ||
               awaitingInput;
    }

    void use(std::unique_ptr<IdleSource> s) {
        source = std::move(s);
        QObject::connect(source.get(), &IdleSource::idle, q, [this](const QDateTime& since) {
            idleSince = since;
            begin(since);
        });
        // Both reasons are cleared before end(), which would otherwise still find them and keep
        // the period open. Input that ends neither is ignored.
        QObject::connect(source.get(), &IdleSource::active, q, [this](const QDateTime& at) {
            const bool ended = idleSince.isValid() || awaitingInput;
            idleSince = {};
            awaitingInput = false;
            if (ended)
                end(at);
        });
        source->setThreshold(threshold);
        if (awaitingInput)
            source->watchActivity();
    }

    // A later reason can only move the start back, without a second signal: locked at 10:10 gives
    // away(10:10), and an idle report dated 10:05 then changes awaySince to 10:05.
    void begin(const QDateTime& since) {
        if (awaySince.isValid()) {
            awaySince = std::min(awaySince, since);
            return;
        }
        awaySince = since;
        emit q->away(since);
    }

    // A lock or a sleep is over.
    void over(const QDateTime& at) {
        // Noted even if another reason keeps the period open, since end() needs it whenever the
        // period closes.
        lastEnd = at;
        if (anyReason())
            return;
        if (source) {
            awaitingInput = true;
            source->watchActivity();
            return;
        }
        end(at);
    }

    void end(const QDateTime& at) {
        if (anyReason() || !awaySince.isValid())
            return;
        // The state is cleared before the signal, so a slot that asks isAway() gets false.
        const QDateTime since = awaySince;
        awaySince = {};
        const QDateTime ended = std::exchange(lastEnd, QDateTime());
        // Input reported after an unlock may have been the unlocking itself.
        QDateTime back = at;
        // An unlock at 12:00:05 with input dated 12:00:03 gives 12:00:05.
        if (ended.isValid())
            back = std::max(back, ended);
        // The end never comes before the start, even if the clock was set back meanwhile.
        emit q->back(since, std::max(back, since));
    }
};

IdleMonitor::IdleMonitor(TimeSource& time, const QDBusConnection& session,
                         const QDBusConnection& system, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, time)) {
    auto* lock = new IdleScreenLock(time, session, system, this);
    connect(lock, &IdleScreenLock::locked, this, [this](const QDateTime& since) {
        d->lockedSince = since;
        d->begin(since);
    });
    connect(lock, &IdleScreenLock::unlocked, this, [this](const QDateTime& at) {
        // Without a lock seen before, an unlock must not start a wait for input.
        if (!d->lockedSince.isValid())
            return;
        d->lockedSince = {};
        d->over(at);
    });
    auto* sleep = new SleepMonitor(system, this);
    connect(sleep, &SleepMonitor::sleeping, this, [this] {
        d->asleepSince = d->time.now();
        d->begin(d->asleepSince);
    });
    connect(sleep, &SleepMonitor::woke, this, [this] {
        if (!d->asleepSince.isValid())
            return;
        d->asleepSince = {};
        d->over(d->time.now());
    });

    if (IdleGnome::isOffered(session)) {
        d->use(std::make_unique<IdleGnome>(time, session));
    } else if (auto wayland = IdleWayland::create(time)) {
        d->use(std::move(wayland));
    } else if (auto x11 = IdleX11::create(time)) {
        d->use(std::move(x11));
    } else {
        IdleScreenSaver::probe(time, session, this,
                               [this](std::unique_ptr<IdleScreenSaver> screenSaver) {
                                   // Locks and sleep still count without an idle-time source.
                                   if (!screenSaver)
                                       return;
                                   d->use(std::move(screenSaver));
                                   emit availableChanged();
                               });
    }
}

IdleMonitor::~IdleMonitor() = default;

void IdleMonitor::setThreshold(std::chrono::minutes threshold) {
    setThresholdForTests(threshold);
}

void IdleMonitor::setThresholdForTests(std::chrono::milliseconds threshold) {
    // A negative threshold becomes zero, which turns idle watching off.
    threshold = std::max(threshold, std::chrono::milliseconds::zero());
    if (threshold == d->threshold)
        return;
    d->threshold = threshold;
    if (d->source)
        d->source->setThreshold(threshold);
}

std::chrono::minutes IdleMonitor::threshold() const {
    // 90,000 ms reads as 1 minute, 59,999 ms as 0.
    return std::chrono::floor<std::chrono::minutes>(d->threshold);
}

bool IdleMonitor::isAvailable() const {
    return d->source != nullptr;
}

QString IdleMonitor::source() const {
    return d->source ? d->source->name() : QString();
}

bool IdleMonitor::isAway() const {
    return d->awaySince.isValid();
}

QDateTime IdleMonitor::awaySince() const {
    return d->awaySince;
}
