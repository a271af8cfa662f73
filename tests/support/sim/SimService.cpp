/*
 * Turns one parsed request into one response, entirely in memory. handle() checks the base path,
 * then the token, then looks the path and method up in the route table and runs the matching
 * handler. Clock handlers pass the clock's refusal or success through clockAnswer(), while the two
 * saving handlers read their JSON through BodyFields and append to the saved entries. Both savers
 * finish their checks before they change anything, so a refused request leaves the clock, the id
 * counter and the entries as they were. The work summary adds the live clock to those entries
 * unless a fixed one is set.
 */
#include "SimService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

constexpr qint64 CommitmentMinutes = 8 * 60;

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SimHttpResponse badRequest(const QString& message) {
    return SimHttpResponse::message(400, message);
}

// Reads the fields of a JSON request body; the first problem is kept as `error`.
class BodyFields {
public:
    // With emptyIsObject a blank body counts as an object without fields, so optional reads simply
    // find nothing. Without it a blank body reaches the parser and becomes an error. After an
    // error m_object stays empty, and the later reads cannot replace the message.
    explicit BodyFields(const QByteArray& body, bool emptyIsObject) {
        if (body.trimmed().isEmpty() && emptyIsObject)
            return;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        // A top-level array parses without an error, so the object check is needed as well.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            m_error = QStringLiteral("The request body is not a JSON object");
        else
            m_object = document.object();
    }

    const QString& error() const { return m_error; }

    // A missing field and an explicit null are treated alike. A bad value also returns nothing, so
    // callers must look at error() before they take an empty result for an absent field.
    std::optional<qint64> integer(const QString& key, bool required = false) {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            if (required)
                setError(key + QStringLiteral(" is required"));
            return std::nullopt;
        }
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15) {
            setError(key + QStringLiteral(" must be a whole number"));
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }

    // An empty string counts as present and is returned as such; only a missing or null field
    // gives nothing without an error.
    std::optional<QString> text(const QString& key) {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            setError(key + QStringLiteral(" must be a text"));
            return std::nullopt;
        }
        return value.toString();
    }

    // Keeps the first message, so the order in which a handler reads its fields decides which
    // problem is reported.
    void setError(const QString& error) {
        if (m_error.isEmpty())
            m_error = error;
    }

private:
    QJsonObject m_object;
    QString m_error;
};

// A list marked mandatory that has at least one element requires a choice.
bool requiresChoice(const QJsonObject& list, const QString& itemsKey, const QString& flagKey) {
    // A missing flag reads as false and a missing list as empty. An empty list lifts the
    // requirement because there would be nothing to choose from.
    return list.value(flagKey).toBool() && !list.value(itemsKey).toArray().isEmpty();
}

// Parameters after the semicolon are ignored, so "application/json; charset=utf-8" matches.
// Splitting an empty value still gives one empty part, which keeps first() valid and yields false.
bool isJsonMediaType(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json";
}

} // namespace

// Paths are relative to BasePath and are compared exactly, including case. A path may be listed
// once for each method; handle() then collects the methods for its Allow header in table order.
const SimService::Route SimService::Routes[] = {
    {"GET", u"time-clock/status", &SimService::getStatus},
    {"GET", u"time-tracking/work-summary", &SimService::getWorkSummary},
    {"GET", u"user/profile", &SimService::getProfile},
    {"GET", u"projects", &SimService::getProjects},
    {"GET", u"categories", &SimService::getCategories},
    {"POST", u"time-clock/start", &SimService::postStart},
    {"POST", u"time-clock/pause", &SimService::postPause},
    {"POST", u"time-clock/resume", &SimService::postResume},
    {"POST", u"time-clock/cancel", &SimService::postCancel},
    {"POST", u"time-clock/stop", &SimService::postStop},
    {"POST", u"time-tracking/clock-entry", &SimService::postClockEntry},
};

// The token starts out empty, and authorized() refuses every request until setToken() has supplied
// one.
SimService::SimService()
    : m_projects(defaultProjects()), m_categories(defaultCategories()), m_profile(defaultProfile()),
      m_breakRegulationInfo(defaultBreakRegulationInfo()) {}

QJsonObject SimService::defaultProjects() {
    // Identifiers come both as strings and as numbers, as the service sends them.
    return {
        {"projects",
         QJsonArray{
             QJsonObject{{"id", "101"}, {"name", "Internal"}, {"isFavorite", true}},
             QJsonObject{{"id", 102}, {"name", "Customer Alpha"}},
             QJsonObject{{"id", "103"}, {"name", "Customer Beta"}, {"isFavorite", false}},
         }},
        {"defaultProjectId", "101"},
        {"isProjectMandatory", false},
    };
}

