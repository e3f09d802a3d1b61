#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/copy_tables.h"
#include "app/main/global_errors.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::plugins {
class SharePlugin;
class TextToSpeechPlugin;
} // namespace tessaly::plugins
namespace tessaly::engine {
class Messenger;
class PluginRegistry;
} // namespace tessaly::engine
namespace tessaly::providers {
class ContractProviders;
class LegacyProviders;
} // namespace tessaly::providers
namespace tessaly::screens {
struct AuthServices;
struct PostLoginServices;
} // namespace tessaly::screens
namespace tessaly::db {
class DBHelper;
}
namespace tessaly::roster {
class CentreRosterRepository;
}
namespace tessaly::parent {
struct ParentDataServices;
class ParentTenantService;
} // namespace tessaly::parent
namespace tessaly::student_sync {
class StudentCloudScopeResolver;
class StudentResultsCloudRepository;
class StudentReportCardSyncRepository;
class StudentCloudMigrationService;
class StudentSettingsCloudRepository;
} // namespace tessaly::student_sync
namespace tessaly::repositories {
class CentresRepositoryImpl;
class GatewayParentRepository;
class SettingsRepository;
} // namespace tessaly::repositories
namespace tessaly::settings {
class StudentSettingsService;
}
namespace tessaly::invoices {
class ParentInvoiceRepository;
}
namespace tessaly::stories {
class CentreStoryRepo;
}
namespace tessaly::presence {
class StudentPresence;
}
namespace tessaly::screens {
struct LearnerScreenServices;
struct DesktopUpdatesServices;
} // namespace tessaly::screens

namespace tessaly::onboarding {
struct RegistrationServices;
}
namespace tessaly::evaluation {
class EvaluationProviders;
struct EvaluationSendServices;
struct SavedEvaluationServices;
} // namespace tessaly::evaluation
namespace tessaly::gamification {
class RewardsDisplayLoader;
}
namespace tessaly::arcade {
class StoreAssetCache;
struct ArcadeJournalServices;
struct ArcadeHubServices;
} // namespace tessaly::arcade
namespace tessaly::shared {
class DashboardViewModeController;
class VideoAssetControllerFactory;
} // namespace tessaly::shared
namespace tessaly::report_cards {
class ReportCardFileService;
struct ReportCardServices;
class SectionStore;
} // namespace tessaly::report_cards
namespace tessaly::play {
struct PlayHubServices;
}
namespace tessaly::widgets {
struct LearnerComponentServices;
}
namespace tessaly::institution {
struct CentreDashboardServices;
}
namespace tessaly::family {
struct SchoolReportServices;
}
namespace tessaly::screens {
class CatchupWorkflowProviders;
class CompletedCatchupProviders;
class InstitutionStudentsProviders;
} // namespace tessaly::screens

namespace tessaly {
class SessionManager;
}

