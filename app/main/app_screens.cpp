/*
 * Wires the features to the screens: it collects their registration functions, builds the service
 * bundles the screens read, and turns a route or screen name into a widget. AppServices goes into
 * screenServices, which runs the builder functions and stores each bundle under a typed key, and a
 * screen's builder later fetches its bundle by that key. Many bundle entries are functions over
 * process-wide objects such as the database, the preferences and the sync service, so they see the
 * state at the time of the call. A named route passes through resolveRoute and then buildScreen.
 */
#include "app/main/app_screens.h"

#include "app/api/gateway_client.h"
#include "app/app_contract/tessaly_repository.h"
#include "app/core/errors.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/account/account_services.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"
#include "app/features/affiliated/institution_dashboard/dashboard/standard_roster_logic.h"
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"
#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_copy_table.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/features/family_team_shop/kid_shop_copy.h"
#include "app/features/family_visuals/family_picture_copy.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/lesson_feedback.h"
#include "app/features/report_cards/lesson_history/lesson_history_services.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/features/sign_in/auth_services.h"
#include "app/features/sign_in/post_login_services.h"
#include "app/features/stories/story_file_loader.h"
#include "app/features/stories/word_loader.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/main/app_nav.h"
#include "app/main/app_services.h"
#include "app/main/arcade_launcher_services.h"
#include "app/main/hangman_services.h"
#include "app/main/memory_game_services.h"
#include "app/main/spelling_bee_services.h"
#include "app/main/student_dashboard_services.h"
#include "app/onboarding/registration_copy.h"
#include "app/onboarding/registration_screens.h"
#include "app/onboarding/tours_copy.h"
#include "app/providers/contract_providers.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/screens/account/account_copy.h"
#include "app/screens/account/account_screens.h"
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/screens/evaluation/evaluation_screens.h"
#include "app/screens/learning_worlds/parent_tenant_directory_screen.h"
#include "app/screens/legal/legal_policies_screen.h"
#include "app/screens/memory/memory_levels_page.h"
#include "app/screens/not_built_page.h"
#include "app/screens/play/hub/zave_dovudu.h"
#include "app/screens/quandra/hangman_copy.h"
#include "app/screens/quandra/hangman_screen.h"
#include "app/screens/reading/perception_screens.h"
#include "app/screens/reading/reading_copy.h"
#include "app/screens/reading/reading_screens.h"
#include "app/screens/report_cards/lesson_history_copy.h"
#include "app/screens/report_cards/report_card_area_copy.h"
#include "app/screens/report_cards/report_card_area_screens.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/screens/report_cards/report_card_screens.h"
#include "app/screens/report_cards/report_library_copy.h"
#include "app/screens/report_cards/report_review_copy.h"
#include "app/screens/report_cards/student_reports_page.h"
#include "app/screens/shell_screens.h"
#include "app/screens/sign_in/auth_copy.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/screens/sign_in/auth_welcome_copy.h"
#include "app/screens/sign_in/post_login_screens.h"
#include "app/screens/spelling/spelling_screens.h"
#include "app/screens/spelling_bee/spelling_bee_screen.h"
#include "app/screens/student_dashboard/student_dashboard_actions_copy.h"
#include "app/screens/student_dashboard/student_dashboard_copy.h"
#include "app/screens/student_dashboard/student_dashboard_layout_copy.h"
#include "app/screens/student_dashboard/student_dashboard_screens.h"
#include "app/screens/student_dashboard/student_stats/student_stats_copy.h"
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"
#include "app/screens/support/support_copy.h"
// The parent's problem report and the learner profile editor the dashboard opens.
#include "app/features/notifications/problem_report.h"
#include "app/screens/account/student_profile_edit_screen.h"
#include "app/screens/support/parent_bug_report_screen.h"
#include "app/screens/support/problem_report_copy.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
// The centre's notifications and the settings pages.
#include "app/features/centre_schedule/centre_schedule_copy.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "app/screens/account/desktop_updates_screen.h"
#include "app/screens/affiliated/institution_dashboard/centre_settings_copy.h"
#include "app/screens/notifications/notifications_copy.h"
#include "app/services/scope_changes.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/session/tenant/franchise_scope.h"
#include "app/sync/node_sync_service.h"
#include "app/ui/navigator.h"
#include "app/ui/rewards_copy.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/player_portrait.h"
#include "app/widgets/video_assets.h"
// A learner's weekly centre schedule sheet of the student dashboard.
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/features/centre_schedule/centre_student_schedule_copy.h"
#include "app/screens/centre_schedule/centre_student_schedule.h"
// The family's centre timetable.
#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/screens/centre_schedule/centre_schedule_screen.h"
// The fridge roster's preview page the family timetable opens.
#include "app/screens/centre_schedule/fridge_roster_page.h"
// A child's own devices: the parent's devices page, pairing and reconnect.
#include "app/features/family_core/family_devices_copy.h"
#include "app/screens/family_devices/family_device_screens.h"
// The centre's own stories: the story builder and editor.
#include "app/features/stories/story_screen_services.h"
#include "app/main/story_screen_services.h"
#include "app/screens/stories/stories_copy.h"
#include "app/screens/stories/story_screens.h"
// The encouragement page on both sides.
#include "app/features/family_engagement/family_engagement_copy.h"
#include "app/screens/family_engagement/family_engagement_screen.h"
#include "app/screens/family_learning/centre_learning_assignments_screen.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/parent_learning_plan.h"
#include "app/screens/family_learning/player_practice_workspace.h"
#include "app/screens/family_school_records/school_progress_copy.h"
#include "app/screens/family_school_records/school_progress_screen.h"
// A child's family calendar, "My Schedule".
#include "app/screens/family_calendar/family_calendar_screens.h"
// The family's learning worlds: the page of one world.
#include "app/screens/family_presentation/learning_worlds.h"
// A child's card actions; the parent's family home, as the demo opens it until the parent
// dashboard hosts it.
#include "app/screens/family_home/family_card_action_screen.h"
// The family hub: its members, creating the first family and linking a child.
#include "app/features/family_hub/family_hub_copy.h"
#include "app/screens/family_hub/family_hub_screen.h"
// Kid Mode on a shared phone: its bar, its return and its dialogs.
#include "app/screens/family_kid_mode/kid_mode_copy.h"
// The Kid Mode home, its pages and the arcade launch.
#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/family_player_home/player_home_copy.h"
#include "app/screens/family_kid_mode/child_lesson_page.h"
#include "app/screens/family_player_home/player_home_screens.h"
// The child's "My stuff".
#include "app/screens/family_presentation/kid_stuff_screen.h"
// The family's Team shop, both views, and its reward editor.
#include "app/features/family_team_shop/team_shop_copy.h"
#include "app/screens/family_team_shop/team_shop_screen.h"
// The parent dashboard: the family home a signed-in parent lands on.
#include "app/features/parent_dashboard/parent_dashboard_sources.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_services.h"
#include "app/screens/parent_documents/evaluation_booking_screen.h"
#include "app/screens/parent_documents/parent_documents_screens.h"
// The parent dashboard's child actions, navigation and account sheet.
#include "app/api/identity_api.h"
#include "app/api/node_backend_api.h"
#include "app/features/invoices/parent_invoice_repository.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/features/public/parent_dashboard_facade.h"
#include "app/features/public/parent_data_services.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/repositories/centre_repositories.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/session/session_auth.h"
#include "app/sync/node_sync_service.h"
// The parent profile with its permanent ID and captain avatar.
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_profile/parent_profile_copy.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_profile/parent_profile_screens.h"
// The parent's explorer editor.
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/cloud/arcade_player_editor.h"
#include "app/features/gamification/arcade/cloud/arcade_player_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/screens/gamification/arcade/arcade_check_screens.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/gamification/arcade/arcade_leaderboard_screen.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/arcade_player_create_copy.h"
#include "app/screens/gamification/arcade/arcade_player_create_screen.h"
#include "app/screens/gamification/arcade/arcade_screen.h"
#include "app/screens/gamification/arcade/arcade_store_copy.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace tessaly::app {
namespace {

// ---- The settings pages, opened by name ----
inline constexpr ui::ScreenServiceKey<screens::DesktopUpdatesServices> kDesktopUpdatesServices{
    "desktopUpdates"};

// A settings page opened from a sheet has a way back above it.
QWidget* withBackBar(QWidget* page, const ui::ScreenContext& c) {
    // The frame is returned without a parent, so whoever receives it takes over the whole tree;
    // the page and the button are its children and are deleted with it. Its object name follows
    // the page's: a page named "legal" gives "legal-frame", and an unnamed page gives
    // "settings-page".
    auto* frame = new QWidget;
    frame->setObjectName(page->objectName().isEmpty() ? QStringLiteral("settings-page")
                                                      : page->objectName() + u"-frame");
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The language is read once, while the frame is built, so the button keeps its text if the
    // language changes while the page is open.
    const bool afrikaans = c.languageCode() == u"af";
    auto* back = new QPushButton(
        QStringLiteral("← ") + institution::centreSettingsCopy(afrikaans).text("settings.back"),
        frame);
    back->setObjectName(QStringLiteral("settings-page-back"));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { margin: 12px 16px 0 16px; padding: 6px 14px; "
                                       "border-radius: 12px; background: #E2E8F0; "
                                       "color: #0F172A; border: none; }"));
    // The navigator is looked up at the click and not here, because the frame has no parent yet
    // while it is being built. Where none is found the click does nothing. With the frame as
    // context object, the connection ends when the frame is destroyed.
    QObject::connect(back, &QPushButton::clicked, frame, [frame] {
        if (app::Navigator* nav = app::Navigator::of(frame))
            nav->pop();
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    // From here the frame owns the page. The stretch of 1 gives the page the height that the back
    // button does not use.
    page->setParent(frame);
    column->addWidget(page, 1);
    return frame;
}

// Each builder runs when its page is opened and makes a new widget, so the services are fetched
// from the context at that time. The key of the updates page is private to this namespace, and
// screenServices fills it only when AppServices has an update service.
void registerSettingsScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("DesktopUpdatesScreen"),
        [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
            return withBackBar(
                new screens::DesktopUpdatesScreen(c.service(kDesktopUpdatesServices)), c);
        });
    registry.addPushedOnly(QStringLiteral("LegalPoliciesScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                               return withBackBar(
                                   new legal::LegalPoliciesScreen(legal::launchLegalPolicy), c);
                           });
    // A learner's school grade and language, from the parent's child overview ("student").
    registry.addPushedOnly(QStringLiteral("StudentProfileEditScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               // A push without "student" gives an invalid QVariant, whose toMap
                               // is empty, so the editor then receives an empty map and nothing
                               // fails at this point.
                               return new screens::StudentProfileEditScreen(
                                   c.service(screens::kLearnerScreenServices),
                                   options.value(QStringLiteral("student")).toMap());
                           });
}

