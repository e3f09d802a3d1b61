#pragma once

#include "app/core/screen_keys.h"
#include "app/features/parent_dashboard/family_child.h"
#include "app/features/parent_dashboard/parent_records.h"
#include "app/screens/family_kit/family_live.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::ui {
struct ScreenContext;
}

namespace tessaly::parent {

class ParentDashboardController;
class ParentDashboardScreen;
struct ParentHomeActions;

// What the child actions and the navigation reach outside the dashboard's state; start-up fills
// it, tests hand in their own.
struct ParentActionServices {
    // A learner's catch-up assignments from the back-end (GET "/catchup-assignments").
    std::function<QCoro::Task<QList<HomeTask>>(QString studentSlug)> fetchAssignments;
    // The full sign-out; none: the local session clean-up with the server log-out.
    std::function<QCoro::Task<void>()> signOut;
    // Loads the new gateway session and routes to its screen (after a learning world was
    // connected); none: the tenant context is restored as after a plain close.
    std::function<QCoro::Task<void>(QWidget* context)> bootstrapAndRoute;
};

inline constexpr ui::ScreenServiceKey<ParentActionServices> kParentActionServices{"parentActions"};

// The busy flags of one dashboard screen's actions and the services they use; it lives as the
// screen's child, so a new screen (a new account) starts with clear flags.
class ParentActionState : public QObject {
    Q_OBJECT
public:
    static ParentActionState& of(ParentDashboardScreen& screen);

    ParentActionServices services;
    bool launchingLesson = false;
    bool playingOnPhone = false;
    bool openingAttention = false;
    // How often the back-end was asked for a learner's assignments (tests).
    int assignmentFetches = 0;

private:
    explicit ParentActionState(QObject* parent) : QObject(parent) {}
};

// The assessment request the arcade's store page may run for a learner ("/arcade" options).
inline constexpr ui::ScreenArgumentKey<std::function<void()>> kArcadeAssessmentRequest{
    "onRequestProfessionalAssessment"};

// The account scope an action began in: the session scope revision and the sync scope.
struct ParentActionScope {
    int revision = 0;
    std::optional<QString> syncScope;
    // As the dashboard reads them now.
    static ParentActionScope of(const ParentDashboardController& dashboard);
};

// Hands the screen the services its builder's context has (when it has them).
void attachParentActionServices(ParentDashboardScreen& screen, const ui::ScreenContext& context);

// The child card, attention, lesson and learning-world actions of the family home.
void fillChildActions(ParentDashboardScreen& screen, ParentHomeActions& actions);

// Opens a notice (from the inbox, the home or a push tap) by its destination; never fails.
QCoro::Task<void> openParentActivity(QPointer<ParentDashboardScreen> screen, ParentNotice notice);
// An update tapped on the home: marked read (not reports or invoices) and, for reports, invoices
// and schedules, opened over the learner's overview and learning world. A second tap while one
// opens does nothing.
QCoro::Task<void> openParentAttention(QPointer<ParentDashboardScreen> screen, ParentNotice notice);
// Starts a learner's home lesson on this device (Kid Mode): the selected task, else the first
// open one; without one, the "No Lesson" dialog. A second tap while one is prepared does nothing.
QCoro::Task<void> launchStudentLesson(QPointer<ParentDashboardScreen> screen, FamilyChild student,
                                      std::optional<HomeTask> selectedTask = std::nullopt);
// A child's overview ("" action) or one of its action screens; reloads after the overview.
QCoro::Task<void> openUnifiedChild(QPointer<ParentDashboardScreen> screen, FamilyChild child,
                                   QString initialAction);
// The child's source for the card actions: the learner's slug, or the personal player's arcade
// binding; none for a player that has not synced, and none once the account scope the action
// began in (`began`, else the dashboard's now) no longer holds. Found while the family's players
// are at hand, the child's card target is remembered for the scope.
QCoro::Task<std::optional<QVariantMap>>
childSource(QPointer<ParentDashboardScreen> screen, FamilyChild child,
            std::optional<ParentActionScope> began = std::nullopt);
// A personal player's source from its arcade cloud binding; nothing is remembered.
QCoro::Task<std::optional<QVariantMap>> personalSource(QPointer<ParentDashboardScreen> screen,
                                                       FamilyChild player);
// The child's stars, XP and Razur from the family's players; stale while they load or failed.
family::KidWalletInput childWalletInput(ParentDashboardController& dashboard,
                                        const FamilyChild& child);
// The player creation screen with the parent id (and, to edit, the player); the dashboard
// reloads when it answers true. Without a parent id, "Missing parent ID. Please log in again.".
QCoro::Task<void> openArcadePlayerCreate(QPointer<ParentDashboardScreen> screen,
                                         std::optional<FamilyChild> player = std::nullopt);
// The child's shop: a learner's arcade page ("/arcade") at `tab`, or a personal player's store
// in Kid Mode on this phone.
QCoro::Task<void> launchStudentArcade(QPointer<ParentDashboardScreen> screen, FamilyChild student,
                                      QString tab);
QCoro::Task<void> playArcadeAs(QPointer<ParentDashboardScreen> screen, FamilyChild player,
                               QString tab);
// The problem report of the home's page; a thank-you once it was sent.
QCoro::Task<void> openParentBugReport(QPointer<ParentDashboardScreen> screen, QString context);
// Turns a personal player into a centre learner of the dashboard's centre.
QCoro::Task<void> applyPlayerForAffiliation(QPointer<ParentDashboardScreen> screen,
                                            FamilyChild player);
// The assessment request of a learner: the booking when the centre and the parent are known,
// else the learning-world directory.
QCoro::Task<void> requestProfessionalAssessment(QPointer<ParentDashboardScreen> screen,
                                                FamilyChild student, int revision);

} // namespace tessaly::parent
