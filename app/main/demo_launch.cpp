/*
 * Turns command line flags into a DemoLaunch and, once the app shows its first screen after
 * sign-in, opens the requested route or "dev:" page over it. fromArguments checks the flags;
 * installDemoLaunch hangs a LaunchWatch on the navigator, which waits for a suitable screen and
 * then starts runLaunch once. runLaunch refreshes rewards, loads learners, and hands over to one
 * opener per development page or to the route table, in that order. The openers are coroutines
 * that hold the navigator in a QPointer and test it again after waiting, since it may close
 * meanwhile. installDemoLaunch does not consult demoLaunchAllowed, so that question belongs to the
 * caller, before installing.
 */
#include "app/main/demo_launch.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/main/app_routes.h"
#include "app/providers/legacy_providers.h"
#include "app/screens/family_presentation/family_components_page.h"
#include "app/screens/family_presentation/family_picture_picker.h"
// The family's learning worlds page.
#include "app/features/family_core/family_repository.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/screens/family_presentation/family_worlds_page.h"
#include "app/services/scope_changes.h"
#include "app/session/session_storage.h"
#include "app/ui/navigator.h"
#include "plugins/cloud_config.h"
// The child's "My Schedule" over its first screen.
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/screens/family_player_home/player_mode_screen.h"
#include "app/session/session_auth.h"
// "Play as kid" on a shared phone.
#include "app/core/detach.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
// The parent's family home.
// The family's Team shop in either view.
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/screens/family_team_shop/team_shop_arguments.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>

namespace tessaly::app {
namespace {

void launchLog(const QString& line) {
    debugLog(QStringLiteral("[demo] ") + line);
}

// An address that does not parse counts as not loopback, so a malformed setting leads
// demoLaunchAllowed to refuse. Only the host is looked at; port and path play no part.
bool onLoopback(const QString& address) {
    const QUrl url(address);
    return url.isValid() && plugins::isLoopbackHost(url.host());
}

// Both conditions matter: no credential change may be running, and a session must exist. A
// signed-out app is therefore never settled, however quiet it is.
bool scopeSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() && !SessionScopeChanges::signedOut();
}

// The dashboard comes up while the sign-in still finishes its credential change; a refresh before
// it ends finds no session, as the student dashboard, opened later, would not.
QCoro::Task<bool> settledScope(std::chrono::milliseconds limit) {
    // One deadline covers the whole wait, however many revisions arrive in between.
    QDeadlineTimer deadline(limit);
    while (!scopeSettled()) {
        // Reached only while the scope is unsettled, so a sign-in that finishes just as the time
        // runs out still returns true.
        if (deadline.hasExpired())
            co_return false;
        // Waits for the next revision, but no longer than what is left of the limit. With a limit
        // of 20 s and a revision after 5 s that leaves the change still running, the next wait is
        // at most 15 s. A timeout and a signal are not told apart here; the loop looks at the
        // scope again after either.
        auto changed =
            qCoro(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged,
                  std::chrono::milliseconds(deadline.remainingTime()));
        co_await std::move(changed);
    }
    co_return true;
}

// Finds the slug in either shape of arguments: a nested "studentData" map when it has entries,
// otherwise the top level. The two are not mixed: {"slug":"s1","studentData":{"grade":3}} gives an
// empty result, because the non-empty nested map wins and holds no slug.
QString learnerSlugOf(const QVariantMap& arguments) {
    const QVariantMap data = arguments.value(QStringLiteral("studentData")).toMap();
    const QVariantMap& from = data.isEmpty() ? arguments : data;
    // The first spelling with a non-blank value wins, so {"slug":" ","student_slug":"s1"} gives
    // "s1".
    for (const char* key : {"slug", "student_slug", "studentSlug"}) {
        const QString slug = from.value(QLatin1String(key)).toString().trimmed();
        if (!slug.isEmpty())
            return slug;
    }
    return {};
}

// As the centre dashboard will: the learner's row on the device, marked as opened from there.
QCoro::Task<void> openFromCentre(DemoLaunch launch, QPointer<Navigator> navigator,
                                 LearnerRowReader learnerRow) {
    const QString slug = learnerSlugOf(launch.arguments);
    if (slug.isEmpty() || !learnerRow) {
        launchLog(QStringLiteral("--from-centre needs a learner \"slug\" in --args"));
        co_return;
    }
    auto read = learnerRow(slug);
    const std::optional<QVariantMap> row = co_await std::move(read);
    // Unlike the report review below, there is no fallback to a bare slug: without the row nothing
    // opens.
    if (!row) {
        launchLog(QStringLiteral("no learner row on the device for ") + slug);
        co_return;
    }
    // The navigator may have been destroyed while the row was read; the QPointer is null then.
    if (!navigator)
        co_return;
    navigator->pushScreen(
        QStringLiteral("StudentDashboard"),
        {{QStringLiteral("studentData"), *row}, {QStringLiteral("openedByCentre"), true}});
}

// "dev:reportReviewDialog": the review dialog of "type" (a report type's wire value) for the
// learner "studentId" (a slug), over a page of its own, from the learner's row on the device.
const QString kReportReviewDevelopment = QStringLiteral("dev:reportReviewDialog");

// Opens the review page even when the device has no row for the learner; just a missing
// "studentId" stops it. The launch and the pointer are taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<void> openReportReview(DemoLaunch launch, QPointer<Navigator> navigator,
                                   LearnerRowReader learnerRow) {
    const QString slug = launch.arguments.value(QStringLiteral("studentId")).toString().trimmed();
    if (slug.isEmpty()) {
        launchLog(kReportReviewDevelopment + QStringLiteral(" needs a learner \"studentId\""));
        co_return;
    }
    // Stays empty both when no reader was supplied and when the reader finds nothing, so one
    // fallback below serves both.
    std::optional<QVariantMap> row;
    if (learnerRow) {
        auto read = learnerRow(slug);
        row = co_await std::move(read);
    }
    if (!row) {
        launchLog(QStringLiteral("no learner row on the device for ") + slug);
        // A row holding nothing but the slug keeps the page's "studentData" argument filled in,
        // though name, grade and the rest are absent from it.
        row = QVariantMap{{QStringLiteral("slug"), slug}};
    }
    if (!navigator)
        co_return;
    navigator->pushScreen(
        QStringLiteral("ReportReviewDevPage"),
        {{QStringLiteral("studentData"), *row},
         {QStringLiteral("type"), launch.arguments.value(QStringLiteral("type"))}});
}

