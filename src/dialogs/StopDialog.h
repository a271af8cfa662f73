#pragma once

#include "service/Records.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class DialogHost;

// The dialogs around stopping: the stop form, the break-regulation question and
// the discard confirmation. Each resumes its caller once it is answered.
namespace StopDialog {

// Project, category and note for the session; nothing when cancelled.
// `aside` is a line under the session's time, when there is something to say.
QCoro::Task<std::optional<StopRequest>> run(DialogHost& host, qint64 workedSeconds,
                                            std::optional<ProjectList> projects,
                                            std::optional<CategoryList> categories,
                                            QString aside = {});

// The stop form's line while Timebutler can't be reached, with or without the lists
// fetched last.
QString offlineAside(bool listsMissing);

// Whether to send a press kept from another day: true sends, false drops, nothing
// keeps it for later.
QCoro::Task<std::optional<bool>> sendKeptPress(DialogHost& host, QString text);

// "apply", "ignore", or nothing when cancelled. Only the answers the regulation
// allows are offered.
QCoro::Task<std::optional<QString>> breakRegulation(DialogHost& host, BreakRegulationInfo info);

// True only when the user chose to discard.
QCoro::Task<bool> confirmDiscard(DialogHost& host, qint64 workedSeconds);

// What the break-regulation dialog shows for `info`.
struct RegulationQuestion {
    QString text;
    bool canApply;  // the service can correct the session
    bool canIgnore; // the session may be saved as it is
};
RegulationQuestion regulationQuestion(const BreakRegulationInfo& info);

} // namespace StopDialog
