#pragma once

#include "clock/PendingPress.h"
#include "service/Records.h"

#include <QCoroTask>
#include <optional>

// What the store asks the user before it sends a kept press it can't judge alone.
// The app answers with its dialogs; without an answerer such presses are held.
class PendingQuestions {
public:
    virtual ~PendingQuestions() = default;
    // A press of another day: true sends it, false drops it, nothing keeps it for later.
    virtual QCoro::Task<std::optional<bool>> sendAnyway(PendingPress press) = 0;
    // The details of a stop kept without them.
    struct Details {
        enum class Kind {
            send,  // with `request`'s project, category and note
            later, // the user put it off: held until the next start
            retry, // the lists couldn't be read: tried again with the other presses
        };
        Kind kind = Kind::send;
        StopRequest request;
    };
    virtual QCoro::Task<Details> details(PendingPress press) = 0;
};
