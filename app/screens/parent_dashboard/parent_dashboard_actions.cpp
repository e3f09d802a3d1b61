#include "app/screens/parent_dashboard/parent_dashboard_actions.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/features/family/kid_mode/kid_launch_scene.h"
#include "app/features/family/player_home/child_learning_intent.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/family/home/family_card_action_grid.h"
#include "app/screens/family/home/parent_child_overview.h"
#include "app/screens/family/presentation/family_experience.h"
#include "app/screens/family/presentation/learning_worlds.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/services/scope_changes.h"
#include "app/session/post_login.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPushButton>

namespace tessaly::parent {

namespace {

QString parentActionCopy(const QWidget* page, const QString& english) {
    return parentActionsText(english, page && ui::TessalyCopy::of(page).isAfrikaans());
}
QString parentActionCopy(const QWidget* page, const char* english) {
    return parentActionCopy(page, QString::fromUtf8(english));
}

void parentActionNotice(const QPointer<ParentDashboardScreen>& screen, const char* english) {
    if (screen)
        screen->showMessage(parentActionCopy(screen, english));
}

bool actionScopeSettled() {
    return SessionScopeChanges::pendingCredentialChanges() == 0 &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

QCoro::Task<QVariant> parentPushActionScreen(QPointer<ParentDashboardScreen> screen, QString name,
                                             QVariantMap options) {
    app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return QVariant();
    const app::RouteHandle handle = navigator->pushScreen(name, std::move(options));
    auto closed = handle.result();
    co_return co_await std::move(closed);
}

QString parentChildName(const QWidget* page, const Json& row, bool isStudent) {
    return childDisplayName(row, isStudent,
                            parentHomeText(QStringLiteral("Your child"),
                                           page && ui::TessalyCopy::of(page).isAfrikaans()));
}

QString parentChildPlayerSlug(const Json& row, bool isStudent) {
    return isStudent ? dashboardStudentSlug(row)
                     : QStringLiteral("arcade_player:") +
                           json::readString(row, {"id"}).value_or(QString());
}

// Kid Mode on this phone through the child's card action screen, with the learning intent.
QCoro::Task<void> parentPlayOnThisPhone(QPointer<ParentDashboardScreen> screen,
                                        family::ChildLearningIntent intent, QString name,
                                        std::optional<QVariantMap> source) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    if (state.playingOnPhone || !screen->dashboard().adultContextReady())
        co_return;
    state.playingOnPhone = true;
    QVariantMap options{
        {QStringLiteral("name"), name},
        {QStringLiteral("action"), intent.target == family::ChildLearningDestination::lesson
                                       ? QStringLiteral("lesson")
                                       : QStringLiteral("play")},
        {QStringLiteral("learningIntent"), QVariant::fromValue(intent)},
        {QStringLiteral("target"), family::arcadeTabFor(intent.target)},
    };
    if (intent.target == family::ChildLearningDestination::lesson)
        options.insert(QStringLiteral("target"), QStringLiteral("lesson"));
    if (intent.assignmentId)
        options.insert(QStringLiteral("assignmentId"), *intent.assignmentId);
    if (source)
        options.insert(QStringLiteral("source"), *source);
    std::exception_ptr failure;
    try {
        auto closed = parentPushActionScreen(screen, QStringLiteral("FamilyCardActionScreen"),
                                             std::move(options));
        co_await std::move(closed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen)
        co_return;
    ParentActionState::of(*screen).playingOnPhone = false;
    if (dashboardStillShown(screen) && screen->dashboard().adultContextReady() &&
        actionScopeSettled())
        screen->dashboard().onLessonSubmission();
    if (failure)
        std::rethrow_exception(failure);
}

bool parentIntentFailure(const TessalyException& e) {
    return e.message() == family::intent_text::kMissingAssignment ||
           e.message() == family::intent_text::kNoLongerAvailable;
}

QCoro::Task<void> parentShowNoLesson(QPointer<ParentDashboardScreen> screen) {
    if (!screen)
        co_return;
    auto* box = new QMessageBox(screen);
    box->setObjectName(QStringLiteral("no-lesson-dialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(parentActionCopy(screen, "No Lesson"));
    box->setText(parentActionCopy(screen, "No new lesson for this student."));
    QPushButton* ok = box->addButton(parentActionCopy(screen, "OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("no-lesson-ok"));
    box->setWindowModality(Qt::WindowModal);
    box->open();
    co_await qCoro(box, &QDialog::finished);
}

QCoro::Task<void> parentOpenLessonNotice(QPointer<ParentDashboardScreen> screen, Json notice,
                                         Json student) {
    const QString slug = json::readString(notice, {"studentSlug"}).value_or(QString());
    const QString assignmentId = noticeAssignmentId(notice);
    QList<Json> candidates =
        screen->dashboard().activeLessonsForStudent(dashboardStudentSlug(student));
    if (!hasLessonTask(candidates, assignmentId)) {
        ParentActionState& state = ParentActionState::of(*screen);
        const auto fetch = state.services.fetchAssignments;
        if (!fetch)
            throw TessalyException(QStringLiteral("The lesson look-up is not set up"));
        ++state.assignmentFetches;
        auto read = fetch(slug);
        candidates = co_await std::move(read);
    }
    const std::optional<Json> task = findLessonTask(candidates, assignmentId);
    if (!dashboardStillShown(screen))
        co_return;
    if (!task || !lessonTaskOpen(*task)) {
        parentActionNotice(screen,
                           "This lesson has already been completed or is no longer assigned.");
        co_return;
    }
    screen->dashboard().markHomeTaskViewed(assignmentId);
    if (!dashboardStillShown(screen))
        co_return;
    auto launch = launchStudentLesson(screen, student, *task);
    co_await std::move(launch);
}

QWidget* parentOverviewPortrait(const widgets::LearnerComponentServices& services, const Json& row,
                                bool isStudent, const QString& name) {
    return new widgets::PlayerAvatar(services, parentChildPlayerSlug(row, isStudent),
                                     json::readNonBlank(row, {"avatar"}), name, 76);
}

QWidget* parentOverviewCard(const QString& title, const QString& subtitle, const QString& key,
                            QRgb accent, std::function<void()> onTap) {
    auto* card = new family::FamilyActionCard(
        title, subtitle, ui::glyphIcon(QStringLiteral("›"), 22, QColor::fromRgba(accent)),
        std::move(onTap), QColor::fromRgba(accent));
    card->setObjectName(key);
    return card;
}

// The card actions read the child's source when a tile is tapped.
QCoro::Task<std::optional<Json>> childSourceJson(QPointer<ParentDashboardScreen> screen, Json row,
                                                 bool isStudent) {
    auto read = childSource(screen, row, isStudent);
    const std::optional<QVariantMap> found = co_await std::move(read);
    if (!found)
        co_return std::nullopt;
    co_return json::fromVariantMap(*found);
}

// Without the child's source the card screen cannot link the child to a family.
QCoro::Task<void> pushChildCardAction(QPointer<ParentDashboardScreen> screen, Json row,
                                      bool isStudent, QVariantMap options) {
    auto read = childSource(screen, row, isStudent);
    const std::optional<QVariantMap> found = co_await std::move(read);
    if (!dashboardStillShown(screen))
        co_return;
    if (found)
        options.insert(QStringLiteral("source"), *found);
    auto closed = parentPushActionScreen(screen, QStringLiteral("FamilyCardActionScreen"),
                                         std::move(options));
    co_await std::move(closed);
}

family::ParentChildOverviewInput parentOverviewInput(QPointer<ParentDashboardScreen> screen,
                                                     const Json& row, bool isStudent) {
    const bool af = ui::TessalyCopy::of(screen).isAfrikaans();
    const QString name = parentChildName(screen, row, isStudent);
    const widgets::LearnerComponentServices services = screen->services();
    ParentHomeView view = screen->view();
    family::ParentChildOverviewInput in;
    in.name = name;
    in.avatar = json::readNonBlank(row, {"avatar"}).value_or(QString());
    in.portrait = [services, row, isStudent, name] {
        return parentOverviewPortrait(services, row, isStudent, name);
    };
    in.subtitle = isStudent ? view.learningWorldName()
                            : (af ? QStringLiteral("Jou Tessaly-speler")
                                  : QStringLiteral("Your Tessaly player"));
    if (isStudent)
        in.worlds.push_back(view.childWorld(row));
    const QString playTitle =
        af ? name + QStringLiteral(" se Tessaly") : name + QStringLiteral("’s Tessaly");
    const QString playDetail =
        af ? QStringLiteral("Kies oefeninge, verken vaardighede en sien vordering")
           : QStringLiteral("Choose practice, explore skills and see progress");
    const QString slug = parentChildPlayerSlug(row, isStudent);
    const QString cloudId =
        isStudent ? QString() : json::readString(row, {"cloud_id"}).value_or(QString());
    in.productCards.push_back([screen, row, isStudent, name, slug, cloudId, playTitle, playDetail] {
        return parentOverviewCard(
            playTitle, playDetail, QStringLiteral("child-play-workspace"), 0xFF9BDCFF,
            [screen, row, isStudent, name, slug, cloudId] {
                async::detach(
                    QStringLiteral("parent.child.workspace"),
                    pushChildCardAction(screen, row, isStudent,
                                        {{QStringLiteral("name"), name},
                                         {QStringLiteral("action"), QStringLiteral("workspace")},
                                         {QStringLiteral("playerSlug"), slug},
                                         {QStringLiteral("cloudId"), cloudId}}));
            });
    });
    in.teamCards.push_back([screen, row, isStudent, name] {
        family::FamilyCardActionsInput cards;
        cards.childName = name;
        cards.source = [screen, row, isStudent] { return childSourceJson(screen, row, isStudent); };
        return static_cast<QWidget*>(new family::FamilyCardActions(std::move(cards)));
    });
    in.productCards.push_back([screen, af] {
        return parentOverviewCard(af ? QStringLiteral("Tessaly-winkel")
                                     : QStringLiteral("Tessaly Shop"),
                                  af ? QStringLiteral("Gebruik bevestigde Razur in Tessaly")
                                     : QStringLiteral("Use confirmed Razur in Tessaly"),
                                  QStringLiteral("child-play-shop"), 0xFF7DE2BD, [screen] {
                                      // The arcade and its store are not built yet; their page says
                                      // so.
                                      if (screen)
                                          screen->openNotBuilt(QStringLiteral("ArcadeScreen"));
                                  });
    });
    if (isStudent) {
        in.profileCards.push_back([screen, row] {
            return parentOverviewCard(
                QStringLiteral("Edit student"),
                QStringLiteral("School grade and language · name managed in Corvanta"),
                QStringLiteral("child-edit-student"), 0xFF9BDCFF, [screen, row] {
                    if (!screen)
                        return;
                    if (auto* navigator = app::Navigator::of(screen))
                        navigator->pushScreen(
                            QStringLiteral("StudentProfileEditScreen"),
                            {{QStringLiteral("student"), json::toVariantMap(row)}});
                });
        });
        in.profileCards.push_back([screen] {
            return parentOverviewCard(
                QStringLiteral("Connect more Learning Worlds"),
                QStringLiteral("Explore providers and connect another Vadevera "
                               "Varuv"),
                QStringLiteral("child-connect-worlds"), 0xFF9BDCFF, [screen] {
                    async::detach(QStringLiteral("parent.directory"), openTenantDirectory(screen));
                });
        });
    } else {
        in.profileCards.push_back([screen, row, af] {
            return parentOverviewCard(
                af ? QStringLiteral("Wysig speler") : QStringLiteral("Edit player"),
                af ? QStringLiteral("Naam, avatar en leertaal")
                   : QStringLiteral("Name, avatar and learning language"),
                QStringLiteral("child-edit-player"), 0xFF9BDCFF, [screen] {
                    if (screen)
                        screen->openNotBuilt(QStringLiteral("ArcadePlayerCreateScreen"));
                });
        });
        in.profileCards.push_back([screen, row, af] {
            return parentOverviewCard(
                af ? QStringLiteral("Koppel ’n Leerwêreld")
                   : QStringLiteral("Connect a Vadevera Varuv"),
                af ? QStringLiteral("Vind ’n sentrum om hul leer te ondersteun")
                   : QStringLiteral("Find a centre to support their learning"),
                QStringLiteral("child-connect-player"), 0xFF9BDCFF, [screen, row] {
                    async::detach(QStringLiteral("parent.affiliate"),
                                  applyPlayerForAffiliation(screen, row));
                });
        });
    }
    in.onPlayAsKid = [screen, row, isStudent, name, slug] {
        async::detach(QStringLiteral("parent.child.kid"),
                      pushChildCardAction(screen, row, isStudent,
                                          {{QStringLiteral("name"), name},
                                           {QStringLiteral("action"), QStringLiteral("kid")},
                                           {QStringLiteral("playerSlug"), slug}}));
    };
    return in;
}

} // namespace

ParentActionState& ParentActionState::of(ParentDashboardScreen& screen) {
    if (auto* state = screen.findChild<ParentActionState*>(QString(), Qt::FindDirectChildrenOnly))
        return *state;
    return *new ParentActionState(&screen);
}

void attachParentActionServices(ParentDashboardScreen& screen, const ui::ScreenContext& context) {
    if (!context.services)
        return;
    try {
        ParentActionState::of(screen).services = *context.service(kParentActionServices);
    } catch (const std::logic_error&) {
        // A context without them (tests of the screen alone): the defaults stay.
    }
}

QCoro::Task<void> openParentActivity(QPointer<ParentDashboardScreen> screen, QVariantMap map) {
    if (!dashboardStillShown(screen))
        co_return;
    const Json notice = json::fromVariantMap(map);
    const ActivityAction action = activityAction(notice);
    if (action == ActivityAction::familyCalendar) {
        auto open = openCentreCalendar(screen, noticeDay(notice), std::nullopt);
        co_await std::move(open);
        co_return;
    }
    if (action == ActivityAction::gameBreak) {
        parentActionNotice(screen, "Arcade invitations are taking a short break.");
        co_return;
    }
    const QString slug = json::readString(notice, {"studentSlug"}).value_or(QString());
    const std::optional<Json> student = screen->dashboard().activityStudent(notice);
    if (!student) {
        parentActionNotice(screen, "Refresh your players to open this update.");
        co_return;
    }
    const QString name = json::readNonBlank(*student, {"name"}).value_or(QStringLiteral("Student"));
    const QString refId = json::readString(notice, {"refId"}).value_or(QString());
    try {
        switch (action) {
        case ActivityAction::schedule: {
            auto open = openCentreCalendar(screen, noticeDay(notice), slug);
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
            Json one = *student;
            one["slug"] = json::toStd(slug);
            one["name"] = json::toStd(name);
            auto open = openParentInvoices(screen, one, refId);
            co_await std::move(open);
            break;
        }
        case ActivityAction::lesson: {
            auto open = parentOpenLessonNotice(screen, notice, *student);
            co_await std::move(open);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] opening an update failed: ") +
                 logErrorText(std::current_exception()));
        if (dashboardStillShown(screen))
            parentActionNotice(screen, "Couldn’t open this update. Please try again.");
    }
    if (!dashboardStillShown(screen))
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    async::detach(QStringLiteral("parent.activity.inbox"), dashboard.refreshInbox(true));
    dashboard.refreshVisibleInvoiceCounts(true);
    dashboard.refreshLiveLessonState(true);
}

QCoro::Task<void> openParentAttention(QPointer<ParentDashboardScreen> screen, Json notice) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    if (state.openingAttention || !screen->dashboard().adultContextReady())
        co_return;
    state.openingAttention = true;
    if (attentionMarksRead(notice))
        if (const std::optional<QString> id = json::readNonBlank(notice, {"id"}))
            async::detach(QStringLiteral("parent.attention.read"),
                          screen->dashboard().inboxRepository().markRead(*id));
    if (attentionOpensChildFirst(notice))
        if (const std::optional<Json> student = screen->dashboard().activityStudent(notice)) {
            // The page opened next lies over the learner's overview and learning world.
            async::detach(QStringLiteral("parent.attention.child"),
                          openUnifiedChild(screen, *student, true, QString()));
            ParentHomeView view = screen->view();
            const family::LearningWorld world = view.childWorld(*student);
            if (auto* navigator = app::Navigator::of(screen)) {
                QVariantMap options;
                ui::putScreenArgument(options, family::kLearningWorldArgument, world);
                navigator->pushScreen(family::kLearningWorldScreen, options);
            }
        }
    std::exception_ptr failure;
    try {
        auto open = openParentActivity(screen, json::toVariantMap(notice));
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen)
        ParentActionState::of(*screen).openingAttention = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> launchStudentLesson(QPointer<ParentDashboardScreen> screen, Json student,
                                      std::optional<Json> selectedTask) {
    if (!screen)
        co_return;
    ParentActionState& state = ParentActionState::of(*screen);
    const QString slug = dashboardStudentSlug(student);
    if (state.launchingLesson || slug.isEmpty())
        co_return;
    state.launchingLesson = true;
    std::exception_ptr failure;
    try {
        Json lessons = Json::array();
        for (const Json& lesson : screen->dashboard().activeLessonsForStudent(slug))
            lessons.push_back(lesson);
        const std::optional<family::ChildLearningIntent> intent =
            family::centreLessonIntent(lessons, selectedTask);
        if (!intent) {
            auto dialog = parentShowNoLesson(screen);
            co_await std::move(dialog);
        } else {
            const QString name =
                json::readNonBlank(student, {"name", "screen_name"})
                    .value_or(parentHomeText(QStringLiteral("Your child"),
                                             ui::TessalyCopy::of(screen).isAfrikaans()));
            const QVariantMap source{{QStringLiteral("kind"), QStringLiteral("student")},
                                     {QStringLiteral("studentSlug"), slug}};
            auto play = parentPlayOnThisPhone(screen, *intent, name, source);
            co_await std::move(play);
        }
    } catch (const TessalyException& e) {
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

QCoro::Task<std::optional<QVariantMap>> childSource(QPointer<ParentDashboardScreen> screen,
                                                    Json row, bool isStudent) {
    if (!screen)
        co_return std::nullopt;
    if (isStudent)
        co_return QVariantMap{{QStringLiteral("kind"), QStringLiteral("student")},
                              {QStringLiteral("studentSlug"), dashboardStudentSlug(row)}};
    const Json* id = json::find(row, {"id"});
    if (!id || !id->is_number_integer())
        co_return std::nullopt;
    auto read = screen->dashboard().arcadeSync().arcadeCloudBinding(
        QStringLiteral("arcade_player:") + QString::number(id->get<qint64>()));
    const std::optional<QVariantMap> binding = co_await std::move(read);
    if (!binding)
        co_return std::nullopt;
    const QVariant remote = binding->value(QStringLiteral("remote_id"));
    if (remote.typeId() != QMetaType::QString || remote.toString().isEmpty())
        co_return std::nullopt;
    co_return QVariantMap{{QStringLiteral("kind"), QStringLiteral("personal")},
                          {QStringLiteral("arcadePlayerId"), remote.toString()}};
}

QCoro::Task<void> openUnifiedChild(QPointer<ParentDashboardScreen> screen, Json row, bool isStudent,
                                   QString initialAction) {
    if (!dashboardStillShown(screen))
        co_return;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = currentSyncScope();
    const QString name = parentChildName(screen, row, isStudent);
    if (!initialAction.isEmpty()) {
        auto source = childSource(screen, row, isStudent);
        const std::optional<QVariantMap> found = co_await std::move(source);
        QVariantMap options{{QStringLiteral("name"), name},
                            {QStringLiteral("action"), initialAction},
                            {QStringLiteral("playerSlug"), parentChildPlayerSlug(row, isStudent)}};
        if (!isStudent)
            options.insert(QStringLiteral("cloudId"),
                           json::readString(row, {"cloud_id"}).value_or(QString()));
        if (found)
            options.insert(QStringLiteral("source"), *found);
        auto closed = parentPushActionScreen(screen, QStringLiteral("FamilyCardActionScreen"),
                                             std::move(options));
        co_await std::move(closed);
        co_return;
    }
    app::Navigator* navigator = app::Navigator::of(screen);
    if (!navigator)
        co_return;
    const family::ParentChildOverviewInput input = parentOverviewInput(screen, row, isStudent);
    const widgets::LearnerComponentServices services = screen->services();
    const app::RouteHandle handle = navigator->push(
        [input, services] { return new family::ParentChildOverview(input, services); },
        QStringLiteral("/family/child"));
    auto closed = handle.result();
    co_await std::move(closed);
    if (dashboardStillShown(screen) && screen->dashboard().sameAdultScope(revision, scope))
        async::detach(QStringLiteral("parent.child.reload"), screen->dashboard().load());
}

QCoro::Task<void> applyPlayerForAffiliation(QPointer<ParentDashboardScreen> screen, Json player) {
    if (!dashboardStillShown(screen))
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    const std::optional<qint64> parentId = dashboard.resolveParentId();
    if (!parentId) {
        parentActionNotice(screen, "Missing parent ID. Please log in again.");
        co_return;
    }
    const QString centre = affiliationCentreId(dashboard.franchiseId(), dashboard.franchise(),
                                               dashboard.args().franchiseId);
    if (centre.isEmpty()) {
        parentActionNotice(screen,
                           "No affiliated centre found yet. Join or request a tenant first.");
        co_return;
    }
    QVariantMap options{
        {QStringLiteral("franchiseId"), centre},
        {QStringLiteral("parentId"), *parentId},
        {QStringLiteral("offerCentreApproval"), true},
        {QStringLiteral("name"), json::readNonBlank(player, {"screen_name"}).value_or(QString())}};
    for (const char* key : {"language", "avatar"})
        if (const std::optional<QString> v = json::readNonBlank(player, {key}))
            options.insert(QString::fromLatin1(key), *v);
    auto closed = parentPushActionScreen(screen, QStringLiteral("CreateStudentScreen"), options);
    const QVariant answer = co_await std::move(closed);
    if (answer.isValid() && dashboardStillShown(screen))
        async::detach(QStringLiteral("parent.affiliate.reload"), screen->dashboard().load());
}

QCoro::Task<void> requestProfessionalAssessment(QPointer<ParentDashboardScreen> screen,
                                                Json student, int revision) {
    if (!dashboardStillShown(screen) || !screen->dashboard().adultContextReady() ||
        SessionScopeChanges::revision() != revision || !actionScopeSettled())
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    QString centreId;
    const AppSession* session = nullptr;
    if (SessionManager* manager = SessionRuntime::manager())
        session = &manager->session();
    if (dashboard.tenantContext() && !dashboard.tenantContext()->centreId.isEmpty())
        centreId = dashboard.tenantContext()->centreId;
    else if (session && session->centreId())
        centreId = *session->centreId();
    QSet<QString> slugs;
    if (session && session->bootstrap())
        for (const Json& centre : session->bootstrap()->centres)
            if (json::readString(centre, {"centreId"}).value_or(QString()) == centreId)
                if (const Json* slug = json::find(centre, {"franchiseSlug"});
                    slug && slug->is_string())
                    slugs.insert(json::toQString(*slug));
    const std::optional<QString> centre =
        post_login::assessmentCentreForStudent(slugs, centreId, student);
    if (!centre) {
        parentActionNotice(
            screen, "Open this player’s connected Vadevera Varuv to choose the correct centre.");
        auto open = openTenantDirectory(screen);
        co_await std::move(open);
        co_return;
    }
    const std::optional<qint64> parentId = bookingParentId(dashboard.parentRow());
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
         {QStringLiteral("playerSlug"), dashboardStudentSlug(student)},
         {QStringLiteral("playerName"), json::readString(student, {"name"}).value_or(QString())}});
    co_await std::move(closed);
}

void fillChildActions(ParentDashboardScreen& screen, ParentHomeActions& actions) {
    QPointer<ParentDashboardScreen> self(&screen);
    actions.openChild = [self](const Json& row, bool isStudent, const QString& initialAction) {
        async::detach(QStringLiteral("parent.child"),
                      openUnifiedChild(self, row, isStudent, initialAction));
    };
    actions.openAttention = [self](const Json& notice) {
        async::detach(QStringLiteral("parent.attention"), openParentAttention(self, notice));
    };
    actions.launchStudentLesson = [self](const Json& student) {
        async::detach(QStringLiteral("parent.lesson"),
                      launchStudentLesson(self, student, std::nullopt));
    };
}

} // namespace tessaly::parent