QJsonObject SimService::defaultCategories() {
    return {
        {"categories",
         QJsonArray{
             QJsonObject{{"id", 1}, {"name", "Development"}},
             QJsonObject{{"id", "2"}, {"name", "Meetings"}},
             QJsonObject{{"id", 3}, {"name", "Support"}},
         }},
        {"defaultCategoryId", 1},
        {"isCategoryMandatory", false},
    };
}

QJsonObject SimService::defaultProfile() {
    return {{"id", 4711}, {"name", "Alex Example"}, {"email", "alex@example.com"}};
}

// postStop() reads back only the two resulting values when a stop carries "apply"; the object as a
// whole goes to the client with the question. The numbers describe one fixed case, 390 - 15 = 375
// minutes of work and 15 + 15 = 30 of break, and are not worked out from the session.
QJsonObject SimService::defaultBreakRegulationInfo() {
    return {
        {"hasNoRemedy", false},
        {"obligatory", false},
        {"correctionWorkMinutes", -15},
        {"correctionBreakMinutes", 15},
        {"resultingWorkMinutes", 375},
        {"resultingBreakMinutes", 30},
        {"detailText", "More than 6 hours of work require a break of at least 30 minutes."},
    };
}

void SimService::setBreakRegulation(SimBreakRegulationMode mode, const QJsonObject& info) {
    m_breakRegulation = mode;
    m_breakRegulationInfo = info;
}

std::optional<QString> SimService::relativePath(const QString& fullPath) {
    // "/api/v2" has 7 characters, so a usable path needs at least 9: "/api/v2/" alone gives
    // nothing. The size test must come before at(7), and the slash test turns away neighbours such
    // as "/api/v2x/projects".
    if (!fullPath.startsWith(BasePath) || fullPath.size() <= BasePath.size() + 1 ||
        fullPath.at(BasePath.size()) != u'/')
        return std::nullopt;
    return fullPath.mid(BasePath.size() + 1);
}

// The order decides the status: a path outside the base gets 404 even without a token, while an
// unknown path below it gets 401 until the token is right.
SimHttpResponse SimService::handle(const SimHttpRequest& request) {
    const std::optional<QString> path = relativePath(request.path);
    if (!path)
        return SimHttpResponse::message(404, QStringLiteral("Not found"));
    if (!authorized(request))
        return SimHttpResponse::message(401, QStringLiteral("Invalid or missing access token"));

    // Holds the methods of entries whose path matched but whose method did not. If it is still
    // empty after the loop, the path is unknown and gets 404; otherwise the answer is 405, as for
    // POST on "time-clock/status", with "GET" in Allow.
    QByteArrayList allowed;
    for (const Route& route : Routes) {
        if (route.path != *path)
            continue;
        if (route.method == request.method) {
            // The media type matters only when there is a body, so a POST without one needs no
            // Content-Type.
            if (!request.body.isEmpty() && !isJsonMediaType(request.header("Content-Type")))
                return SimHttpResponse::message(415, QStringLiteral("Expected application/json"));
            return (this->*route.handler)(request);
        }
        allowed.append(route.method.toByteArray());
    }
    if (allowed.isEmpty())
        return SimHttpResponse::message(404, QStringLiteral("Not found"));
    SimHttpResponse response = SimHttpResponse::message(405, QStringLiteral("Method not allowed"));
    response.headers.append({"Allow", allowed.join(", ")});
    return response;
}

bool SimService::authorized(const SimHttpRequest& request) const {
    const QList<QByteArray> values = request.headerValues("Authorization");
    // Exactly one Authorization header is accepted; a repeated one is refused rather than choosing
    // between the values.
    if (m_token.isEmpty() || values.size() != 1)
        return false;
    const QByteArray& value = values.first();
    const QByteArrayView scheme = "Bearer ";
    // The length test comes first because first() and sliced() require the view to be long enough.
    // The scheme ignores case, but the token must match byte for byte.
    return value.size() > scheme.size() &&
           QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0 &&
           QByteArrayView(value).sliced(scheme.size()) == m_token.toUtf8();
}

// No refusal means success. The callers' clock operation has already run as the argument, so the
// status sent back shows the state after it.
SimHttpResponse SimService::clockAnswer(const std::optional<SimRefusal>& refusal) const {
    if (refusal)
        return SimHttpResponse::message(refusal->status, refusal->message);
    return SimHttpResponse::json(200, compact(m_clock.status()));
}

