// The clock commands and the flows that need the user's answer: stop, discard and
// "Forgot to clock in".
#include "app/AppController.h"
#include "clock/ListsCache.h"
#include "clock/Prefs.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/Decimal.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <cmath>

namespace {

// Outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString terminalTitle() {
    return AppController::tr("Can’t start *here*");
}
QString terminalText() {
    return AppController::tr("Your company only allows starting the clock at the time terminal.");
}

// Beside the kept presses; none when presses aren't kept.
std::optional<ListsCache> listsCache(const ClockStore& store) {
    if (store.pendingPath().isEmpty())
        return std::nullopt;
    // Lives in the same directory as the kept presses, whatever that file is called.
    return ListsCache(QFileInfo(store.pendingPath()).dir().filePath(QStringLiteral("lists.json")));
}

// `waiting` and `unknown` are neither idle nor in a session, so a caller that tests only for idle
// has not covered them.
bool inSession(ClockState state) {
    return state == ClockState::running || state == ClockState::paused;
}

// A list that was never fetched and one with no entries both count as having nothing to pick.
bool hasEntries(const auto& list) {
    return list && !list->isEmpty();
}

// Empty both when there is no id and when `parseDecimal` gives nothing; callers cannot tell the
// two apart.
std::optional<qint64> idOf(const std::optional<FlexID>& id) {
    return id ? parseDecimal(id->value()) : std::nullopt;
}

} // namespace

void AppController::start() {
    m_store->start();
}

void AppController::pause() {
    m_store->pause();
}

void AppController::resume() {
    m_store->resume();
}

void AppController::toggleClock() {
    switch (m_store->state()) {
    case ClockState::idle:
        start();
        break;
    case ClockState::running:
        pause();
        break;
    case ClockState::paused:
        resume();
        break;
    // Neither state tells which of the three commands would fit, so the press does nothing.
    case ClockState::waiting:
    case ClockState::unknown:
        break;
    }
}

// The flag is taken here, before the coroutine starts, and `stopTask` gives it back. The returned
// task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
void AppController::stop() {
    if (beginClockFlow())
        stopTask();
}

void AppController::backdate() {
    if (beginClockFlow())
        backdateTask(std::nullopt);
}

void AppController::backdateFrom(const QDateTime& suggested, const QString& activationToken) {
    // Set before the flow is claimed, so the token is in place both when an open dialog is raised
    // and when a new one is shown.
    m_dialogs->setActivationToken(activationToken);
    if (beginClockFlow())
        backdateTask(suggested);
}

void AppController::discardSession() {
    // With a flow already open the check is skipped, so that `beginClockFlow` can raise the open
    // dialog even if there is nothing to cancel.
    if (!m_inClockFlow && !m_store->canCancel())
        return;
    if (beginClockFlow())
        discardTask();
}

QList<AppController::DesktopAction> AppController::desktopActions() {
    // Translated at each call: `tiklo --help` may read them before any catalogue is in.
    struct Entry {
        const char* name;
        const char* description;
    };
    // `QT_TRANSLATE_NOOP` only marks the text for extraction; the lookup happens in the loop
    // below. The names must match those `activateAction` handles: a name added here alone would be
    // listed, but running it would return false.
    static constexpr Entry entries[]{
        {"toggle",
         QT_TRANSLATE_NOOP("AppController", "Start, pause or resume the clock, by its state")},
        {"start", QT_TRANSLATE_NOOP("AppController", "Start the clock")},
        {"pause", QT_TRANSLATE_NOOP("AppController", "Pause the clock for a break")},
        {"resume", QT_TRANSLATE_NOOP("AppController", "Resume the clock after a break")},
        {"stop", QT_TRANSLATE_NOOP("AppController", "Stop the clock and save the session")},
        {"discard", QT_TRANSLATE_NOOP("AppController", "Discard the running session (asks first)")},
        {"backdate",
         QT_TRANSLATE_NOOP("AppController", "Forgot to clock in: record an earlier start")},
        {"toggle-floating", QT_TRANSLATE_NOOP("AppController", "Show or hide the floating timer")},
    };
    QList<DesktopAction> actions;
    for (const Entry& e : entries)
        actions.append({QString::fromLatin1(e.name),
                        QCoreApplication::translate("AppController", e.description)});
    return actions;
}

// Taken from the same table, so the names `AppDelegate::claimInstance` hands to `AppInstance`
// cannot drift from the described actions.
QStringList AppController::actionNames() {
    QStringList names;
    for (const DesktopAction& action : desktopActions())
        names << action.name;
    return names;
}

