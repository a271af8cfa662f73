/*
 * Turns the service's project and category lists into picker options, and the picked option back
 * into a number. make() builds the options and the first selection, EntryChoice lets QML read them
 * and change the selection, and projectId() and categoryId() convert it when a form is answered.
 * Ids are strings throughout, with "0" for no choice. An empty option list is a different case and
 * yields no id at all.
 */
#include "dialogs/EntryOptions.h"

#include "dialogs/Decimal.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

// A preferred id that isn't among the options is ignored in favour of the first one.
QString selection(const QList<EntryOptions::Option>& options,
                  const std::optional<FlexID>& preferred) {
    if (preferred) {
        for (const auto& option : options)
            if (option.id == preferred->value())
                return option.id;
    }
    return options.isEmpty() ? QStringLiteral("0") : options.first().id;
}

std::optional<qint64> selectedId(const QList<EntryOptions::Option>& options,
                                 const QString& selected) {
    if (options.isEmpty())
        return std::nullopt;
    // Text that is no number becomes 0, the same as "none".
    return parseDecimal(selected).value_or(0);
}

QVariantList toVariant(const QList<EntryOptions::Option>& options) {
    QVariantList list;
    list.reserve(options.size());
    for (const auto& option : options)
        list.append(QVariantMap{{QStringLiteral("id"), option.id},
                                {QStringLiteral("title"), option.title}});
    return list;
}

} // namespace

EntryOptions EntryOptions::make(const std::optional<ProjectList>& projectList,
                                const std::optional<CategoryList>& categoryList) {
    EntryOptions result;
    // A missing or empty list adds no options, not even "No project", so projectId() returns
    // nothing rather than 0.
    if (projectList && projectList->projects && !projectList->projects->isEmpty()) {
        if (!projectList->isProjectMandatory.value_or(false))
            result.projects.append(
                {QStringLiteral("0"), QCoreApplication::translate("EntryOptions", "No project")});
        // Favourites first; each group keeps the service's order.
        for (bool favourites : {true, false})
            for (const Project& p : *projectList->projects)
                if (p.isFavorite.value_or(false) == favourites)
                    result.projects.append({p.id.value(), p.name});
        // Needs the finished list, as the fallback is its first entry. Projects A, B (favourite)
        // and C become "No project", B, A, C; without a default "No project" is selected, or B
        // when a project is mandatory.
        result.project = selection(result.projects, projectList->defaultProjectId);
    }
    if (categoryList && categoryList->categories && !categoryList->categories->isEmpty()) {
        if (!categoryList->isCategoryMandatory.value_or(false))
            result.categories.append(
                {QStringLiteral("0"), QCoreApplication::translate("EntryOptions", "No category")});
        // Categories have no favourites pass and stay in the service's order.
        for (const Category& c : *categoryList->categories)
            result.categories.append({c.id.value(), c.name});
        result.category = selection(result.categories, categoryList->defaultCategoryId);
    }
    return result;
}

std::optional<qint64> EntryOptions::projectId() const {
    return selectedId(projects, project);
}

std::optional<qint64> EntryOptions::categoryId() const {
    return selectedId(categories, category);
}

EntryChoice::EntryChoice(EntryOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

QVariantList EntryChoice::projects() const {
    return toVariant(m_options.projects);
}

QVariantList EntryChoice::categories() const {
    return toVariant(m_options.categories);
}

void EntryChoice::setProject(const QString& id) {
    // Setting the current id again sends no signal, so a picker writing back what it just read
    // causes no further updates.
    if (m_options.project == id)
        return;
    m_options.project = id;
    emit projectChanged();
}

void EntryChoice::setCategory(const QString& id) {
    if (m_options.category == id)
        return;
    m_options.category = id;
    emit categoryChanged();
}
