/*
 * Keeps the two lists in one JSON file through StateFile, which does the reading and private
 * writing. Loading decodes each list separately, so one bad list doesn't cost the other. Saving
 * merges the lists given with those on disk and replaces the whole file.
 */
#include "clock/ListsCache.h"

#include "clock/PendingFile.h"
#include "service/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One list read with the service's own decoder, so the cache holds to its rules.
template <typename List> std::optional<List> readList(const QJsonObject& top, const char* key) {
    const QJsonValue value = top.value(QLatin1StringView(key));
    if (!value.isObject())
        return std::nullopt;
    // Turned back into text because the decoder takes a document, not a parsed object.
    return List::decode(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

QString ListsCache::standardPath() {
    return StateFile::folder() + QStringLiteral("/lists.json");
}

ListsCache::Lists ListsCache::load() const {
    const StateFile::Read read = StateFile::read(m_path, maxBytes);
    if (!read.exists || read.error)
        return {};
    const auto top = JsonReader::parseObject(read.text);
    if (!top)
        return {};
    return {readList<ProjectList>(*top, "projects"), readList<CategoryList>(*top, "categories")};
}

void ListsCache::save(const std::optional<ProjectList>& projects,
                      const std::optional<CategoryList>& categories) const {
    // With nothing to keep, the file stays as it is.
    if (!projects && !categories)
        return;
    // The old file is read only when a list is absent, to carry that one over. Saving projects
    // alone would otherwise lose the categories.
    Lists kept = (projects && categories) ? Lists{} : load();
    if (projects)
        kept.projects = projects;
    if (categories)
        kept.categories = categories;
    QJsonObject top;
    if (kept.projects)
        top.insert(QStringLiteral("projects"), kept.projects->toJson());
    if (kept.categories)
        top.insert(QStringLiteral("categories"), kept.categories->toJson());
    const QByteArray text = QJsonDocument(top).toJson(QJsonDocument::Compact);
    // Lists the reader would refuse are no cache; older ones would be out of date.
    if (text.size() > maxBytes) {
        StateFile::remove(m_path);
        return;
    }
    StateFile::writePrivately(m_path, text);
}
