#pragma once

#include "dialogs/EntryOptions.h"
#include "dialogs/ModalForm.h"

#include <QDateTime>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The "Forgot to clock in" form: an earlier start on the day of `end`, no later than
// a minute before it, picked from presets or typed; project, category and a note.
class BackdateFormModel : public ModalForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by BackdateDialog")
    Q_PROPERTY(QString introText READ introText CONSTANT)
    // { value: minutes, title }
    Q_PROPERTY(QVariantList presets READ presetOptions CONSTANT)
    // The highlighted preset in minutes, or undefined.
    Q_PROPERTY(QVariant preset READ presetValue WRITE setPresetValue NOTIFY presetChanged)
    Q_PROPERTY(QString timeText READ timeText WRITE setTimeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool hasStart READ hasStart NOTIFY startChanged)
    Q_PROPERTY(QString addsText READ addsText NOTIFY startChanged)
    Q_PROPERTY(QString rangeText READ rangeText CONSTANT)
    Q_PROPERTY(QString addTitle READ addTitle CONSTANT)
    Q_PROPERTY(EntryChoice* choice READ choice CONSTANT)
public:
    static constexpr int presetMinutes[] = {15, 30, 60, 120};
    static constexpr int initialPreset = 60;

    BackdateFormModel(QDateTime end, bool clockRunning, EntryOptions options,
                      QObject* parent = nullptr);

    // Whether any start can be chosen: at least a minute of the day lies before `end`.
    static bool canAdd(const QDateTime& end);

    QDateTime end() const { return m_end; }
    QDateTime dayStart() const { return m_dayStart; }
    QDateTime latest() const { return m_latest; }
    bool clockRunning() const { return m_clockRunning; }

    QString introText() const;
    QVariantList presetOptions() const;
    std::optional<int> preset() const { return m_preset; }
    QVariant presetValue() const { return m_preset ? QVariant(*m_preset) : QVariant(); }
    void setPreset(std::optional<int> minutes);
    void setPresetValue(const QVariant& minutes);
    QString timeText() const { return m_timeText; }
    void setTimeText(const QString& text);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    EntryChoice* choice() const { return m_choice; }

    // The typed time on the day, when it lies from the day's start up to `latest`.
    std::optional<QDateTime> start() const { return m_start; }
    bool hasStart() const { return m_start.has_value(); }
    // "Adds 08:30 – 09:30  ·  1:00 h", or empty without a start.
    QString addsText() const;
    // "Enter a time between 00:00 and 09:29."
    QString rangeText() const;
    QString addTitle() const;
    // The time `minutes` before `end`, kept within the allowed range, as typed.
    QString clampedText(int minutes) const;

    // Answers the form with the choice; does nothing without a valid start.
    Q_INVOKABLE void add();

signals:
    void presetChanged();
    void timeTextChanged();
    void noteChanged();
    void startChanged();

private:
    void updateStart();

    QDateTime m_end;
    bool m_clockRunning;
    QDateTime m_dayStart;
    QDateTime m_latest;
    EntryChoice* m_choice;
    std::optional<int> m_preset = initialPreset;
    QString m_timeText;
    QString m_note;
    std::optional<QDateTime> m_start;
};
