/*
 * Asks for an earlier start and turns typed clock times into moments. run() checks that the day
 * has room, builds the form model and waits for the host to bring back its Choice. While the form
 * is open, the model calls parseTime() to judge its text.
 */
#include "dialogs/BackdateDialog.h"

#include "clock/Fmt.h"
#include "dialogs/BackdateFormModel.h"
#include "dialogs/Decimal.h"
#include "dialogs/DialogHost.h"
#include "dialogs/LocalTime.h"

namespace {

QString nothingTitle() {
    return QCoreApplication::translate("BackdateDialog", "Nothing to *add*");
}
QString nothingText() {
    return QCoreApplication::translate(
        "BackdateDialog",
        "Entries can’t reach back past midnight. Please add earlier time in Timebutler.");
}

} // namespace

namespace BackdateDialog {

// Everything but `host` is taken by value, so it stays alive in the coroutine while the dialog is
// open; `host` must outlive the task.
QCoro::Task<std::optional<Choice>> run(DialogHost& host, QDateTime until, bool clockRunning,
                                       std::optional<ProjectList> projects,
                                       std::optional<CategoryList> categories,
                                       std::optional<QDateTime> suggested) {
    if (!BackdateFormModel::canAdd(until)) {
        co_await info(host, nothingTitle(), nothingText());
        co_return std::nullopt;
    }
    auto* form =
        new BackdateFormModel(until, clockRunning, EntryOptions::make(projects, categories));
    // Going through setTimeText() also moves the highlight: with `until` at 09:30, a suggested
    // 09:00 lights the 30-minute preset.
    if (suggested)
        form->setTimeText(Fmt::clockTime(*suggested));
    std::optional<QVariant> value =
        co_await host.run(DialogHost::view("BackdateForm.qml"), {}, form);
    if (!value || !value->canConvert<Choice>())
        co_return std::nullopt;
    co_return value->value<Choice>();
}

QCoro::Task<> info(DialogHost& host, QString title, QString text) {
    return host.info(std::move(title), std::move(text));
}

std::optional<QDateTime> parseTime(QString text, QDate day) {
    // Only spaces and tabs around it are forgiven.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    text = text.mid(from, to - from).replace(u'.', u':');

    std::optional<qint64> hour, minute;
    if (text.contains(u':')) {
        const QStringList pieces = text.split(u':');
        // "8:30:00" fails here with three pieces; "8:" has two, but its empty minute fails the
        // check further down.
        if (pieces.size() != 2)
            return std::nullopt;
        hour = parseDecimal(pieces[0]);
        minute = parseDecimal(pieces[1]);
    } else {
        const std::optional<qint64> n = parseDecimal(text);
        if (!n)
            return std::nullopt;
        // Three or more characters (a sign counts) are hours and minutes: 830, 0830.
        hour = text.size() > 2 ? *n / 100 : *n;
        // "830" gives 8 and 30, "17" gives 17 and 0, and "+17", being three characters, gives 0
        // and 17.
        minute = text.size() > 2 ? *n % 100 : 0;
    }
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    // The result can be later than the text says: a time the clock skips becomes the moment the
    // skip ends.
    const QDateTime at = LocalTime::at(day, int(*hour), int(*minute));
    if (!at.isValid())
        return std::nullopt; // no such day
    return at;
}

} // namespace BackdateDialog
