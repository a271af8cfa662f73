/*
 * Converts between the service's JSON bodies and the plain records. Each decode() gives
 * JsonReader::decodeObject a lambda that fills a record field by field; the lambda never stops
 * early, because a bad field is noted in the reader and the whole record is dropped at the end.
 * Nested objects and list elements get readers of their own, whose failures have to be handed up
 * to the outer one. In the other direction, encode() and toJson() leave out optional fields that
 * are not set.
 */
#include "service/Records.h"

#include "service/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// The number 42 and the string "42" give equal IDs, while 4.5, true and null are refused. An empty
// string is accepted as it is. `error` is written only on failure and may be null.
std::optional<FlexID> FlexID::fromJson(const QJsonValue& json, QString* error) {
    if (json.isString())
        return FlexID(json.toString());
    if (const auto n = JsonReader::wholeNumber(json))
        return FlexID(QString::number(*n));
    if (error)
        *error = QStringLiteral("ID is neither string nor number");
    return std::nullopt;
}

// The match is exact, so "Idle" gives nothing. The text "unknown" is a state of its own, distinct
// from the empty result for unrecognised text.
std::optional<ClockState> clockStateFromRaw(QStringView raw) {
    if (raw == u"idle")
        return ClockState::idle;
    if (raw == u"running")
        return ClockState::running;
    if (raw == u"paused")
        return ClockState::paused;
    if (raw == u"waiting")
        return ClockState::waiting;
    if (raw == u"unknown")
        return ClockState::unknown;
    return std::nullopt;
}

QString rawValue(ClockState state) {
    switch (state) {
    case ClockState::idle:
        return QStringLiteral("idle");
    case ClockState::running:
        return QStringLiteral("running");
    case ClockState::paused:
        return QStringLiteral("paused");
    case ClockState::waiting:
        return QStringLiteral("waiting");
    case ClockState::unknown:
        // Shares the return after the switch, which also covers a value outside the enum. Each
        // state's text is read back to the same state by clockStateFromRaw, so the two lists must
        // change together.
        break;
    }
    return QStringLiteral("unknown");
}

// All fields are optional, so {} decodes to a record with nothing set, whereas "waitSeconds": "5"
// loses the whole record because the number came as a string.
std::optional<ClockStatus> ClockStatus::decode(const QByteArray& body) {
    return JsonReader::decodeObject<ClockStatus>(body, [](JsonReader& in) {
        ClockStatus s;
        // Kept as raw text: a state name that clockStateFromRaw doesn't know still decodes.
        s.status = in.text(QStringLiteral("status"));
        s.startTimestamp = in.integer(QStringLiteral("startTimestamp"));
        s.pauseTimestamp = in.integer(QStringLiteral("pauseTimestamp"));
        s.workTimeElapsedSeconds = in.integer(QStringLiteral("workTimeElapsedSeconds"));
        s.breakElapsedSeconds = in.integer(QStringLiteral("breakElapsedSeconds"));
        s.accumulatedBreakSeconds = in.integer(QStringLiteral("accumulatedBreakSeconds"));
        s.waitSeconds = in.integer(QStringLiteral("waitSeconds"));
        s.isBusinessTripActive = in.boolean(QStringLiteral("isBusinessTripActive"));
        s.startOnlyOnTerminal = in.boolean(QStringLiteral("startOnlyOnTerminal"));
        s.pauseOnlyOnTerminal = in.boolean(QStringLiteral("pauseOnlyOnTerminal"));
        s.stopOnlyOnTerminal = in.boolean(QStringLiteral("stopOnlyOnTerminal"));
        return s;
    });
}

std::optional<WorkSummary> WorkSummary::decode(const QByteArray& body) {
    return JsonReader::decodeObject<WorkSummary>(body, [](JsonReader& in) {
        WorkSummary w;
        w.commitmentMinutes = in.integer(QStringLiteral("commitmentMinutes"));
        w.workedMinutes = in.integer(QStringLiteral("workedMinutes"));
        w.remainingMinutes = in.integer(QStringLiteral("remainingMinutes"));
        // Only whole numbers pass: 80 is kept, but 80.5 would reject the summary along with its
        // other fields.
        w.percentDone = in.integer(QStringLiteral("percentDone"));
        w.breakMinutes = in.integer(QStringLiteral("breakMinutes"));
        return w;
    });
}

