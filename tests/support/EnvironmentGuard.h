/*
 * Changes environment variables for the length of a scope: before the first change to a name, its
 * current state is stored, and the destructor writes it back.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

// Sets or unsets environment variables and puts them back when it goes.
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    void set(const char* name, const QByteArray& value) {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    // Only the first call for a name stores anything, so after set of "1" and then "2" the
    // destructor still restores the value from before both.
    void remember(const char* name) {
        for (const auto& saved : m_saved) {
            if (qstrcmp(saved.first, name) == 0)
                return;
        }
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                   : std::nullopt);
    }
    // Holds the caller's pointers, so each name must outlive the guard, as a string literal does;
    // nullopt marks a variable that was not set.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};
