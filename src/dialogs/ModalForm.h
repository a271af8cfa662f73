#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// The C++ side of a form shown in a modal dialog: it decides when the form is
// answered and with what; the dialog ends with that value.
class ModalForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The note as it is sent: without surrounding white space and line breaks,
    // nothing when that leaves it empty.
    static std::optional<QString> remarks(const QString& note);

signals:
    void finished(const QVariant& value);
};