// Tests only whether an id was given, not whether it occurs in the list. When both are missing,
// the project is reported first.
std::optional<SimRefusal>
SimService::checkMandatory(const std::optional<qint64>& projectId,
                           const std::optional<qint64>& categoryId) const {
    if (!projectId && requiresChoice(m_projects, "projects", "isProjectMandatory"))
        return SimRefusal{400, QStringLiteral("A project is required")};
    if (!categoryId && requiresChoice(m_categories, "categories", "isCategoryMandatory"))
        return SimRefusal{400, QStringLiteral("A category is required")};
    return std::nullopt;
}

// Ids made by nextId() are plain decimal digits, so the conversion to a number succeeds.
QJsonValue SimService::idJson(const QString& id) const {
    return m_idsAsStrings ? QJsonValue(id) : QJsonValue(id.toLongLong());
}

// Increments first, so the first id is "1001". Clearing the saved entries does not reset the
// counter, and ids are not reused.
QString SimService::nextId() {
    return QString::number(++m_lastId);
}

QJsonObject SimService::workSummary() const {
    if (m_workSummary)
        return *m_workSummary;
    // Work and break are cut to whole minutes separately, so 119 seconds count as 1 minute.
    qint64 worked = m_clock.workSeconds() / 60;
    qint64 breaks = m_clock.totalBreakSeconds() / 60;
    for (const SimSavedEntry& entry : m_entries) {
        worked += entry.workedMinutes;
        breaks += entry.breakMinutes;
    }
    // Remaining time stops at 0 while the percentage may pass 100: 510 minutes give 0 remaining
    // and 51000 / 480 = 106 percent. Multiplying before dividing matters, since 120 / 480 alone
    // would already be 0 in whole numbers.
    return {
        {"commitmentMinutes", CommitmentMinutes},
        {"workedMinutes", worked},
        {"remainingMinutes", std::max<qint64>(0, CommitmentMinutes - worked)},
        {"percentDone", worked * 100 / CommitmentMinutes},
        {"breakMinutes", breaks},
    };
}

SimHttpResponse SimService::getStatus(const SimHttpRequest&) {
    return clockAnswer(std::nullopt);
}

SimHttpResponse SimService::getWorkSummary(const SimHttpRequest&) {
    return SimHttpResponse::json(200, compact(workSummary()));
}

SimHttpResponse SimService::getProfile(const SimHttpRequest&) {
    return SimHttpResponse::json(200, compact(m_profile));
}

SimHttpResponse SimService::getProjects(const SimHttpRequest&) {
    return SimHttpResponse::json(200, compact(m_projects));
}

SimHttpResponse SimService::getCategories(const SimHttpRequest&) {
    return SimHttpResponse::json(200, compact(m_categories));
}

// Like pause, resume and cancel, this ignores the request body and leaves it to the clock to
// decide whether the step is allowed.
SimHttpResponse SimService::postStart(const SimHttpRequest&) {
    return clockAnswer(m_clock.start());
}

SimHttpResponse SimService::postPause(const SimHttpRequest&) {
    return clockAnswer(m_clock.pause());
}

SimHttpResponse SimService::postResume(const SimHttpRequest&) {
    return clockAnswer(m_clock.resume());
}

SimHttpResponse SimService::postCancel(const SimHttpRequest&) {
    return clockAnswer(m_clock.cancel());
}

