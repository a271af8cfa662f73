#pragma once

#include "dialogs/ModalForm.h"

#include <QCoroTask>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>

class DialogHost;

// "You were away from 10:12 to 10:54": what the time away while the clock ran was.
// A later away period while it is open widens the one question.
class AwayQuestion : public ModalForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the away flow")
    Q_PROPERTY(QString text READ text NOTIFY periodChanged)
    Q_PROPERTY(QString stopTitle READ stopTitle NOTIFY periodChanged)
public:
    enum class Answer { keep, stop, asBreak };
    Q_ENUM(Answer)

    AwayQuestion(QDateTime from, QDateTime to, QObject* parent = nullptr);

    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    // Takes in another away period: the earliest start, the latest end.
    void widen(const QDateTime& from, const QDateTime& to);

    QString text() const;
    QString stopTitle() const;

    Q_INVOKABLE void keep();
    Q_INVOKABLE void stopAtLeaving();
    Q_INVOKABLE void countAsBreak();

    // Shows `question` (the panel owns it from then on); nothing when closed.
    static QCoro::Task<std::optional<Answer>> ask(DialogHost& host, AwayQuestion* question);

signals:
    void periodChanged();

private:
    QDateTime m_from;
    QDateTime m_to;
};
