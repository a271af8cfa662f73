/*
 * Turns a list of kept presses into JSON text and reads such text back. Encoding writes each press
 * with the fields it has and checks none of the reader's rules. Decoding checks the outer object
 * first, then gives each press to a PressReader of its own, which holds it against two tables:
 * what each kind needs and permits, and how each field is spelled. The first broken rule ends the
 * whole decoding, so a caller gets either the full list in its order or one clause, never part of
 * a list.
 */
#include "clock/PendingPress.h"

#include "service/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <array>
#include <limits>

namespace {

using Kind = PendingPress::Kind;

constexpr qint64 earliestTime = 946684800000LL; // 2000-01-01T00:00:00Z
constexpr qint64 endOfTime = 4102444800000LL;   // 2100-01-01T00:00:00Z, excluded
constexpr qint64 idLimit = qint64(1) << 53;     // beyond it a double loses digits

// One bit for each field, so the fields an object has can be compared with those a kind needs or
// permits in a single mask operation.
enum Field : unsigned {
    kindField = 1u << 0,
    atField = 1u << 1,
    fromField = 1u << 2,
    sessionStartField = 1u << 3,
    pauseField = 1u << 4,
    projectField = 1u << 5,
    categoryField = 1u << 6,
    remarksField = 1u << 7,
    needsDetailsField = 1u << 8,
    accountField = 1u << 9,
};

// The rules for one kind. Every bit in `required` has to be in `allowed` too, or no press of that
// kind could be read.
struct KindInfo {
    Kind kind;
    QLatin1StringView raw;
    const char* noun; // as the messages name a press of the kind
    unsigned required;
    unsigned allowed;
};

// The optional extras that a stop and an entry share.
constexpr unsigned details = projectField | categoryField | remarksField | needsDetailsField;

const std::array<KindInfo, 4> kinds{{
    {Kind::start, QLatin1StringView("start"), "a start", kindField | atField,
     kindField | atField | accountField},
    {Kind::stop, QLatin1StringView("stop"), "a stop",
     kindField | atField | sessionStartField | pauseField,
     kindField | atField | sessionStartField | pauseField | details | accountField},
    {Kind::entry, QLatin1StringView("entry"), "an entry", kindField | atField | fromField,
     kindField | atField | fromField | details | accountField},
    {Kind::discard, QLatin1StringView("discard"), "a discard",
     kindField | atField | sessionStartField,
     kindField | atField | sessionStartField | accountField},
}};

const KindInfo& infoOf(Kind kind) {
    for (const KindInfo& info : kinds) {
        if (info.kind == kind)
            return info;
    }
    // Each of the four kinds has a row, so only a value outside the enum gets here.
    return kinds[0];
}

struct FieldInfo {
    Field field;
    QLatin1StringView key;
    const char* name; // "… without its <name>", "… whose <name> is …"
};

// A missing field is reported in this order. The keys have to match those that encode() writes and
// the ones read() looks up by literal.
const std::array<FieldInfo, 10> fields{{
    {kindField, QLatin1StringView("kind"), "kind"},
    {atField, QLatin1StringView("at"), "time"},
    {fromField, QLatin1StringView("from"), "start"},
    {sessionStartField, QLatin1StringView("sessionStart"), "session's start"},
    {pauseField, QLatin1StringView("pauseSeconds"), "break time"},
    {projectField, QLatin1StringView("projectId"), "project"},
    {categoryField, QLatin1StringView("categoryId"), "category"},
    {remarksField, QLatin1StringView("remarks"), "remarks"},
    {needsDetailsField, QLatin1StringView("needsDetails"), "details flag"},
    {accountField, QLatin1StringView("account"), "account"},
}};

const FieldInfo& fieldInfo(Field field) {
    for (const FieldInfo& info : fields) {
        if (info.field == field)
            return info;
    }
    return fields[0];
}

// The common beginning of the clauses about a press, to which callers may append more.
QString holds(const char* what) {
    return QStringLiteral("it holds ") + QLatin1StringView(what);
}

// Reads one press; the first rule it breaks ends the reading with its clause.
class PressReader {
public:
    explicit PressReader(const QJsonObject& object) : m_object(object) {}

