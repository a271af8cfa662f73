/*
 * Keeps a table of named presets, each a function that calls setters on a TimebutlerSim. all()
 * copies out the names and descriptions, and apply() looks a name up and runs its function. The
 * functions are handed the current time and count back from it, so a preset gives the same
 * durations whenever it is applied. Nothing is reset between two presets, which is what lets them
 * be combined.
 */
#include "Scenarios.h"

#include "TimebutlerSim.h"

#include <QJsonArray>
#include <functional>

namespace {

// In milliseconds, the unit of the points in time. Break totals are given in seconds, hence 15 *
// 60 beside 395 * Minute.
constexpr qint64 Minute = 60 * 1000;

struct Entry {
    const char* name;
    const char* description;
    std::function<void(TimebutlerSim&, qint64)> apply;
};

// Takes the list by value, so the caller's object stays as it is and the changed copy is returned.
QJsonObject mandatory(QJsonObject list, const char* flag) {
    list.insert(QLatin1String(flag), true);
    return list;
}

const QList<Entry>& entries() {
    static const QList<Entry> list = {
        {"idle", "the clock is idle (the default)",
         [](TimebutlerSim& sim, qint64) { sim.setIdle(); }},
        {"running", "running for 2 h 10 min with a 15 min break behind it",
         [](TimebutlerSim& sim, qint64 now) { sim.setRunning(now - 130 * Minute, 15 * 60); }},
        {"paused", "on a 10 min break after 3 h; the break total counts the ongoing break",
         [](TimebutlerSim& sim, qint64 now) {
             // Started 200 minutes ago and on a break for the last 10. The total of 20 minutes is
             // that break plus 10 earlier ones, which leaves 180 minutes of work, the 3 hours of
             // the description.
             sim.setPaused(now - 200 * Minute, now - 10 * Minute, 20 * 60);
         }},
        {"paused-excluding-ongoing", "as paused, but the break total leaves the ongoing break out",
         [](TimebutlerSim& sim, qint64 now) {
             // The same times as in "paused", so the flag below is the only difference between the
             // two.
             sim.setPaused(now - 200 * Minute, now - 10 * Minute, 20 * 60);
             sim.setBreaksIncludeOngoing(false);
         }},
        {"waiting", "the service reports the waiting state",
         [](TimebutlerSim& sim, qint64) { sim.setWaiting(90); }},
        {"overtime", "running for 9 h 30 min",
         [](TimebutlerSim& sim, qint64 now) { sim.setRunning(now - 600 * Minute, 30 * 60); }},
        {"break-regulation",
         "running for 6 h 20 min; stopping asks once about the break regulation",
         [](TimebutlerSim& sim, qint64 now) {
             // 395 minutes less a break of 15 are 380 minutes, or 6 h 20 min. The two variants
             // below use the same figures and differ only in how stopping is answered.
             sim.setRunning(now - 395 * Minute, 15 * 60);
             sim.setBreakRegulation(TimebutlerSim::BreakRegulation::AskOnce);
         }},
        {"break-regulation-repeated", "as break-regulation, but stopping asks on every attempt",
         [](TimebutlerSim& sim, qint64 now) {
             sim.setRunning(now - 395 * Minute, 15 * 60);
             sim.setBreakRegulation(TimebutlerSim::BreakRegulation::AskAlways);
         }},
        {"break-regulation-obligatory", "as break-regulation, with an obligatory correction",
         [](TimebutlerSim& sim, qint64 now) {
             sim.setRunning(now - 395 * Minute, 15 * 60);
             // Starts from the default details and changes a single field, so the rest stays the
             // same as the default.
             QJsonObject info = SimService::defaultBreakRegulationInfo();
             info.insert("obligatory", true);
             sim.setBreakRegulation(TimebutlerSim::BreakRegulation::AskOnce, info);
         }},
        {"discard", "stopping throws the session away (answers 204)",
         [](TimebutlerSim& sim, qint64) { sim.setStopDiscards(true); }},
        {"terminal-only", "starting, pausing, resuming and stopping only at the time terminal",
         [](TimebutlerSim& sim, qint64) {
             sim.setStartOnlyOnTerminal(true);
             sim.setPauseOnlyOnTerminal(true);
             sim.setStopOnlyOnTerminal(true);
         }},
        {"projects-mandatory", "stopping requires a project and a category",
         [](TimebutlerSim& sim, qint64) {
             // Both lists keep their default content and gain only the flag.
             sim.setProjects(mandatory(SimService::defaultProjects(), "isProjectMandatory"));
             sim.setCategories(mandatory(SimService::defaultCategories(), "isCategoryMandatory"));
         }},
        {"no-projects", "the project and category lists are empty",
         [](TimebutlerSim& sim, qint64) {
             // The key stays and holds an empty array, so a list is present but has nothing in it.
             sim.setProjects({{"projects", QJsonArray()}});
             sim.setCategories({{"categories", QJsonArray()}});
         }},
        {"slow", "every answer arrives after 3 seconds",
         [](TimebutlerSim& sim, qint64) { sim.setResponseDelay(3000); }},
    };
    return list;
}

} // namespace

namespace Scenarios {

QList<Scenario> all() {
    QList<Scenario> out;
    for (const Entry& entry : entries())
        out.append({QString::fromLatin1(entry.name), QString::fromUtf8(entry.description)});
    return out;
}

bool apply(const QString& name, TimebutlerSim& sim, qint64 nowMs) {
    for (const Entry& entry : entries()) {
        // The match is exact and case-sensitive. Names in the table are unique, so the first hit
        // is the only one.
        if (name == QLatin1String(entry.name)) {
            entry.apply(sim, nowMs);
            return true;
        }
    }
    return false;
}

} // namespace Scenarios
