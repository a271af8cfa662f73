// Every decoder of the service's answers on the same bytes, each checked against
// a reading of its own: a record decodes exactly when the body is a JSON object
// whose known keys are absent, null or of their type, and then holds exactly
// those values. Error bodies give the server's words only as promised.

#include "FuzzSupport.h"
#include "service/JsonReader.h"
#include "service/Records.h"
#include "service/TimebutlerClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QVariant>
#include <cmath>
#include <optional>

namespace {

using fuzz::wholeNumber;

// The text an identifier is kept as: a string as it stands, a whole number in decimal, so 42 and
// "42" give the same identifier. Otherwise there is nothing, which fails the field.
std::optional<QString> flexText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (const auto n = wholeNumber(v))
        return QString::number(*n);
    return std::nullopt;
}

// The service's field rules: absent or null is nothing, another type fails.
class Expect {
public:
    // One Expect reads one object. The readers only ever lower m_ok, so a bad field stays counted
    // however many good ones follow, and ok() is final only once the last field has been read.
    explicit Expect(QJsonObject object) : m_object(std::move(object)) {}

    bool ok() const { return m_ok; }

    std::optional<qint64> integer(const char* key) {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        const auto n = wholeNumber(v);
        m_ok = m_ok && n.has_value();
        return n;
    }
    // Nothing comes back both for an absent key and for a wrong type; m_ok alone tells them apart.
    // {"name": null} leaves the record good, {"name": 5} fails it.
    std::optional<QString> text(const char* key) {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        m_ok = m_ok && v.isString();
        return v.isString() ? std::optional(v.toString()) : std::nullopt;
    }
    std::optional<bool> boolean(const char* key) {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        m_ok = m_ok && v.isBool();
        return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
    }
    std::optional<FlexID> flexID(const char* key) {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        const auto t = flexText(v);
        m_ok = m_ok && t.has_value();
        return t ? std::optional(FlexID(*t)) : std::nullopt;
    }
    // Required: absent fails; for an identifier, null fails too.
    FlexID requiredFlexID(const char* key) {
        // Read straight from the object, not through present: null and an absent key both have to
        // fail here, and flexText gives nothing for either.
        const auto t = flexText(m_object.value(QLatin1String(key)));
        m_ok = m_ok && t.has_value();
        return FlexID(t.value_or(QString()));
    }
    QString requiredText(const char* key) {
        // text gives nothing for null as well as for an absent key, so either one fails a required
        // text. An empty string passes.
        const auto t = text(key);
        m_ok = m_ok && t.has_value();
        return t.value_or(QString());
    }
    // The type test is passed in, such as &QJsonValue::isArray, and the value comes back unopened,
    // so that the caller can go into it with a further Expect.
    std::optional<QJsonValue> typed(const char* key, bool (QJsonValue::*is)() const) {
        const QJsonValue v = present(key);
        if (v.isUndefined())
            return std::nullopt;
        m_ok = m_ok && (v.*is)();
        return (v.*is)() ? std::optional(v) : std::nullopt;
    }
    // For a caller that finds the fault deeper down: a nested object has its own Expect, whose
    // failure does not reach this one by itself.
    void fail() { m_ok = false; }

private:
    // Folds null into Undefined, which is also what value() gives for an absent key, so the
    // readers have one case to test for.
    QJsonValue present(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

// Holds one decoder to the rules in both directions: it must accept what build accepts and refuse
// what build refuses. Values are compared only for a record that was decoded, and T needs an ==
// for that.
template <typename T, typename Build>
void compare(const std::optional<T>& decoded, const std::optional<QJsonObject>& top, Build build,
             const char* what) {
    if (!top) {
        FUZZ_CHECK(!decoded, QStringLiteral("%1 decoded a body that is no object").arg(what));
        return;
    }
    Expect in(*top);
    // build has to run before in.ok() is asked, because reading the fields is what settles it. It
    // goes on after a bad field; what it returns then is of no use, as no decoded record is
    // expected.
    const T expected = build(in);
    FUZZ_CHECK(decoded.has_value() == in.ok(), QStringLiteral("%1: decoded %2, rules say %3")
                                                   .arg(what)
                                                   .arg(decoded.has_value())
                                                   .arg(in.ok()));
    if (decoded)
        FUZZ_CHECK(*decoded == expected, QStringLiteral("%1 holds other values").arg(what));
}

BreakRegulationInfo regulation(Expect& in) {
    BreakRegulationInfo b;
    b.hasNoRemedy = in.boolean("hasNoRemedy");
    b.obligatory = in.boolean("obligatory");
    b.correctionWorkMinutes = in.integer("correctionWorkMinutes");
    b.correctionBreakMinutes = in.integer("correctionBreakMinutes");
    b.resultingWorkMinutes = in.integer("resultingWorkMinutes");
    b.resultingBreakMinutes = in.integer("resultingBreakMinutes");
    b.detailText = in.text("detailText");
    return b;
}

// Lists without an == of their own, compared field by field.
struct Entry {
    std::optional<FlexID> id;
    std::optional<qint64> workedMinutes, breakMinutes;
    bool operator==(const Entry&) const = default;
};
// Filled by position from the decoded list further down, so the order of these fields matters
// there.
struct Projects {
    std::optional<QList<Project>> projects;
    std::optional<FlexID> defaultId;
    std::optional<bool> mandatory;
    bool operator==(const Projects&) const = default;
};
struct Categories {
    std::optional<QList<Category>> categories;
    std::optional<FlexID> defaultId;
    std::optional<bool> mandatory;
    bool operator==(const Categories&) const = default;
};

// Three outcomes: an absent or null key gives nothing and leaves the record good, a wrong type or
// a bad element gives nothing and fails it, and an empty array gives an empty list, which does not
// equal nothing.
template <typename T, typename Read>
std::optional<QList<T>> list(Expect& in, const char* key, Read read) {
    const auto v = in.typed(key, &QJsonValue::isArray);
    if (!v)
        return std::nullopt;
    QList<T> items;
    for (const QJsonValue& element : v->toArray()) {
        if (!element.isObject()) {
            in.fail();
            return std::nullopt;
        }
        Expect item(element.toObject());
        items.append(read(item));
        // Asked after read, which settles it. One bad element fails the whole record instead of
        // shortening the list: in [{"id": 1, "name": "A"}, {"id": 2}] the second has no name, so
        // the first is not kept either.
        if (!item.ok()) {
            in.fail();
            return std::nullopt;
        }
    }
    return items;
}

// The same body goes through each of the seven decoders, whatever it looks like. Keys a record
// does not know are ignored, so {} is a good record for each, holding nothing, while {"status": 5}
// is to be refused by ClockStatus alone.
void checkRecords(const QByteArray& body, const std::optional<QJsonObject>& top) {
    compare(
        ClockStatus::decode(body), top,
        [](Expect& in) {
            ClockStatus s;
            s.status = in.text("status");
            s.startTimestamp = in.integer("startTimestamp");
            s.pauseTimestamp = in.integer("pauseTimestamp");
            s.workTimeElapsedSeconds = in.integer("workTimeElapsedSeconds");
            s.breakElapsedSeconds = in.integer("breakElapsedSeconds");
            s.accumulatedBreakSeconds = in.integer("accumulatedBreakSeconds");
            s.waitSeconds = in.integer("waitSeconds");
            s.isBusinessTripActive = in.boolean("isBusinessTripActive");
            s.startOnlyOnTerminal = in.boolean("startOnlyOnTerminal");
            s.pauseOnlyOnTerminal = in.boolean("pauseOnlyOnTerminal");
            s.stopOnlyOnTerminal = in.boolean("stopOnlyOnTerminal");
            return s;
        },
        "ClockStatus");

    compare(
        WorkSummary::decode(body), top,
        [](Expect& in) {
            WorkSummary w;
            w.commitmentMinutes = in.integer("commitmentMinutes");
            w.workedMinutes = in.integer("workedMinutes");
            w.remainingMinutes = in.integer("remainingMinutes");
            w.percentDone = in.integer("percentDone");
            w.breakMinutes = in.integer("breakMinutes");
            return w;
        },
        "WorkSummary");

    compare(
        UserProfile::decode(body), top,
        [](Expect& in) {
            UserProfile p;
            p.id = in.flexID("id");
            p.name = in.text("name");
            p.email = in.text("email");
            return p;
        },
        "UserProfile");

    compare(
        StopResponse::decode(body), top,
        [](Expect& in) {
            StopResponse r;
            r.outcome = in.text("outcome");
            r.id = in.flexID("id");
            r.workedMinutes = in.integer("workedMinutes");
            r.breakMinutes = in.integer("breakMinutes");
            r.breakRegulationApplied = in.boolean("breakRegulationApplied");
            r.breakRegulationIgnored = in.boolean("breakRegulationIgnored");
            // A bad field inside the nested object fails the whole answer: {"breakRegulation":
            // {"obligatory": 1}} has a number where a boolean belongs, so inner fails and passes
            // that on to in.
            if (const auto nested = in.typed("breakRegulation", &QJsonValue::isObject)) {
                Expect inner(nested->toObject());
                r.breakRegulation = regulation(inner);
                if (!inner.ok())
                    in.fail();
            }
            return r;
        },
        "StopResponse");

    // Decoded first and then copied into a type that has an ==. A refused body stays nothing
    // through the copy, so compare still sees whether it was accepted.
    const auto entry = ClockEntryResponse::decode(body);
    compare(
        entry ? std::optional(Entry{entry->id, entry->workedMinutes, entry->breakMinutes})
              : std::nullopt,
        top,
        [](Expect& in) {
            return Entry{in.flexID("id"), in.integer("workedMinutes"), in.integer("breakMinutes")};
        },
        "ClockEntryResponse");

    const auto projects = ProjectList::decode(body);
    compare(
        projects ? std::optional(Projects{projects->projects, projects->defaultProjectId,
                                          projects->isProjectMandatory})
                 : std::nullopt,
        top,
        [](Expect& in) {
            Projects l;
            l.projects = list<Project>(in, "projects", [](Expect& p) {
                Project project;
                // A project must have an id and a name; isFavorite may be missing.
                project.id = p.requiredFlexID("id");
                project.name = p.requiredText("name");
                project.isFavorite = p.boolean("isFavorite");
                return project;
            });
            l.defaultId = in.flexID("defaultProjectId");
            l.mandatory = in.boolean("isProjectMandatory");
            return l;
        },
        "ProjectList");

    const auto categories = CategoryList::decode(body);
    compare(
        categories ? std::optional(Categories{categories->categories, categories->defaultCategoryId,
                                              categories->isCategoryMandatory})
                   : std::nullopt,
        top,
        [](Expect& in) {
            Categories l;
            l.categories = list<Category>(in, "categories", [](Expect& c) {
                Category category;
                category.id = c.requiredFlexID("id");
                category.name = c.requiredText("name");
                return category;
            });
            l.defaultId = in.flexID("defaultCategoryId");
            l.mandatory = in.boolean("isCategoryMandatory");
            return l;
        },
        "CategoryList");
}

// FlexID::fromJson on its own, against flexText: same acceptance, same text, and a reason whenever
// it refuses.
void checkFlexID(const QJsonValue& v) {
    QString why;
    const auto id = FlexID::fromJson(v, &why);
    const auto expected = flexText(v);
    FUZZ_CHECK(id.has_value() == expected.has_value(), QStringLiteral("FlexID acceptance"));
    if (id)
        FUZZ_CHECK(id->value() == *expected, id->value() + QStringLiteral(" != ") + *expected);
    else
        FUZZ_CHECK(!why.isEmpty(), QStringLiteral("FlexID failed without a reason"));
}

// Tries the values under whatever key they stand, so FlexID meets more types than the id fields
// alone would give it. Arrays are entered one level deep; an object is tried as a value but not
// entered.
void checkFlexIDs(const QJsonObject& top) {
    for (const QJsonValue& v : top) {
        checkFlexID(v);
        if (v.isArray())
            for (const QJsonValue& element : v.toArray())
                checkFlexID(element);
    }
}

// The server's words: the first non-empty string of message, error_description,
// detail, error; else the whole body as UTF-8 text when short and not markup.
void checkServerMessage(const QByteArray& body, const std::optional<QJsonObject>& top) {
    const std::optional<QString> message = TimebutlerClient::serverMessage(body);
    if (message)
        FUZZ_CHECK(!message->isEmpty(), QStringLiteral("an empty server message"));
    if (top) {
        // The order of the keys is the order of preference, and an empty or non-string value is
        // passed over: {"message": "", "detail": "x"} must give "x". An absent message does not
        // equal the string, so it fails here too. An object with none of these strings goes on to
        // the rules for the whole body.
        for (const char* key : {"message", "error_description", "detail", "error"}) {
            const QJsonValue v = top->value(QLatin1String(key));
            if (v.isString() && !v.toString().isEmpty()) {
                FUZZ_CHECK(message == v.toString(), QStringLiteral("not the %1").arg(key));
                return;
            }
        }
    }
    // Giving no message is accepted from here on, whatever the body; what follows only limits a
    // message that was given.
    if (!message)
        return;
    FUZZ_CHECK(message->size() <= 159,
               QStringLiteral("a server message of %1 characters").arg(message->size()));
    FUZZ_CHECK(!message->startsWith(u'<'), *message);
    FUZZ_CHECK(*message == message->trimmed(), QStringLiteral("untrimmed"));
    // Text the body holds as it is: valid UTF-8, without a leading byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoding happens on conversion to QString, so hasError() is asked after this line.
    // Stateless makes a sequence cut off at the end an error instead of leaving it pending, and
    // ConvertInitialBom keeps a leading mark in the text, without which the comparison with the
    // body's bytes would fail.
    QString text = utf8.decode(body);
    FUZZ_CHECK(!utf8.hasError() && text.toUtf8() == body,
               QStringLiteral("a message from a body that is not UTF-8"));
    // trimmed() does not take the mark away, as it is not white space, and it would also shield
    // spaces behind it. The bytes EF BB BF 20 4F 4B become the mark, a space and "OK", and the
    // message must be "OK".
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    FUZZ_CHECK(text.trimmed() == *message, QStringLiteral("not the body's text: ") + *message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    // Parsed once and shared by the checks below. Nothing here means the body is no JSON object,
    // and then each record decoder has to refuse it, while serverMessage may still give its text.
    const std::optional<QJsonObject> top = JsonReader::parseObject(body);
    if (top)
        checkFlexIDs(*top);
    checkRecords(body, top);
    checkServerMessage(body, top);
    return 0;
}
