#pragma once

#include "app/features/family_presentation/family_records.h"
#include "app/features/parent_dashboard/family_child.h"
#include "app/features/parent_dashboard/parent_records.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::parent {

class ParentDashboardController;

// What the family home's controls run. The dashboard screen fills each from its child actions
// and navigation; an empty one leaves its control without an action.
struct ParentHomeActions {
    // A child's overview; `initialAction` "" (the overview), "learning-plan" or "school".
    std::function<void(const FamilyChild& child, const QString& initialAction)> openChild;
    std::function<void(const ParentNotice& notice)> openAttention;
    // The centre calendar, optionally at a day and for one learner.
    std::function<void(std::optional<QDate> day, std::optional<QString> studentSlug)> openCalendar;
    std::function<void()> openUpdates;
    std::function<void()> openSettings;
    std::function<void()> addChild;
    std::function<void()> openTenantDirectory;
    std::function<void()> openFamilyWorkspace;
    std::function<void()> openParentProfile;
    std::function<void()> openRewardsGuide;
    std::function<void()> openCentreInvoices;
    std::function<void(const FamilyChild& student)> openStudentSchedule;
    std::function<void(const FamilyChild& student)> openStudentInvoices;
    std::function<void(const FamilyChild& student)> launchStudentLesson;
    std::function<void(const family::LearningWorld& world)> openLearningWorld;
    std::function<void(const QString& route, const QVariantMap& arguments)> pushNamed;
    std::function<void(const QString& tab)> reportProblem;
    std::function<void()> retry;
    std::function<QCoro::Task<void>()> refresh;
};

// What the view reads besides the dashboard's state.
struct ParentHomeContext {
    bool afrikaans = false;
    // The session's tenant configuration; none without a session or configuration.
    std::optional<TenantConfig> tenantConfig;
    QDateTime now;
    // The session scope revision the home is keyed by.
    int scopeRevision = 0;
    // A child's portrait (a learner or a personal player) and a learner's plain avatar; empty
    // ones draw nothing (tests).
    std::function<QWidget*(const FamilyChild& child, double size)> portrait;
    std::function<QWidget*(const FamilyChild& student, double size)> avatar;
    // A learner's home lesson card that follows the home tasks by itself, with a gap below it
    // while shown; empty in tests.
    std::function<QWidget*(const FamilyChild& student, int gapBelow)> lessonCard;
    // The account cards and the family card, built by the screen.
    std::function<QWidget*(const QString& title, const QString& subtitle, const QString& key,
                           std::function<void()> onTap)>
        card;
    std::function<QWidget*(const QString& title)> heading;
};

struct ParentWorldModules {
    bool lessons = true;
    bool schedule = true;
    bool reports = true;
};

// Each module is on unless the tenant's configuration switches it off.
ParentWorldModules parentWorldModules(const std::optional<TenantConfig>& config);
// "Connected · No learners linked yet", "1 child connected", "N children connected".
QString providerStatusLine(int linkedStudents, bool afrikaans);
// The first of the centre's name, the context's centre name and tenant name that is not blank
// and is neither of the context's ids; else "Your learning provider".
QString parentLearningWorldName(const std::optional<DashboardCentre>& franchise,
                                const std::optional<ParentTenantContext>& context, bool afrikaans);
QString parentLearningWorldKey(const std::optional<ParentTenantContext>& context);
family::LearningProviderIdentity
parentLearningProvider(const std::optional<ParentTenantContext>& context,
                       const std::optional<TenantConfig>& config, const QString& worldName);
// The world's accent: the tenant's primary colour at 35 % over the sky blue.
QColor parentWorldAccent(const std::optional<TenantConfig>& config);
// The refresh's notice: saved players, a failed refresh after a load, or a failed first load.
std::optional<QString> parentHomeNotice(bool hasError, bool ready, bool showingSavedPlayers,
                                        bool afrikaans);

// Turns the dashboard's state into the family home's input: the children (learners, then
// personal players), the updates (new notices, then the coming centre lessons), the connected
// provider's world, the family and account cards and the refresh notice.
class ParentHomeView {
public:
    ParentHomeView(ParentDashboardController& dashboard, ParentHomeContext context,
                   ParentHomeActions actions);

    family::ParentFamilyHomeInput input();

    QString greetingName() const;
    QList<family::FamilyChildSummary> children();
    QList<family::FamilyAttention> attention();
    std::vector<family::LearningWorld> worlds();
    family::LearningWorld childWorld(const FamilyChild& student);
    // The learner's home lesson card as the state holds it now; none while the lessons module
    // is off or the learner has no home lesson.
    std::optional<family::HomeLessonCardInput> lessonCard(const FamilyChild& student);
    bool connected() const;
    QString learningWorldName() const;

private:
    QString text(const QString& english) const;

    ParentDashboardController& dashboard_;
    ParentHomeContext context_;
    ParentHomeActions actions_;
};

} // namespace tessaly::parent
