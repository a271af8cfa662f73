#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

class UserDefaults;

// Runs a task to its end on the test's event loop and gives its result.
template <typename T> T await(QCoro::Task<T>&& task) {
    std::optional<T> out;
    QEventLoop loop;
    auto run = [](QCoro::Task<T> t, std::optional<T>& result, QEventLoop& l) -> QCoro::Task<> {
        result.emplace(co_await std::move(t));
        l.quit();
    }(std::move(task), out, loop);
    if (!out)
        loop.exec();
    if (!out)
        qFatal("the event loop ended before the task did");
    return std::move(*out);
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
