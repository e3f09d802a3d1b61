/*
 * Takes a learner from the dashboard's list, or just a slug, to the evaluation, reports or
 * dashboard page that the screen supplies as hooks. Plain lookups over the learner maps settle the
 * grade, the row and the identifier, and the page functions hand these on. The two coroutines hold
 * the controller through a QPointer, since it can be destroyed while they are suspended, and test
 * it again before each later use.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/learner_pages.h"

#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace tessaly::institution {

namespace {

// The value when the key is there and not null, else the fallback.
QVariant presentOr(const QVariantMap& map, const char* key, const QVariant& fallback) {
    const QVariant v = map.value(QLatin1String(key));
    return isSet(v) ? v : fallback;
}

} // namespace

// Reads "school_grade", then "grade", then "online_level", then falls back to "1". "Grade 10"
// gives 10, "Grade 15" is capped at 12 and "7-9" gives 7, because only the first run of digits
// counts.
int evaluationGradeForStudent(const QVariantMap& learner) {
    QString text = mapText(learner, "school_grade");
    if (text.isEmpty())
        text = variantText(
            presentOr(learner, "grade", presentOr(learner, "online_level", QStringLiteral("1"))));
    static const QStringList kGradeR{QStringLiteral("preschool"), QStringLiteral("pre-school"),
                                     QStringLiteral("grade r"),   QStringLiteral("gr r"),
                                     QStringLiteral("r"),         QStringLiteral("graad r"),
                                     QStringLiteral("voorskool")};
    // The whole trimmed text must match, in any letter case. This comes before the digit search
    // because "Grade R" has no digits and would otherwise end up as 1.
    if (kGradeR.contains(text.trimmed().toLower()))
        return 0;
    static const QRegularExpression kDigits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch m = kDigits.match(text);
    bool ok = false;
    const int grade = m.hasMatch() ? m.captured(0).toInt(&ok) : 0;
    // No digits, or a number too large for int, gives 1 and not 0, since 0 already means grade R.
    if (!ok)
        return 1;
    return std::clamp(grade, 0, 12);
}

std::optional<QVariantMap> loadedLearnerBySlug(const QList<QVariantMap>& students,
                                               const QString& slug) {
    for (const QVariantMap& learner : students)
        if (mapText(learner, "slug") == slug)
            return learner;
    return std::nullopt;
}

QVariantMap reportLearnerMap(const QList<QVariantMap>& students, const QString& slug,
                             const QString& name) {
    if (std::optional<QVariantMap> bySlug = loadedLearnerBySlug(students, slug))
        return *bySlug;
    // Only rows without a slug are matched by number, so a learner who has a slug is never picked
    // because their number happens to equal the one sought.
    for (const QVariantMap& row : students)
        if (mapText(row, "slug").isEmpty() && mapText(row, "studentNumber") == slug)
            return row;
    return {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), name}};
}

QCoro::Task<void> startEvaluationForStudent(QPointer<InstitutionDashboardController> dashboard,
                                            QVariantMap learner) {
    if (!dashboard)
        co_return;
    QString id = mapText(learner, "slug").trimmed();
    // Trimming first means a slug of only spaces also falls through to the learner number.
    if (id.isEmpty())
        id = mapText(learner, "studentNumber").trimmed();
    if (id.isEmpty()) {
        dashboard->showSnackBar(dashboard->text(QStringLiteral("day.students.noSlug")));
        co_return;
    }
    // A copy, not a reference: it lives in the coroutine frame, so the callables outlast the
    // controller while the dialog or journey is suspended.
    const LearnerPageHooks hooks = dashboard->learnerPages();
    if (!hooks.showEvaluations)
        co_return;
    const QString name = variantText(presentOr(learner, "name", QStringLiteral("Student")));
    auto dialog = hooks.showEvaluations(name, id);
    const std::optional<bool> answer = co_await std::move(dialog);
    // A dialog closed without an answer (nullopt) ends here just as a "no" does.
    if (!dashboard || !dashboard->mounted() || answer != std::optional<bool>(true) ||
        !hooks.toEvaluate)
        co_return;
    auto journey = hooks.toEvaluate(evaluationGradeForStudent(learner), id);
    co_await std::move(journey);
}

void openReportCardBySlug(InstitutionDashboardController& dashboard, const QString& slug) {
    const std::optional<QVariantMap> learner =
        loadedLearnerBySlug(dashboard.state().students, slug);
    const LearnerPageHooks& hooks = dashboard.learnerPages();
    if (learner && hooks.openReports)
        hooks.openReports(*learner);
}

QCoro::Task<void> openStudentDashboardBySlug(QPointer<InstitutionDashboardController> dashboard,
                                             QString slug) {
    if (!dashboard || slug.isEmpty())
        co_return;
    const LearnerPageHooks hooks = dashboard->learnerPages();
    auto lookup = dashboard->facade().getStudentByNumber(slug);
    const std::optional<QVariantMap> row = co_await std::move(lookup);
    if (!dashboard || !dashboard->mounted())
        co_return;
    if (!row) {
        dashboard->showSnackBar(dashboard->text(QStringLiteral("day.students.notFound")));
        co_return;
    }
    if (hooks.openStudentDashboard) {
        auto open = hooks.openStudentDashboard(*row);
        co_await std::move(open);
    }
}

} // namespace tessaly::institution