// The features that bring screens or copy. A feature that lands adds its registration here.
using ScreenList = void (*)(ui::ScreenRegistry&);
using CopyList = void (*)(ui::CopyCatalog&);
// appScreens calls these in this order. A screen named by the route table has to be registered by
// one of them or be listed in notBuiltScreens; otherwise buildScreen throws when the route is
// opened, not at start-up. The entries are plain function pointers, so a lambda with captures does
// not fit here.
constexpr ScreenList kFeatureScreens[] = {screens::registerShellScreens,
                                          screens::registerAccountScreens,
                                          screens::registerAuthScreens,
                                          screens::registerPostLoginScreens,
                                          onboarding::registerRegistrationScreens,
                                          learning_worlds::registerTenantDirectoryScreens,
                                          screens::registerHangmanScreens,
                                          evaluation::registerEvaluationScreens,
                                          play::registerPlayHubScreens,
                                          reading::registerReadingScreens,
                                          spelling::registerSpellingScreens,
                                          screens::registerSpellingBeeScreens,
                                          screens::registerMemoryScreens,
                                          arcade::registerArcadeMissionScreens,
                                          arcade::registerArcadeCheckScreens,
                                          registerArcadeLauncherScreens,
                                          arcade::registerArcadeStageScreens,
                                          arcade::registerArcadeHubScreens,
                                          reading::registerPerceptionScreens,
                                          screens::registerStudentDashboardScreens,
                                          institution::registerInstitutionDashboardScreens,
                                          report_cards::registerReportCardScreens,
                                          report_card::registerReportCardScreens,
                                          report_cards::registerReportWorkspaceScreens,
                                          registerSettingsScreens,
                                          family::registerFamilyDeviceScreens,
                                          family::registerFamilyCalendarScreens,
                                          family::registerLearningWorldScreens,
                                          family::registerFamilyCardActionScreens,
                                          family::registerFamilyHubScreens,
                                          family::registerPlayerHomeScreens,
                                          family::registerChildLessonScreens,
                                          family::registerKidStuffScreens,
                                          family::registerTeamShopScreens,
                                          family::registerFamilyEngagementScreens,
                                          family::registerSchoolProgressScreens,
                                          family::registerCentreLearningAssignmentsScreens,
                                          family::registerZovuScreens,
                                          family::registerFamilyLearningScreens,
                                          family::registerPracticeWorkspaceScreens,
                                          family::registerParentLearningPlanScreens,
                                          parent::registerParentDashboardScreens,
                                          support::registerProblemReportScreens,
                                          parent_documents::registerParentDocumentScreens,
                                          parent_documents::registerEvaluationBookingScreen,
                                          family::registerParentProfileScreens,
                                          centre_schedule::registerCentreStudentScheduleScreens,
                                          centre_schedule::registerCentreScheduleScreens,
                                          centre_schedule::registerFridgeRosterScreens,
                                          arcade::registerArcadePlayerCreateScreens,
                                          arcade::registerArcadeLeaderboardScreens,
                                          stories::registerStoryScreens};