namespace tessaly::app {

namespace cloud {
class CloudAuth;
class CloudCore;
class DocumentStore;
} // namespace cloud

// The manager bound to the session runtime; else a new one over a new storage, initialised and
// then bound. What the gateway bootstrap is handed as its session manager.
QCoro::Task<std::shared_ptr<SessionManager>> runtimeSessionManager();
// Start-up's: binds the holder with the session the last run saved, before any screen reads it;
// a failure is logged and leaves nothing bound.
QCoro::Task<void> bindSavedSession();

// What start-up builds once and hands down: the back-end addresses and session links every HTTP
// client is built with, the screens of every feature and their copy tables. A screen gets these
// through its context, never through a global.
struct AppServices {
    // Where errors nobody caught end; start-up installs its handler.
    std::shared_ptr<UnhandledErrors> errors = std::make_shared<UnhandledErrors>();
    api::BackendConfig backend;
    api::SessionLinks links; // the token store, the validity gate and the scope revision
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;
    // The cloud clients; null when the host offers no cloud configuration (or no secure store).
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    std::shared_ptr<cloud::CloudCore> cloudCore;
    std::shared_ptr<cloud::DocumentStore> documents;
    // The centre roster in the cloud, told of every learner change.
    std::shared_ptr<roster::CentreRosterRepository> roster;
    // The per-learner cloud copies (results, report card, settings), the result reconciliation,
    // the learner settings repository and the lesson settings service.
    std::shared_ptr<student_sync::StudentCloudScopeResolver> studentScopes;
    std::shared_ptr<student_sync::StudentResultsCloudRepository> studentResults;
    std::shared_ptr<student_sync::StudentReportCardSyncRepository> reportCards;
    std::shared_ptr<student_sync::StudentCloudMigrationService> studentMigration;
    std::shared_ptr<student_sync::StudentSettingsCloudRepository> settingsCloud;
    std::shared_ptr<repositories::SettingsRepository> settings;
    std::shared_ptr<tessaly::settings::StudentSettingsService> studentSettings;
    // The legacy back-end's shared objects and what the post-login screens use.
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    // The dashboard contract's clients, copies and repository.
    std::shared_ptr<providers::ContractProviders> contract;
    // The learner screens' services and those of "About & updates".
    std::shared_ptr<const screens::LearnerScreenServices> learners;
    std::shared_ptr<const screens::DesktopUpdatesServices> desktopUpdates;
    // What the sign-in screen uses.
    std::shared_ptr<const screens::AuthServices> auth;
    // The parent dashboard's data access, one facade per opened dashboard.
    std::shared_ptr<const parent::ParentDataServices> parentData;
    // The centre dashboard's facades and the timetable controllers of the watched centres.
    std::shared_ptr<const institution::CentreDashboardServices> centreDashboard;
    // The centre dashboard's catch-up providers (per centre, over one application-API client)
    // and its learner list state.
    std::shared_ptr<screens::CatchupWorkflowProviders> centreCatchups;
    std::shared_ptr<screens::CompletedCatchupProviders> centreCatchupViews;
    std::shared_ptr<screens::InstitutionStudentsProviders> centreStudents;
    // The centre directory of the active tenant, one for the run (its memory lasts a day).
    std::shared_ptr<repositories::CentresRepositoryImpl> centres;
    // The guided registration's lookup, application screen and return bar.
    std::shared_ptr<const onboarding::RegistrationServices> registration;
    // The evaluation store, its sync service and the notifiers of the open evaluations.
    std::shared_ptr<const evaluation::EvaluationProviders> evaluation;
    // What the results screen sends with: the learner-evaluations client and the URL launcher.
    std::shared_ptr<const evaluation::EvaluationSendServices> evaluationSend;
    // The saved and remote evaluation screens: the saved lists, report files and their reveal.
    std::shared_ptr<const evaluation::SavedEvaluationServices> savedEvaluations;
    // The rewards displays of every learner, the store artwork cache, the dashboard look, the
    // document files and what the shared learner components are built with.
    std::shared_ptr<gamification::RewardsDisplayLoader> rewardsDisplay;
    std::shared_ptr<arcade::StoreAssetCache> storeArtwork;
    std::shared_ptr<shared::DashboardViewModeController> dashboardLook;
    std::shared_ptr<report_cards::ReportCardFileService> reportCardFiles;
    // The report card cache's sections in the database (the catch-up lists' too), moved there
    // from the preferences on first use.
    std::shared_ptr<report_cards::SectionStore> reportCardSections;
    // The host's share window (its slot says when there is none).
    std::shared_ptr<plugins::SharePlugin> share;
    // The report card repository, learner streams, files and the parents' document lists.
    std::shared_ptr<const report_cards::ReportCardServices> reportCardServices;
    std::shared_ptr<const widgets::LearnerComponentServices> learnerComponents;
    // Every arcade player's journal on this device.
    std::shared_ptr<const arcade::ArcadeJournalServices> arcadeJournals;
    // The arcade route and hub: their links, the player the route last opened, the music.
    std::shared_ptr<const arcade::ArcadeHubServices> arcadeHub;
    // What each opened play hub is built with; the lesson progress of the run lives here.
    std::shared_ptr<const play::PlayHubServices> playHub;
    // The centre's own stories on this device and in the cloud, one store for the run.
    std::shared_ptr<stories::CentreStoryRepo> centreStories;
    // The players of packaged lesson videos; null when the host offers no video plug-in.
    std::shared_ptr<shared::VideoAssetControllerFactory> lessonVideos;
    // The device voices; null when the host offers no text-to-speech plug-in.
    std::shared_ptr<plugins::TextToSpeechPlugin> speech;
    // The one school report reader of the run: it reads one report at a time.
    std::shared_ptr<const family::SchoolReportServices> schoolReports;

