/*
 * Carries out what a parent starts from the dashboard: opening a child's overview, playing a
 * lesson or the arcade, following a notice, editing or connecting a player, and asking for an
 * assessment. Steps that wait are coroutines holding the screen through a QPointer, because the
 * page can close during a wait. They push pages through the Navigator, and the result of the
 * closed route often decides whether the dashboard loads again. Flags against double starts live
 * in ParentActionState, found on the screen itself. ParentActionScope records the session a step
 * began in, so that a late result is dropped once the adult scope has changed.
 */
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_home/family_card_action_flow.h"
#include "app/features/family_home/family_card_targets.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/family_home/family_card_action_grid.h"
#include "app/screens/family_home/family_card_action_screen.h"
#include "app/screens/family_home/parent_child_overview.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/support/parent_bug_report_screen.h"
#include "app/screens/support/problem_report_copy.h"
#include "app/services/scope_changes.h"
#include "app/session/post_login.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPushButton>

namespace tessaly::parent {

namespace {

// The English text is itself the look-up key. Without a page there is no language to ask for, so
// the look-up is made as for English.
QString parentActionCopy(const QWidget* page, const QString& english) {
    return parentActionsText(english, page && ui::TessalyCopy::of(page).isAfrikaans());
}
QString parentActionCopy(const QWidget* page, const char* english) {
    return parentActionCopy(page, QString::fromUtf8(english));
}

// The screen may have closed during a caller's wait; the notice is then dropped without an error.
void parentActionNotice(const QPointer<ParentDashboardScreen>& screen, const char* english) {
    if (screen)
        screen->showMessage(parentActionCopy(screen, english));
}

// A page that still exists does not prove that its session is settled: a sign-out, a credential
// change or a protected return can be in progress while the widget is alive. Callers therefore
// test this together with the page and the adult context.
bool actionScopeSettled() {
    return SessionScopeChanges::pendingCredentialChanges() == 0 &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// Gives back whatever the route was closed with. When the screen is gone or has no navigator, an
// invalid QVariant comes back at once and no page opens, so callers check the value before they
// act on it.
QCoro::Task<QVariant> parentPushActionScreen(QPointer<ParentDashboardScreen> screen, QString name,
                                             QVariantMap options) {
    app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return QVariant();
    const app::RouteHandle handle = navigator->pushScreen(name, std::move(options));
    auto closed = handle.result();
    co_return co_await std::move(closed);
}

// The fallback covers a missing name. A name that is present but empty is returned as it is.
QString parentChildName(const QWidget* page, const FamilyChild& child) {
    return child.name().value_or(parentHomeText(QStringLiteral("Your child"),
                                                page && ui::TessalyCopy::of(page).isAfrikaans()));
}

// The child action screen with its typed input; the plain keys name the action and the child
// for whoever reads options only.
QCoro::Task<QVariant> parentPushCardAction(QPointer<ParentDashboardScreen> screen,
                                           family::FamilyCardActionInput input, QVariantMap plain) {
    // Action and name are copied into the plain map before the typed input is moved away below;
    // read afterwards, both strings could be empty.
    plain.insert(QStringLiteral("action"), input.action);
    plain.insert(QStringLiteral("name"), input.childName);
    ui::putScreenArgument(plain, family::kFamilyCardActionArguments, std::move(input));
    auto closed =
        parentPushActionScreen(screen, QStringLiteral("FamilyCardActionScreen"), std::move(plain));
    co_return co_await std::move(closed);
}

// Wraps a source that is already known in a task, so that it fits the same input.source slot that
// childSourceJson fills by a real look-up. An absent source stays absent and does not become an
// empty JSON object.
QCoro::Task<std::optional<Json>> parentKnownSource(std::optional<QVariantMap> source) {
    if (!source)
        co_return std::nullopt;
    co_return json::fromVariantMap(*source);
}

// Kid Mode on this phone through the child's card action screen, with the learning intent.
QCoro::Task<void> parentPlayOnThisPhone(QPointer<ParentDashboardScreen> screen,
                                        family::ChildLearningIntent intent, QString name,
                                        std::optional<QVariantMap> source) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    // The flag stays set during the whole wait below, so a second tap while the play page is open
    // ends here and does not push another page.
    if (state.playingOnPhone || !screen->dashboard().adultContextReady())
        co_return;
    state.playingOnPhone = true;
    const bool lesson = intent.target == family::ChildLearningDestination::lesson;
    // For a lesson intent the target is the plain word "lesson"; for other destinations it is the
    // tab name from arcadeTabFor. The typed intent travels in these options and again in the input
    // built below.
    QVariantMap options{
        {QStringLiteral("learningIntent"), QVariant::fromValue(intent)},
        {QStringLiteral("target"),
         lesson ? QStringLiteral("lesson") : family::arcadeTabFor(intent.target)},
    };
    if (intent.assignmentId)
        options.insert(QStringLiteral("assignmentId"), *intent.assignmentId);
    if (source)
        options.insert(QStringLiteral("source"), *source);
    family::FamilyCardActionInput input;
    input.childName = name;
    input.action = lesson ? QStringLiteral("lesson") : QStringLiteral("play");
    input.intent = intent;
    // Student sources also supply the slug. A source of kind "personal" carries an arcadePlayerId
    // instead, and studentSlug then keeps its default.
    if (source && source->value(QStringLiteral("kind")) == QStringLiteral("student"))
        input.studentSlug = source->value(QStringLiteral("studentSlug")).toString();
    // The source is captured by value, because the action screen can ask for it after the caller's
    // own copy is gone.
    input.source = [source] { return parentKnownSource(source); };
    // The exception is held until the clean-up has run, so success and failure pass through the
    // same reset of playingOnPhone. Rethrowing straight away would leave the flag set and block
    // later plays from this screen.
    std::exception_ptr failure;
    try {
        auto closed = parentPushCardAction(screen, std::move(input), std::move(options));
        co_await std::move(closed);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the screen gone there is no flag left to clear and no dashboard to tell, so the step
    // ends quietly, even when a failure was caught.
    if (!screen)
        co_return;
    ParentActionState::of(*screen).playingOnPhone = false;
    // Runs after a failed play as well, since it depends on the page, the adult context and the
    // session and not on how the play ended. A pending failure is rethrown afterwards.
    if (dashboardStillShown(screen) && screen->dashboard().adultContextReady() &&
        actionScopeSettled())
        screen->dashboard().onLessonSubmission();
    if (failure)
        std::rethrow_exception(failure);
}

// These two messages are expected outcomes of asking for a lesson, and launchStudentLesson shows
// them to the parent where other failures are rethrown. The comparison is on the exact text, so
// the constants must stay equal to what is thrown.
bool parentIntentFailure(const TessalyException& e) {
    return e.message() == family::intent_text::kMissingAssignment ||
           e.message() == family::intent_text::kNoLongerAvailable;
}

QCoro::Task<void> parentShowNoLesson(QPointer<ParentDashboardScreen> screen) {
    if (!screen)
        co_return;
    // The screen is the parent of the box, so the box cannot outlive the page; closing it deletes
    // it sooner.
    auto* box = new QMessageBox(screen);
    box->setObjectName(QStringLiteral("no-lesson-dialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(parentActionCopy(screen, "No Lesson"));
    box->setText(parentActionCopy(screen, "No new lesson for this student."));
    QPushButton* ok = box->addButton(parentActionCopy(screen, "OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("no-lesson-ok"));
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once and leaves the event loop alone, unlike exec(). The coroutine then
    // sleeps until finished is emitted, so the caller's launching flag remains set while the
    // dialog is up.
    box->open();
    co_await qCoro(box, &QDialog::finished);
}

// The task of that id among the tasks; none for an empty id.
std::optional<HomeTask> parentLessonTask(const QList<HomeTask>& tasks, const QString& id) {
    if (id.isEmpty())
        return std::nullopt;
    for (const HomeTask& task : tasks)
        if (task.id() == id)
            return task;
    return std::nullopt;
}

// Resolves the notice's assignment to a task and launches it. The lessons the dashboard already
// holds are tried first, and the service is asked when the assignment is not among them. The
// screen must be alive on entry, which openParentActivity has checked just before the call.
QCoro::Task<void> parentOpenLessonNotice(QPointer<ParentDashboardScreen> screen,
                                         ParentNotice notice, FamilyChild student) {
    const QString slug = notice.studentSlug();
    const QString assignmentId = notice.assignmentId();
    QList<HomeTask> candidates = screen->dashboard().activeLessonsForStudent(student.slug());
    if (!parentLessonTask(candidates, assignmentId)) {
        ParentActionState& state = ParentActionState::of(*screen);
        // The callable is copied into this coroutine's frame, so it outlives the wait even when
        // the screen, and the state with it, is destroyed in the meantime.
        const auto fetch = state.services.fetchAssignments;
        // This ends in the catch-all of openParentActivity, which logs it and shows the parent the
        // general "Couldn’t open this update" notice.
        if (!fetch)
            throw TessalyException(QStringLiteral("The lesson look-up is not set up"));
        ++state.assignmentFetches;
        auto read = fetch(slug);
        candidates = co_await std::move(read);
    }
    // Searched once more because the fetch may have replaced the list. When the first search
    // succeeded the list is unchanged and the same task is found again.
    const std::optional<HomeTask> task = parentLessonTask(candidates, assignmentId);
    if (!dashboardStillShown(screen))
        co_return;
    // A task can be found and still be closed, for example when an old notice points to a finished
    // lesson. Missing and closed tasks get the same answer.
    if (!task || !task->open()) {
        parentActionNotice(screen,
                           "This lesson has already been completed or is no longer assigned.");
        co_return;
    }
    // Marked after the open check, so a notice about a finished lesson changes nothing on the
    // dashboard.
    screen->dashboard().markHomeTaskViewed(assignmentId);
    if (!dashboardStillShown(screen))
        co_return;
    auto launch = launchStudentLesson(screen, student, *task);
    co_await std::move(launch);
}

// The child's portrait: the family player's look when it has one, else the plain avatar.
QWidget* parentChildPortrait(QPointer<ParentDashboardScreen> screen,
                             const widgets::LearnerComponentServices& services,
                             const FamilyChild& child, const QString& name, double size) {
    // Three cases fall through to the plain avatar: the screen is gone, the child has no family
    // player, or that player has no appearance of its own.
    if (screen)
        if (const std::optional<family::FamilyPlayer> player =
                screen->dashboard().familyDisplayPlayer(child);
            player && family::FamilyPlayerAvatar::appearance(*player))
            return new family::FamilyPlayerAvatar(services, *player, size);
    return new widgets::PlayerAvatar(services, child.playerSlug(), child.avatar(), name, size);
}

// Drawn again whenever the family's players change, without the rest of the page.
QWidget* parentFamilyLivePart(QPointer<ParentDashboardScreen> screen,
                              family::FamilyComponent make) {
    // The part is the context object of the connection, so Qt drops the connection when the part
    // is destroyed. Without a family players object the part is still returned, but nothing here
    // triggers a redraw.
    auto* part = new family::FamilyLivePart(std::move(make));
    if (screen)
        if (DashboardFamilyPlayers* players = screen->dashboard().familyPlayers())
            QObject::connect(players, &DashboardFamilyPlayers::changed, part,
                             &family::FamilyLivePart::redraw);
    return part;
}

QWidget* parentOverviewCard(const QString& title, const QString& subtitle, const QString& key,
                            QRgb accent, std::function<void()> onTap) {
    // The accent is read as ARGB, so 0xFF9BDCFF is fully opaque. fromRgba is used because the
    // plain QColor constructor from a QRgb ignores the alpha byte.
    auto* card = new family::FamilyActionCard(
        title, subtitle, ui::glyphIcon(QStringLiteral("›"), 22, QColor::fromRgba(accent)),
        std::move(onTap), QColor::fromRgba(accent));
    card->setObjectName(key);
    return card;
}

// One child's steps as the overview and its cards run them, in the scope the overview opened.
struct ParentChildSteps {
    QPointer<ParentDashboardScreen> screen;
    FamilyChild child;
    // Decides how the child is identified and which cards it gets: a student is matched by slug,
    // another player by playerId.
    bool isStudent = false;
    QString name;
    // Taken once when the overview opens and copied with the struct. Later steps compare it with
    // the present scope, so work begun under one adult session is not carried on under another.
    ParentActionScope began;
    // The overview page these steps belong to, once it is shown.
    std::shared_ptr<QPointer<family::ParentChildOverview>> overview =
        std::make_shared<QPointer<family::ParentChildOverview>>();
};

// The child's row as the dashboard holds it now (a save reloads it), else the one the steps
// began with.
FamilyChild currentChildRow(const ParentChildSteps& steps) {
    // Returns a row in every case, so callers need no empty check: a closed page, or a child no
    // longer in the list, gives the row the steps already hold.
    if (!dashboardStillShown(steps.screen))
        return steps.child;
    const ParentDashboardController& dashboard = steps.screen->dashboard();
    if (steps.isStudent) {
        for (const FamilyChild& row : dashboard.students())
            if (row.slug() == steps.child.slug())
                return row;
    } else if (steps.child.playerId()) {
        // Two empty optionals compare equal. Without this test a player with no id would match the
        // first listed row that also has none.
        for (const FamilyChild& row : dashboard.arcadePlayers())
            if (row.playerId() == steps.child.playerId())
                return row;
    }
    return steps.child;
}

// Declared ahead because the calls form a circle: the overview's cards start an edit, the edit
// refreshes the overview, and the refresh builds the cards again.
family::ParentChildOverviewInput parentOverviewInput(const ParentChildSteps& given);

// After an editor closed: an overview whose child changed is built again from the new row, so
// that it shows the new name and look and a second edit starts from them.
void refreshOverviewAfterEdit(const ParentChildSteps& steps, const FamilyChild& before) {
    // The outer shared pointer is common to all copies of the steps, so callbacks captured before
    // the page existed still see it once it is stored. The inner QPointer turns null when the page
    // is destroyed, which ends the refresh here.
    if (!dashboardStillShown(steps.screen) || !*steps.overview)
        return;
    // A cancelled editor or an unchanged save leaves the row equal to the one before, and the
    // overview is then left as it is.
    if (currentChildRow(steps) == before)
        return;
    (*steps.overview)->setInput(parentOverviewInput(steps));
}

// The card actions read the child's source when the action screen asks for it.
QCoro::Task<std::optional<Json>> childSourceJson(ParentChildSteps steps) {
    // Passes the scope from when the overview opened, not the present one, so a source asked for
    // after a change of session comes back empty.
    auto read = childSource(steps.screen, steps.child, steps.began);
    const std::optional<QVariantMap> found = co_await std::move(read);
    if (!found)
        co_return std::nullopt;
    co_return json::fromVariantMap(*found);
}

// Centre work: the learner's learning world, while the same adult scope holds.
void parentCentreWork(const ParentChildSteps& steps) {
    // Runs from a stored callback, possibly long after the overview was built, so page and scope
    // are tested at the moment of the tap.
    if (!dashboardStillShown(steps.screen) ||
        !steps.screen->dashboard().sameAdultScope(steps.began.revision, steps.began.syncScope))
        return;
    app::Navigator* navigator = app::Navigator::of(steps.screen);
    if (!navigator)
        return;
    ParentHomeView view = steps.screen->view();
    QVariantMap options;
    ui::putScreenArgument(options, family::kLearningWorldArgument, view.childWorld(steps.child));
    navigator->pushScreen(family::kLearningWorldScreen, options);
}

// Both kinds of child share name, action, slug and source. A student also gets the centre work
// callback, while another player gets a cloudId, which is an empty string when none is known.
family::FamilyCardActionInput parentCardInput(const ParentChildSteps& steps,
                                              const QString& action) {
    family::FamilyCardActionInput in;
    in.childName = steps.name;
    in.action = action;
    in.studentSlug = steps.child.playerSlug();
    if (!steps.isStudent)
        in.cloudId = steps.child.cloudId().value_or(QString());
    if (steps.isStudent)
        in.centreWork = [steps] { parentCentreWork(steps); };
    // The steps are captured by value, so the callback still works after this function and its
    // caller have returned.
    in.source = [steps] { return childSourceJson(steps); };
    return in;
}

QCoro::Task<void> parentOpenCardAction(ParentChildSteps steps, QString action) {
    if (!dashboardStillShown(steps.screen))
        co_return;
    // Repeats the identifiers of the typed input under plain keys, with the same rule: a student's
    // map has no cloudId key at all.
    QVariantMap plain{{QStringLiteral("playerSlug"), steps.child.playerSlug()}};
    if (!steps.isStudent)
        plain.insert(QStringLiteral("cloudId"), steps.child.cloudId().value_or(QString()));
    auto closed = parentPushCardAction(steps.screen, parentCardInput(steps, action), plain);
    co_await std::move(closed);
}

// "Edit student": the learner's profile editor; a save reloads the dashboard in the same scope.
QCoro::Task<void> parentEditStudent(ParentChildSteps steps) {
    if (!dashboardStillShown(steps.screen))
        co_return;
    // Read before the editor opens, since the reload after a save replaces the dashboard's rows.
    // It serves as the editor's starting value and later as the row to compare with.
    const FamilyChild before = currentChildRow(steps);
    auto closed = parentPushActionScreen(steps.screen, QStringLiteral("StudentProfileEditScreen"),
                                         {{QStringLiteral("student"), before.routeValue()}});
    const QVariant saved = co_await std::move(closed);
    // The type is tested before the value because QVariant converts freely: a string "true" would
    // also pass toBool(). An invalid result, as from a page that could not open, stops here too.
    if (saved.typeId() != QMetaType::Bool || !saved.toBool() ||
        !dashboardStillShown(steps.screen) ||
        !steps.screen->dashboard().sameAdultScope(steps.began.revision, steps.began.syncScope))
        co_return;
    // Awaited rather than detached, because the refresh below compares with the rows this load
    // brings in. Started in the background, it could still find the old row and skip the rebuild.
    auto load = steps.screen->dashboard().load();
    co_await std::move(load);
    refreshOverviewAfterEdit(steps, before);
}

// "Edit player": the editor opens on the player as saved last, never on the row the overview
// was first built with.
QCoro::Task<void> parentEditPlayer(ParentChildSteps steps) {
    const FamilyChild before = currentChildRow(steps);
    // This call reloads the dashboard itself after a save, so no load is needed here. When an edit
    // fails it rethrows, and the refresh below is then skipped.
    auto edit = openArcadePlayerCreate(steps.screen, before);
    co_await std::move(edit);
    refreshOverviewAfterEdit(steps, before);
}

// Builds the whole content of the overview from the present row, for the first showing and for
// later refreshes alike. The callbacks capture the updated copy of the steps and not the argument,
// so after an edit the new cards act on the new row.
family::ParentChildOverviewInput parentOverviewInput(const ParentChildSteps& given) {
    ParentChildSteps steps = given;
    // The row has to be renewed first, since the name, the avatar and the cards below are taken
    // from it.
    steps.child = currentChildRow(given);
    steps.name = parentChildName(given.screen, steps.child);
    const QPointer<ParentDashboardScreen> screen = steps.screen;
    const ui::TessalyCopy copy = ui::TessalyCopy::of(screen);
    const FamilyChild row = steps.child;
    const bool isStudent = steps.isStudent;
    const QString name = steps.name;
    const widgets::LearnerComponentServices services = screen->services();
    ParentHomeView view = screen->view();
    // Stays empty when there is no session manager; parentWorldModules then decides from an absent
    // configuration.
    std::optional<TenantConfig> config;
    if (SessionManager* manager = SessionRuntime::manager())
        config = manager->tenantConfig();

    family::ParentChildOverviewInput in;
    in.name = name;
    in.avatar = row.avatar().value_or(QString());
    // Two builders are nested. The outer one makes the live part once, and the inner one runs
    // again when the family's players change, looking up the family player each time, so a new
    // look appears without a rebuild of the page.
    in.portrait = [screen, services, row, name] {
        return parentFamilyLivePart(screen, [screen, services, row, name] {
            return parentChildPortrait(screen, services, row, name, 76);
        });
    };
    in.subtitle =
        isStudent ? view.learningWorldName() : copy.text(QStringLiteral("player.identity"));
    // The amounts are read inside the inner builder, so a redraw fetches present values. That
    // builder also tests the screen, because it can run long after this function has returned.
    in.wallet = [screen, row, isStudent] {
        return parentFamilyLivePart(screen, [screen, row, isStudent]() -> QWidget* {
            if (!screen)
                return nullptr;
            return new family::KidWallet(childWalletInput(screen->dashboard(), row));
        });
    };
    if (isStudent) {
        const family::LearningWorld world = view.childWorld(row);
        // "Right now" shows only while there is a lesson; the overview is made again when one
        // comes or goes.
        if (parentWorldModules(config).lessons && world.lessonCard)
            in.rightNow.push_back([screen, row]() -> QWidget* {
                return screen ? screen->liveLessonCard(row, 0) : nullptr;
            });
        // Added with or without a lesson card; the condition above governs just the "Right now"
        // part.
        in.worlds.push_back(world);
    }

    const QString playTitle =
        copy.format(QStringLiteral("player.tessaly"),
                    {{QStringLiteral("name"), ui::isolatedOutsideText(name)}});
    const QString playDetail = copy.text(QStringLiteral("player.practiceDetail"));
    // The texts are looked up once and captured as strings. A change of language therefore shows
    // when the input is built again, which openUnifiedChild arranges through codeChanged.
    in.productCards.push_back([steps, playTitle, playDetail] {
        return parentOverviewCard(
            playTitle, playDetail, QStringLiteral("child-play-workspace"), 0xFF9BDCFF, [steps] {
                // A tap handler returns nothing and cannot wait, so the coroutine is handed to
                // detach with a label. The same pattern is used for the other cards.
                async::detach(QStringLiteral("parent.child.workspace"),
                              parentOpenCardAction(steps, QStringLiteral("workspace")));
            });
    });
    const QString shopTitle = copy.text(QStringLiteral("shop.title"));
    const QString shopDetail = copy.text(QStringLiteral("shop.detail"));
    in.productCards.push_back([steps, shopTitle, shopDetail] {
        return parentOverviewCard(
            shopTitle, shopDetail, QStringLiteral("child-play-shop"), 0xFF7DE2BD, [steps] {
                const QString store = QStringLiteral("store");
                // Both branches ask for the "store" tab by different ways. A student goes straight
                // to the arcade route in the parent's view, while another player goes through the
                // card action screen with a learning intent.
                if (steps.isStudent)
                    async::detach(QStringLiteral("parent.child.shop"),
                                  launchStudentArcade(steps.screen, steps.child, store));
                else
                    async::detach(QStringLiteral("parent.child.shop"),
                                  playArcadeAs(steps.screen, steps.child, store));
            });
    });
    // The row of actions gets the same source and centre work callbacks as parentCardInput builds,
    // so an action started from here runs under the same scope checks.
    in.teamCards.push_back([steps] {
        family::FamilyCardActionsInput cards;
        cards.childName = steps.name;
        cards.source = [steps] { return childSourceJson(steps); };
        if (steps.isStudent)
            cards.centreWork = [steps] { parentCentreWork(steps); };
        return static_cast<QWidget*>(new family::FamilyCardActions(std::move(cards)));
    });

    // A raw pointer is enough: actionText is called while this function runs and is not captured
    // by a stored callback.
    const QWidget* page = screen;
    const auto actionText = [page](const char* english) { return parentActionCopy(page, english); };
    if (isStudent) {
        const QString editTitle = actionText("Edit student");
        const QString editDetail =
            actionText("School grade and language · name managed in Corvanta");
        in.profileCards.push_back([steps, editTitle, editDetail] {
            return parentOverviewCard(
                editTitle, editDetail, QStringLiteral("child-edit-student"), 0xFF9BDCFF, [steps] {
                    async::detach(QStringLiteral("parent.child.edit"), parentEditStudent(steps));
                });
        });
        const QString worldsTitle = actionText("Connect more Learning Worlds");
        const QString worldsDetail =
            actionText("Explore providers and connect another Vadevera Varuv");
        // Captures the screen alone, because the directory is opened without reference to a child.
        in.profileCards.push_back([screen, worldsTitle, worldsDetail] {
            return parentOverviewCard(worldsTitle, worldsDetail,
                                      QStringLiteral("child-connect-worlds"), 0xFF9BDCFF, [screen] {
                                          async::detach(QStringLiteral("parent.directory"),
                                                        openTenantDirectory(screen));
                                      });
        });
    } else {
        const QString editTitle = copy.text(QStringLiteral("player.edit"));
        const QString editDetail = copy.text(QStringLiteral("player.editDetail"));
        in.profileCards.push_back([steps, editTitle, editDetail] {
            return parentOverviewCard(
                editTitle, editDetail, QStringLiteral("child-edit-player"), 0xFF9BDCFF, [steps] {
                    async::detach(QStringLiteral("parent.player.edit"), parentEditPlayer(steps));
                });
        });
        const QString connectTitle = copy.text(QStringLiteral("player.connect"));
        const QString connectDetail = copy.text(QStringLiteral("player.connectDetail"));
        // Holds the row from this build of the input. After an edit that changed the child the
        // input is made again, and with it this card, so the form starts from the newer name and
        // avatar.
        in.profileCards.push_back([screen, row, connectTitle, connectDetail] {
            return parentOverviewCard(connectTitle, connectDetail,
                                      QStringLiteral("child-connect-player"), 0xFF9BDCFF,
                                      [screen, row] {
                                          async::detach(QStringLiteral("parent.affiliate"),
                                                        applyPlayerForAffiliation(screen, row));
                                      });
        });
    }
    in.onPlayAsKid = [steps] {
        async::detach(QStringLiteral("parent.child.kid"),
                      parentOpenCardAction(steps, QStringLiteral("kid")));
    };
    return in;
}

} // namespace

// Creates the state on first use and hands it to the screen as its parent, so later calls find the
// same object and the flags last as long as the screen. The search is limited to direct children,
// which avoids a walk through the page's whole widget tree.
ParentActionState& ParentActionState::of(ParentDashboardScreen& screen) {
    if (auto* state = screen.findChild<ParentActionState*>(QString(), Qt::FindDirectChildrenOnly))
        return *state;
    return *new ParentActionState(&screen);
}

void attachParentActionServices(ParentDashboardScreen& screen, const ui::ScreenContext& context) {
    if (!context.services)
        return;
    try {
        // When the look-up throws, the assignment does not take place and the services already in
        // the state are kept.
        ParentActionState::of(screen).services = *context.service(kParentActionServices);
    } catch (const std::logic_error&) {
        // A context without them (tests of the screen alone): the defaults stay.
    }
}

// Opens the page a notice points to and, once that step has ended, refreshes the inbox, the
// invoice counts and the lesson state. The calendar and game break cases come first because they
// need no learner; they return before the refresh.
QCoro::Task<void> openParentActivity(QPointer<ParentDashboardScreen> screen, ParentNotice notice) {
    if (!dashboardStillShown(screen))
        co_return;
    const ActivityAction action = notice.action();
    if (action == ActivityAction::familyCalendar) {
        auto open = openCentreCalendar(screen, notice.day(), std::nullopt);
        co_await std::move(open);
        co_return;
    }
    if (action == ActivityAction::gameBreak) {
        parentActionNotice(screen, "Arcade invitations are taking a short break.");
        co_return;
    }
    const QString slug = notice.studentSlug();
    // A notice can name a learner the dashboard does not hold at present. The cases below depend
    // on that row, so the parent is asked to refresh instead.
    const std::optional<FamilyChild> student = screen->dashboard().activityStudent(notice);
    if (!student) {
        parentActionNotice(screen, "Refresh your players to open this update.");
        co_return;
    }
    const QString name = student->name().value_or(QStringLiteral("Student"));
    const QString refId = notice.refId();
    // A failure inside the switch is logged and shown as a notice here, so callers do not see it
    // and the refresh below still runs.
    try {
        switch (action) {
        case ActivityAction::schedule: {
            auto open = openCentreCalendar(screen, notice.day(), slug);
            co_await std::move(open);
            break;
        }
        case ActivityAction::report: {
            auto open = parentPushActionScreen(screen, QStringLiteral("ParentReportsScreen"),
                                               {{QStringLiteral("studentId"), slug},
                                                {QStringLiteral("studentName"), name},
                                                {QStringLiteral("focusReportId"), refId}});
            co_await std::move(open);
            break;
        }
        case ActivityAction::invoice: {
            auto open = openParentInvoices(screen, student->renamed(slug, name), refId);
            co_await std::move(open);
            break;
        }
        case ActivityAction::lesson: {
            auto open = parentOpenLessonNotice(screen, notice, *student);
            co_await std::move(open);
            break;
        }
        // An action without a page of its own opens nothing but still reaches the refresh.
        default:
            break;
        }
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] opening an update failed: ") +
                 logErrorText(std::current_exception()));
        if (dashboardStillShown(screen))
            parentActionNotice(screen, "Couldn’t open this update. Please try again.");
    }
    // Tested again because the steps above may have waited for a whole page to close, during which
    // the dashboard itself can disappear.
    if (!dashboardStillShown(screen))
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    async::detach(QStringLiteral("parent.activity.inbox"), dashboard.refreshInbox(true));
    dashboard.refreshVisibleInvoiceCounts(true);
    dashboard.refreshLiveLessonState(true);
}

QCoro::Task<void> openParentAttention(QPointer<ParentDashboardScreen> screen, ParentNotice notice) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    // Set from here until the opened page has closed, the flag makes a second tap on a notice end
    // at this point. It is raised before the first wait, so two quick taps cannot both pass.
    if (state.openingAttention || !screen->dashboard().adultContextReady())
        co_return;
    state.openingAttention = true;
    // Sent in the background, so a slow or failing request does not delay the opening. The id is
    // trimmed first, and one made up of spaces counts as missing and is not sent.
    if (notice.marksRead())
        if (const std::optional<QString>& id = notice.id(); id && !id->trimmed().isEmpty())
            async::detach(QStringLiteral("parent.attention.read"),
                          screen->dashboard().inboxRepository().markRead(id->trimmed()));
    if (notice.opensChildFirst())
        if (const std::optional<FamilyChild> student =
                screen->dashboard().activityStudent(notice)) {
            // The page opened next lies over the learner's overview and learning world.
            async::detach(QStringLiteral("parent.attention.child"),
                          openUnifiedChild(screen, *student, QString()));
            // A QCoro task starts running when it is called, so by now openUnifiedChild has pushed
            // the overview and is waiting for it to close. The learning world therefore lands on
            // top of it. Awaiting that task instead would hold back the world until the parent had
            // closed the overview.
            ParentHomeView view = screen->view();
            const family::LearningWorld world = view.childWorld(*student);
            if (auto* navigator = app::Navigator::of(screen)) {
                QVariantMap options;
                ui::putScreenArgument(options, family::kLearningWorldArgument, world);
                navigator->pushScreen(family::kLearningWorldScreen, options);
            }
        }
    // openParentActivity handles failures of its learner pages itself, but its calendar branch
    // lies outside that handling and can throw. The exception is kept until openingAttention is
    // cleared, or attention notices would stay blocked on this screen.
    std::exception_ptr failure;
    try {
        auto open = openParentActivity(screen, notice);
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen)
        ParentActionState::of(*screen).openingAttention = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> launchStudentLesson(QPointer<ParentDashboardScreen> screen, FamilyChild student,
                                      std::optional<HomeTask> selectedTask) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    const QString slug = student.slug();
    // This flag covers a longer stretch than playingOnPhone: it also spans the intent look-up and
    // the "No Lesson" dialog. A student without a slug cannot be looked up and is left at once.
    if (state.launchingLesson || slug.isEmpty())
        co_return;
    state.launchingLesson = true;
    std::exception_ptr failure;
    try {
        // A lesson notice passes the task it found; the home view passes none and leaves the
        // choice to lessonIntent. An empty result is not an error and leads to the dialog.
        const std::optional<family::ChildLearningIntent> intent =
            screen->dashboard().lessonIntent(slug, selectedTask);
        if (!intent) {
            auto dialog = parentShowNoLesson(screen);
            co_await std::move(dialog);
        } else {
            const QString name = student.anyName().value_or(parentHomeText(
                QStringLiteral("Your child"), ui::TessalyCopy::of(screen).isAfrikaans()));
            // A student is identified by the slug alone, so the source is written out here without
            // the cloud look-up that personalSource makes for other players.
            const QVariantMap source{{QStringLiteral("kind"), QStringLiteral("student")},
                                     {QStringLiteral("studentSlug"), slug}};
            auto play = parentPlayOnThisPhone(screen, *intent, name, source);
            co_await std::move(play);
        }
    } catch (const TessalyException& e) {
        // An expected refusal is shown as a message and the step counts as finished. Other
        // exceptions are kept and rethrown below, after launchingLesson has been cleared.
        if (parentIntentFailure(e)) {
            if (dashboardStillShown(screen))
                screen->showMessage(parentActionCopy(screen, e.message()));
        } else {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen)
        ParentActionState::of(*screen).launchingLesson = false;
    if (failure)
        std::rethrow_exception(failure);
}

// Two values are taken together, because the session revision and the dashboard's sync scope are
// compared as a pair by sameAdultScope.
ParentActionScope ParentActionScope::of(const ParentDashboardController& dashboard) {
    return {SessionScopeChanges::revision(), dashboard.syncScopeNow()};
}

QCoro::Task<std::optional<QVariantMap>> personalSource(QPointer<ParentDashboardScreen> screen,
                                                       FamilyChild player) {
    if (!screen || !player.playerId())
        co_return std::nullopt;
    // The binding is stored under a key made from the local id: player 42 is looked up as
    // "arcade_player:42". The source then carries the remote id and not the local one.
    auto read = screen->dashboard().arcadeSync().arcadeCloudBinding(
        QStringLiteral("arcade_player:") + QString::number(*player.playerId()));
    const std::optional<ArcadeCloudBinding> binding = co_await std::move(read);
    // No binding, a binding without a remote id and an empty remote id mean the same here: the
    // player has no source to offer.
    if (!binding || !binding->remoteId || binding->remoteId->isEmpty())
        co_return std::nullopt;
    co_return QVariantMap{{QStringLiteral("kind"), QStringLiteral("personal")},
                          {QStringLiteral("arcadePlayerId"), *binding->remoteId}};
}

QCoro::Task<std::optional<QVariantMap>> childSource(QPointer<ParentDashboardScreen> screen,
                                                    FamilyChild row,
                                                    std::optional<ParentActionScope> began) {
    if (!screen)
        co_return std::nullopt;
    // Without a given scope the present one is taken before the read below, so a change of session
    // during that read is still noticed. A caller that passes its own scope also covers the time
    // before this call.
    const ParentActionScope scope = began.value_or(ParentActionScope::of(screen->dashboard()));
    std::optional<QVariantMap> found;
    if (row.isStudent()) {
        found = QVariantMap{{QStringLiteral("kind"), QStringLiteral("student")},
                            {QStringLiteral("studentSlug"), row.slug()}};
    } else {
        auto read = personalSource(screen, row);
        found = co_await std::move(read);
    }
    // Applied to students too, although their source needs no wait, because a scope handed in by
    // the caller may already be out of date.
    if (!found || !dashboardStillShown(screen) ||
        !screen->dashboard().sameAdultScope(scope.revision, scope.syncScope))
        co_return std::nullopt;
    ParentDashboardController& dashboard = screen->dashboard();
    // A side effect on the way out: the family, the player and the source are remembered together
    // as a card target. If the family list has failed, or no family or player is known, this is
    // skipped and the source is returned all the same.
    if (DashboardFamilyPlayers* players = dashboard.familyPlayers(); players && !players->failed())
        if (const std::optional<family::FamilySummary> family = players->selectedFamily())
            if (const std::optional<family::FamilyPlayer> player =
                    dashboard.familyDisplayPlayer(row))
                family::FamilyCardTargets::remember(family::FamilyCardTarget(
                    *family, player->playerId, json::fromVariantMap(*found)));
    co_return found;
}

family::KidWalletInput childWalletInput(ParentDashboardController& dashboard,
                                        const FamilyChild& row) {
    family::KidWalletInput w;
    w.compact = true;
    // While the list loads, or after it failed, the amounts may be old, so they are shown marked
    // as stale and not withheld.
    if (DashboardFamilyPlayers* players = dashboard.familyPlayers())
        w.stale = players->loading() || players->failed();
    // Without a matching player the amounts keep their defaults. The balance is optional by
    // itself, so stars and xp are filled in even when no balance text can be given.
    if (const std::optional<family::FamilyPlayer> player = dashboard.familyDisplayPlayer(row)) {
        w.zovu = player->zovuStars;
        w.xp = player->xp();
        if (const std::optional<qint64> units = player->balanceUnits())
            w.razurText = arcade::DodarAderur::formatUnits(*units);
    }
    return w;
}

QCoro::Task<void> openUnifiedChild(QPointer<ParentDashboardScreen> screen, FamilyChild child,
                                   QString initialAction) {
    if (!dashboardStillShown(screen))
        co_return;
    ParentChildSteps steps;
    steps.screen = screen;
    steps.child = child;
    steps.isStudent = child.isStudent();
    steps.name = parentChildName(screen, child);
    steps.began = ParentActionScope::of(screen->dashboard());
    // With an action named, the overview is skipped and that action's page opens directly. The
    // steps then have no overview page, and the refresh after an edit finds nothing to do.
    if (!initialAction.isEmpty()) {
        auto open = parentOpenCardAction(steps, initialAction);
        co_await std::move(open);
        co_return;
    }
    app::Navigator* navigator = app::Navigator::of(screen);
    if (!navigator)
        co_return;
    const widgets::LearnerComponentServices services = screen->services();
    // The route is given a builder rather than a finished page. It captures the steps by value,
    // with the shared overview pointer inside, so the page can be stored there although the
    // captured copy itself is const.
    const app::RouteHandle handle = navigator->push(
        [steps, services]() -> QWidget* {
            auto* page = new family::ParentChildOverview(parentOverviewInput(steps), services);
            *steps.overview = page;
            // The overview follows the home tasks (its lesson card and world) and the language
            // in place.
            const auto refresh = [page, steps] {
                // The page is captured as a plain pointer, which holds because it is also the
                // context object of both connections below: once it is destroyed, Qt no longer
                // calls this. The screen has a separate lifetime and is tested here.
                if (dashboardStillShown(steps.screen))
                    page->setInput(parentOverviewInput(steps));
            };
            if (steps.screen)
                QObject::connect(&steps.screen->dashboard(),
                                 &ParentDashboardController::homeTasksRevisionChanged, page,
                                 refresh);
            if (auto* scope = ui::TessalyLanguageScope::of(steps.screen))
                QObject::connect(scope, &ui::TessalyLanguageScope::codeChanged, page, refresh);
            return page;
        },
        QStringLiteral("/family/child"));
    auto closed = handle.result();
    // Lasts until the parent leaves the overview. The reload after it picks up what was changed in
    // the pages opened from there, and it is skipped when the adult scope is no longer the one the
    // overview began in.
    co_await std::move(closed);
    if (dashboardStillShown(screen) &&
        screen->dashboard().sameAdultScope(steps.began.revision, steps.began.syncScope))
        async::detach(QStringLiteral("parent.child.reload"), screen->dashboard().load());
}

// Serves creating and editing: with a player given, its route value goes along and the page opens
// on that player. The two cases also differ in how a failure is reported.
QCoro::Task<void> openArcadePlayerCreate(QPointer<ParentDashboardScreen> screen,
                                         std::optional<FamilyChild> player) {
    if (!dashboardStillShown(screen))
        co_return;
    const std::optional<DashboardParent>& parent = screen->dashboard().parentRow();
    // Both a missing parent row and a row without an id end in an empty value, so one test below
    // covers them.
    const std::optional<qint64> parentId = parent ? parent->id() : std::nullopt;
    if (!parentId) {
        parentActionNotice(screen, "Missing parent ID. Please log in again.");
        co_return;
    }
    QVariantMap options{{QStringLiteral("parentId"), *parentId}};
    if (player)
        options.insert(QStringLiteral("player"), player->routeValue());
    try {
        auto closed = parentPushActionScreen(screen, QStringLiteral("ArcadePlayerCreateScreen"),
                                             std::move(options));
        const QVariant done = co_await std::move(closed);
        // Only a result of type bool and value true counts as saved. The load is awaited, so
        // parentEditPlayer can compare the new rows as soon as this function returns.
        if (done.typeId() == QMetaType::Bool && done.toBool() && dashboardStillShown(screen)) {
            auto load = screen->dashboard().load();
            co_await std::move(load);
        }
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        // A failed edit goes back to the caller, which then leaves its overview alone. A failed
        // creation has no such caller to inform, so it is logged and shown on the dashboard.
        if (player)
            std::rethrow_exception(e);
        debugLog(QStringLiteral("[parent_dashboard] player creation failed: ") + logErrorText(e));
        if (dashboardStillShown(screen))
            screen->showMessage(parentActionCopy(screen, "Create failed: ") + userErrorText(e));
    }
}

QCoro::Task<void> launchStudentArcade(QPointer<ParentDashboardScreen> screen, FamilyChild student,
                                      QString tab) {
    if (!dashboardStillShown(screen))
        co_return;
    const QString slug = student.slug();
    if (slug.isEmpty())
        co_return;
    // The learner's own map is read into the page's player, with these laid over it.
    QVariantMap learner = student.routeValue().toMap();
    // insert() replaces an existing value, so these keys win over the same keys in the learner's
    // own map. Missing names and languages become "Player" and "English".
    learner.insert(QStringLiteral("slug"), slug);
    learner.insert(QStringLiteral("name"), student.anyName().value_or(QStringLiteral("Player")));
    learner.insert(QStringLiteral("language"),
                   student.learningLanguage().value_or(QStringLiteral("English")));
    learner.insert(QStringLiteral("arcadeOnly"), false);
    QVariantMap options;
    ui::putScreenArgument(options, arcade::kArcadePlayer, arcade::arcadeRoutePlayer(learner, {}));
    options.insert(QStringLiteral("arcadeTab"), tab);
    options.insert(QStringLiteral("destinationOnly"), true);
    options.insert(QStringLiteral("parentView"), true);
    options.insert(QStringLiteral("onCreateMission"), QVariant());
    std::optional<TenantConfig> config;
    if (SessionManager* manager = SessionRuntime::manager())
        config = manager->tenantConfig();
    if (parentWorldModules(config).reports) {
        // The revision is taken when the arcade opens and compared when the parent asks for an
        // assessment. The arcade page can stay open for a long time, and a request made after a
        // change of session is then ignored.
        const int revision = SessionScopeChanges::revision();
        std::function<void()> request = [screen, student, revision] {
            async::detach(QStringLiteral("parent.assessment"),
                          requestProfessionalAssessment(screen, student, revision));
        };
        ui::putScreenArgument(options, kArcadeAssessmentRequest, std::move(request));
    }
    app::Navigator* navigator = app::Navigator::of(screen);
    if (!navigator)
        co_return;
    const app::RouteHandle handle = navigator->pushNamed(QStringLiteral("/arcade"), options);
    auto closed = handle.result();
    co_await std::move(closed);
}

QCoro::Task<void> playArcadeAs(QPointer<ParentDashboardScreen> screen, FamilyChild player,
                               QString tab) {
    // A personal player is found by its playerId, so one without an id has nothing to play as.
    if (!dashboardStillShown(screen) || !player.playerId())
        co_return;
    family::ChildLearningIntent intent;
    // "store" leads to the store; any other tab, an empty one included, leads to the arcade.
    intent.target = tab == u"store" ? family::ChildLearningDestination::store
                                    : family::ChildLearningDestination::arcade;
    auto read = personalSource(screen, player);
    const std::optional<QVariantMap> source = co_await std::move(read);
    if (!dashboardStillShown(screen))
        co_return;
    // The source may be empty when the player has no cloud binding. Play goes ahead regardless,
    // and the action screen then receives no source.
    auto play = parentPlayOnThisPhone(screen, intent, parentChildName(screen, player), source);
    co_await std::move(play);
}

QCoro::Task<void> openParentBugReport(QPointer<ParentDashboardScreen> screen, QString context) {
    if (!dashboardStillShown(screen))
        co_return;
    auto closed = parentPushActionScreen(screen, support::kParentBugReportScreen,
                                         {{QStringLiteral("context"), context}});
    const QVariant sent = co_await std::move(closed);
    // The thank-you text is shown for a result of true. Closing the page without sending gives
    // another value and leaves no message.
    if (sent.typeId() == QMetaType::Bool && sent.toBool() && dashboardStillShown(screen))
        screen->showMessage(support::problemReportCopy(ui::TessalyCopy::of(screen).isAfrikaans())
                                .text("report.sent"));
}

QCoro::Task<void> applyPlayerForAffiliation(QPointer<ParentDashboardScreen> screen,
                                            FamilyChild player) {
    if (!dashboardStillShown(screen))
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    const std::optional<qint64> parentId = dashboard.resolveParentId();
    // The parent and the centre are both required by the form and are checked in turn before it
    // opens, so the parent learns which of the two is missing.
    if (!parentId) {
        parentActionNotice(screen, "Missing parent ID. Please log in again.");
        co_return;
    }
    const QString centre = dashboard.affiliationCentreId();
    if (centre.isEmpty()) {
        parentActionNotice(screen,
                           "No affiliated centre found yet. Join or request a tenant first.");
        co_return;
    }
    QVariantMap options{{QStringLiteral("franchiseId"), centre},
                        {QStringLiteral("parentId"), *parentId},
                        {QStringLiteral("offerCentreApproval"), true},
                        {QStringLiteral("name"), player.name().value_or(QString())}};
    // Language and avatar are left out of the map when unknown, whereas the name is sent as an
    // empty string.
    if (const std::optional<QString>& language = player.language())
        options.insert(QStringLiteral("language"), *language);
    if (const std::optional<QString>& avatar = player.avatar())
        options.insert(QStringLiteral("avatar"), *avatar);
    auto closed = parentPushActionScreen(screen, QStringLiteral("CreateStudentScreen"), options);
    const QVariant answer = co_await std::move(closed);
    // Any valid answer counts here, unlike the editors above, which need a bool of true. An
    // invalid one means the form was left without a result.
    if (answer.isValid() && dashboardStillShown(screen))
        async::detach(QStringLiteral("parent.affiliate.reload"), screen->dashboard().load());
}

QCoro::Task<void> requestProfessionalAssessment(QPointer<ParentDashboardScreen> screen,
                                                FamilyChild student, int revision) {
    // Called from the arcade page, which lies over the dashboard and may have been open for some
    // time. The revision must still equal the one taken when that page opened, and the session
    // must be settled.
    if (!dashboardStillShown(screen) || !screen->dashboard().adultContextReady() ||
        SessionScopeChanges::revision() != revision || !actionScopeSettled())
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    QString centreId;
    const AppSession* session = nullptr;
    if (SessionManager* manager = SessionRuntime::manager())
        session = &manager->session();
    // The centre in the dashboard's tenant context goes first. The session's own centre is used
    // when there is no such context or its id is empty.
    if (dashboard.tenantContext() && !dashboard.tenantContext()->centreId.isEmpty())
        centreId = dashboard.tenantContext()->centreId;
    else if (session && session->centreId())
        centreId = *session->centreId();
    // Gathers the slugs that belong to the chosen centre. With centreId "c1" and the centres c1
    // (slug "north") and c2 (slug "south"), the set holds just "north". Entries whose slug is
    // missing or not a string are passed over.
    QSet<QString> slugs;
    if (session && session->bootstrap())
        for (const Json& centre : session->bootstrap()->centres)
            if (json::readString(centre, {"centreId"}).value_or(QString()) == centreId)
                if (const Json* slug = json::find(centre, {"franchiseSlug"});
                    slug && slug->is_string())
                    slugs.insert(json::toQString(*slug));
    const std::optional<QString> centre = student.assessmentCentre(slugs, centreId);
    // No centre could be settled for this student, so the parent is sent to the directory to
    // choose one and no booking page opens.
    if (!centre) {
        parentActionNotice(
            screen, "Open this player’s connected Vadevera Varuv to choose the correct centre.");
        auto open = openTenantDirectory(screen);
        co_await std::move(open);
        co_return;
    }
    // Booking uses the parent's bookingId, not the id that player creation uses. Without one the
    // directory opens instead, this time with no notice.
    const std::optional<qint64> parentId =
        dashboard.parentRow() ? dashboard.parentRow()->bookingId() : std::nullopt;
    if (!parentId) {
        auto open = openTenantDirectory(screen);
        co_await std::move(open);
        co_return;
    }
    auto closed = parentPushActionScreen(
        screen, QStringLiteral("EvaluationBookingScreen"),
        {{QStringLiteral("parentId"), *parentId},
         {QStringLiteral("franchiseId"), *centre},
         {QStringLiteral("franchiseName"),
          scheduleCentreName(dashboard.franchise(),
                             dashboard.tenantContext()
                                 ? std::optional<QString>(dashboard.tenantContext()->centreName)
                                 : std::nullopt)},
         {QStringLiteral("playerSlug"), student.slug()},
         {QStringLiteral("playerName"), student.givenName().value_or(QString())}});
    co_await std::move(closed);
}

void fillChildActions(ParentDashboardScreen& screen, ParentHomeActions& actions) {
    // The callbacks can be kept longer than the screen lives, so they hold a QPointer. The three
    // functions they start check it first and do nothing when it is null.
    QPointer<ParentDashboardScreen> self(&screen);
    actions.openChild = [self](const FamilyChild& child, const QString& initialAction) {
        // The child arrives by reference, but the coroutine takes it by value, so its copy stays
        // valid after this callback has returned.
        async::detach(QStringLiteral("parent.child"), openUnifiedChild(self, child, initialAction));
    };
    actions.openAttention = [self](const ParentNotice& notice) {
        async::detach(QStringLiteral("parent.attention"), openParentAttention(self, notice));
    };
    actions.launchStudentLesson = [self](const FamilyChild& student) {
        // No task is selected here, so lessonIntent decides which lesson is meant.
        async::detach(QStringLiteral("parent.lesson"),
                      launchStudentLesson(self, student, std::nullopt));
    };
}

} // namespace tessaly::parent