// appCopy runs this list separately from the screens. Adding a feature to the table above does not
// add its texts, so a feature with both screens and copy needs an entry in each table.
constexpr CopyList kFeatureCopy[] = {ui::registerShellCopy,
                                     report_card::registerReportCardAreaCopy,
                                     gamification::registerRewardsCopy,
                                     arcade::registerArcadePlayerCreateCopy,
                                     arcade::registerArcadeStoreCopy,
                                     arcade::registerArcadeV3Copy,
                                     support::registerSupportCopy,
                                     onboarding::registerToursCopy,
                                     screens::registerAccountCopy,
                                     screens::registerAuthWelcomeCopy,
                                     screens::registerAuthCopy,
                                     onboarding::registerRegistrationCopy,
                                     legal::registerLegalCopy,
                                     screens::registerNotBuiltCopy,
                                     app::registerAuthFeedbackCopy,
                                     screens::registerHangmanCopy,
                                     screens::registerStudentDashboardCopy,
                                     screens::registerStudentDashboardLayoutCopy,
                                     screens::registerStudentDashboardActionsCopy,
                                     evaluation::registerEvaluationScreensCopy,
                                     institution::registerCentreWidgetsCopy,
                                     institution::registerInstitutionDashboardCopy,
                                     institution::registerInstitutionDayCopy,
                                     student_dashboard::registerLumarokWidgetsCopy,
                                     widgets::registerStudentStatsCopy,
                                     reading::registerReadingCopy,
                                     report_cards::registerLessonHistoryCopy,
                                     report_cards::registerReportReviewCopy,
                                     report_cards::registerReportWorkspaceCopy,
                                     report_cards::registerReportLibraryCopy,
                                     report_cards::registerParentDocumentCopy,
                                     institution::registerCentreSettingsCopy,
                                     notifications::registerActivityInboxCopy,
                                     family::registerFamilyCopy,
                                     family::registerFamilyDevicesCopy,
                                     family::registerFamilyClientCopy,
                                     family::registerFamilyPictureCopy,
                                     family::registerKidModeCopy,
                                     family::registerKidShopCopy,
                                     family::registerPlayerHomeCopy,
                                     family::registerChildLessonCopy,
                                     family::registerTeamShopCopy,
                                     family::registerFamilyHubCopy,
                                     family::registerFamilyEngagementCopy,
                                     family::registerSchoolProgressCopy,
                                     centre_schedule::registerCentreScheduleCopy,
                                     centre_schedule::registerCentreStudentScheduleCopy,
                                     parent::registerParentHomeCopy,
                                     parent::registerParentActionsCopy,
                                     family::registerParentProfileCopy,
                                     support::registerProblemReportCopy,
                                     stories::registerStoriesCopy};

// The lesson history reads the learner streams and the learner's name in the local database.
std::shared_ptr<const report_cards::LessonHistoryServices>
lessonHistoryServices(const AppServices& services) {
    // Reads through services.reportCardServices, which must not be null; screenServices tests it
    // before both paths that lead here.
    auto s = std::make_shared<report_cards::LessonHistoryServices>();
    s->providers = services.reportCardServices->providers;
    // Two outcomes differ here: no row for the slug gives nullopt, while a row whose name is
    // missing or null gives an empty text.
    s->learnerName = [](QString slug) -> QCoro::Task<std::optional<QString>> {
        auto read = db::DBHelper::instance().getStudentBySlug(std::move(slug));
        const db::SqlRows rows = co_await std::move(read);
        if (rows.isEmpty())
            co_return std::nullopt;
        const QString name = rows.first().value(QStringLiteral("name")).toString();
        co_return name;
    };
    return s;
}

// A learner's report area: the report card streams, the local learner and centre rows, the
// cloud settings copy, local result deletion, the game summary and the assessments.
std::shared_ptr<const report_card::ReportCardScreenServices>
reportCardScreenServices(const AppServices& services) {
    // Needs services.reportCardServices to be set, as lessonHistoryServices does. The bundle
    // outlives this call, so its lambdas capture shared or weak pointers by value and not the
    // services reference, which would dangle.
    auto s = std::make_shared<report_card::ReportCardScreenServices>();
    s->providers = services.reportCardServices->providers;
    s->lessonHistory = lessonHistoryServices(services);
    const std::shared_ptr<report_cards::ReportCardProviders> providers = s->providers;
    s->learner.openCache = [providers](QString slug) { return providers->openCache(slug); };
    // An unknown learner yields nullopt rather than an empty map, so the screen can tell a missing
    // row from a row with no values.
    s->learner.localStudent = [](QString slug) -> QCoro::Task<std::optional<QVariantMap>> {
        auto read = db::DBHelper::instance().getStudentBySlug(std::move(slug));
        const db::SqlRows rows = co_await std::move(read);
        std::optional<QVariantMap> row;
        if (!rows.isEmpty())
            row = rows.first();
        co_return row;
    };
    // Held weakly so that the screen services do not keep the cloud repository alive. The lock
    // inside the lambda then holds it for the length of one load, and a repository that is already
    // gone reads as no cloud settings.
    const std::weak_ptr<student_sync::StudentSettingsCloudRepository> cloud =
        services.settingsCloud;
    s->learner.cloudSettings = [cloud](QString slug) -> QCoro::Task<std::optional<Json>> {
        const auto repository = cloud.lock();
        if (!repository)
            co_return std::nullopt;
        auto load = repository->load(std::move(slug));
        std::optional<Json> settings = co_await std::move(load);
        co_return settings;
    };
    // The centre found through the learner wins; the passed franchiseId is only the fallback when
    // that lookup gives no row. If neither finds one, the result is empty and nothing is thrown
    // here.
    s->franchise = [](QString slug,
                      QString franchiseId) -> QCoro::Task<std::optional<QVariantMap>> {
        auto byLearner = db::DBHelper::instance().getFranchiseForStudent(std::move(slug));
        std::optional<db::SqlRow> row = co_await std::move(byLearner);
        if (!row) {
            auto byId = db::DBHelper::instance().getFranchiseById(std::move(franchiseId));
            row = co_await std::move(byId);
        }
        co_return row;
    };
    // Reads the stored session again at each call, so a change of the stored centre is seen
    // without building the services anew. The storage object lives in the coroutine frame until
    // the read has finished.
    s->sessionCentreName = []() -> QCoro::Task<QString> {
        SessionStorage storage;
        auto read = storage.read();
        const SessionData session = co_await std::move(read);
        QString name = session.franchiseName;
        co_return name;
    };
    s->deleteResult = [](QString slug, QVariantMap row) -> QCoro::Task<int> {
        auto remove = db::DBHelper::instance().deleteStudentResult(std::move(slug), std::move(row));
        const int removed = co_await std::move(remove);
        co_return removed;
    };
    // Without a rewards loader gameSummary stays an empty function, and calling an empty
    // std::function throws, so its user has to test it first.
    if (const std::shared_ptr<gamification::RewardsDisplayLoader> rewards = services.rewardsDisplay)
        s->gameSummary = [rewards](QString slug) {
            return rewards->studentGameSummaryProvider(slug);
        };
    s->look = services.dashboardLook;
    s->evaluations = services.savedEvaluations;
    // Made when the screen first reviews, so it reads the signed-in account's clients.
    const std::shared_ptr<const report_cards::ReportCardServices> reports =
        services.reportCardServices;
    const std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations =
        services.savedEvaluations;
    // One service for every report card screen of an account; a new account gets its own.
    struct SharedReportManagement {
        // The account scope revision the service was made for. The -1 is only a start value: the
        // first call builds a service because the pointer is null, whatever the revision is.
        int revision = -1;
        std::shared_ptr<report_cards::ReportManagementService> service;
    };
    // The cache sits behind a shared pointer because copying a std::function copies its captures.
    // A cache held by value would split into one for each copy, and the screens would no longer
    // get the same service.
    const auto sharedReports = std::make_shared<SharedReportManagement>();
    // Both bundles are needed to build the service. If either is missing, reports stays an empty
    // function.
    if (reports && evaluations)
        s->reports = [reports, evaluations, sharedReports]() {
            // For example, a service made at revision 4 is returned for as long as the revision is
            // 4. At revision 5 the test fails and a new service takes its place, while a screen
            // that still holds the old pointer keeps the old service alive until it lets go.
            if (sharedReports->service &&
                sharedReports->revision == SessionScopeChanges::revision())
                return sharedReports->service;
            // The provider comes first; the plain factory is asked only when there is no provider,
            // and with neither of them the client is null. The remote API and the local store
            // below become null in the same way when their source is missing.
            std::shared_ptr<evaluation::CorvantaStudentApi> corvanta =
                evaluations->centreEvaluationApiProvider
                    ? evaluations->centreEvaluationApiProvider->read()
                    : (evaluations->corvantaApi ? evaluations->corvantaApi() : nullptr);
            auto remote = evaluations->remoteApi ? evaluations->remoteApi() : nullptr;
            auto local = evaluations->evaluation ? evaluations->evaluation->localDb() : nullptr;
            sharedReports->service = std::make_shared<report_cards::ReportManagementService>(
                report_cards::reportManagementDeps(*reports, std::move(corvanta), std::move(remote),
                                                   std::move(local)));
            // Reached only after the service was built. If building it throws, the cache still
            // holds the earlier service with its own revision, and the next call tries again.
            sharedReports->revision = SessionScopeChanges::revision();
            return sharedReports->service;
        };
    return s;
}

