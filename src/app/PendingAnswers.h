#pragma once

#include "clock/PendingQuestions.h"

#include <QObject>
#include <QPointer>

class ClockStore;
class DialogHost;
class UserDefaults;

// The app's answers to what the store asks before it sends a kept press: a question
// for a press of another day, and the stop form for a stop kept without its details
// when the company asks for a project or category.
class PendingAnswers : public QObject, public PendingQuestions {
    Q_OBJECT
public:
    PendingAnswers(ClockStore& store, DialogHost& dialogs, QObject* parent = nullptr);

    QCoro::Task<std::optional<bool>> sendAnyway(PendingPress press) override;
    QCoro::Task<Details> details(PendingPress press) override;

    // What the question says about `press`.
    static QString question(const PendingPress& press);

private:
    QPointer<ClockStore> m_store;
    QPointer<DialogHost> m_dialogs;
};
