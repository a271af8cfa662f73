#pragma once

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class UserDefaults;

// Runs a task to its end on the test's event loop and gives its result.
template <typename T> T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) {
    QCoro::waitFor(std::move(task));
}

// A settings file of the test's own, removed afterwards.
class TempDefaults {
public:
    TempDefaults();
    ~TempDefaults();
    UserDefaults& defaults() { return *m_defaults; }
    QString filePath() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};