// True means the name is known, not that anything happened: "stop" during another clock flow only
// raises the open dialog and still returns true.
bool AppController::activateAction(const QString& name) {
    // The same members the menus call, so the same dialogs open and the same guards
    // (busy, one clock flow at a time) hold.
    static const QHash<QString, void (AppController::*)()> commands{
        {QStringLiteral("toggle"), &AppController::toggleClock},
        {QStringLiteral("start"), &AppController::start},
        {QStringLiteral("pause"), &AppController::pause},
        {QStringLiteral("resume"), &AppController::resume},
        {QStringLiteral("stop"), &AppController::stop},
        {QStringLiteral("discard"), &AppController::discardSession},
        {QStringLiteral("backdate"), &AppController::backdate},
    };
    if (const auto it = commands.constFind(name); it != commands.constEnd()) {
        (this->**it)();
        return true;
    }
    if (name == QLatin1String("toggle-floating")) {
        // As the tray's "Floating timer" item: the panel follows the option.
        m_defaults.setValue(Prefs::showFloating, !m_defaults.boolValue(Prefs::showFloating));
        return true;
    }
    return false;
}

void AppController::reopen(const QString& activationToken) {
    // Started again while running: the settings window is what there is to show.
    openSettings(activationToken);
}

// Whoever gets true must see to it that `setInClockFlow(false)` runs at the end. A path that
// skipped it would leave later stop, discard and backdate calls raising a dialog that is no longer
// there.
bool AppController::beginClockFlow() {
    if (m_inClockFlow) {
        m_dialogs->raiseOpen();
        return false;
    }
    setInClockFlow(true);
    return true;
}

void AppController::setInClockFlow(bool on) {
    if (m_inClockFlow == on)
        return;
    // Changed before the signal, so a slot that reads the flag sees the new value.
    m_inClockFlow = on;
    emit inClockFlowChanged();
}

bool AppController::canBackdate() const {
    const ClockState state = m_store->state();
    // An entry before a start the service hasn't seen yet has nothing to go before.
    return m_store->hasToken() && !m_store->isBusy() && !m_store->hasPending() &&
           (state == ClockState::idle || inSession(state));
}

// `m_canBackdate` is the last value announced and serves only to emit on a real change;
// `runBackdateFlow` asks `canBackdate` afresh.
void AppController::updateCanBackdate() {
    const bool can = canBackdate();
    if (m_canBackdate == can)
        return;
    m_canBackdate = can;
    emit canBackdateChanged();
}

// Wraps the flow so that its many early returns still end in one place that frees the flag. The
// `QPointer` is needed because the controller may be destroyed while the flow is suspended.
QCoro::Task<> AppController::stopTask() {
    QPointer self(this);
    co_await runStopFlow();
    if (self)
        setInClockFlow(false);
}

// The suggestion is taken by value: a reference could dangle once the caller returns at the first
// suspension.
QCoro::Task<> AppController::backdateTask(std::optional<QDateTime> suggested) {
    QPointer self(this);
    co_await runBackdateFlow(std::move(suggested));
    if (self)
        setInClockFlow(false);
}

QCoro::Task<> AppController::discardTask() {
    QPointer self(this);
    const bool discard =
        co_await StopDialog::confirmDiscard(*m_dialogs, m_store->sessionWorkSeconds());
    if (!self)
        co_return;
    if (discard)
        co_await m_store->cancel();
    if (self)
        setInClockFlow(false);
}

// Asks for projects, then categories. A failed lookup leaves its list empty instead of ending the
// flow. `unreachable` is set if either call could not reach the service, and it stays set when the
// cache fills the gaps, so callers can still tell that they are offline.
QCoro::Task<AppController::EntryLists> AppController::lookUpLists() {
    QPointer self(this);
    EntryLists lists;
    Result<ProjectList> projects = co_await m_store->client().projects();
    if (projects)
        lists.projects = std::move(projects).value();
    else
        lists.unreachable = projects.error().isUnreachable();
    if (!self)
        co_return lists;
    Result<CategoryList> categories = co_await m_store->client().categories();
    if (categories)
        lists.categories = std::move(categories).value();
    else
        lists.unreachable = lists.unreachable || categories.error().isUnreachable();
    if (!self)
        co_return lists;
    std::optional<ListsCache> cache = listsCache(*m_store);
    if (!cache)
        co_return lists;
    // An error from a service that did answer also comes this way: the cached lists are not used
    // then, and a list may still be empty.
    if (!lists.unreachable) {
        cache->save(lists.projects, lists.categories);
    } else {
        // Only gaps are filled. If projects arrived and categories did not, the fresh projects
        // stay and the categories come from the cache.
        ListsCache::Lists cached = cache->load();
        if (!lists.projects)
            lists.projects = std::move(cached.projects);
        if (!lists.categories)
            lists.categories = std::move(cached.categories);
    }
    co_return lists;
}

