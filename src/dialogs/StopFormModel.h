#pragma once

#include "dialogs/EntryOptions.h"
#include "dialogs/ModalForm.h"
#include "service/Records.h"

#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(StopRequest)

// The stop form: project, category and a note for the session being stopped.
class StopFormModel : public ModalForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by StopDialog")
    Q_PROPERTY(QString sessionText READ sessionText CONSTANT)
    Q_PROPERTY(EntryChoice* choice READ choice CONSTANT)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    // A line under the session's time, when something about this stop needs saying.
    Q_PROPERTY(QString aside READ aside CONSTANT)
public:
    StopFormModel(qint64 workedSeconds, EntryOptions options, QObject* parent = nullptr,
                  QString aside = {});

    QString sessionText() const;
    EntryChoice* choice() const { return m_choice; }
    QString note() const { return m_note; }
    QString aside() const { return m_aside; }
    void setNote(const QString& note);

    // The request the form stands for now.
    StopRequest request() const;
    // Answers the form with request().
    Q_INVOKABLE void save();

signals:
    void noteChanged();

private:
    qint64 m_workedSeconds;
    EntryChoice* m_choice;
    QString m_note;
    QString m_aside;
};
