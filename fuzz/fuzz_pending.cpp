// The file of clock presses kept offline: any bytes either decode or are refused
// with a reason. What decodes keeps the rules of its kind, and writing it out and
// reading it again gives the same presses and the same text.

#include "FuzzSupport.h"
#include "clock/PendingPress.h"

#include <variant>

namespace {

using Kind = PendingPress::Kind;

constexpr qint64 earliestTime = 946684800000LL; // 2000-01-01T00:00:00Z
constexpr qint64 endOfTime = 4102444800000LL;   // 2100-01-01T00:00:00Z
// From 2^53 on, a double no longer tells neighbouring whole numbers apart (2^53 + 1 reads as
// 2^53), so ids stay below it.
constexpr qint64 idLimit = qint64(1) << 53;

// Half-open: the first millisecond of 2000 passes, the first one of 2100 does not.
bool inRange(qint64 ms) {
    return ms >= earliestTime && ms < endOfTime;
}

// No id is fine and 0 counts as an id; a negative one does not.
bool goodId(const std::optional<qint64>& id) {
    return !id || (*id >= 0 && *id < idLimit);
}

void checkPress(const PendingPress& p) {
    FUZZ_CHECK(p.at.isValid() && p.at.timeSpec() == Qt::UTC, QStringLiteral("a time not in UTC"));
    const qint64 at = p.at.toMSecsSinceEpoch();
    FUZZ_CHECK(inRange(at), QString::number(at));
    const bool details = p.kind == Kind::stop || p.kind == Kind::entry;
    FUZZ_CHECK(p.from.has_value() == (p.kind == Kind::entry), QStringLiteral("from"));
    if (p.from) {
        FUZZ_CHECK(p.from->timeSpec() == Qt::UTC, QStringLiteral("a start not in UTC"));
        FUZZ_CHECK(inRange(p.from->toMSecsSinceEpoch()), QStringLiteral("from out of range"));
        // Strict: an entry of no length fails, while a stop may fall on the very millisecond its
        // session starts.
        FUZZ_CHECK(*p.from < p.at, QStringLiteral("an entry that does not end after it starts"));
    }
    FUZZ_CHECK(p.sessionStart.has_value() == (p.kind == Kind::stop || p.kind == Kind::discard),
               QStringLiteral("sessionStart"));
    if (p.sessionStart)
        FUZZ_CHECK(inRange(*p.sessionStart), QString::number(*p.sessionStart));
    // The pause is in seconds and the times in milliseconds, hence the factor: a stop 60000 ms
    // after its start may hold 60 seconds of pause but not 61. As the pause is not negative, this
    // also rules out a stop before its start. Reading *p.sessionStart relies on the check above,
    // which ties it to the kind.
    if (p.kind == Kind::stop)
        FUZZ_CHECK(p.pauseSeconds >= 0 && p.pauseSeconds * 1000 <= at - *p.sessionStart,
                   QString::number(p.pauseSeconds));
    else
        FUZZ_CHECK(p.pauseSeconds == 0, QStringLiteral("breaks on another kind than a stop"));
    // needsDetails counts as a detail too, so a start or a discard cannot ask for any later.
    FUZZ_CHECK(details || (!p.projectId && !p.categoryId && !p.remarks && !p.needsDetails),
               QStringLiteral("details on a start or a discard"));
    FUZZ_CHECK(goodId(p.projectId) && goodId(p.categoryId), QStringLiteral("an id out of range"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = PendingCodec::decode(text);
    if (const auto* why = std::get_if<QString>(&first)) {
        FUZZ_CHECK(!why->isEmpty(), QStringLiteral("refused without a reason"));
        return 0;
    }
    const QList<PendingPress>& presses = std::get<QList<PendingPress>>(first);
    FUZZ_CHECK(presses.size() <= PendingCodec::maxPresses, QString::number(presses.size()));
    for (const PendingPress& p : presses)
        checkPress(p);

    // The input is not compared with this text, since it need not be spelled the way encode
    // writes; only the written form has to come back unchanged.
    const QByteArray written = PendingCodec::encode(presses);
    const auto second = PendingCodec::decode(written);
    if (const auto* why = std::get_if<QString>(&second))
        fuzz::fail(__FILE__, __LINE__, "its own text refused", *why);
    FUZZ_CHECK(std::get<QList<PendingPress>>(second) == presses, QString::fromUtf8(written));
    FUZZ_CHECK(PendingCodec::encode(std::get<QList<PendingPress>>(second)) == written,
               QString::fromUtf8(written));
    return 0;
}