std::shared_ptr<const evaluation::EvaluationJourneyServices>
evaluationJourneyServices(const AppServices& services) {
    auto s = std::make_shared<evaluation::EvaluationJourneyServices>();
    s->evaluation = services.evaluation;
    // The store receives a function that returns the database and not the database itself, so the
    // instance is looked up when the store asks for it and not while the services are wired.
    s->store = std::make_shared<evaluation::StandardEvaluationStore>(
        []() -> db::DBHelper& { return db::DBHelper::instance(); });
    s->tickers = evaluation::secondTickers();
    s->alert = [] { QApplication::beep(); };
    return s;
}

// A lost repository throws instead of returning false, so the caller can tell settings that were
// never handed over from a save that reported false. Because this is a coroutine, the exception
// arrives where the task is awaited and not at the call.
QCoro::Task<bool> saveLearnerSettings(std::weak_ptr<repositories::SettingsRepository> settings,
                                      QString slug, Json values) {
    // The locked pointer stays in the coroutine frame, so the repository cannot be destroyed
    // between the start of the save and its answer.
    std::shared_ptr<repositories::SettingsRepository> repository = settings.lock();
    if (!repository)
        throw TessalyException(QStringLiteral("The learner settings are not available."));
    auto save = repository->saveAndSync(std::move(slug), std::move(values));
    const bool synced = co_await std::move(save);
    co_return synced;
}

std::shared_ptr<const reading::ReadingServices> readingServices(const AppServices& services) {
    auto s = std::make_shared<reading::ReadingServices>();
    s->results = std::make_shared<reading::StandardReadingResultStore>(
        []() -> db::DBHelper& { return db::DBHelper::instance(); });
    // Captured weakly, because the bundle may live longer than the repository; saveLearnerSettings
    // turns that case into an exception for the screen to handle.
    std::weak_ptr<repositories::SettingsRepository> settings = services.settings;
    s->saveSettings = [settings](QString slug, Json values) {
        return saveLearnerSettings(settings, std::move(slug), std::move(values));
    };
    s->clock = reading::steadyMicros();
    // Asked at each call, so a changed text scale is seen without building the services again.
    s->textScale = [] { return platform::textScaleFactor(); };
    return s;
}

std::shared_ptr<const spelling::SpellingServices> spellingServices(const AppServices& services) {
    auto s = std::make_shared<spelling::SpellingServices>();
    // Each request makes a new result store over the shared database, so sessions do not share a
    // store object. The written return type makes the lambda hand out the interface and not the
    // concrete class.
    s->session.results = []() -> std::shared_ptr<spelling::SpellingResultStore> {
        return std::make_shared<spelling::DatabaseSpellingResults>(db::DBHelper::instance());
    };
    s->session.loadWords = &spelling::loadWordsFromSplFile;
    s->session.answerCue = [](bool correct) { play::playLessonAnswerFeedback(correct); };
    s->session.timers = spelling::eventLoopSpellingTimers();
    // This pointer may be null and is handed on as it is, while perceptionServices wraps the same
    // factory in a function that it sets only when there is one.
    s->videos = services.lessonVideos;
    return s;
}

// The counterpart of saveLearnerSettings that drops the outcome: the detailed save is awaited, but
// its result is not returned. Only the outcome is quiet. A lost repository, and whatever the save
// itself throws, still reaches the code that awaits the task.
QCoro::Task<void>
saveLearnerSettingsQuietly(std::weak_ptr<repositories::SettingsRepository> settings, QString slug,
                           Json values) {
    std::shared_ptr<repositories::SettingsRepository> repository = settings.lock();
    if (!repository)
        throw TessalyException(QStringLiteral("The learner settings are not available."));
    auto save =
        repository->saveAndSyncDetailed(std::move(slug), std::move(values), std::nullopt, false);
    co_await std::move(save);
}

// Finds an asset whatever the case of its name. If the index maps "cat.png" to "Cat.PNG", the name
// "CAT.png" is lowered to "cat.png" and gives "Cat.PNG". A name the index lacks is returned as it
// was given, so a missing asset shows up when it is loaded and not here.
QCoro::Task<QString> resolvePackagedAsset(QString name) {
    auto load = utils::AssetManifestCache::lowercaseIndex();
    const QHash<QString, QString> index = co_await std::move(load);
    const QString key = index.value(name.toLower(), name);
    co_return key;
}

std::shared_ptr<const reading::PerceptionServices> perceptionServices(const AppServices& services) {
    auto s = std::make_shared<reading::PerceptionServices>();
    s->results = std::make_shared<reading::StandardReadingResultStore>(
        []() -> db::DBHelper& { return db::DBHelper::instance(); });
    std::weak_ptr<repositories::SettingsRepository> settings = services.settings;
    // Goes through the quiet save, so the perception screens learn only that the save ended or
    // threw, while the reading screens also get a bool.
    s->saveSettings = [settings](QString slug, Json values) {
        return saveLearnerSettingsQuietly(settings, std::move(slug), std::move(values));
    };
    s->clock = reading::steadyMicros();
    s->resolveAsset = [](QString name) { return resolvePackagedAsset(std::move(name)); };
    s->readAsset = [](QString path) { return stories::StoryFileLoader::loadText(std::move(path)); };
    // The function is set only when there is a factory, so an empty one means no video. It holds a
    // share of the factory, which therefore lives at least as long as the function.
    if (std::shared_ptr<shared::VideoAssetControllerFactory> videos = services.lessonVideos)
        s->video = [videos](QString asset) {
            return videos->createInitializedController(std::move(asset));
        };
    // Preferences is a process-wide object, so the deleter does nothing. With the default deleter
    // the last owner would delete an object that was never allocated for it.
    s->preferences = std::shared_ptr<Preferences>(&Preferences::instance(), [](Preferences*) {});
    s->trainAudio = [] { return play::ArcadeAudioService::forLesson(); };
    return s;
}

// Without a session manager the answer is nullopt, the same as for a manager that has no session,
// so callers cannot tell the two apart.
std::optional<AppSession> signedInSession() {
    if (SessionManager* manager = SessionRuntime::manager())
        return manager->session();
    return std::nullopt;
}