// "dev:reportWorkspace": the report workspace over the signed-in centre's learners on the device,
// on a full page of its own (the centre dashboard's "Report Card" tab holds the same workspace).
const QString kReportWorkspaceDevelopment = QStringLiteral("dev:reportWorkspace");

// Takes the centre from the stored session rather than from the launch arguments, then reads that
// centre's learners from the local database. runLaunch loads the learners before it comes here, so
// the rows of a fresh sign-in can be there in time. An empty result still opens the page, with an
// empty list; the logged count tells the difference.
QCoro::Task<void> openReportWorkspace(QPointer<Navigator> navigator) {
    SessionStorage storage;
    auto readSession = storage.read();
    const SessionData session = co_await std::move(readSession);
    auto read = db::DBHelper::instance().getStudentsForFranchise(session.franchiseId);
    const db::SqlRows rows = co_await std::move(read);
    QVariantList learners;
    for (const QVariantMap& row : rows)
        learners.append(row);
    launchLog(QString::number(learners.size()) + QStringLiteral(" learners of centre ") +
              session.franchiseId + QStringLiteral(" in the report workspace"));
    if (!navigator)
        co_return;
    navigator->pushScreen(QStringLiteral("StudentReportsPage"),
                          {{QStringLiteral("studentsData"), learners}});
}

// "dev:playerDevices": a child's devices page for "familyId", "playerId" and "playerName".
const QString kPlayerDevicesDevelopment = QStringLiteral("dev:playerDevices");

// "dev:practiceWorkspace": a parent's practice workspace for "familyId", "playerId" and
// "playerName", with "missionMode", "tab" and "game" when given.
const QString kPracticeWorkspaceDevelopment = QStringLiteral("dev:practiceWorkspace");

// "dev:familyPictures": the family picture picker over the first screen, as the reward editor
// opens it, for "title" and "chore"; the chosen picture is logged by its id.
const QString kFamilyPicturesDevelopment = QStringLiteral("dev:familyPictures");

// Works over the page that is already showing instead of pushing one, so it needs a current page
// and has no use for the navigator afterwards. The coroutine stays suspended until the picker
// closes.
QCoro::Task<void> openFamilyPictures(DemoLaunch launch, QPointer<Navigator> navigator) {
    QWidget* page = navigator ? navigator->currentPage() : nullptr;
    if (!page) {
        launchLog(QStringLiteral("no page to open the family pictures over"));
        co_return;
    }
    auto choose =
        family::chooseFamilyPicture(page, launch.arguments.value(QStringLiteral("chore")).toBool(),
                                    launch.arguments.value(QStringLiteral("title")).toString());
    const std::optional<family::FamilyVisual> chosen = co_await std::move(choose);
    // The explicit QString gives both arms of the conditional one type, even where joining strings
    // yields a string builder.
    launchLog(chosen ? QString(QStringLiteral("family picture chosen: ") + chosen->visualId)
                     : QStringLiteral("family picture picker closed without a choice"));
}

// "dev:familyComponents": one page of the family components, with the Razur balance of
// "learner" (or of the --refresh-rewards learner) as the device's rewards cache holds it.
const QString kFamilyComponentsDevelopment = QStringLiteral("dev:familyComponents");

