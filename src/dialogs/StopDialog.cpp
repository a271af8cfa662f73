/*
 * Asks the questions around stopping a session. Each coroutine shows a QML file through the host,
 * waits, and turns the returned QVariant into a typed answer. The stop form brings a model that
 * holds its state; the other dialogs only get a text and, for the break regulation, two flags. A
 * dialog closed without an answer gives an empty value, which confirmDiscard() turns into false
 * and the others pass on as nothing.
 */
#include "dialogs/StopDialog.h"

#include "clock/Fmt.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopFormModel.h"

#include <QCoreApplication>

namespace {

// Outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QVariantMap regulationProperties(const BreakRegulationInfo& info) {
    const StopDialog::RegulationQuestion q = StopDialog::regulationQuestion(info);
    // The keys are the property names handed to the QML file, so a rename has to happen on both
    // sides.
    return {{QStringLiteral("text"), q.text},
            {QStringLiteral("canApply"), q.canApply},
            {QStringLiteral("canIgnore"), q.canIgnore}};
}

QVariantMap discardProperties(qint64 workedSeconds) {
    // The duration is given in seconds: 3900 reads as 1:05.
    return {
        {QStringLiteral("text"),
         //: %1 is a duration like 1:05
         QCoreApplication::translate("StopDialog", "%1 h will not be saved. This can’t be undone.")
             .arg(Fmt::hm(workedSeconds))}};
}

QVariantMap textProperties(QString text) {
    return {{QStringLiteral("text"), std::move(text)}};
}

std::optional<QString> regulationAnswer(const std::optional<QVariant>& value) {
    if (!value)
        return std::nullopt;
    const QString answer = value->toString();
    // Other text counts as cancelled, so callers have just these two words to handle.
    if (answer == QLatin1String("apply") || answer == QLatin1String("ignore"))
        return answer;
    return std::nullopt;
}

} // namespace

namespace StopDialog {

QCoro::Task<std::optional<StopRequest>> run(DialogHost& host, qint64 workedSeconds,
                                            std::optional<ProjectList> projects,
                                            std::optional<CategoryList> categories, QString aside) {
    // Lists that are missing give empty options, and the form can still be shown for the note.
    auto* form = new StopFormModel(workedSeconds, EntryOptions::make(projects, categories), nullptr,
                                   std::move(aside));
    std::optional<QVariant> value = co_await host.run(DialogHost::view("StopForm.qml"), {}, form);
    if (!value || !value->canConvert<StopRequest>())
        co_return std::nullopt;
    co_return value->value<StopRequest>();
}

QCoro::Task<std::optional<QString>> breakRegulation(DialogHost& host, BreakRegulationInfo info) {
    std::optional<QVariant> value =
        co_await host.run(DialogHost::view("BreakRegulation.qml"), regulationProperties(info));
    co_return regulationAnswer(value);
}

QCoro::Task<bool> confirmDiscard(DialogHost& host, qint64 workedSeconds) {
    std::optional<QVariant> value = co_await host.run(DialogHost::view("DiscardConfirmation.qml"),
                                                      discardProperties(workedSeconds));
    // Closing the dialog and declining both give false, so nothing is discarded without a clear
    // yes.
    co_return value && value->toBool();
}

QString offlineAside(bool listsMissing) {
    return listsMissing
               ? QCoreApplication::translate("StopDialog",
                                             "Timebutler can’t be reached, so projects and "
                                             "categories can’t be picked now. The stop is saved "
                                             "when it’s back.")
               : QCoreApplication::translate(
                     "StopDialog",
                     "Timebutler can’t be reached: the stop is saved when it’s back.");
}

QCoro::Task<std::optional<bool>> sendKeptPress(DialogHost& host, QString text) {
    std::optional<QVariant> value =
        co_await host.run(DialogHost::view("KeptPress.qml"), textProperties(std::move(text)));
    // Kept apart from false, which drops the press: merely closing the dialog must not lose it.
    if (!value)
        co_return std::nullopt;
    co_return value->toBool();
}

RegulationQuestion regulationQuestion(const BreakRegulationInfo& info) {
    // Both flags are negated, and a missing one counts as false, so applying and ignoring are
    // offered unless the service rules them out. With hasNoRemedy and obligatory both true,
    // neither is offered and cancelling is what remains. The general sentence stands in only when
    // detailText is missing. The values fill the struct by position, so their order must follow
    // its fields.
    return {info.detailText.value_or(QCoreApplication::translate(
                "StopDialog", "This session doesn’t meet your company’s break regulation.")),
            !info.hasNoRemedy.value_or(false), !info.obligatory.value_or(false)};
}

} // namespace StopDialog
