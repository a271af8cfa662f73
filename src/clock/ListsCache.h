#pragma once

#include "service/Records.h"

#include <QString>
#include <optional>

// The project and category lists last fetched from the service, so the stop form
// can offer them while the service can't be reached. Only a convenience: a cache
// that can't be read is no cache, and a failed write is not reported.
class ListsCache {
public:
    explicit ListsCache(QString path) : m_path(std::move(path)) {}

    // $XDG_STATE_HOME/<options folder>/lists.json
    static QString standardPath();
    // A longer file is not read.
    static constexpr qint64 maxBytes = 1024 * 1024;

    const QString& path() const { return m_path; }

    struct Lists {
        std::optional<ProjectList> projects;
        std::optional<CategoryList> categories;
    };
    // What was kept; a list missing or unreadable in the file is absent.
    Lists load() const;

    // Keeps the lists given, as {"projects": …, "categories": …} in the service's own
    // form; an absent one leaves the one kept before. Written like the pending
    // presses: at once, and readable by the user alone.
    void save(const std::optional<ProjectList>& projects,
              const std::optional<CategoryList>& categories) const;

private:
    QString m_path;
};