std::optional<UserProfile> UserProfile::decode(const QByteArray& body) {
    return JsonReader::decodeObject<UserProfile>(body, [](JsonReader& in) {
        UserProfile p;
        // flexID takes a string or a number, so the profile decodes whichever form the ID has.
        p.id = in.flexID(QStringLiteral("id"));
        p.name = in.text(QStringLiteral("name"));
        p.email = in.text(QStringLiteral("email"));
        return p;
    });
}

namespace {

template <typename T> void put(QJsonObject& o, const QString& key, const std::optional<T>& v) {
    // Tests whether a value is set, not what it is: false, 0 and an empty string are written, and
    // only an unset field is left out. T must convert to QJsonValue, which FlexID doesn't, so
    // toJson() unwraps IDs by hand.
    if (v)
        o.insert(key, *v);
}

// Failures stay in `in`; the caller has to check it before using the result.
BreakRegulationInfo readRegulation(JsonReader& in) {
    BreakRegulationInfo b;
    b.hasNoRemedy = in.boolean(QStringLiteral("hasNoRemedy"));
    b.obligatory = in.boolean(QStringLiteral("obligatory"));
    b.correctionWorkMinutes = in.integer(QStringLiteral("correctionWorkMinutes"));
    b.correctionBreakMinutes = in.integer(QStringLiteral("correctionBreakMinutes"));
    b.resultingWorkMinutes = in.integer(QStringLiteral("resultingWorkMinutes"));
    b.resultingBreakMinutes = in.integer(QStringLiteral("resultingBreakMinutes"));
    b.detailText = in.text(QStringLiteral("detailText"));
    return b;
}

// Each element of `key` read as an object with `read`; a bad element fails the record.
template <typename T, typename Read>
std::optional<QList<T>> readList(JsonReader& in, const QString& key, Read read) {
    // An absent or null key gives no list, while [] gives an empty one. For a value that isn't an
    // array, in.array() has already recorded the failure.
    const auto array = in.array(key);
    if (!array)
        return std::nullopt;
    QList<T> items;
    items.reserve(array->size());
    for (const QJsonValue& v : *array) {
        if (!v.isObject()) {
            in.fail(key + QStringLiteral(" holds a non-object"));
            return std::nullopt;
        }
        JsonReader item(v.toObject());
        items.append(read(item));
        if (item.failed()) {
            // The element's reader is separate from `in`, so without this hand-over decodeObject
            // would see no failure and accept the record. The half-read item just appended goes
            // away with the list.
            in.fail(item.failure());
            return std::nullopt;
        }
    }
    return items;
}

} // namespace