    // The order matters: keys, then kind, then the fields the kind permits and needs, then the
    // values. The later steps rely on the earlier ones, for instance when they use a field of
    // another field's kind without testing for it.
    std::optional<PendingPress> read() {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            // Presence goes by the key alone. A field set to null counts as present and is refused
            // later for its type.
            const auto known = std::find_if(fields.begin(), fields.end(),
                                            [&](const FieldInfo& f) { return f.key == it.key(); });
            if (known == fields.end())
                return fail(holds("a press with an unknown field"));
            m_present |= known->field;
        }
        const QJsonValue kindValue = m_object.value(QLatin1StringView("kind"));
        if (kindValue.isUndefined())
            return fail(holds("a press without a kind"));
        // A kind that is not a string matches no row, so it gets the same clause as an unknown
        // word.
        const auto info = std::find_if(kinds.begin(), kinds.end(), [&](const KindInfo& k) {
            return kindValue.isString() && k.raw == kindValue.toString();
        });
        if (info == kinds.end())
            return fail(holds("an unknown kind of press"));
        // A start with a project has the bits 1 + 2 + 32 = 35 and may have 1 + 2 + 512 = 515; bit
        // 32 is left over, so the press is refused.
        if ((m_present & ~info->allowed) != 0)
            return fail(holds(info->noun) +
                        QStringLiteral(" with a field of another kind of press"));
        for (const FieldInfo& f : fields) {
            if ((info->required & f.field) && !(m_present & f.field))
                return fail(holds(info->noun) + QStringLiteral(" without its ") +
                            QLatin1StringView(f.name));
        }

        PendingPress p;
        p.kind = info->kind;
        // The helpers have already stored their clause when they give nothing, so returning
        // nothing is enough here and below.
        const auto at = time(atField);
        if (!at)
            return std::nullopt;
        p.at = QDateTime::fromMSecsSinceEpoch(*at, Qt::UTC);
        if (m_present & fromField) {
            const auto from = time(fromField);
            if (!from)
                return std::nullopt;
            // Equal times are refused as well: an entry has to last at least a millisecond.
            if (*from >= *at)
                return fail(holds("an entry that does not end after it starts"));
            p.from = QDateTime::fromMSecsSinceEpoch(*from, Qt::UTC);
        }
        if (m_present & sessionStartField) {
            p.sessionStart = time(sessionStartField);
            if (!p.sessionStart)
                return std::nullopt;
        }
        // Only a stop may have this field, and a stop needs `sessionStart`, so that value is set
        // by now. This block has to stay below the one that reads it.
        if (m_present & pauseField) {
            const auto pause = number(pauseField, 0, std::numeric_limits<qint64>::max());
            if (!pause)
                return std::nullopt;
            // A session that ends before it starts has no room for breaks at all.
            const qint64 span = *at - *p.sessionStart;
            // The span is cut to whole seconds: 90500 ms leave room for 90 seconds of breaks, not
            // 91. Dividing the span avoids multiplying a pause that may be as large as a qint64
            // and would overflow. The sign needs its own test, since -500 / 1000 is 0 and would
            // let a pause of 0 through.
            if (span < 0 || *pause > span / 1000)
                return fail(holds("a stop whose breaks are longer than its session"));
            p.pauseSeconds = *pause;
        }
        if (m_present & projectField) {
            // The bounds of number() are inclusive, so the largest id taken is one below the
            // limit.
            p.projectId = number(projectField, 0, idLimit - 1);
            if (!p.projectId)
                return std::nullopt;
        }
        if (m_present & categoryField) {
            p.categoryId = number(categoryField, 0, idLimit - 1);
            if (!p.categoryId)
                return std::nullopt;
        }
        if (m_present & remarksField) {
            p.remarks = text(remarksField, "a press whose remarks are not text");
            if (!p.remarks)
                return std::nullopt;
        }
        if (m_present & needsDetailsField) {
            const QJsonValue v = m_object.value(QLatin1StringView("needsDetails"));
            // An explicit false is accepted, although encode() leaves the field out in that case.
            if (!v.isBool())
                return fail(holds("a press whose details flag is not true or false"));
            p.needsDetails = v.toBool();
        }
        if (m_present & accountField) {
            p.account = text(accountField, "a press whose account is not text");
            if (!p.account)
                return std::nullopt;
        }
        return p;
    }

    // Meaningful only after read() has given nothing; it is empty before that.
    const QString& failure() const { return m_failure; }

private:
    // Returning nullopt_t lets read() store the clause and leave in one statement.
    std::nullopt_t fail(QString why) {
        m_failure = std::move(why);
        return std::nullopt;
    }

    // A whole number in [low, high].
    std::optional<qint64> number(Field field, qint64 low, qint64 high) {
        const FieldInfo& f = fieldInfo(field);
        const auto n = JsonReader::wholeNumber(m_object.value(f.key));
        if (!n) {
            fail(holds("a press whose ") + QLatin1StringView(f.name) +
                 QStringLiteral(" is not a whole number"));
            return std::nullopt;
        }
        if (*n < low || *n > high) {
            fail(holds("a press whose ") + QLatin1StringView(f.name) +
                 QStringLiteral(" is out of range"));
            return std::nullopt;
        }
        return n;
    }