// Reads the cache and asks no server itself. With "--refresh-rewards s1" and no "learner" argument
// the slug becomes "s1", and runLaunch has finished that refresh before this starts. No slug, an
// unreadable cache or an account without a snapshot each leave the sample's balance and XP at
// their defaults, and the page opens all the same.
QCoro::Task<void> openFamilyComponents(DemoLaunch launch, QPointer<Navigator> navigator) {
    QString slug = launch.arguments.value(QStringLiteral("learner")).toString().trimmed();
    if (slug.isEmpty())
        slug = launch.refreshRewardsFor;
    family::FamilyComponentsSample sample;
    sample.learner = slug;
    if (!slug.isEmpty()) {
        // Declared outside the try block so that a failed read leaves it empty and falls into the
        // "no cached rewards account" branch below, after its own log line.
        std::optional<gamification::RewardAccountState> state;
        try {
            auto read = gamification::RewardAccountStore::instance().read(slug);
            state = co_await std::move(read);
        } catch (const std::exception& e) {
            launchLog(QStringLiteral("the rewards cache could not be read: ") +
                      QString::fromUtf8(e.what()));
        }
        // Two separate absences: no state for the learner at all, or a state that has no snapshot
        // yet. The wallet is built only when both are present.
        if (state && state->snapshot) {
            const arcade::DodarAderur wallet = arcade::DodarAderur::fromRewardAccount(*state);
            sample.razurUnits = wallet.balanceUnits();
            sample.xp = wallet.totalXp();
            launchLog(QStringLiteral("family components with ") +
                      arcade::DodarAderur::formatUnits(wallet.balanceUnits()) +
                      QStringLiteral(" Razur of ") + slug + QStringLiteral(" from the cache"));
        } else {
            launchLog(QStringLiteral("no cached rewards account for ") + slug);
        }
    }
    if (!navigator)
        co_return;
    // Pushed through a factory with a label instead of by screen name, because the page takes its
    // sample in the constructor. The lambda copies the sample, since this coroutine's own one is
    // gone once it returns.
    navigator->push([sample] { return new family::FamilyComponentsPage(sample); },
                    kFamilyComponentsDevelopment);
}

// "dev:familyWorlds": a child's Kid Mode home pieces, world bubble and home lesson card for the
// learner "student", from the learner's row on the device and the back-end's player home.
const QString kFamilyWorldsDevelopment = QStringLiteral("dev:familyWorlds");

// Only a missing "student" stops this page. A missing row, a missing grade or a failed request
// leaves its part of the sample unset, and the page opens with what was found.
QCoro::Task<void> openFamilyWorlds(DemoLaunch launch, QPointer<Navigator> navigator,
                                   LearnerRowReader learnerRow) {
    const QString slug = launch.arguments.value(QStringLiteral("student")).toString().trimmed();
    if (slug.isEmpty()) {
        launchLog(kFamilyWorldsDevelopment + QStringLiteral(" needs a learner \"student\""));
        co_return;
    }
    family::FamilyWorldsSample sample;
    sample.slug = slug;
    if (learnerRow) {
        auto read = learnerRow(slug);
        const std::optional<QVariantMap> row = co_await std::move(read);
        if (row) {
            // Tries the spellings in order and stops at the first non-blank one. If none has a
            // value, the last pass leaves the name empty.
            for (const char* key : {"first_name", "firstName", "name", "student_name"}) {
                sample.name = row->value(QString::fromLatin1(key)).toString().trimmed();
                if (!sample.name.isEmpty())
                    break;
            }
            // toInt returns 0 on failure, so the flag is what separates a real grade 0 from a
            // missing or non-numeric one. "3" sets the grade to 3; an absent key keeps the
            // sample's default and logs the row's keys.
            bool ok = false;
            const int grade = row->value(QStringLiteral("school_grade")).toInt(&ok);
            if (ok)
                sample.schoolGrade = grade;
            else
                launchLog(QStringLiteral("the learner row has no grade; its keys: ") +
                          QStringList(row->keys()).join(QStringLiteral(", ")));
        } else {
            launchLog(QStringLiteral("no learner row on the device for ") + slug);
        }
    }
    auto repository = std::make_shared<family::FamilyRepository>();
    try {
        // Percent-encoding keeps the slug within one path segment: "a/b" is sent as "a%2Fb" and
        // cannot add a level to the path.
        auto request = repository->request(QStringLiteral("/player-homes/") +
                                           QString::fromUtf8(QUrl::toPercentEncoding(slug)));
        sample.home = co_await std::move(request);
        launchLog(QStringLiteral("player home of ") + slug + QStringLiteral(" read"));
    } catch (const std::exception& e) {
        // Kept in the sample as well as logged, so the page receives the reason along with the
        // empty home.
        sample.problem = QString::fromUtf8(e.what());
        launchLog(QStringLiteral("the player home could not be read: ") + sample.problem);
    }
    // Reached after success and failure alike, and placed before the navigator test so that the
    // early return cannot skip it.
    repository->close();
    if (!navigator)
        co_return;
    QVariantMap options;
    ui::putScreenArgument(options, family::kFamilyWorldsSample, sample);
    navigator->pushScreen(family::kFamilyWorldsPage, options);
}

// A coroutine only because the calendar's open callback must return a task; nothing in it waits.
// The entry is used for the log line alone: the hub is opened without arguments.
QCoro::Task<void> openCalendarActivity(QPointer<Navigator> navigator, family::CalendarEntry entry) {
    launchLog(QStringLiteral("My Schedule opens the activity of ") + entry.id);
    if (navigator)
        navigator->pushScreen(QStringLiteral("ZovuHub"));
    co_return;
}

// "dev:sharedCalendar": the child's "My Schedule" over its first screen on a paired child
// device, at "day" (YYYY-MM-DD) with "itemId" focused; its "Open activity" opens the hub's
// page that says it has no player.
const QString kSharedCalendarDevelopment = QStringLiteral("dev:sharedCalendar");

