#include "clock/PendingPress.h"

#include "clock/PendingFile.h"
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

// The clauses are the reasons of a notice such as “Presses kept for Timebutler couldn’t
// be read: …”, whole for each kind and field so a translation can say them its way.
struct KindInfo {
    Kind kind;
    QLatin1StringView raw;
    const char* otherKind; // it holds a press of the kind with a field it can't have
    unsigned required;
    unsigned allowed;
};

// The optional extras that a stop and an entry share.
constexpr unsigned details = projectField | categoryField | remarksField | needsDetailsField;

const std::array<KindInfo, 4> kinds{{
    {Kind::start, QLatin1StringView("start"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a start with a field of another kind of press"),
     kindField | atField, kindField | atField | accountField},
    {Kind::stop, QLatin1StringView("stop"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a stop with a field of another kind of press"),
     kindField | atField | sessionStartField | pauseField,
     kindField | atField | sessionStartField | pauseField | details | accountField},
    {Kind::entry, QLatin1StringView("entry"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds an entry with a field of another kind of press"),
     kindField | atField | fromField, kindField | atField | fromField | details | accountField},
    {Kind::discard, QLatin1StringView("discard"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a discard with a field of another kind of press"),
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
    // For the numbers: it is no whole number, or one outside the field's range.
    const char* notWhole;
    const char* outOfRange;
};

const std::array<FieldInfo, 10> fields{{
    {kindField, QLatin1StringView("kind"), nullptr, nullptr},
    {atField, QLatin1StringView("at"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose time is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose time is not between 2000 and 2099")},
    {fromField, QLatin1StringView("from"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose start is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose start is not between 2000 and 2099")},
    {sessionStartField, QLatin1StringView("sessionStart"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile",
                       "it holds a press whose session's start is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile",
                       "it holds a press whose session's start is not between 2000 and 2099")},
    {pauseField, QLatin1StringView("pauseSeconds"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose break time is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose break time is out of range")},
    {projectField, QLatin1StringView("projectId"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose project is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose project is out of range")},
    {categoryField, QLatin1StringView("categoryId"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose category is not a whole number"),
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose category is out of range")},
    {remarksField, QLatin1StringView("remarks"), nullptr, nullptr},
    {needsDetailsField, QLatin1StringView("needsDetails"), nullptr, nullptr},
    {accountField, QLatin1StringView("account"), nullptr, nullptr},
}};

// A press of a kind without a field the kind needs.
struct Missing {
    Kind kind;
    Field field;
    const char* reason;
};

const std::array<Missing, 8> missing{{
    //: A reason, after a colon; “it” is the file of kept presses
    {Kind::start, atField, QT_TRANSLATE_NOOP("PendingFile", "it holds a start without its time")},
    //: A reason, after a colon; “it” is the file of kept presses
    {Kind::stop, atField, QT_TRANSLATE_NOOP("PendingFile", "it holds a stop without its time")},
    {Kind::stop, sessionStartField,
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a stop without its session's start")},
    {Kind::stop, pauseField,
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a stop without its break time")},
    //: A reason, after a colon; “it” is the file of kept presses
    {Kind::entry, atField, QT_TRANSLATE_NOOP("PendingFile", "it holds an entry without its time")},
    {Kind::entry, fromField,
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds an entry without its start")},
    {Kind::discard, atField,
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a discard without its time")},
    {Kind::discard, sessionStartField,
     //: A reason, after a colon; “it” is the file of kept presses
     QT_TRANSLATE_NOOP("PendingFile", "it holds a discard without its session's start")},
}};

QString reason(const char* text) {
    return QCoreApplication::translate("PendingFile", text);
}

QString missingReason(Kind kind, Field field) {
    for (const Missing& m : missing) {
        if (m.kind == kind && m.field == field)
            return reason(m.reason);
    }
    // Only the kind itself is left, and a press without it is told apart before.
    //: A reason, after a colon; “it” is the file of kept presses
    return PendingFile::tr("it holds a press without a kind");
}

const FieldInfo& fieldInfo(Field field) {
    for (const FieldInfo& info : fields) {
        if (info.field == field)
            return info;
    }
    return fields[0];
}

// Reads one press; the first rule it breaks ends the reading with its clause.
class PressReader {
public:
    explicit PressReader(const QJsonObject& object) : m_object(object) {}

    std::optional<PendingPress> read() {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            const auto known = std::find_if(fields.begin(), fields.end(),
                                            [&](const FieldInfo& f) { return f.key == it.key(); });
            if (known == fields.end())
                //: A reason, after a colon; “it” is the file of kept presses
                return fail(PendingFile::tr("it holds a press with an unknown field"));
            m_present |= known->field;
        }
        const QJsonValue kindValue = m_object.value(QLatin1StringView("kind"));
        if (kindValue.isUndefined())
            //: A reason, after a colon; “it” is the file of kept presses
            return fail(PendingFile::tr("it holds a press without a kind"));
        const auto info = std::find_if(kinds.begin(), kinds.end(), [&](const KindInfo& k) {
            return kindValue.isString() && k.raw == kindValue.toString();
        });
        if (info == kinds.end())
            //: A reason, after a colon; “it” is the file of kept presses
            return fail(PendingFile::tr("it holds an unknown kind of press"));
        if ((m_present & ~info->allowed) != 0)
            return fail(reason(info->otherKind));
        for (const FieldInfo& f : fields) {
            if ((info->required & f.field) && !(m_present & f.field))
                return fail(missingReason(info->kind, f.field));
        }

        PendingPress p;
        p.kind = info->kind;
        const auto at = time(atField);
        if (!at)
            return std::nullopt;
        p.at = QDateTime::fromMSecsSinceEpoch(*at, Qt::UTC);
        if (m_present & fromField) {
            const auto from = time(fromField);
            if (!from)
                return std::nullopt;
            if (*from >= *at)
                //: A reason, after a colon; “it” is the file of kept presses
                return fail(PendingFile::tr("it holds an entry that does not end after it starts"));
            p.from = QDateTime::fromMSecsSinceEpoch(*from, Qt::UTC);
        }
        if (m_present & sessionStartField) {
            p.sessionStart = time(sessionStartField);
            if (!p.sessionStart)
                return std::nullopt;
        }
        if (m_present & pauseField) {
            const auto pause = number(pauseField, 0, std::numeric_limits<qint64>::max());
            if (!pause)
                return std::nullopt;
            // A session that ends before it starts has no room for breaks at all.
            const qint64 span = *at - *p.sessionStart;
            if (span < 0 || *pause > span / 1000)
                return fail(
                    //: A reason, after a colon; “it” is the file of kept presses
                    PendingFile::tr("it holds a stop whose breaks are longer than its session"));
            p.pauseSeconds = *pause;
        }
        if (m_present & projectField) {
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
            p.remarks = text(
                remarksField,
                //: A reason, after a colon; “it” is the file of kept presses
                QT_TRANSLATE_NOOP("PendingFile", "it holds a press whose remarks are not text"));
            if (!p.remarks)
                return std::nullopt;
        }
        if (m_present & needsDetailsField) {
            const QJsonValue v = m_object.value(QLatin1StringView("needsDetails"));
            if (!v.isBool())
                return fail(
                    //: A reason, after a colon; “it” is the file of kept presses
                    PendingFile::tr("it holds a press whose details flag is not true or false"));
            p.needsDetails = v.toBool();
        }
        if (m_present & accountField) {
            p.account =
                //: A reason, after a colon; “it” is the file of kept presses
                text(accountField, QT_TRANSLATE_NOOP("PendingFile",
                                                     "it holds a press whose account is not text"));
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
            fail(reason(f.notWhole));
            return std::nullopt;
        }
        if (*n < low || *n > high) {
            fail(reason(f.outOfRange));
            return std::nullopt;
        }
        return n;
    }

    std::optional<qint64> time(Field field) {
        const FieldInfo& f = fieldInfo(field);
        const auto n = JsonReader::wholeNumber(m_object.value(f.key));
        if (!n) {
            fail(reason(f.notWhole));
            return std::nullopt;
        }
        if (*n < earliestTime || *n >= endOfTime) {
            fail(reason(f.outOfRange));
            return std::nullopt;
        }
        return n;
    }

    std::optional<QString> text(Field field, const char* wrongType) {
        const QJsonValue v = m_object.value(fieldInfo(field).key);
        if (!v.isString()) {
            fail(reason(wrongType));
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
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it is not JSON text");
    if (!doc.isObject())
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it is not a JSON object");
    const QJsonObject top = doc.object();
    // The version first: a newer file may well hold fields this one does not know.
    const QJsonValue version = top.value(QLatin1StringView("version"));
    if (version.isUndefined())
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it has no version number");
    if (JsonReader::wholeNumber(version) != 1)
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it is of an unknown version");
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.key() != u"version" && it.key() != u"presses")
            //: A reason, after a colon; “it” is the file of kept presses
            return PendingFile::tr("it holds an unknown field");
    }
    const QJsonValue list = top.value(QLatin1StringView("presses"));
    if (list.isUndefined())
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("it holds no list of presses");
    if (!list.isArray())
        //: A reason, after a colon; “it” is the file of kept presses
        return PendingFile::tr("its list of presses is not a JSON array");
    const QJsonArray array = list.toArray();
    if (array.size() > maxPresses)
        //: A reason, after a colon; “it” is the file
        return PendingFile::tr("it holds more than %n presses", "", maxPresses);

    QList<PendingPress> presses;
    presses.reserve(array.size());
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            //: A reason, after a colon; “it” is the file of kept presses
            return PendingFile::tr("it holds a press that is not a JSON object");
        const QJsonObject object = v.toObject();
        PressReader reader(object);
        auto press = reader.read();
        if (!press)
            return reader.failure();
        presses.append(std::move(*press));
    }
    return presses;
}