QCoro::Task<> AppController::runStopFlow() {
    if (!m_store->canStop())
        co_return;
    // Kept for later, a stop counts from here, not from when the form was answered.
    const StopPress press{m_store->timeSource().now(), false};
    QPointer self(this);
    // A waiting clock just ends: nothing to ask about.
    if (m_store->state() == ClockState::waiting) {
        co_await m_store->stop(StopRequest());
        co_return;
    }
    const auto [projects, categories, unreachable] = co_await lookUpLists();
    if (!self)
        co_return;
    // True only when the cache had nothing either; offline with cached projects is not "no lists".
    const bool noLists = unreachable && !projects && !categories;
    // Only where presses are kept does the form promise to save later.
    const bool keeps = !m_store->pendingPath().isEmpty();

    // A mandatory flag counts only if there is something to pick: with `isProjectMandatory` set
    // and an empty project list, the form is not forced open.
    const bool mandatory = (projects && hasEntries(projects->projects) &&
                            projects->isProjectMandatory.value_or(false)) ||
                           (categories && hasEntries(categories->categories) &&
                            categories->isCategoryMandatory.value_or(false));

    StopRequest request;
    // A mandatory choice opens the form even when the user has turned the confirmation off.
    if (m_defaults.boolValue(Prefs::confirmStop) || mandatory) {
        // Named first: GCC 12 destroys a conditional's temporary twice when it is a
        // coroutine's argument.
        const QString aside = keeps && unreachable ? StopDialog::offlineAside(noLists) : QString();
        std::optional<StopRequest> answer = co_await StopDialog::run(
            *m_dialogs, m_store->sessionWorkSeconds(), projects, categories, aside);
        // A dismissed form sends nothing, so the clock goes on as it was.
        if (!self || !answer)
            co_return;
        request = std::move(*answer);
    } else {
        // Without the form the service's defaults stand in for the answers; a missing default
        // leaves the field empty.
        request.projectId = projects ? idOf(projects->defaultProjectId) : std::nullopt;
        request.categoryId = categories ? idOf(categories->defaultCategoryId) : std::nullopt;
    }
    // The press is rebuilt because `noLists` is known only after the lookup, while its time stays
    // that of the press.
    co_await submitStop(std::move(request), StopPress{press.at, noLists}, 0);
}

// Makes the same choice between form and defaults as `runStopFlow`, but returns the details
// instead of sending them, and shows the caller's worked time rather than the store's. An empty
// result means the form was dismissed or the controller is gone.
QCoro::Task<std::optional<StopRequest>> AppController::askStopDetails(qint64 workedSeconds) {
    QPointer self(this);
    const auto [projects, categories, unreachable] = co_await lookUpLists();
    if (!self)
        co_return std::nullopt;
    const bool mandatory = (projects && hasEntries(projects->projects) &&
                            projects->isProjectMandatory.value_or(false)) ||
                           (categories && hasEntries(categories->categories) &&
                            categories->isCategoryMandatory.value_or(false));
    if (m_defaults.boolValue(Prefs::confirmStop) || mandatory)
        co_return co_await StopDialog::run(*m_dialogs, workedSeconds, projects, categories);
    StopRequest request;
    request.projectId = projects ? idOf(projects->defaultProjectId) : std::nullopt;
    request.categoryId = categories ? idOf(categories->defaultCategoryId) : std::nullopt;
    co_return request;
}

// Sends the stop and calls itself again while the service wants a break question answered.
// Attempts 0 and 1 may ask and attempt 2 only sends, so there are at most two questions and three
// sends.
QCoro::Task<> AppController::submitStop(StopRequest request, StopPress press, int attempt) {
    QPointer self(this);
    const std::optional<StopResult> result = co_await m_store->stop(request, press);
    if (!self || !result || result->kind != StopResult::Kind::confirmationRequired)
        co_return;
    // Two answers are enough; after that the clock stays as the service left it.
    if (attempt > 1)
        co_return;
    const std::optional<QString> answer =
        co_await StopDialog::breakRegulation(*m_dialogs, result->regulation);
    if (!self || !answer)
        co_return;
    // Written into the same request, so project, category and remarks go along again unchanged.
    request.breakRegulation = *answer;
    co_await submitStop(std::move(request), press, attempt + 1);
}