QCoro::Task<void> openSharedCalendar(DemoLaunch launch, QPointer<Navigator> navigator) {
    auto read = TessalySessionAuth::currentToken();
    const std::optional<QString> token = co_await std::move(read);
    // Being signed in is not enough: the token must also read as a player credential, so a
    // parent's session ends here with the log line.
    if (!token || !playerCredential(*token)) {
        launchLog(QStringLiteral("My Schedule needs a paired child device: this device holds no "
                                 "player credential"));
        co_return;
    }
    if (!navigator)
        co_return;
    QVariantMap options;
    // Passed on unchecked. A key that was not given is inserted as an invalid QVariant, not left
    // out of the map.
    options.insert(QStringLiteral("initialDay"), launch.arguments.value(QStringLiteral("day")));
    options.insert(QStringLiteral("initialItemId"),
                   launch.arguments.value(QStringLiteral("itemId")));
    ui::putScreenArgument(options, family::kCalendarOnChanged,
                          [] { launchLog(QStringLiteral("My Schedule changed")); });
    // The callback holds its own copy of the pointer because it can run long after this coroutine
    // has ended. openCalendarActivity tests it again before pushing.
    QPointer<Navigator> nav = navigator;
    ui::putScreenArgument(options, family::kCalendarOnOpen, [nav](family::CalendarEntry entry) {
        return openCalendarActivity(nav, std::move(entry));
    });
    navigator->pushScreen(QStringLiteral("SharedCalendarScreen"), options);
}

// "dev:teamShop": the parent's Team shop of the signed-in family's first family; with
// {"child":true}, on a paired child device, the child's candyshop with the child's wallet, XP and
// arcade id as the device's rewards cache holds them, and its store catalogue from the arcade.
const QString kTeamShopDevelopment = QStringLiteral("dev:teamShop");

// Fills one set of screen arguments along one of two paths. The child's path takes the player from
// the credential and reads the cached wallet; the parent's path asks the back-end for the
// families. Both must set a repository before they reach the common end, which relies on it being
// there.
QCoro::Task<void> openTeamShop(DemoLaunch launch, QPointer<Navigator> navigator) {
    family::TeamShopScreenArguments a;
    // Goes with the pushed screen. Until the push, closing the repository is this function's duty,
    // so a return added between creating and pushing it needs a close as well.
    a.ownsRepository = true;
    a.onChanged = [] { launchLog(QStringLiteral("the Team shop may have changed")); };
    if (launch.arguments.value(QStringLiteral("child")).toBool()) {
        auto read = TessalySessionAuth::currentToken();
        const std::optional<QString> token = co_await std::move(read);
        const std::optional<Json> claims = token ? playerCredential(*token) : std::nullopt;
        if (!claims) {
            launchLog(QStringLiteral("the candyshop needs a paired child device: this device holds "
                                     "no player credential"));
            co_return;
        }
        // The player id comes from the credential's claims, so ids in the launch arguments have no
        // effect on the child's shop.
        const QString playerId = json::toQString(json::member(*claims, "playerId"));
        family::FamilyRepositoryOptions o;
        o.basePath = QStringLiteral("/player");
        a.repository = std::make_shared<family::FamilyRepository>(std::move(o));
        a.path = QStringLiteral("/team-shop");
        a.child = true;
        a.arcadeId = playerId;
        // A cache that cannot be read is not fatal: wallet and XP stay unset and the shop opens
        // without them.
        try {
            auto cached = gamification::RewardAccountStore::instance().read(playerId);
            const std::optional<gamification::RewardAccountState> state =
                co_await std::move(cached);
            if (state && state->snapshot) {
                const arcade::DodarAderur wallet = arcade::DodarAderur::fromRewardAccount(*state);
                a.wallet = wallet;
                a.xp = wallet.totalXp();
            }
        } catch (const std::exception& e) {
            launchLog(QStringLiteral("the rewards cache could not be read: ") +
                      QString::fromUtf8(e.what()));
        }
        launchLog(QStringLiteral("candyshop of ") + playerId +
                  (a.wallet ? QStringLiteral(" with its cached wallet")
                            : QStringLiteral(" without a cached wallet")));
        // Runs when the screen asks for the catalogue, not now. The id is captured by value
        // because this coroutine will have finished by then.
        a.loadStore = [playerId] {
            return arcade::ArcadeCloudService::instance().storeCatalogue(playerId);
        };
    } else {
        auto repository = std::make_shared<family::FamilyRepository>();
        // Stays empty for a failed request and for an account without families, so both end at the
        // same message below. A failed request has its own line logged first.
        std::optional<QString> familyId;
        try {
            auto listing = repository->families();
            const auto page = co_await std::move(listing);
            if (!page.items.isEmpty())
                familyId = page.items.first().id;
        } catch (const std::exception& e) {
            launchLog(QStringLiteral("the families could not be read: ") +
                      QString::fromUtf8(e.what()));
        }
        if (!familyId) {
            launchLog(QStringLiteral("the Team shop needs a family: sign in as the family"));
            // No screen has taken the repository over, and it is not in the arguments yet, so it
            // is closed through the local pointer.
            repository->close();
            co_return;
        }
        launchLog(QStringLiteral("Team shop of family ") + *familyId);
        a.repository = repository;
        a.path = family::TeamShopController::parentPath(*familyId);
        a.parent = true;
    }
    // Both paths have set the repository by now, so it can be closed without a null test when
    // there is nowhere to show the shop.
    if (!navigator) {
        a.repository->close();
        co_return;
    }
    QVariantMap options;
    // The last use of the arguments: they are moved out here, so nothing below may read them.
    ui::putScreenArgument(options, family::kTeamShopArguments, std::move(a));
    navigator->pushScreen(QStringLiteral("TeamShopScreen"), options);
}

