#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// A clock press the service has not taken yet, kept (in order, with the others) until
// it can be sent. Times are instants; the service's session is named by its start.
struct PendingPress {
    enum class Kind {
        start,   // the clock started at `at`
        stop,    // the session `sessionStart` ended at `at`, with its breaks and details
        entry,   // a start and a stop both pressed offline: one finished piece, `from` to `at`
        discard, // the session `sessionStart` is to be discarded (its entry is saved)
    };

    Kind kind = Kind::start;
    QDateTime at;                       // the press (entry: its end)
    std::optional<QDateTime> from;      // entry: its start
    std::optional<qint64> sessionStart; // stop, discard: ms since 1970
    qint64 pauseSeconds = 0;            // stop: the session's breaks at the press
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;
    bool needsDetails = false;      // stop, entry: the form is still to be asked
    std::optional<QString> account; // the profile id it was pressed with, when known

    bool operator==(const PendingPress&) const = default;
};

namespace PendingCodec {

// At most this many presses are kept; a reader refuses more.
inline constexpr int maxPresses = 32;

// The file's text: {"version":1,"presses":[...]}, times as ms since 1970. A press
// carries "kind" and "at", then only what its kind has: "from" (entry),
// "sessionStart" (stop, discard), "pauseSeconds" (stop, always), "projectId",
// "categoryId", "remarks", "needsDetails" (stop, entry; the flag only when true) and
// "account" (any kind).
QByteArray encode(const QList<PendingPress>& presses);

// The presses (times in UTC), or why the text is not a list of them: a short clause
// about the file for a notice to quote, lower case and without a full stop, such as
// "it holds an unknown kind of press". Strict: exact keys, the right types, the
// fields each kind needs and no others, times from 2000 to 2099, ids from 0 to 2^53,
// breaks not negative, `from` before `at`, a stop's breaks not longer than its
// session, at most maxPresses.
std::variant<QList<PendingPress>, QString> decode(const QByteArray& text);

} // namespace PendingCodec