// With nothing set the body is {}, not an empty byte array.
QByteArray StopRequest::encode() const {
    QJsonObject o;
    put(o, QStringLiteral("projectId"), projectId);
    put(o, QStringLiteral("categoryId"), categoryId);
    put(o, QStringLiteral("remarks"), remarks);
    put(o, QStringLiteral("breakRegulation"), breakRegulation);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<StopResponse> StopResponse::decode(const QByteArray& body) {
    return JsonReader::decodeObject<StopResponse>(body, [](JsonReader& in) {
        StopResponse r;
        r.outcome = in.text(QStringLiteral("outcome"));
        r.id = in.flexID(QStringLiteral("id"));
        r.workedMinutes = in.integer(QStringLiteral("workedMinutes"));
        r.breakMinutes = in.integer(QStringLiteral("breakMinutes"));
        r.breakRegulationApplied = in.boolean(QStringLiteral("breakRegulationApplied"));
        r.breakRegulationIgnored = in.boolean(QStringLiteral("breakRegulationIgnored"));
        // A missing or null object simply leaves the field unset; a value of another type also
        // skips the block, but object() has then already failed `in`.
        if (const auto nested = in.object(QStringLiteral("breakRegulation"))) {
            JsonReader inner(*nested);
            r.breakRegulation = readRegulation(inner);
            // `inner` keeps its own failure, which has to reach `in` for the response to be
            // rejected.
            if (inner.failed())
                in.fail(inner.failure());
        }
        return r;
    });
}

QByteArray ClockEntryRequest::encode() const {
    QJsonObject o;
    // The two timestamps are plain numbers rather than optionals, so they are written even when
    // still at their default of 0.
    o.insert(QStringLiteral("startTimestamp"), startTimestamp);
    o.insert(QStringLiteral("endTimestamp"), endTimestamp);
    put(o, QStringLiteral("pauseSeconds"), pauseSeconds);
    put(o, QStringLiteral("projectId"), projectId);
    put(o, QStringLiteral("categoryId"), categoryId);
    put(o, QStringLiteral("remarks"), remarks);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<ClockEntryResponse> ClockEntryResponse::decode(const QByteArray& body) {
    return JsonReader::decodeObject<ClockEntryResponse>(body, [](JsonReader& in) {
        ClockEntryResponse r;
        r.id = in.flexID(QStringLiteral("id"));
        r.workedMinutes = in.integer(QStringLiteral("workedMinutes"));
        r.breakMinutes = in.integer(QStringLiteral("breakMinutes"));
        return r;
    });
}

std::optional<ProjectList> ProjectList::decode(const QByteArray& body) {
    return JsonReader::decodeObject<ProjectList>(body, [](JsonReader& in) {
        ProjectList l;
        l.projects = readList<Project>(in, QStringLiteral("projects"), [](JsonReader& p) {
            Project project;
            // ID and name are required in each project: in [{"id":7,"name":"A"},{"id":8}] the
            // second lacks a name, so the whole ProjectList is refused, not just that entry. A
            // missing isFavorite is fine.
            project.id = p.requiredFlexID(QStringLiteral("id"));
            project.name = p.requiredText(QStringLiteral("name"));
            project.isFavorite = p.boolean(QStringLiteral("isFavorite"));
            return project;
        });
        // Not compared with the projects read above, so the default may name an ID that isn't in
        // the list.
        l.defaultProjectId = in.flexID(QStringLiteral("defaultProjectId"));
        l.isProjectMandatory = in.boolean(QStringLiteral("isProjectMandatory"));
        return l;
    });
}

std::optional<CategoryList> CategoryList::decode(const QByteArray& body) {
    return JsonReader::decodeObject<CategoryList>(body, [](JsonReader& in) {
        CategoryList l;
        l.categories = readList<Category>(in, QStringLiteral("categories"), [](JsonReader& c) {
            Category category;
            // As with projects, one category without an ID or a name rejects the complete list.
            category.id = c.requiredFlexID(QStringLiteral("id"));
            category.name = c.requiredText(QStringLiteral("name"));
            return category;
        });
        l.defaultCategoryId = in.flexID(QStringLiteral("defaultCategoryId"));
        l.isCategoryMandatory = in.boolean(QStringLiteral("isCategoryMandatory"));
        return l;
    });
}

// An ID that arrived as the number 7 is written as "7", which decode() reads back to an equal
// FlexID.
QJsonObject ProjectList::toJson() const {
    QJsonObject o;
    // An unset list leaves the key out and an empty one writes [], so decode() can tell the two
    // apart again.
    if (projects) {
        QJsonArray list;
        for (const Project& p : *projects) {
            QJsonObject item{{QStringLiteral("id"), p.id.value()},
                             {QStringLiteral("name"), p.name}};
            put(item, QStringLiteral("isFavorite"), p.isFavorite);
            list.append(item);
        }
        o.insert(QStringLiteral("projects"), list);
    }
    if (defaultProjectId)
        o.insert(QStringLiteral("defaultProjectId"), defaultProjectId->value());
    put(o, QStringLiteral("isProjectMandatory"), isProjectMandatory);
    return o;
}

// The keys must stay the same as those CategoryList::decode reads; since unknown keys are ignored,
// a renamed optional one would be lost without any failure.
QJsonObject CategoryList::toJson() const {
    QJsonObject o;
    if (categories) {
        QJsonArray list;
        for (const Category& c : *categories)
            list.append(QJsonObject{{QStringLiteral("id"), c.id.value()},
                                    {QStringLiteral("name"), c.name}});
        o.insert(QStringLiteral("categories"), list);
    }
    if (defaultCategoryId)
        o.insert(QStringLiteral("defaultCategoryId"), defaultCategoryId->value());
    put(o, QStringLiteral("isCategoryMandatory"), isCategoryMandatory);
    return o;
}