// "dev:myStuff": the child's "My stuff" for "arcadeId" and "rewardPlayerId" (either may be
// left out), as the child's Rewards and Me pages open it.
const QString kMyStuffDevelopment = QStringLiteral("dev:myStuff");
// "dev:rewardGalaxy": on a paired child device, the reward galaxy with the Zovu home's family
// rewards and the child's wallet, which no page of the child's hub hosts.
const QString kRewardGalaxyDevelopment = QStringLiteral("dev:rewardGalaxy");

// Only checks that a player credential is present; nothing from it or from the launch is handed to
// the page.
QCoro::Task<void> openRewardGalaxy(QPointer<Navigator> navigator) {
    auto read = TessalySessionAuth::currentToken();
    const std::optional<QString> token = co_await std::move(read);
    if (!token || !playerCredential(*token)) {
        launchLog(QStringLiteral("the reward galaxy needs a paired child device: this device "
                                 "holds no player credential"));
        co_return;
    }
    if (navigator)
        navigator->pushScreen(QStringLiteral("RewardGalaxyPage"));
}

// Carries out the launch in a fixed order: rewards refresh, learners, then the page. The refresh
// comes first so that pages reading the rewards cache open after it. All parameters are copies
// kept in the coroutine's frame, because the watch that held the originals deletes itself. Each of
// the callbacks may be empty, and its step is then skipped or logged.
QCoro::Task<void> runLaunch(DemoLaunch launch, QPointer<Navigator> navigator,
                            std::function<QCoro::Task<void>(QString)> refresh,
                            std::function<QCoro::Task<void>()> learners,
                            DevelopmentOpener development, LearnerRowReader learnerRow) {
    if (!launch.refreshRewardsFor.isEmpty() && refresh) {
        auto settle = settledScope(std::chrono::seconds(20));
        const bool settled = co_await std::move(settle);
        // A timeout is only logged; the refresh is tried anyway and reports its own outcome.
        if (!settled)
            launchLog(QStringLiteral("the sign-in did not settle within 20 s"));
        launchLog(QStringLiteral("refreshing the rewards account of ") + launch.refreshRewardsFor);
        co_await refresh(launch.refreshRewardsFor);
    }
    // A launch with nothing but --refresh-rewards ends here.
    if (launch.route.isEmpty())
        co_return;
    if (learners) {
        // Waits afresh, because the refresh may have been skipped or the scope may have changed
        // during it. The result is dropped: after 20 s the learners are loaded regardless.
        // Together the two waits can hold a launch for up to 40 s.
        auto settle = settledScope(std::chrono::seconds(20));
        co_await std::move(settle);
        auto load = learners();
        co_await std::move(load);
    }
    // Covers all the waiting above. From here to the chosen branch nothing suspends, so the
    // branches may use the navigator without testing it again.
    if (!navigator) {
        launchLog(QStringLiteral("the navigator closed before ") + launch.route + u" opened");
        co_return;
    }
    launchLog(QStringLiteral("opening ") + launch.route);
    if (launch.route == QStringLiteral("dev:playAsKid")) {
        // "Play as kid" for "familyId", "playerId" and "name", as the family home's child card
        // starts it.
        QWidget* page = navigator->currentPage();
        const auto text = [&launch](const char* key) {
            return launch.arguments.value(QString::fromLatin1(key)).toString().trimmed();
        };
        // The two ids are required and blanks count as missing; "name" may be empty.
        if (!page || text("familyId").isEmpty() || text("playerId").isEmpty()) {
            launchLog(QStringLiteral("dev:playAsKid needs a page, \"familyId\" and \"playerId\""));
            co_return;
        }
        // Detached rather than awaited, so the launch is over at once and the phone's switch runs
        // on by itself.
        async::detach(
            QStringLiteral("dev:playAsKid"),
            family::startSharedPhone(page, text("familyId"), text("playerId"), text("name")));
        co_return;
    }
    if (launch.route == kPlayerDevicesDevelopment) {
        // A child's devices page, as the family home's child card opens it.
        QVariantMap options;
        // Keys that were not given go in as empty strings, so the screen always finds all three.
        for (const char* key : {"familyId", "playerId", "playerName"})
            options.insert(QString::fromLatin1(key),
                           launch.arguments.value(QString::fromLatin1(key)).toString());
        navigator->pushScreen(QStringLiteral("PlayerDevicesScreen"), options);
        co_return;
    }
    if (launch.route == kPracticeWorkspaceDevelopment) {
        // The practice workspace, as the missions hub's "Create mission" opens it.
        family::PracticeWorkspaceInputs in;
        in.familyId = launch.arguments.value(QStringLiteral("familyId")).toString();
        in.playerId = launch.arguments.value(QStringLiteral("playerId")).toString();
        in.playerName = launch.arguments.value(QStringLiteral("playerName")).toString();
        in.missionMode = launch.arguments.value(QStringLiteral("missionMode")).toBool();
        // The default of 1 applies only when "tab" is absent. A value that is no number becomes 0.
        in.initialTab = launch.arguments.value(QStringLiteral("tab"), 1).toInt();
        const QString game = launch.arguments.value(QStringLiteral("game")).toString();
        // Left unset rather than set to an empty string, so "no game given" stays distinguishable.
        if (!game.isEmpty())
            in.initialGame = game;
        QVariantMap options;
        ui::putScreenArgument(options, family::kPracticeWorkspaceInputs, std::move(in));
        navigator->pushScreen(QStringLiteral("PlayerPracticeWorkspace"), options);
        co_return;
    }
    if (launch.route == QStringLiteral("dev:familyEngagement")) {
        // The parent's side of a child's encouragement, as the missions hub's More page opens it.
        QVariantMap options;
        for (const char* key : {"familyId", "playerId", "playerName"})
            options.insert(QString::fromLatin1(key),
                           launch.arguments.value(QString::fromLatin1(key)).toString());
        options.insert(QStringLiteral("childView"), false);
        navigator->pushScreen(QStringLiteral("FamilyEngagementScreen"), options);
        co_return;
    }
    if (launch.route == kFamilyPicturesDevelopment) {
        auto open = openFamilyPictures(launch, navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kSharedCalendarDevelopment) {
        auto open = openSharedCalendar(launch, navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kTeamShopDevelopment) {
        auto open = openTeamShop(launch, navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kMyStuffDevelopment) {
        QVariantMap options;
        for (const char* key : {"arcadeId", "rewardPlayerId"})
            options.insert(QString::fromLatin1(key),
                           launch.arguments.value(QString::fromLatin1(key)).toString());
        navigator->pushScreen(QStringLiteral("KidStuffScreen"), options);
        co_return;
    }
    if (launch.route == kRewardGalaxyDevelopment) {
        auto open = openRewardGalaxy(navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kFamilyComponentsDevelopment) {
        auto open = openFamilyComponents(launch, navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kFamilyWorldsDevelopment) {
        auto open = openFamilyWorlds(launch, navigator, learnerRow);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kReportWorkspaceDevelopment) {
        auto open = openReportWorkspace(navigator);
        co_await std::move(open);
        co_return;
    }
    if (launch.route == kReportReviewDevelopment) {
        auto open = openReportReview(launch, navigator, learnerRow);
        co_await std::move(open);
        co_return;
    }
    // Of the listed names, only "dev:centreStudentEvaluations" gets this far; the others have
    // returned above. A name added to developmentNames() without a branch of its own also ends up
    // here and depends on the supplied opener.
    if (developmentNames().contains(launch.route)) {
        if (development)
            development(launch.route, launch.arguments, navigator);
        else
            launchLog(QStringLiteral("nothing opens ") + launch.route + QStringLiteral(" here"));
        co_return;
    }
    // The route is "/studentDashboard" whenever this flag is set, since fromArguments accepts no
    // other. It must come before pushNamed, which would open the dashboard without the learner's
    // row and the centre mark.
    if (launch.fromCentre) {
        auto open = openFromCentre(launch, navigator, learnerRow);
        co_await std::move(open);
        co_return;
    }
    navigator->pushNamed(launch.route, launch.arguments);
}

} // namespace

// The names --open accepts besides the routes. A development page needs its entry here as well as
// a branch in runLaunch: without the entry fromArguments rejects the name before any branch sees
// it. The strings must match the constants used by the branches.
const QStringList& developmentNames() {
    static const QStringList names{QStringLiteral("dev:centreStudentEvaluations"),
                                   QStringLiteral("dev:reportReviewDialog"),
                                   QStringLiteral("dev:reportWorkspace"),
                                   QStringLiteral("dev:playerDevices"),
                                   QStringLiteral("dev:familyEngagement"),
                                   QStringLiteral("dev:familyPictures"),
                                   QStringLiteral("dev:familyComponents"),
                                   QStringLiteral("dev:sharedCalendar"),
                                   QStringLiteral("dev:familyWorlds"),
                                   QStringLiteral("dev:playAsKid"),
                                   QStringLiteral("dev:myStuff"),
                                   QStringLiteral("dev:rewardGalaxy"),
                                   QStringLiteral("dev:teamShop"),
                                   QStringLiteral("dev:practiceWorkspace")};
    return names;
}

// An empty result has two meanings, told apart by the error text: empty text means none of the
// launch flags was given, any other text says what is wrong with them. Arguments it does not know
// are passed over, so the app's other flags can stand among these.
std::optional<DemoLaunch> DemoLaunch::fromArguments(const std::vector<std::string>& arguments,
                                                    QString* error) {
    auto fail = [error](const QString& why) -> std::optional<DemoLaunch> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Cleared first so that a success does not leave an old message behind.
    if (error)
        error->clear();
    std::optional<QString> route, argsText, slug;
    bool fromCentre = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QString name = QString::fromStdString(arguments[i]);
        if (name == u"--from-centre") {
            fromCentre = true;
            continue;
        }
        // Points at the variable the flag fills, so the checks for a missing value and for a
        // repeated flag are written once for all three. The value is then taken with ++i, which
        // keeps the loop from reading it as a flag: in "--open dev:myStuff" the second word is
        // consumed together with the first.
        std::optional<QString>* slot = name == u"--open"              ? &route
                                       : name == u"--args"            ? &argsText
                                       : name == u"--refresh-rewards" ? &slug
                                                                      : nullptr;
        if (!slot)
            continue;
        if (i + 1 >= arguments.size())
            return fail(name + QStringLiteral(" needs a value"));
        if (slot->has_value())
            return fail(name + QStringLiteral(" is given twice"));
        *slot = QString::fromStdString(arguments[++i]);
    }
    // No launch was asked for, which is reported with an empty text and not as a mistake.
    if (!route && !argsText && !slug && !fromCentre)
        return fail({});
    // An unset route compares unequal too, so --from-centre on its own fails here with the same
    // message.
    if (fromCentre && route != QStringLiteral("/studentDashboard"))
        return fail(QStringLiteral("--from-centre needs --open /studentDashboard"));

    DemoLaunch launch;
    if (route) {
        if (!routeNames().contains(*route) && !developmentNames().contains(*route))
            return fail(QStringLiteral("no route is named ") + *route +
                        QStringLiteral("; the routes are ") + routeNames().join(u", "));
        launch.route = *route;
    }
    if (argsText) {
        if (!route)
            return fail(QStringLiteral("--args needs --open"));
        // With exceptions turned off, broken text yields a discarded value, which is not an
        // object. One test thus rejects both "{bad" and the well-formed "[1]", while "{}" passes.
        const auto json = nlohmann::ordered_json::parse(argsText->toStdString(), nullptr, false);
        if (!json.is_object())
            return fail(QStringLiteral("--args must be a JSON object"));
        launch.arguments = db::variantMapFromJson(json);
    }
    launch.fromCentre = fromCentre;
    if (slug) {
        // A blank slug is refused because runLaunch reads an empty one as "no refresh wanted" and
        // would silently skip the step.
        launch.refreshRewardsFor = slug->trimmed();
        if (launch.refreshRewardsFor.isEmpty())
            return fail(QStringLiteral("--refresh-rewards needs a learner slug"));
    }
    return launch;
}

// All three back-end addresses must point at this machine; a single remote one is enough for a no.
// Without addresses from the backend file the answer is no as well.
bool demoLaunchAllowed(const std::optional<config::BackendUrls>& fromBackendFile) {
    if (!fromBackendFile)
        return false;
    return onLoopback(fromBackendFile->apiBaseUrl) && onLoopback(fromBackendFile->gatewayBaseUrl) &&
           onLoopback(fromBackendFile->identityBaseUrl);
}

// Compares the screen a name resolves to, not the name, so several routes to the same screen are
// all recognised. A name that resolves to nothing is not a sign-in route.
bool isSignInRoute(const QString& name) {
    // Whatever the route table opens the sign-in or registration screens with.
    const std::optional<RoutePage> page = resolveRoute(name, QVariant());
    return page &&
           (page->screen == u"AuthScreen" || page->screen == u"CorvantaRegistrationFlowScreen");
}

// Returns an empty string when the launch may go on, otherwise the text to log. An empty route
// passes, since it only refreshes rewards. "dev:teamShop" passes with {"child":true} and is
// refused without it, because it would then be the parent's shop.
QString kidModeRefusal(const DemoLaunch& launch) {
    const bool childsPage = launch.route.isEmpty() || launch.route == kSharedCalendarDevelopment ||
                            launch.route == kRewardGalaxyDevelopment ||
                            launch.route == kMyStuffDevelopment ||
                            (launch.route == kTeamShopDevelopment &&
                             launch.arguments.value(QStringLiteral("child")).toBool());
    if (childsPage && !launch.fromCentre)
        return {};
    return QStringLiteral("this device is in Kid Mode and ") + launch.route +
           QStringLiteral(" is not one of the child's pages, so nothing opens: leave Kid Mode "
                          "(\"Parent Mode\", or sign out of a paired device) and start again, "
                          "or open dev:sharedCalendar, dev:rewardGalaxy, dev:myStuff or "
                          "dev:teamShop with {\"child\":true}");
}

namespace {

// How long the Kid Mode home may take to load before the launch gives up on it.
constexpr int kKidHomeLimitMs = 30000;

// Follows the navigator until the first screen after sign-in shows, then starts the launch once.
class LaunchWatch : public QObject {
public:
    // Being the navigator's child, the watch cannot outlive it, which is why a plain pointer is
    // enough. Nothing is checked at this point: a screen that is already up goes unnoticed until
    // the stack next changes, so the watch has to be installed before the screen it waits for.
    LaunchWatch(DemoLaunch launch, Navigator* navigator,
                std::function<QCoro::Task<void>(QString)> refresh,
                std::function<QCoro::Task<void>()> learners, DevelopmentOpener development,
                LearnerRowReader learnerRow)
        : QObject(navigator), navigator_(navigator), launch_(std::move(launch)),
          refresh_(std::move(refresh)), learners_(std::move(learners)),
          development_(std::move(development)), learnerRow_(std::move(learnerRow)) {
        connect(navigator, &Navigator::stackChanged, this, [this] { check(); });
    }

private:
    // The Kid Mode home covers itself with the child's hub from the turn after its home loads;
    // a door opened before that would lie under the hub.
    bool kidHomeSettled(const QStringList& stack) {
        // The search starts at index 1 because index 0 is the home itself. A stack of the home
        // followed by "ZovuHub" gives 1; a missing hub gives -1.
        if (stack.indexOf(QStringLiteral("ZovuHub"), 1) > 0)
            return true;
        // Another page on top of the home, other than the hub, means not settled: the next stack
        // change asks again.
        auto* home = qobject_cast<family::PlayerModeScreen*>(navigator_->currentPage());
        if (!home)
            return false;
        // This runs on each check, so the pointer makes sure the signal is connected and the timer
        // started once for a given home, not once per check.
        if (!watchedHome_) {
            watchedHome_ = home;
            connect(home, &family::PlayerModeScreen::faceChanged, this, [this] { check(); });
            // Bound to the watch, so it is dropped without a message when the launch starts first
            // and the watch is deleted.
            QTimer::singleShot(kKidHomeLimitMs, this, [this] {
                launchLog(QStringLiteral("the Kid Mode home did not finish loading within 30 s, "
                                         "so ") +
                          launch_.route + QStringLiteral(" does not open"));
                deleteLater();
            });
        }
        // The simple face counts as settled with no hub on the stack. On any other face the answer
        // stays no until the hub appears or the face changes.
        return home->face() == family::PlayerModeScreen::Face::simple;
    }

    // Called for each stack change and each change of the home's face, and returns without effect
    // until the right screen is up. The bottom of the stack decides which rule applies: the Kid
    // Mode home has to settle, whereas otherwise the top entry must be a route, starting with "/",
    // that does not lead to sign-in.
    void check() {
        const QStringList stack = navigator_->routeNames();
        if (done_ || stack.isEmpty())
            return;
        const bool kidHome = stack.first() == family::kPlayerModeScreen;
        // A page pushed directly shows as its label, not a route: not a screen to open over.
        if (kidHome ? !kidHomeSettled(stack)
                    : !stack.last().startsWith(u'/') || isSignInRoute(stack.last()))
            return;
        // deleteLater takes effect only back in the event loop, and more signals can arrive before
        // that. The flag stops them from starting a second launch.
        done_ = true;
        deleteLater();
        if (kidHome) {
            const QString refusal = kidModeRefusal(launch_);
            // A refusal ends the whole launch, including a --refresh-rewards given with it.
            if (!refusal.isEmpty()) {
                launchLog(refusal);
                return;
            }
        }
        // From the next turn, so the screen that just came up is built and shown first.
        QTimer::singleShot(
            0, navigator_,
            [launch = launch_, refresh = refresh_, learners = learners_, development = development_,
             learnerRow = learnerRow_, nav = QPointer<Navigator>(navigator_)] {
                // Works on the lambda's copies, since the watch may be deleted by now. The timer
                // is tied to the navigator, so if that goes first this never runs.
                async::detach(QStringLiteral("demo launch"),
                              runLaunch(launch, nav, refresh, learners, development, learnerRow));
            });
    }

    Navigator* navigator_;
    DemoLaunch launch_;
    std::function<QCoro::Task<void>(QString)> refresh_;
    std::function<QCoro::Task<void>()> learners_;
    DevelopmentOpener development_;
    LearnerRowReader learnerRow_;
    // Becomes null by itself when the home is destroyed, so that a later home gets a connection
    // and a timer of its own.
    QPointer<family::PlayerModeScreen> watchedHome_;
    bool done_ = false;
};

} // namespace

// Returns at once; the launch happens later, from the watch. The navigator owns the watch, so the
// bare new needs no matching delete here. Without a navigator the launch is dropped silently.
void installDemoLaunch(DemoLaunch launch, Navigator* navigator,
                       std::function<QCoro::Task<void>(QString)> refresh,
                       std::function<QCoro::Task<void>()> learners, DevelopmentOpener development,
                       LearnerRowReader learnerRow) {
    if (navigator)
        new LaunchWatch(std::move(launch), navigator, std::move(refresh), std::move(learners),
                        std::move(development), std::move(learnerRow));
}

// The outcome goes to the log alone, so runLaunch continues to the page whether or not an account
// was refreshed.
QCoro::Task<void> refreshRewardsForDemo(QString slug) {
    auto& cloud = arcade::ArcadeCloudService::instance();
    auto refreshed = cloud.refreshRewardAccount(slug);
    const std::optional<QString> account = co_await std::move(refreshed);
    if (account) {
        launchLog(QStringLiteral("rewards account ") + *account +
                  QStringLiteral(" refreshed for ") + slug);
        co_return;
    }
    // Asked for only after the refresh has come back empty. It may hold no reason either, and the
    // fixed text then stands in the log.
    const std::optional<QString> why = cloud.lastFailure(slug);
    launchLog(QStringLiteral("no rewards account was refreshed for ") + slug +
              QStringLiteral(": ") +
              (why ? *why : QStringLiteral("no rewards session for this sign-in")));
}

// Failures of the fetch are caught and logged here, so the route still opens with whatever rows
// the device already has. The shared pointer is taken by value to keep the providers alive while
// the fetch is pending.
QCoro::Task<void> loadLearnersForDemo(std::shared_ptr<providers::LegacyProviders> legacy) {
    if (!legacy)
        co_return;
    try {
        auto fetch = legacy->students();
        const QList<api::StudentDto> learners = co_await std::move(fetch);
        launchLog(QString::number(learners.size()) +
                  QStringLiteral(" learners of this sign-in are on the device"));
    } catch (const std::exception& e) {
        launchLog(QStringLiteral("the learners could not be brought onto the device: ") +
                  QString::fromUtf8(e.what()));
    }
}

} // namespace tessaly::app
