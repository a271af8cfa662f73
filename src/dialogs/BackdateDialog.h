#pragma once

#include "service/Records.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

class DialogHost;

// The "Forgot to clock in" form and its messages.
namespace BackdateDialog {

// The form's answer.
struct Choice {
    QDateTime start;
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;
    bool operator==(const Choice&) const = default;
};

// Asks for an earlier start on the day of `until`, before it, with `suggested` filled in
// when given. Nothing when cancelled, or (after saying so) when less than a minute of
// the day lies before it.
QCoro::Task<std::optional<Choice>> run(DialogHost& host, QDateTime until, bool clockRunning,
                                       std::optional<ProjectList> projects,
                                       std::optional<CategoryList> categories,
                                       std::optional<QDateTime> suggested = std::nullopt);

// A title (its emphasis between asterisks), the text and "OK".
QCoro::Task<> info(DialogHost& host, QString title, QString text);

// A typed time of day on `day` in the local time zone: "8:30", "08.30", "830",
// "0830", "8" and "17" are understood; anything else, or an invalid day, is nothing.
std::optional<QDateTime> parseTime(QString text, QDate day);

} // namespace BackdateDialog

Q_DECLARE_METATYPE(BackdateDialog::Choice)