// Unlike the two save functions, this one does not treat a lost repository as an error: it gives
// nullopt, the same answer as for a learner without saved settings.
QCoro::Task<std::optional<Json>>
loadSavedLearnerSettings(std::weak_ptr<repositories::SettingsRepository> settings, QString slug) {
    std::shared_ptr<repositories::SettingsRepository> repository = settings.lock();
    if (!repository)
        co_return std::nullopt;
    auto read = repository->loadLocal(std::move(slug));
    const std::optional<repositories::StudentSettings> saved = co_await std::move(read);
    if (!saved)
        co_return std::nullopt;
    const Json data = saved->data;
    co_return data;
}

// A repository of its own for every call, so the list is always asked of the gateway.
QCoro::Task<QList<repositories::GatewayParent>> listParentsFresh(api::BackendConfig backend,
                                                                 api::SessionLinks links) {
    // The configuration and links are parameters taken by value, so the coroutine frame has its
    // own copies. With references, the task could outlive what they refer to once the caller has
    // gone on.
    api::GatewayClient::Options g;
    g.config = backend;
    g.links = links;
    repositories::GatewayParentRepository::Deps d;
    d.client = std::make_shared<api::GatewayClient>(g);
    d.tenants = &session::ActiveTenantStore::instance();
    d.tokens = links.tokens;
    d.preferences = &Preferences::instance;
    // The repository is a local of the coroutine, so it stays alive while the request is pending
    // and goes with the frame afterwards. Moving it out of this function to reuse it would end the
    // rule that each call starts with a new one.
    repositories::GatewayParentRepository parents(std::move(d));
    auto list = parents.listParents(true);
    const QList<repositories::GatewayParent> found = co_await std::move(list);
    co_return found;
}

// The storage object has to outlive the read it started, and as a local of this coroutine it does.
// A plain function that returned storage.read() would destroy the storage while the task may still
// be running.
QCoro::Task<SessionData> readStoredSession() {
    SessionStorage storage;
    auto read = storage.read();
    const SessionData session = co_await std::move(read);
    co_return session;
}

// The repository is held while it answers.
QCoro::Task<contract::DashboardSnapshot>
loadCentreContract(std::shared_ptr<providers::ContractProviders> contract, QString day,
                   QString centre) {
    const std::shared_ptr<contract::TessalyRepository> repository = contract->tessalyRepository();
    auto load = repository->loadInstitutionDashboard(std::move(day), std::move(centre));
    contract::DashboardSnapshot snapshot = co_await std::move(load);
    co_return snapshot;
}

// The centre dashboard: its facades and timetables, and the roster's loads and writes over the
// process-wide learners, outbox and session.
std::shared_ptr<const institution::InstitutionDashboardScreenServices>
institutionDashboardServices(const AppServices& services) {
    auto s = std::make_shared<institution::InstitutionDashboardScreenServices>();
    s->centre = services.centreDashboard;
    s->look = services.dashboardLook;
    s->learnerComponents = services.learnerComponents;
    s->preferences = []() -> Preferences& { return Preferences::instance(); };

    // One set of gateway options serves two clients, the roster's here and the inbox's further
    // down. It is copied into both and must not be moved into the first.
    api::GatewayClient::Options g;
    g.config = services.backend;
    g.links = services.links;
    repositories::GatewayStudentRepository::Deps r;
    r.client = std::make_shared<api::GatewayClient>(g);
    r.tenants = &session::ActiveTenantStore::instance();
    r.database = &db::DBHelper::instance();
    // Two session sources are passed on: the session the running manager holds, which is available
    // at once, and the stored one, which has to be awaited.
    r.session = [] { return signedInSession(); };
    r.legacySession = [] { return readStoredSession(); };
    r.startRosterPush = repositories::rosterPushStarter(services.roster);
    // Weak again, so that the roster does not keep the settings repository alive. Once the
    // repository is gone, a learner reads as having no saved settings.
    std::weak_ptr<repositories::SettingsRepository> settings = services.settings;
    r.loadSavedSettings = [settings](QString slug) {
        return loadSavedLearnerSettings(settings, std::move(slug));
    };
    // listStudents below captures this pointer, so one repository serves the roster's loads and
    // lives as long as the lambda does. r is moved from here and must not be used afterwards.
    const auto students = std::make_shared<repositories::GatewayStudentRepository>(std::move(r));
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;

    institution::StandardRosterServices l;
    // The entries from here on are functions rather than values, so the roster logic sees the
    // session, the scope and the outbox as they are at the call and not as they were when the
    // services were built.
    l.storedSession = [] { return readStoredSession(); };
    l.appSession = [] { return signedInSession(); };
    // Tenant and centre travel as options of the single call and are not set on the shared
    // repository, so two loads for different centres do not change each other's target.
    l.listStudents = [students](std::optional<QString> tenant, QString centre) {
        repositories::GatewayStudentRepository::ListOptions o;
        o.tenantIdOverride = std::move(tenant);
        o.centreIdOverride = std::move(centre);
        return students->listStudents(std::move(o));
    };
    // Only the configuration and the links are captured, not a repository, because
    // listParentsFresh makes one for each call.
    l.listFreshParents = [backend, links]() { return listParentsFresh(backend, links); };
    l.hasPendingSchedule = [](QString day, QString centre) {
        return sync::NodeSyncService::instance().hasPendingSchedule(std::move(day),
                                                                    std::move(centre));
    };
    l.scheduleRevision = [] { return sync::NodeSyncService::instance().scheduleRevision(); };
    // The roster drains with a fixed 50, while the parent dashboard below lets its caller choose
    // the limit.
    l.drainOutbox = [] { return sync::NodeSyncService::instance().drainPending(50); };
    l.currentSyncScope = [] { return currentSyncScope(); };
    l.sessionIds = [] { return session::currentFranchiseSessionIds(); };
    // A slug that was never stored reads as an empty text, so the roster logic has to test for
    // empty and not for absent.
    l.userSlug = [] {
        return Preferences::instance().getString(session_keys::userSlug).value_or(QString());
    };
    // The functions are moved into the factory, so the set has to be complete before this line and
    // must not be used after it.
    s->makeRosterLogic = institution::standardRosterLogic(std::move(l));

    auto live = std::make_shared<institution::DashboardLiveServices>();
    // The contract is optional. Without it loadInstitutionDashboard stays an empty function, while
    // the scope and the students of the live services are still set.
    const std::shared_ptr<providers::ContractProviders> contract = services.contract;
    if (contract)
        live->loadInstitutionDashboard = [contract](QString day, QString centre) {
            return loadCentreContract(contract, std::move(day), std::move(centre));
        };
    live->currentSyncScope = [] { return currentSyncScope(); };
    live->students = services.centreStudents;
    s->live = std::move(live);

    auto day = std::make_shared<institution::CentreDayServices>();
    day->catchups = services.centreCatchups;
    day->catchupViews = services.centreCatchupViews;
    day->students = services.centreStudents;
    // The outbox and the preferences are plain pointers to process-wide objects. The day services
    // borrow them and must not delete them.
    day->outbox = &sync::NodeSyncService::instance();
    day->preferences = &Preferences::instance();
    day->sections = services.reportCardSections;
    day->currentSyncScope = [] { return currentSyncScope(); };
    day->resolveSyncScope = defaultSyncScopeResolver();
    s->day = std::move(day);

    // The centre's inbox on the gateway; the desktop has no push taps.
    auto inboxClient = std::make_shared<api::GatewayClient>(g);
    auto notices = std::make_shared<institution::CentreNotificationServices>();
    // Each call makes a new inbox repository, but all of them use the one gateway client captured
    // here. The flag is handed on as the caller gives it, while the parent dashboard passes a
    // fixed false.
    notices->makeInbox = [inboxClient](bool institution) {
        notifications::ActivityInboxRepository::Deps d =
            notifications::gatewayInboxDeps(inboxClient);
        // gatewayInboxDeps supplies the gateway side, and the account side is added here. Scope
        // and revision are passed as functions, so a repository that lives on can compare them
        // over time and find that the account has changed.
        d.currentSyncScope = [] { return currentSyncScope(); };
        d.scopeRevision = [] { return SessionScopeChanges::revision(); };
        d.resolveSyncScope = defaultSyncScopeResolver();
        return std::make_shared<notifications::ActivityInboxRepository>(std::move(d), institution);
    };
    notices->pushTaps = std::make_shared<notifications::DesktopPushTaps>();
    notices->currentSyncScope = [] { return currentSyncScope(); };
    notices->scopeRevision = [] { return SessionScopeChanges::revision(); };
    s->notifications = std::move(notices);
    // The Report Card tab, a learner's reports and Evaluate.
    s->reports = services.reportCardServices;
    // May be null: the dashboard is wired whether or not there are saved evaluations, so its user
    // has to test this pointer.
    s->evaluations = services.savedEvaluations;
    s->toEvaluate = [](QWidget* context, int grade, QString learnerId) {
        return app::AppNav::toEvaluate(context, grade, std::move(learnerId));
    };
    return s;
}