    // Apart from number() because the end is excluded and the clause names the years:
    // 4102444799999 passes, 4102444800000 does not.
    std::optional<qint64> time(Field field) {
        const FieldInfo& f = fieldInfo(field);
        const auto n = JsonReader::wholeNumber(m_object.value(f.key));
        if (!n) {
            fail(holds("a press whose ") + QLatin1StringView(f.name) +
                 QStringLiteral(" is not a whole number"));
            return std::nullopt;
        }
        if (*n < earliestTime || *n >= endOfTime) {
            fail(holds("a press whose ") + QLatin1StringView(f.name) +
                 QStringLiteral(" is not between 2000 and 2099"));
            return std::nullopt;
        }
        return n;
    }

    // Empty text is a value here and stays distinct from a missing field.
    std::optional<QString> text(Field field, const char* wrongType) {
        const QJsonValue v = m_object.value(fieldInfo(field).key);
        if (!v.isString()) {
            fail(holds(wrongType));
            return std::nullopt;
        }
        return v.toString();
    }

    // Only a reference, so the object has to outlive the reader.
    const QJsonObject& m_object;
    // Filled by the first loop of read() and not cleared, so a reader serves one press.
    unsigned m_present = 0;
    QString m_failure;
};

} // namespace

// Optional fields are written whenever they are set, whatever the kind. A start that carries a
// project therefore gives text that decode() refuses. No presses give an empty list, which
// decode() accepts.
QByteArray PendingCodec::encode(const QList<PendingPress>& presses) {
    QJsonArray list;
    for (const PendingPress& p : presses) {
        QJsonObject o;
        o.insert(QLatin1StringView("kind"), QString(infoOf(p.kind).raw));
        // Only the instant is kept; a press made in local time comes back in UTC.
        o.insert(QLatin1StringView("at"), p.at.toMSecsSinceEpoch());
        if (p.from)
            o.insert(QLatin1StringView("from"), p.from->toMSecsSinceEpoch());
        if (p.sessionStart)
            o.insert(QLatin1StringView("sessionStart"), *p.sessionStart);
        // Written even when it is 0, because the reader demands it of a stop.
        if (p.kind == Kind::stop)
            o.insert(QLatin1StringView("pauseSeconds"), p.pauseSeconds);
        if (p.projectId)
            o.insert(QLatin1StringView("projectId"), *p.projectId);
        if (p.categoryId)
            o.insert(QLatin1StringView("categoryId"), *p.categoryId);
        if (p.remarks)
            o.insert(QLatin1StringView("remarks"), *p.remarks);
        // A missing flag is read as false, so nothing is lost by leaving it out.
        if (p.needsDetails)
            o.insert(QLatin1StringView("needsDetails"), true);
        if (p.account)
            o.insert(QLatin1StringView("account"), *p.account);
        list.append(o);
    }
    // Written by hand so the version comes first, for whoever opens the file.
    return QByteArrayLiteral("{\"version\":1,\"presses\":") +
           QJsonDocument(list).toJson(QJsonDocument::Compact) + '}';
}

std::variant<QList<PendingPress>, QString> PendingCodec::decode(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("it is not JSON text");
    if (!doc.isObject())
        return QStringLiteral("it is not a JSON object");
    const QJsonObject top = doc.object();
    // The version first: a newer file may well hold fields this one does not know.
    const QJsonValue version = top.value(QLatin1StringView("version"));
    if (version.isUndefined())
        return QStringLiteral("it has no version number");
    // A version that is not a whole number yields no value, which also differs from 1 and so ends
    // here.
    if (JsonReader::wholeNumber(version) != 1)
        return QStringLiteral("it is of an unknown version");
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.key() != u"version" && it.key() != u"presses")
            return QStringLiteral("it holds an unknown field");
    }
    const QJsonValue list = top.value(QLatin1StringView("presses"));
    if (list.isUndefined())
        return QStringLiteral("it holds no list of presses");
    if (!list.isArray())
        return QStringLiteral("its list of presses is not a JSON array");
    const QJsonArray array = list.toArray();
    // Tested before any press is read: 32 pass, 33 are refused whole.
    if (array.size() > maxPresses)
        return QStringLiteral("it holds more than %1 presses").arg(maxPresses);

    QList<PendingPress> presses;
    presses.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            return QStringLiteral("it holds a press that is not a JSON object");
        // Kept in a variable because the reader holds a reference to it; a temporary would be gone
        // before read() runs.
        const QJsonObject object = v.toObject();
        PressReader reader(object);
        auto press = reader.read();
        if (!press)
            return reader.failure();
        presses.append(std::move(*press));
    }
    return presses;
}
