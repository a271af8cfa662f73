/*
 * Backs the stop form: the entry choice and the note are edited in place, and saving packs their
 * current values into a StopRequest that leaves through the finished signal.
 */
#include "dialogs/StopFormModel.h"

#include "clock/Fmt.h"

StopFormModel::StopFormModel(qint64 workedSeconds, EntryOptions options, QObject* parent,
                             QString aside)
    : ModalForm(parent), m_workedSeconds(workedSeconds),
      m_choice(new EntryChoice(std::move(options), this)), m_aside(std::move(aside)) {}

QString StopFormModel::sessionText() const {
    //: %1 is a duration like 1:05
    return tr("This session: %1 h worked.").arg(Fmt::hm(m_workedSeconds));
}

void StopFormModel::setNote(const QString& note) {
    // Setting the same text again emits nothing, so a two-way binding to the note settles.
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

StopRequest StopFormModel::request() const {
    StopRequest request;
    request.projectId = m_choice->options().projectId();
    request.categoryId = m_choice->options().categoryId();
    request.remarks = remarks(m_note);
    return request;
}

void StopFormModel::save() {
    emit finished(QVariant::fromValue(request()));
}