// Each opened parent dashboard gets its own facade, tenant service and inbox client over the
// process-wide database, outbox and preferences.
std::shared_ptr<const parent::ParentDashboardServices>
parentDashboardServices(const AppServices& services) {
    // services.parentData and services.postLogin must be set, because the functions below call
    // through both without a test of their own; screenServices builds this bundle only when they
    // are. The centres and the reports may be null and are tested where they are used.
    auto s = std::make_shared<parent::ParentDashboardServices>();
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    const auto parentData = services.parentData;
    const auto postLogin = services.postLogin;
    const auto centres = services.centres;
    const auto reports = services.reportCardServices;
    // Made once for the bundle, like the gateway client below, so dashboards opened one after
    // another use the same two objects. What makeDeps itself creates belongs to one dashboard.
    std::shared_ptr<invoices::ParentInvoiceRepository> invoiceClient =
        parentInvoiceRepository(services);
    api::GatewayClient::Options g;
    g.config = backend;
    g.links = links;
    auto inboxClient = std::make_shared<api::GatewayClient>(g);
    // The captures are copies and shared pointers because the lambda runs later, whenever a
    // dashboard is opened, and by then the services reference of this function may no longer be
    // valid.
    s->makeDeps = [backend, links, parentData, postLogin, centres, reports, invoiceClient,
                   inboxClient] {
        parent::ParentDashboardDeps d;
        const auto store =
            std::make_shared<parent::DbParentDashboardStore>(db::DBHelper::instance());
        d.store = store;
        d.preferences = &Preferences::instance();
        d.readSession = []() -> QCoro::Task<SessionData> {
            SessionStorage storage;
            auto read = storage.read();
            co_return co_await std::move(read);
        };
        d.isChildDevice = [] { return ChildSessionPolicy::isChildDevice(); };
        d.currentSyncScope = [] { return currentSyncScope(); };
        // One facade for each dashboard. The four lambdas that follow share it, so it stays alive
        // as long as one of them does. Disposing and freeing are separate steps: disposeFacade
        // tells the facade to stop, and the object goes when the last lambda holding it goes.
        std::shared_ptr<parent::ParentDashboardFacade> facade = parentData->makeFacade();
        d.fetchStudentsForSession =
            [facade](SessionData session,
                     std::function<void(const QList<api::StudentDto>&)> onCached) {
                return facade->fetchStudentsForSession(std::move(session), std::move(onCached));
            };
        d.fetchHomeTasks = [facade](bool force) { return parent::facadeHomeTasks(facade, force); };
        d.markHomeTaskViewed = [facade](QString id) {
            return facade->markHomeTaskViewed(std::move(id));
        };
        d.disposeFacade = [facade] { facade->dispose(); };
        // The identity API is asked for at each call and kept in a local, so it stays alive for
        // the awaited request even if postLogin hands out another one in the meantime.
        d.attachGuardianMapping = [postLogin](QString slug) -> QCoro::Task<void> {
            const std::shared_ptr<api::IdentityApi> identity = postLogin->identityApi();
            auto attach = identity->attachGuardianMapping(std::move(slug));
            co_await std::move(attach);
        };
        // Without a centres source the list is empty and no error is raised, so the dashboard
        // cannot tell this case from a fetch that found no centres.
        d.fetchCentres = [centres]() -> QCoro::Task<QList<repositories::CentreVm>> {
            if (!centres)
                co_return QList<repositories::CentreVm>{};
            auto fetch = centres->fetchCentres();
            co_return co_await std::move(fetch);
        };
        // Both tenant lambdas share this one service, so a cached read after a refresh asks the
        // same object that did the refresh. Another opened dashboard has its own.
        std::shared_ptr<parent::ParentTenantService> tenants = parentTenantService(backend, links);
        d.cachedTenant = [tenants](SessionData session) {
            return tenants->cached(std::move(session));
        };
        d.refreshTenant = [tenants](SessionData session) {
            return tenants->refresh(std::move(session));
        };
        d.homeLessonSubmissions = [](QSet<QString> ids) {
            return sync::NodeSyncService::instance().homeLessonSubmissions(std::move(ids));
        };
        d.drainOutbox = [](int limit) {
            return sync::NodeSyncService::instance().drainPending(limit);
        };
        // Null when there are no report card services; listInvoices below then takes its direct
        // path.
        const std::shared_ptr<report_cards::ParentDocumentLists> lists =
            reports ? reports->parentLists : nullptr;
        d.listInvoices =
            [lists, invoiceClient](QString slug,
                                   bool force) -> QCoro::Task<QList<invoices::ParentInvoice>> {
            // The direct path asks the invoice client itself and does not use force. Only the
            // shared lists take that flag, together with the client they are to read from.
            if (!lists) {
                auto read = invoiceClient->listForStudent(std::move(slug));
                co_return co_await std::move(read);
            }
            auto read = lists->invoices(invoiceClient, std::move(slug), force);
            co_return co_await std::move(read);
        };
        // Each dashboard gets an adapter of its own, but they all act on the one process-wide
        // arcade cloud service.
        d.arcadeSync = std::make_shared<parent::ArcadeServicePlayerSync>(
            arcade::ArcadeCloudService::instance());
        // Set up like the centre's inbox except for two points: the receipts are given the
        // preferences, and the flag passed to the repository is a fixed false.
        notifications::ActivityInboxRepository::Deps inbox =
            notifications::gatewayInboxDeps(inboxClient);
        inbox.currentSyncScope = [] { return currentSyncScope(); };
        inbox.scopeRevision = [] { return SessionScopeChanges::revision(); };
        inbox.resolveSyncScope = defaultSyncScopeResolver();
        inbox.receipts = &Preferences::instance();
        d.inbox = std::make_shared<notifications::ActivityInboxRepository>(std::move(inbox), false);
        d.pushTaps = std::make_shared<notifications::DesktopPushTaps>();
        // Each call makes a new object that the caller owns. The explicit unique_ptr gives the
        // lambda the interface as its return type, not the concrete class. The home schedule below
        // is made in the same way.
        d.makeFamilyPlayers = [] {
            return std::unique_ptr<parent::DashboardFamilyPlayers>(
                std::make_unique<parent::FamilyStarsPlayers>());
        };
        d.makeHomeSchedule = [] {
            return std::unique_ptr<parent::DashboardHomeSchedule>(
                std::make_unique<parent::FamilyHomeScheduleSource>());
        };
        // A borrowed pointer to the process-wide sync service, the same object that the outbox
        // lambdas above look up at each call.
        d.lessonSubmissions = &sync::NodeSyncService::instance();
        return d;
    };
    return s;
}

