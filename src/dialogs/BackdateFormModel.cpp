/*
 * Keeps the typed text, the highlighted preset and the resulting start in step. A preset writes
 * the text, a new text goes through updateStart(), and the start found there decides which preset
 * is lit. The equality checks in the setters keep this circle from running on. The start is empty
 * whenever the text is no time within the allowed range, and add() answers only when there is one.
 */
#include "dialogs/BackdateFormModel.h"

#include "clock/Fmt.h"
#include "dialogs/BackdateDialog.h"

#include <QVariantMap>
#include <algorithm>

// m_dayStart and m_latest are computed from m_end, the `end` parameter having been moved from, so
// m_end must stay declared before them.
BackdateFormModel::BackdateFormModel(QDateTime end, bool clockRunning, EntryOptions options,
                                     QObject* parent)
    : ModalForm(parent), m_end(std::move(end)), m_clockRunning(clockRunning),
      m_dayStart(m_end.toLocalTime().date().startOfDay()), m_latest(m_end.addSecs(-60)),
      m_choice(new EntryChoice(std::move(options), this)) {
    // The first text comes from the first preset without changing the highlight,
    // which may then disagree with it (clamped to midnight) until the user acts.
    m_timeText = clampedText(initialPreset);
    // Needed because m_timeText was assigned directly; without it the form would open with a time
    // shown but no start.
    updateStart();
}

bool BackdateFormModel::canAdd(const QDateTime& end) {
    // The comparison is strict: on a day starting at 00:00, an end at 00:01:00 leaves no room,
    // while 00:02:00 allows 00:00 and 00:01.
    return end.addSecs(-60) > end.toLocalTime().date().startOfDay();
}

QString BackdateFormModel::introText() const {
    if (m_clockRunning)
        //: %1 is a clock time like 09:30
        return tr("Your clock started at %1. The time before is saved as its own entry.")
            .arg(Fmt::clockTime(m_end));
    return tr("The clock starts now. The time before is saved as its own entry.");
}

QVariantList BackdateFormModel::presetOptions() const {
    // Segments of one row: keep them short.
    static const char* const titles[] = {
        QT_TRANSLATE_NOOP("BackdateFormModel", "15 min"),
        QT_TRANSLATE_NOOP("BackdateFormModel", "30 min"),
        QT_TRANSLATE_NOOP("BackdateFormModel", "1 h"),
        QT_TRANSLATE_NOOP("BackdateFormModel", "2 h"),
    };
    QVariantList list;
    // Titles and minutes are paired by index, so both arrays need the same length and order.
    for (size_t i = 0; i < std::size(presetMinutes); ++i)
        list.append(QVariantMap{{QStringLiteral("value"), presetMinutes[i]},
                                {QStringLiteral("title"), tr(titles[i])}});
    return list;
}

void BackdateFormModel::setPreset(std::optional<int> minutes) {
    if (m_preset == minutes)
        return;
    m_preset = minutes;
    emit presetChanged();
    // Clearing the highlight leaves the text alone. A new text may move the highlight again: with
    // the end at 01:00 and 00:45 typed, choosing 120 is clamped to 00:00, which is 60 minutes
    // away, so 60 ends up lit.
    if (minutes)
        setTimeText(clampedText(*minutes));
}

void BackdateFormModel::setPresetValue(const QVariant& minutes) {
    bool ok = false;
    const int value = minutes.toInt(&ok);
    // An undefined or null value from QML, or one that is no number, clears the highlight.
    setPreset(minutes.isValid() && !minutes.isNull() && ok ? std::optional(value) : std::nullopt);
}

void BackdateFormModel::setTimeText(const QString& text) {
    if (m_timeText == text)
        return;
    m_timeText = text;
    emit timeTextChanged();
    // Has to come before the matching below, which reads the new m_start.
    updateStart();
    // A typed time that is a preset's distance from the end lights that preset.
    std::optional<int> matching;
    if (m_start) {
        // Whole minutes, so seconds in the end don't matter: from 08:30:00 to 09:30:45 is 3645 s,
        // which still gives 60.
        const qint64 minutes = m_start->secsTo(m_end) / 60;
        if (std::ranges::find(presetMinutes, minutes) != std::end(presetMinutes))
            matching = int(minutes);
    }
    if (m_preset != matching) {
        m_preset = matching;
        emit presetChanged();
    }
}

void BackdateFormModel::setNote(const QString& note) {
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

void BackdateFormModel::updateStart() {
    std::optional<QDateTime> start = BackdateDialog::parseTime(m_timeText, m_dayStart.date());
    // Both bounds are allowed. With the end at 09:30:00, 09:29 is accepted and 09:30 is not.
    if (start && (*start < m_dayStart || *start > m_latest))
        start.reset();
    if (start == m_start)
        return;
    m_start = std::move(start);
    emit startChanged();
}

QString BackdateFormModel::addsText() const {
    if (!m_start)
        return QString();
    //: %1 and %2 are clock times like 08:30, %3 a duration like 1:00
    return tr("Adds %1 – %2  ·  %3 h")
        .arg(Fmt::clockTime(*m_start), Fmt::clockTime(m_end), Fmt::hm(m_start->secsTo(m_end)));
}

QString BackdateFormModel::rangeText() const {
    //: %1 and %2 are clock times like 00:00 and 09:29
    return tr("Enter a time between %1 and %2.")
        .arg(Fmt::clockTime(m_dayStart), Fmt::clockTime(m_latest));
}

QString BackdateFormModel::addTitle() const {
    //: Buttons, keep them short.
    return m_clockRunning ? tr("Add time") : tr("Add and start");
}

QString BackdateFormModel::clampedText(int minutes) const {
    QDateTime at = m_end.addSecs(-60 * qint64(minutes));
    if (at < m_dayStart)
        at = m_dayStart;
    // Reached for distances under a minute: 0 would give the end itself, which updateStart()
    // rejects.
    if (at > m_latest)
        at = m_latest;
    return Fmt::clockTime(at);
}

void BackdateFormModel::add() {
    if (!m_start)
        return;
    BackdateDialog::Choice choice;
    choice.start = *m_start;
    choice.projectId = m_choice->options().projectId();
    choice.categoryId = m_choice->options().categoryId();
    choice.remarks = remarks(m_note);
    emit finished(QVariant::fromValue(choice));
}