// Gives the start of the entry last added before this session, as stored at the end of
// `runBackdateFlow`. The stored session must match `startTimestamp`, otherwise an anchor from an
// earlier session would be used.
std::optional<QDateTime> AppController::backdateAnchor(qint64 startTimestamp) const {
    const std::optional<qint64> session = m_defaults.numberObject(Prefs::backdateSession);
    if (!session || *session != startTimestamp)
        return std::nullopt;
    const double start = m_defaults.doubleValue(Prefs::backdateStart);
    // Put as a negation so that NaN is turned away as well as zero and negative values.
    if (!(start > 0))
        return std::nullopt;
    // Stored in seconds, unlike the session's timestamp in milliseconds: 1000.25 becomes 1000250.
    // Rounding keeps a floating-point error from costing a millisecond.
    return QDateTime::fromMSecsSinceEpoch(std::llround(start * 1000.0), Qt::UTC);
}

QCoro::Task<> AppController::runBackdateFlow(std::optional<QDateTime> suggested) {
    if (!canBackdate())
        co_return;
    QPointer self(this);
    // Decide on the service's latest word.
    co_await m_store->refresh();
    if (!self)
        co_return;

    // Fixed here for the rest of the flow: the form, the start and the end of the entry all follow
    // from this answer, even if the clock changes while the form is open.
    const bool idle = m_store->state() == ClockState::idle;
    QDateTime end = m_store->timeSource().now();
    if (idle) {
        if (!m_store->canStart()) {
            co_await BackdateDialog::info(*m_dialogs, terminalTitle(), terminalText());
            co_return;
        }
    } else {
        // The refresh may have moved the clock to `waiting` or `unknown` since the first check.
        if (!inSession(m_store->state()))
            co_return;
        // A second entry must end where the first one began. With the clock started at 9:00 and an
        // entry already added from 8:30, the next one ends at 8:30; without such an entry it ends
        // at 9:00.
        if (const auto& status = m_store->status(); status && status->startTimestamp) {
            if (auto anchor = backdateAnchor(*status->startTimestamp))
                end = *anchor;
            else if (auto started = m_store->startedAt())
                end = *started;
        }
    }

    const auto [projects, categories, unreachable] = co_await lookUpLists();
    if (!self)
        co_return;

    const std::optional<BackdateDialog::Choice> choice =
        co_await BackdateDialog::run(*m_dialogs, end, !idle, projects, categories, suggested);
    if (!self || !choice)
        co_return;

    // The clock starts before the entry is added, so that the entry can end at the real start. If
    // the start fails, no entry is made.
    if (idle) {
        co_await m_store->start();
        if (!self)
            co_return;
        const ClockState after = m_store->state();
        if (after == ClockState::idle || after == ClockState::unknown)
            co_return;
        const std::optional<QDateTime> started = m_store->startedAt();
        if (!started)
            co_return;
        // Filled in before midnight, started after it: the entry would span two days.
        if (choice->start.toLocalTime().date() != started->toLocalTime().date())
            co_return;
        // Replaces the time taken before the form: opened at 9:00 and answered at 9:02 for 8:30,
        // the entry runs to the start at about 9:02, with no gap.
        end = *started;
    }
    // Also refuses an entry of zero length.
    if (!(choice->start < end))
        co_return;
    const bool added = co_await m_store->addEntry(choice->start, end, choice->projectId,
                                                  choice->categoryId, choice->remarks);
    if (!self || !added)
        co_return;
    // Read again, since the session may have begun only in this flow. The two values belong
    // together: `backdateAnchor` uses the start only for the session stored with it. They are
    // written only after the entry was added, so a failed one leaves the earlier anchor in place.
    if (const auto& status = m_store->status(); status && status->startTimestamp) {
        m_defaults.setValue(Prefs::backdateSession, QVariant::fromValue(*status->startTimestamp));
        m_defaults.setValue(Prefs::backdateStart,
                            double(choice->start.toMSecsSinceEpoch()) / 1000.0);
    }
}