// The parent dashboard's actions: a learner's catch-up assignments through a node client of
// its own, and the session bootstrap after a learning world was connected.
std::shared_ptr<const parent::ParentActionServices>
parentActionServices(const AppServices& services) {
    auto s = std::make_shared<parent::ParentActionServices>();
    api::NodeApiClient::Options o;
    o.config = services.backend;
    o.links = services.links;
    // One node client for the whole bundle. The lambda below holds it, so it lives as long as the
    // action services, and the parents' action calls share it.
    const auto node =
        std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(std::move(o)));
    s->fetchAssignments = [node](QString slug) {
        return parent::catchupAssignments(node, std::move(slug));
    };
    // The function is copied out of the registration services. Without them bootstrapAndRoute
    // stays empty, and its user has to test it before the call.
    if (const auto registration = services.registration)
        s->bootstrapAndRoute = registration->bootstrapAndRoute;
    return s;
}

// The parents' invoice and report pages: each invoices page gets its own invoice client.
std::shared_ptr<const parent_documents::ParentDocumentServices>
parentDocumentServices(const AppServices& services) {
    auto s = std::make_shared<parent_documents::ParentDocumentServices>();
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    // The client is made inside the lambda, so no two pages share one. The captured backend and
    // links are copies taken when the services were built and do not follow a later change to
    // AppServices.
    s->makeInvoiceRepository = [backend, links] {
        api::NodeApiClient::Options o;
        o.config = backend;
        o.links = links;
        return std::make_shared<invoices::ParentInvoiceRepository>(
            std::make_shared<api::NodeApiClient>(o));
    };
    return s;
}

// The weekly schedule sheet reads the centre's schedule mirror through one repository for the
// run; its loads and copies are keyed by account.
std::shared_ptr<const centre_schedule::CentreStudentScheduleServices>
centreStudentScheduleServices(const AppServices& services) {
    auto s = std::make_shared<centre_schedule::CentreStudentScheduleServices>();
    api::NodeApiClient::Options o;
    o.config = services.backend;
    o.links = services.links;
    centre_schedule::ParentCentreScheduleRepository::Options r;
    // Set on the options before they are moved into the repository. Since one repository serves
    // all sheets of this bundle, the setting holds for each of them.
    r.centreAccess = true;
    r.client = std::make_shared<api::NodeApiClient>(std::move(o));
    const auto repository =
        std::make_shared<centre_schedule::ParentCentreScheduleRepository>(std::move(r));
    // Returns the same repository on each call, in contrast to makeInvoiceRepository above, where
    // a call makes a new one.
    s->repository = [repository] { return repository; };
    return s;
}

} // namespace

// Runs kFeatureScreens in table order into a new registry. No widget is made at this point; that
// happens when buildScreen calls the builder it finds. Nothing is cached, so a second call repeats
// the whole registration.
ui::ScreenRegistry appScreens() {
    ui::ScreenRegistry registry;
    for (ScreenList add : kFeatureScreens)
        add(registry);
    return registry;
}

namespace {

// The mission screen: the run's preferences store and a factory sound service per screen.
std::shared_ptr<const arcade::ArcadeMissionScreenServices> arcadeMissionServices() {
    auto s = std::make_shared<arcade::ArcadeMissionScreenServices>();
    // This is the aliasing constructor with an empty owner: the pointer is not null, yet it owns
    // nothing and its use count is 0. A weak_ptr made from it counts as expired from the start, so
    // users have to keep the shared_ptr itself.
    s->preferences = [] {
        // The process-wide store lives for the run; the pointer only borrows it.
        return std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(),
                                            &Preferences::instance());
    };
    s->makeAudio = [] { return play::ArcadeAudioService::forGame(); };
    return s;
}

} // namespace

