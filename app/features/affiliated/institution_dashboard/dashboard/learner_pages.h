#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::institution {

class InstitutionDashboardController;

// The school grade a learner's evaluation starts at: 0 (pre-school and grade R) to 12.
int evaluationGradeForStudent(const QVariantMap& learner);

// The first loaded learner whose "slug", as text, is the given one.
std::optional<QVariantMap> loadedLearnerBySlug(const QList<QVariantMap>& students,
                                               const QString& slug);

// The loaded learner a report workspace's learner stands for: by "slug", else by
// "studentNumber" (a learner known only by its number), else one made of the slug and name.
QVariantMap reportLearnerMap(const QList<QVariantMap>& students, const QString& slug,
                             const QString& name);

// What only the screen can do for a learner: dialogs and pages.
struct LearnerPageHooks {
    // The centre's evaluations dialog; yes when staff chose to record a new assessment here.
    std::function<QCoro::Task<std::optional<bool>>(QString name, QString id)> showEvaluations;
    // The evaluation journey for a learner at a school grade.
    std::function<QCoro::Task<void>(int grade, QString id)> toEvaluate;
    // "Student reports & assessments" for one loaded learner; not waited for.
    std::function<void(QVariantMap learner)> openReports;
    // The learner's dashboard, opened from the centre, for its saved row.
    std::function<QCoro::Task<void>(QVariantMap row)> openStudentDashboard;
};

// The evaluations dialog for the learner, then the journey when staff chose a new assessment.
QCoro::Task<void> startEvaluationForStudent(QPointer<InstitutionDashboardController> dashboard,
                                            QVariantMap learner);
// The reports page of a loaded learner; a slug that is not loaded does nothing.
void openReportCardBySlug(InstitutionDashboardController& dashboard, const QString& slug);
// The learner's dashboard over its saved row, looked up by slug or learner number.
QCoro::Task<void> openStudentDashboardBySlug(QPointer<InstitutionDashboardController> dashboard,
                                             QString slug);

} // namespace tessaly::institution
