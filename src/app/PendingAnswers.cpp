#include "app/PendingAnswers.h"

#include "clock/ClockStore.h"
#include "clock/Fmt.h"
#include "dialogs/Decimal.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"
#include "service/TimebutlerClient.h"

#include <QLocale>

namespace {

// Outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString detailsAside(const QString& from, const QString& to) {
    //: Above the stop form. %1 and %2 are clock times like 08:05
    return PendingAnswers::tr("Kept while Timebutler couldn’t be reached, %1–%2; your company "
                              "asks for these details.")
        .arg(from, to);
}

std::optional<qint64> idOf(const std::optional<FlexID>& id) {
    return id ? parseDecimal(id->value()) : std::nullopt;
}

// An absent list counts as empty.
template <typename List> bool hasEntries(const List& list) {
    return list && !list->isEmpty();
}

} // namespace

PendingAnswers::PendingAnswers(ClockStore& store, DialogHost& dialogs, QObject* parent)
    : QObject(parent), m_store(&store), m_dialogs(&dialogs) {}

QString PendingAnswers::question(const PendingPress& press) {
    const QDateTime from = press.from.value_or(press.at);
    //: How a day is written in a sentence (a QDate format: ddd weekday, d day, MMM month),
    //: as in “Mon 5 Jan”
    const QString day = QLocale().toString(from.toLocalTime().date(), tr("ddd d MMM"));
    switch (press.kind) {
    case PendingPress::Kind::start:
        //: %1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05
        return tr("Tiklo kept your start of %1 at %2 while Timebutler couldn’t be reached. Send "
                  "it now?")
            .arg(day, Fmt::clockTime(press.at));
    case PendingPress::Kind::entry:
        //: %1 is a day like “Mon 5 Jan”, %2 and %3 clock times like 08:05
        return tr("Tiklo kept your work of %1 from %2 to %3 while Timebutler couldn’t be reached. "
                  "Send it now?")
            .arg(day, Fmt::clockTime(from), Fmt::clockTime(press.at));
    case PendingPress::Kind::stop:
    case PendingPress::Kind::discard:
        break;
    }
    //: %1 is a day like “Mon 5 Jan”, %2 a clock time like 17:05
    return tr("Tiklo kept your stop of %1 at %2 while Timebutler couldn’t be reached. Send it "
              "now?")
        .arg(day, Fmt::clockTime(press.at));
}

QCoro::Task<std::optional<bool>> PendingAnswers::sendAnyway(PendingPress press) {
    // Empty rather than `false`: without a host nobody was asked, which is not a refusal.
    if (!m_dialogs)
        co_return std::nullopt;
    // The dialog host outlives its modals' answers (closing ends them unanswered).
    co_return co_await StopDialog::sendKeptPress(*m_dialogs, question(press));
}

QCoro::Task<PendingQuestions::Details> PendingAnswers::details(PendingPress press) {
    QPointer self(this);
    Details answer;
    answer.request.remarks = press.remarks;
    if (!m_store)
        co_return Details{Details::Kind::later, {}};
    Result<ProjectList> projects = co_await m_store->client().projects();
    if (!self || !m_store)
        co_return Details{Details::Kind::later, {}};
    Result<CategoryList> categories = co_await m_store->client().categories();
    if (!self || !m_dialogs)
        co_return Details{Details::Kind::later, {}};
    if ((!projects && projects.error().isUnreachable()) ||
        (!categories && categories.error().isUnreachable())) {
        answer.kind = Details::Kind::retry;
        co_return answer;
    }
    std::optional<ProjectList> projectList;
    std::optional<CategoryList> categoryList;
    if (projects)
        projectList = std::move(projects).value();
    if (categories)
        categoryList = std::move(categories).value();
    const bool mandatory = (projectList && hasEntries(projectList->projects) &&
                            projectList->isProjectMandatory.value_or(false)) ||
                           (categoryList && hasEntries(categoryList->categories) &&
                            categoryList->isCategoryMandatory.value_or(false));
    if (!mandatory) {
        // As a stop without the form: the company's defaults.
        answer.request.projectId = projectList ? idOf(projectList->defaultProjectId) : std::nullopt;
        answer.request.categoryId =
            categoryList ? idOf(categoryList->defaultCategoryId) : std::nullopt;
        co_return answer;
    }
    const QDateTime from =
        press.from ? *press.from
                   : QDateTime::fromMSecsSinceEpoch(press.sessionStart.value_or(0), Qt::UTC);
    const qint64 worked = std::max<qint64>(0, from.secsTo(press.at) - press.pauseSeconds);
    std::optional<StopRequest> form =
        co_await StopDialog::run(*m_dialogs, worked, projectList, categoryList,
                                 detailsAside(Fmt::clockTime(from), Fmt::clockTime(press.at)));
    if (!self || !form)
        co_return Details{Details::Kind::later, {}};
    answer.request = std::move(*form);
    if (!answer.request.remarks)
        answer.request.remarks = press.remarks;
    co_return answer;
}