SimHttpResponse SimService::postStop(const SimHttpRequest& request) {
    // Asked before the body is read, so a stop the clock does not allow gets the clock's refusal
    // even when the body is malformed too.
    if (const auto refusal = m_clock.checkStop())
        return clockAnswer(refusal);

    BodyFields fields(request.body, true);
    const auto projectId = fields.integer("projectId");
    const auto categoryId = fields.integer("categoryId");
    const auto remarks = fields.text("remarks");
    const auto answer = fields.text("breakRegulation");
    if (answer && *answer != u"apply" && *answer != u"ignore")
        fields.setError(QStringLiteral("breakRegulation must be \"apply\" or \"ignore\""));
    if (!fields.error().isEmpty())
        return badRequest(fields.error());

    // A waiting clock is stopped without any choice.
    if (m_clock.state() != SimClockState::Waiting) {
        if (const auto refusal = checkMandatory(projectId, categoryId))
            return clockAnswer(refusal);
    }

    // The question is answered before finish() is called, so the clock session stays open and the
    // client can repeat the stop with its answer. AskAlways asks again even then.
    const bool ask = m_breakRegulation == SimBreakRegulationMode::AskAlways ||
                     (m_breakRegulation == SimBreakRegulationMode::AskOnce && !answer);
    if (ask) {
        return SimHttpResponse::json(200, compact({{"outcome", "confirmationRequired"},
                                                   {"breakRegulation", m_breakRegulationInfo}}));
    }

    // From here on the stop takes effect, so every refusal has to come earlier. With
    // m_stopDiscards the session still ends, but no id is used and no entry is saved.
    const SimFinishedSession session = m_clock.finish();
    if (m_stopDiscards)
        return SimHttpResponse::empty(204);

    SimSavedEntry entry;
    entry.source = SimSavedEntry::Source::Stop;
    entry.id = nextId();
    entry.startTimestamp = session.startTimestamp;
    entry.endTimestamp = session.endTimestamp;
    entry.workedMinutes = session.workSeconds / 60;
    entry.breakMinutes = session.breakSeconds / 60;
    entry.projectId = projectId;
    entry.categoryId = categoryId;
    entry.remarks = remarks;
    entry.breakRegulation = answer;
    // Comparing an empty optional with a text is false, so a stop without an answer counts as
    // neither applied nor ignored.
    const bool applied = answer == u"apply";
    // Replaces the measured minutes with the configured ones, whatever the session's length: the
    // default info gives 375 and 30. A field missing from the info keeps the measured value. This
    // also happens in mode Off if the request carries "apply".
    if (applied) {
        entry.workedMinutes =
            m_breakRegulationInfo.value("resultingWorkMinutes").toInteger(entry.workedMinutes);
        entry.breakMinutes =
            m_breakRegulationInfo.value("resultingBreakMinutes").toInteger(entry.breakMinutes);
    }
    m_entries.append(entry);

    return SimHttpResponse::json(200, compact({
                                          {"outcome", "saved"},
                                          {"id", idJson(entry.id)},
                                          {"workedMinutes", entry.workedMinutes},
                                          {"breakMinutes", entry.breakMinutes},
                                          {"breakRegulationApplied", applied},
                                          {"breakRegulationIgnored", answer == u"ignore"},
                                      }));
}

// Saves a finished entry without touching the clock. An empty body is an error here because both
// timestamps are required.
SimHttpResponse SimService::postClockEntry(const SimHttpRequest& request) {
    BodyFields fields(request.body, false);
    SimSavedEntry entry;
    entry.source = SimSavedEntry::Source::ClockEntry;
    const auto start = fields.integer("startTimestamp", true);
    const auto end = fields.integer("endTimestamp", true);
    entry.pauseSeconds = fields.integer("pauseSeconds");
    entry.projectId = fields.integer("projectId");
    entry.categoryId = fields.integer("categoryId");
    entry.remarks = fields.text("remarks");
    if (!fields.error().isEmpty())
        return badRequest(fields.error());
    // Both values can be dereferenced because a missing required field has already led to the
    // error return above.
    if (*start >= *end)
        return badRequest(QStringLiteral("startTimestamp must be before endTimestamp"));
    // The entry keeps the optional, so an absent pause stays distinct from a sent 0. Timestamps
    // are in milliseconds, hence the factor 1000; the bound in integer() keeps the product below
    // the qint64 limit. A pause as long as the entry is accepted and gives 0 worked minutes.
    const qint64 pauseSeconds = entry.pauseSeconds.value_or(0);
    if (pauseSeconds < 0 || pauseSeconds * 1000 > *end - *start)
        return badRequest(QStringLiteral("pauseSeconds does not fit the entry"));
    if (const auto refusal = checkMandatory(entry.projectId, entry.categoryId))
        return clockAnswer(refusal);

    entry.id = nextId();
    entry.startTimestamp = *start;
    entry.endTimestamp = *end;
    // One hour with a pause of 900 seconds gives (3600 - 900) / 60 = 45 worked and 15 break
    // minutes. Each is rounded down by itself, so a pause of 90 seconds gives 58 and 1, which add
    // up to 59.
    entry.workedMinutes = ((*end - *start) / 1000 - pauseSeconds) / 60;
    entry.breakMinutes = pauseSeconds / 60;
    m_entries.append(entry);
    return SimHttpResponse::json(200, compact({{"id", idJson(entry.id)},
                                               {"workedMinutes", entry.workedMinutes},
                                               {"breakMinutes", entry.breakMinutes}}));
}