// Fills the container from which a screen context reads its services. The puts under an if are for
// services that may be null, or whose builder reads through a pointer that may be null; the key is
// then left out and does not hold a null pointer. The builders above copy what their lambdas need,
// so they do not rely on the AppServices reference after this call.
ui::ScreenServices screenServices(const AppServices& services) {
    ui::ScreenServices s;
    s.put(screens::kLearnerScreenServices, services.learners);
    s.put(screens::kAuthServices, services.auth);
    s.put(screens::kPostLoginServices, services.postLogin);
    s.put(onboarding::kRegistrationServices, services.registration);
    s.put(screens::kHangmanServices, hangmanServices());
    s.put(evaluation::kEvaluationServices, services.evaluation);
    s.put(evaluation::kEvaluationJourneyServices, evaluationJourneyServices(services));
    if (services.evaluationSend)
        s.put(evaluation::kEvaluationSendServices, services.evaluationSend);
    if (services.savedEvaluations)
        s.put(evaluation::kSavedEvaluationServices, services.savedEvaluations);
    s.put(widgets::kLearnerComponents, services.learnerComponents);
    if (services.arcadeJournals)
        s.put(arcade::kArcadeJournalServices, services.arcadeJournals);
    if (services.arcadeHub) {
        // The hub's launcher, which pushes the game screens by name, and the support page's
        // ways to the parent's own area.
        auto hub = std::make_shared<arcade::ArcadeHubServices>(*services.arcadeHub);
        // The hub services were copied just above, so the launcher and the handoffs are set on the
        // copy and not on the bundle that AppServices still shares with others.
        hub->launcher = arcadeLauncherServices(services);
        hub->handoffs = arcadeHubHandoffs();
        s.put(arcade::kArcadeHubServices, hub);
    }
    // Both pointers are required, because the dashboard's functions call through them directly.
    // The actions that follow use the same condition, so the dashboard and its actions are present
    // or absent together.
    if (services.parentData && services.postLogin)
        s.put(parent::kParentDashboardServices, parentDashboardServices(services));
    if (services.parentData && services.postLogin)
        s.put(parent::kParentActionServices, parentActionServices(services));
    {
        // The problem report gets a gateway client of its own. It has the same configuration and
        // links as the clients of the two dashboards but is a separate object.
        api::GatewayClient::Options g;
        g.config = services.backend;
        g.links = services.links;
        s.put(notifications::kProblemReportServices,
              notifications::gatewayProblemReportServices(std::make_shared<api::GatewayClient>(g)));
    }
    if (services.playHub)
        s.put(play::kPlayHubServices, services.playHub);
    s.put(reading::kReadingServices, readingServices(services));
    s.put(spelling::kSpellingServices, spellingServices(services));
    s.put(screens::kSpellingBeeServices, spellingBeeServices(services));
    s.put(screens::kMemoryGameServices, memoryGameServices(services));
    s.put(arcade::kArcadeMissionServices, arcadeMissionServices());
    s.put(reading::kPerceptionServices, perceptionServices(services));
    s.put(screens::kStudentDashboardServices, studentDashboardServices(services));
    if (services.reportCardServices)
        s.put(report_cards::kReportCardServices, services.reportCardServices);
    s.put(parent_documents::kParentDocumentServices, parentDocumentServices(services));
    // The editor services and the player store inside them borrow process-wide objects through
    // plain pointers; the shared pointers own only the two small objects made here. The members
    // are filled by position, so their order in ArcadePlayerEditorServices matters.
    s.put(arcade::kArcadePlayerEditorServices,
          std::make_shared<const arcade::ArcadePlayerEditorServices>(
              arcade::ArcadePlayerEditorServices{&arcade::ArcadeCloudService::instance(),
                                                 std::make_shared<const arcade::ArcadePlayerStore>(
                                                     &db::DBHelper::instance(),
                                                     &gamification::RewardAccountStore::instance(),
                                                     &arcade::ArcadeCloudService::instance())}));
    s.put(centre_schedule::kCentreStudentScheduleServices, centreStudentScheduleServices(services));
    // The URL launcher plug-in as the evaluation results use it, and the host's share window.
    s.put(
        centre_schedule::kCentreScheduleScreenServices,
        centre_schedule::standardCentreScheduleScreenServices(
            services.evaluationSend ? services.evaluationSend->openUrl : nullptr, services.share));
    // This test and the next one are the precondition of the two builders, which read through the
    // pointer. reportCardScreenServices calls lessonHistoryServices again, so the history page and
    // the report area each hold their own instance over the same providers.
    if (services.reportCardServices)
        s.put(report_cards::kLessonHistoryServices, lessonHistoryServices(services));
    if (services.reportCardServices)
        s.put(report_card::kReportCardScreenServices, reportCardScreenServices(services));
    // Only centreDashboard decides whether the bundle exists. The contract, the saved evaluations
    // and the report services remain optional inside it.
    if (services.centreDashboard)
        s.put(institution::kInstitutionDashboardServices, institutionDashboardServices(services));
    if (services.desktopUpdates)
        s.put(kDesktopUpdatesServices, services.desktopUpdates);
    if (services.schoolReports)
        s.put(family::kSchoolReportServices, services.schoolReports);
    if (services.centreStories)
        s.put(stories::kStoryScreenServices, storyScreenServices(services));
    // Filled by position as well: the preferences first and the reward accounts second, both
    // borrowed from process-wide objects.
    s.put(family::kFamilyDeviceServices,
          std::make_shared<const family::FamilyDeviceServices>(family::FamilyDeviceServices{
              &Preferences::instance(), &gamification::RewardAccountStore::instance()}));
    {
        // Filled in step by step as a mutable object and then put under its key as a pointer to
        // const, so screens can read the bundle but cannot change it for each other.
        auto zovu = std::make_shared<family::ZovuHubServices>();
        zovu->recovery.owner = family::ZovuAttemptRecovery::storedTokenOwner();
        zovu->recovery.preferences = &Preferences::instance();
        zovu->recovery.journal =
            family::ZovuAttemptRecovery::rewardJournalOf(db::DBHelper::instance());
        zovu->recovery.nowMs = family::ZovuAttemptRecovery::systemClock();
        zovu->pushTaps = std::make_shared<notifications::DesktopPushTaps>();
        zovu->currentSyncScope = [] { return currentSyncScope(); };
        s.put(family::kZovuHubServices, std::shared_ptr<const family::ZovuHubServices>(zovu));
    }
    return s;
}

// The counterpart of appScreens for texts: it runs kFeatureCopy in table order into a new catalog
// and returns it by value. Nothing is kept between calls.
ui::CopyCatalog appCopy() {
    ui::CopyCatalog catalog;
    for (CopyList add : kFeatureCopy)
        add(catalog);
    return catalog;
}

// Screens that a route may name before they have a builder. The six names belong to the five
// "/rocket_run" routes and to "/rocketMission" in the route table. A name listed here has an
// effect only while it is not registered, since buildScreen asks the registry first.
const QStringList& notBuiltScreens() {
    static const QStringList names{
        QStringLiteral("RRMainMenuScreen"),    QStringLiteral("RRLevelSelectScreen"),
        QStringLiteral("RRCalibrationScreen"), QStringLiteral("RRGameScreen"),
        QStringLiteral("RRResultsScreen"),     QStringLiteral("RocketMissionOverviewScreen"),
    };
    return names;
}

// The same kind of list for screens opened by name and not through a route. It is empty, so an
// unregistered name that notBuiltScreens does not hold ends in the exception of buildScreen.
const QStringList& notBuiltPushedScreens() {
    static const QStringList names{};
    return names;
}

// Tries three outcomes in order: the registered builder, the not-built page for a name in one of
// the two lists, and an exception. For example, "/rocket_run/game" leads to "RRGameScreen"; with
// no builder for it, the not-built page gets both texts as its "route" and "screen" options.
// routeName does not affect which screen is chosen; it serves only that page and the error text,
// and it may be empty.
QWidget* buildScreen(const ui::ScreenRegistry& registry, const ui::ScreenContext& context,
                     const QString& screen, const QVariantMap& options, const QString& routeName) {
    if (const ui::ScreenBuilder* build = registry.find(screen))
        return (*build)(context, options);
    const bool notBuilt =
        notBuiltScreens().contains(screen) || notBuiltPushedScreens().contains(screen);
    // The not-built page is itself looked up in the registry, so it has to be registered like
    // other screens. If it is not, a listed name falls through to the exception too.
    const ui::ScreenBuilder* notBuiltPage =
        registry.find(QString::fromUtf8(screens::kNotBuiltPage));
    if (notBuilt && notBuiltPage)
        return (*notBuiltPage)(context, {{QStringLiteral("route"), routeName},
                                         {QStringLiteral("screen"), screen},
                                         {QStringLiteral("signOut"), true}});
    // logic_error marks a mistake in the program: a route or a caller names a screen that no
    // feature registers and no list mentions. The message names the route only when there is one.
    if (routeName.isEmpty())
        throw std::logic_error("no screen named " + screen.toStdString());
    throw std::logic_error("route " + routeName.toStdString() + " opens the unknown screen " +
                           screen.toStdString());
}

// For a caller that has already resolved its route, so the table is not searched and the arguments
// are not read a second time. That routeName really belongs to the page is not checked.
QWidget* buildRoutePage(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                        const QString& routeName, const RoutePage& page) {
    return buildScreen(screens, context, page.screen, page.options, routeName);
}

// Two failures differ here. An unknown route returns nullptr, which the caller has to test, while
// a known route whose screen is unknown throws from buildScreen. Bad arguments cause neither,
// because the route's reader turns them into defaults or a message page.
QWidget* buildNamedRoute(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                         const QString& routeName, const QVariant& arguments) {
    const auto page = resolveRoute(routeName, arguments);
    if (!page)
        return nullptr;
    return buildRoutePage(screens, context, routeName, *page);
}

} // namespace tessaly::app
