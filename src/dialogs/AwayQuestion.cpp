/*
 * Holds one away period and turns a button press about it into an answer. ask() hands the question
 * to the host and suspends; keep(), stopAtLeaving() or countAsBreak() then emits finished() with
 * an Answer, which travels back through the host as a QVariant. Meanwhile widen() may stretch the
 * period, and periodChanged() has the bound texts read again.
 */
#include "dialogs/AwayQuestion.h"

#include "clock/Fmt.h"
#include "dialogs/DialogHost.h"

#include <algorithm>

AwayQuestion::AwayQuestion(QDateTime from, QDateTime to, QObject* parent)
    : ModalForm(parent), m_from(std::move(from)), m_to(std::move(to)) {}

void AwayQuestion::widen(const QDateTime& from, const QDateTime& to) {
    const QDateTime earliest = std::min(m_from, from);
    const QDateTime latest = std::max(m_to, to);
    // A period inside the known one sends no signal: 10:20 to 10:40 adds nothing to 10:12 to
    // 10:54.
    if (earliest == m_from && latest == m_to)
        return;
    m_from = earliest;
    m_to = latest;
    emit periodChanged();
}

QString AwayQuestion::text() const {
    //: %1 and %2 are clock times like 10:12, %3 a duration like 0:42
    return tr("You were away from %1 to %2 (%3 h).")
        .arg(Fmt::clockTime(m_from), Fmt::clockTime(m_to),
             Fmt::hm(std::max<qint64>(0, m_from.secsTo(m_to))));
}

QString AwayQuestion::stopTitle() const {
    //: A button, keep it short. %1 is a clock time like 10:12.
    return tr("Stop at %1…").arg(Fmt::clockTime(m_from));
}

void AwayQuestion::keep() {
    emit finished(QVariant::fromValue(Answer::keep));
}

void AwayQuestion::stopAtLeaving() {
    emit finished(QVariant::fromValue(Answer::stop));
}

void AwayQuestion::countAsBreak() {
    emit finished(QVariant::fromValue(Answer::asBreak));
}

QCoro::Task<std::optional<AwayQuestion::Answer>> AwayQuestion::ask(DialogHost& host,
                                                                   AwayQuestion* question) {
    const std::optional<QVariant> value =
        co_await host.run(DialogHost::view("AwayQuestion.qml"), {}, question);
    // A value of another type counts the same as closing the dialog.
    if (!value || !value->canConvert<Answer>())
        co_return std::nullopt;
    co_return value->value<Answer>();
}