    // Every feature's screens and tables, and the cloud clients the host's plug-ins allow; also
    // hands the validity gate to the token store. The update checks go to the host through the
    // messenger; without one they find no handler.
    static std::shared_ptr<const AppServices>
    standard(const engine::PluginRegistry* plugins = nullptr,
             const engine::Messenger* messenger = nullptr);
};

// The centre dashboard's catch-up providers and learner list state (centre_catchup_services.cpp).
void buildCentreCatchupProviders(AppServices& services);

// The report screens' services over one application-API client (report_card_services.cpp);
// after the report files.
void buildReportCardServices(AppServices& services);

// The one loader of rewards displays, over the process-wide database, account cache and arcade
// cloud service and the gateway's application API.
std::shared_ptr<gamification::RewardsDisplayLoader>
rewardsDisplayLoaderProvider(const api::BackendConfig& backend, const api::SessionLinks& links);

// The learner screens' services over the process-wide database, outbox and session.
std::shared_ptr<const screens::LearnerScreenServices>
learnerScreenServices(const api::BackendConfig& backend, const api::SessionLinks& links);
// "About & updates" over the host's update channel of the messenger (none: no handler).
std::shared_ptr<const screens::DesktopUpdatesServices>
desktopUpdatesServices(const engine::Messenger* messenger);
// The sign-in screen's services over the given parts (a null cloud: no cloud sign-in). The
// composition root uses the process-wide database; tests and benchmarks hand in their own.
struct AuthServiceParts {
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    db::DBHelper* database = nullptr;
    api::BackendConfig backend;
    api::SessionLinks links;
    // Opens a page in the system browser (the host's url_launcher); none: nothing can be opened.
    std::function<bool(const QUrl&)> openUrl;
    // Where the screen's unhandled failures go; unless given they are only logged.
    std::shared_ptr<const UnhandledErrors> errors = std::make_shared<UnhandledErrors>();
};
std::shared_ptr<screens::AuthServices> authServices(AuthServiceParts parts);

// The parent-side services a screen makes for its own use, over the addresses and links built
// once. The learning-world service opens links through the given opener (none: it cannot).
std::shared_ptr<repositories::CentresRepositoryImpl>
centresRepository(const api::BackendConfig& backend, const api::SessionLinks& links);
std::unique_ptr<repositories::GatewayParentRepository>
gatewayParentRepository(const AppServices& services);
std::unique_ptr<parent::ParentTenantService>
parentTenantService(const api::BackendConfig& backend, const api::SessionLinks& links,
                    std::function<QCoro::Task<bool>(QUrl)> openLink = {});
std::unique_ptr<invoices::ParentInvoiceRepository>
parentInvoiceRepository(const AppServices& services);
std::unique_ptr<presence::StudentPresence> studentPresence(const AppServices& services,
                                                           QString activity);

// The shell's session link over the validity gate, the scope revision and these services'
// legacy session state; the entry point installs it once.
void installSessionLink(const AppServices& services);

} // namespace tessaly::app
