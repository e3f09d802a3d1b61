/*
 * Runs a mission from the hub's start button through the game or lesson to the result panel, and
 * keeps interrupted starts and saved results reachable. A start sends a command, openAccepted
 * opens what the answer names and waits for that page to close, then the home data is refreshed
 * and the result verified where the mission's rule allows it. The constructor hands the hub
 * callbacks for these steps. Each task notes player and session revision before it first suspends
 * and compares them after waiting, so an answer for an earlier player is dropped. The launching
 * flag keeps starts, resumes, retries and kid games from overlapping.
 */
#include "app/screens/family_missions/zovu_mission_play.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_lesson_start.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/family_kid_mode/child_arcade_page.h"
#include "app/screens/family_kid_mode/child_lesson_page.h"
#include "app/screens/family_kid_mode/kid_launch_overlay.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_hub_parts.h"
#include "app/screens/family_missions/zovu_mission_completion.h"
#include "app/screens/family_missions/zovu_practice_launch.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/modal_layer.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// Plain text format makes a mission title that contains markup show as typed instead of being
// rendered. QColor::name() gives #rrggbb, so the alpha part of the colour has no effect here.
QLabel* playLine(const QString& text, QRgb colour, int size, int weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = ZovuLook::font(ZovuText::BodyMedium);
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// Both id and occurrence must match: an approved occurrence 3 of a mission says nothing about
// occurrence 4 with the same id.
bool playSameOccurrence(const ZovuMission& a, const QString& id, qint64 occurrence) {
    return a.id == id && a.occurrenceOrZero() == occurrence;
}

// The arcade hands a shared session; the frame keeps it alive while the mission binds the round.
QCoro::Task<void>
bindIssuedSession(ZovuRoundIssued bind,
                  std::shared_ptr<const gamification::IssuedRewardSession> session) {
    // The bind callback takes the session by reference, so the pointer held as a parameter of this
    // coroutine must last until the await ends.
    co_await bind(*session);
}

} // namespace

// Notes the player and attempt revision as a baseline for changed(), installs the hub's callbacks
// and begins the first read of saved attempts. The object is a child of the hub, which the
// callbacks rely on when they capture this.
ZovuMissionPlay::ZovuMissionPlay(ZovuHub& hub) : QObject(&hub), hub_(hub) {
    player_ = hub_.controller().playerId();
    attemptRevision_ = hub_.controller().attemptRevision();
    connect(&hub_.controller(), &ZovuController::changed, this, &ZovuMissionPlay::changed);
    // A round of the opened game's learner counts as the mission played.
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, [this](const QString& learnerId) {
                // openedLearner_ is set just while a game page is open, so progress made at other
                // times, or by another learner, leaves roundPlayed_ alone.
                if (openedLearner_ && learnerId == *openedLearner_)
                    roundPlayed_ = true;
            });
    hub_.setAttemptsReload([this] { return reload(); });
    hub_.setMissionStart([this](const ZovuMission& m) { start(m); });
    hub_.setRetryPending([this] { retryPending(); });
    hub_.setKidGame([this](const QString& game, int level, const QString& language, bool assigned) {
        playKidGame(game, level, language, assigned);
    });
    hub_.setOutcomePanel([this](ZovuHub&) { return outcomePanel(); });
    hub_.setSavedProgressPanel([this](ZovuHub&) { return savedProgressPanel(); });
    reloadSavedAttempts();
}

// Tells whether a task may still act for the player and revision it noted at its start. Ask again
// after every await that precedes a change of state.
bool ZovuMissionPlay::identity(const QString& player, int revision) const {
    return hub_.sameIdentity(player, revision);
}

// Handles two cases. A new player or a lock wipes everything kept for the earlier player;
// otherwise a moved attempt revision causes a fresh read of the saved attempts, and an unchanged
// one does nothing.
void ZovuMissionPlay::changed() {
    const ZovuController& c = hub_.controller();
    if (c.playerId() != player_ || c.locked()) {
        player_ = c.playerId();
        pendingStart_.reset();
        savedAnswer_.reset();
        savedMission_.reset();
        savedAttempts_.clear();
        // syncTask leaves this flag alone once the identity has changed, so it has to be cleared
        // here or the next player would find the check button disabled.
        checkingSaved_ = false;
        openedLearner_.reset();
        // Makes any read still running stale: reload() compares its own number with this one and
        // drops its list, so the earlier player's attempts can't fill the list just cleared.
        ++attemptsGeneration_;
        if (!c.locked())
            reloadSavedAttempts();
        return;
    }
    // Storing the new revision before the read means that further change signals with the same
    // revision don't start another one.
    if (c.attemptRevision() != attemptRevision_) {
        attemptRevision_ = c.attemptRevision();
        reloadSavedAttempts();
    }
}

void ZovuMissionPlay::finishLaunch() {
    hub_.finishLaunch();
}

// ---- start ---------------------------------------------------------------------------------

void ZovuMissionPlay::start(const ZovuMission& mission) {
    // The launching check refuses a second start while an earlier launch is still going on.
    if (!hub_.controller().canAct() || hub_.launching())
        return;
    ui::runOn(&hub_, startTask(mission));
}

// Sends the start command and opens the mission the answer accepts. The mission is taken by value
// because the hub may rebuild its list while the task is suspended.
async::OwnedTask ZovuMissionPlay::startTask(ZovuMission mission) {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    hub_.setLaunching(true);
    // Kept until an accepted answer arrives. If the send brings none, retryTask can still find the
    // mission to open when the pending command is sent again.
    pendingStart_ = mission;
    hub_.rebuild();
    std::shared_ptr<KidMissionLaunch> overlay;
    if (hub_.kidMode())
        overlay = KidMissionLaunch::show(&hub_, QStringLiteral("your parent mission"));
    // The exception is held instead of leaving at once, so that the overlay is closed and the
    // launch finished before it is passed on.
    std::exception_ptr failure;
    try {
        auto send = hub_.controller().send(ZovuCommand::missionStart(mission));
        std::optional<ZovuCommandAnswer> answer = co_await std::move(send);
        // The overlay goes before the game or lesson opens, since openAccepted doesn't return
        // until that page has closed.
        if (overlay)
            overlay->close();
        if (answer && identity(player, revision)) {
            pendingStart_.reset();
            auto open = openAccepted(mission, *answer, player, revision);
            co_await std::move(open);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers the path where send threw and the close inside the try block was skipped.
    if (overlay)
        overlay->close();
    // After a change of player the launching state may belong to someone else's launch, so it is
    // left as it is.
    if (identity(player, revision))
        finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
}

// ---- opening an accepted mission ----------------------------------------------------------

QWidget* ZovuMissionPlay::gamePage(const ZovuMission& mission, const ZovuActivity& activity,
                                   QString player, int revision,
                                   std::shared_ptr<QPointer<QWidget>> holder) {
    // The page doesn't exist yet when this callback is made, so it looks it up through the shared
    // holder, which the caller fills afterwards. The top-of-stack test keeps a late or repeated
    // exit from popping a different page.
    const auto close = [holder] {
        if (zovuShownOnTop(*holder))
            app::Navigator::of(*holder)->pop();
    };
    const QString language =
        hub_.copy().isAfrikaans() ? QStringLiteral("af") : QStringLiteral("en");
    const QString studentId = activity.studentId.value_or(QString());
    const ZovuActivity kept = activity;
    const QString missionId = mission.id;
    const qint64 occurrence = mission.occurrenceOrZero();
    QPointer<ZovuMissionPlay> self(this);
    // A plain function that returns bind's task, not a coroutine itself, so its captures need not
    // survive a suspension. With the object gone it throws before anything is recorded, and the
    // round's issuer sees the failure.
    ZovuRoundIssued bindRound =
        [self, kept, missionId, occurrence, player,
         revision](const gamification::IssuedRewardSession& session) -> QCoro::Task<void> {
        if (!self)
            throw TessalyException(kSessionChanged);
        return self->bind(kept, missionId, occurrence, player, revision, session);
    };
    if (activity.kind == u"arcade_practice") {
        ZovuPracticeLaunchInputs in;
        in.activity = activity;
        in.missionId = mission.id;
        in.occurrence = occurrence;
        in.childName = hub_.childName();
        in.kidMode = hub_.kidMode();
        in.onExit = close;
        in.onRewardSessionIssued = bindRound;
        in.language = language;
        // Missing stars and zero stars are different cases. Without a value a problem page is
        // returned; with 0 the practice opens but gets no result panel; with 1 or more it gets the
        // panel that confirms the award.
        if (!mission.stars) {
            return new ZovuLaunchProblem(ZovuPracticeTarget::kUnavailable, close);
        }
        in.stars = *mission.stars;
        if (*mission.stars >= 1) {
            QPointer<ZovuController> controller = &hub_.controller();
            const ZovuMission held = mission;
            const QString activityLanguage = activity.language.value_or(QStringLiteral("en"));
            QPointer<ZovuHub> hub = &hub_;
            // Captures values and guarded pointers instead of this, because the practice page may
            // ask for the panel long after gamePage has returned.
            in.missionResult = [controller, held, studentId, activityLanguage, hub, player,
                                revision](QWidget* context) -> QWidget* {
                ZovuMissionCompletionInputs c;
                c.controller = controller;
                c.mission = held;
                c.learnerId = studentId;
                c.language = activityLanguage;
                c.beforeRetry = [studentId]() -> QCoro::Task<void> {
                    // The inner lambda captures nothing and takes the id as a parameter, so the id
                    // lives in the coroutine frame. A capture would be read through the closure
                    // after a suspension, when the closure may be gone.
                    return [](QString id) -> QCoro::Task<void> {
                        auto sync = arcade::ArcadeCloudService::instance().syncPlayer(id, false);
                        co_await std::move(sync);
                    }(studentId);
                };
                // Notes the request as celebrated in the hub. This needs the same identity and an
                // acknowledged command that is a mission_verify for this very mission; after any
                // other command the request id would belong to something else.
                c.onConfirmed = [controller, hub, held, player, revision] {
                    if (!hub || !controller || !hub->sameIdentity(player, revision))
                        return;
                    const auto& acknowledged = controller->acknowledgedCommand();
                    if (acknowledged && acknowledged->kind() == u"mission_verify" &&
                        acknowledged->missionId() == std::optional<QString>(held.id))
                        hub->noteCelebrated(acknowledged->requestId());
                };
                return new ZovuMissionCompletion(std::move(c), context);
            };
        }
        return ZovuPracticeLaunch::build(std::move(in));
    }
    // Another arcade activity: the arcade in its assigned-mission mode. Rounds that earn cloud
    // rewards are tied to the mission; without them the arcade pays nothing and shows an empty
    // wallet.
    ChildArcadeLaunch launch;
    launch.arcadeId = studentId;
    launch.displayName = hub_.childName();
    Json profile = Json::object();
    profile["name"] = hub_.childName().toStdString();
    profile["language"] = activity.language.value_or(QStringLiteral("English")).toStdString();
    launch.profile = profile;
    launch.childMode = hub_.kidMode();
    launch.missionMode = true;
    launch.serverRewards = activity.arcadeRewards == true;
    // Without server rewards no round is bound to the mission. Whether it was played then rests on
    // the progress signal connected in the constructor, as bind() doesn't run.
    if (launch.serverRewards)
        launch.onRewardSessionIssued =
            [bindRound](std::shared_ptr<const gamification::IssuedRewardSession> session) {
                return bindIssuedSession(bindRound, std::move(session));
            };
    return new ChildArcadeHandOff(std::move(launch), {}, language);
}

// Opens what the server's answer names and waits for it to close, then settles the result. Mission
// and answer are copies on purpose: resumeTask passes savedMission_ and savedAnswer_, and both are
// reset below while the copies are still in use.
QCoro::Task<void> ZovuMissionPlay::openAccepted(ZovuMission mission, ZovuCommandAnswer answer,
                                                QString player, int revision) {
    if (!identity(player, revision) || !answer.activity)
        co_return;
    const ZovuActivity activity = *answer.activity;
    // Stored before anything is opened, so that a failure on the way leaves the "Open mission"
    // button in savedProgressPanel and the player can try again without a new start command.
    savedAnswer_ = answer;
    savedMission_ = mission;
    // Stays empty for games. The later comparison with true is then false, so just a finished
    // lesson can pass that test.
    std::optional<bool> lessonCompleted;
    bool played = true;
    try {
        // There is no page to push for this kind, so the saved start is dropped at once. An open
        // sheet is left as it is; otherwise the mission's detail is shown, and waiting for it to
        // close keeps the caller from finishing the launch early.
        if (activity.kind == u"home") {
            savedAnswer_.reset();
            savedMission_.reset();
            if (!hub_.openSheet()) {
                zovuMissionDetail(hub_, mission);
                if (ZovuHubSheet* sheet = hub_.openSheet()) {
                    auto closed = support::ModalLayer::wait(sheet->state());
                    co_await std::move(closed);
                }
            }
            co_return;
        }
        if (ZovuHubSheet* sheet = hub_.openSheet())
            sheet->close(true);
        if (!identity(player, revision))
            co_return;
        hub_.watchArcadeId(activity.studentId);
        app::Navigator* nav = app::Navigator::of(&hub_);
        // savedAnswer_ is still set at this point, so the handler below shows kStartSaved and the
        // mission can be reopened.
        if (!nav)
            throw TessalyException(kStartSaved);
        if (activity.kind == u"lesson") {
            // The hub's own learner wins over the one in the activity, and with neither the id is
            // an empty string.
            const QString child =
                hub_.arguments().arcadeId.value_or(activity.studentId.value_or(QString()));
            const ChildLessonLaunch launch = zovuLessonLaunch(revision, child, activity);
            QVariantMap o;
            ui::putScreenArgument(o, kChildLessonLaunchArgument, launch);
            const app::RouteHandle route = nav->pushScreen(QStringLiteral("ChildLessonLaunch"), o);
            auto closed = route.result();
            const QVariant result = co_await std::move(closed);
            const QVariantMap map = result.toMap();
            // A lesson closed without a result map, or without this key, reads as false and counts
            // as not completed.
            lessonCompleted = map.value(QStringLiteral("completed")).toBool();
        } else {
            if (!activity.studentId)
                throw TessalyException(kStartSaved);
            const bool rewards = activity.arcadeRewards == true;
            // Shared by the page and its exit callbacks. With rewards it points to the preparation
            // page, which is the one on the navigator's stack, and not to the game that page
            // builds.
            auto holder = std::make_shared<QPointer<QWidget>>();
            QPointer<ZovuMissionPlay> self(this);
            const QString language =
                hub_.copy().isAfrikaans() ? QStringLiteral("af") : QStringLiteral("en");
            // The navigator calls this builder itself, so it guards against this object being gone
            // and then still returns a widget, an empty one.
            app::PageBuilder build = [self, mission, activity, player, revision, holder, rewards,
                                      language]() -> QWidget* {
                if (!self)
                    return new QWidget;
                // Without rewards the game page is pushed directly. With them the preparation page
                // comes first and builds the game through its own builder.
                if (!rewards) {
                    QWidget* page = self->gamePage(mission, activity, player, revision, holder);
                    *holder = page;
                    return page;
                }
                ChildArcadePreparationInput in;
                in.deps = self->hub_.arcadePreparation();
                in.playerId = *activity.studentId;
                in.revision = revision;
                in.language = language;
                in.builder = [self, mission, activity, player, revision, holder]() -> QWidget* {
                    return self ? self->gamePage(mission, activity, player, revision, holder)
                                : new QWidget;
                };
                in.onBack = [holder] {
                    if (zovuShownOnTop(*holder))
                        app::Navigator::of(*holder)->pop();
                };
                auto* prep = new ChildArcadePreparation(std::move(in));
                *holder = prep;
                return prep;
            };
            // Set before the push, so that no round started by the page is missed; the cleared
            // flag keeps a round of an earlier game from counting for this one.
            openedLearner_ = activity.studentId;
            roundPlayed_ = false;
            const app::RouteHandle route =
                nav->push(std::move(build), QStringLiteral("/zovu/play"));
            auto closed = route.result();
            co_await std::move(closed);
            // Read as soon as the page has closed, before the refresh gives another launch time to
            // change the flag. Either bind() or the learner's progress signal may have set it.
            played = roundPlayed_;
            openedLearner_.reset();
        }
        if (!identity(player, revision))
            co_return;
        // The page has opened and closed, so the start is used up and "Open mission" must go. An
        // exception from here on finds savedAnswer_ empty and shows kLearningSaved.
        savedAnswer_.reset();
        savedMission_.reset();
        // A game left without a round (or a page that could not open it) has no result to show.
        if (played) {
            hub_.setOutcomeMission(mission);
            hub_.revealMissionStatus();
        }
        // The refresh comes before verifying, because verifyOutcome first looks for an approved
        // mission in the home data and can then skip the command.
        auto refresh = hub_.controller().refresh(true, false);
        co_await std::move(refresh);
        auto reloading = reload();
        co_await std::move(reloading);
        if (played && identity(player, revision) && hub_.controller().canAct()) {
            const bool server = mission.verification == u"server_completion";
            // A server_completion mission is verified whenever it was played, even if the lesson
            // reported false. Other kinds need a completed lesson, and parent_review is left out
            // because the parent decides. For example, a played game with parent_review sends
            // nothing.
            if (server || (lessonCompleted == true && mission.verification != u"parent_review")) {
                auto verify = verifyOutcome(mission);
                co_await std::move(verify);
            }
        }
    } catch (...) {
        // An exception skips the reset after the page closes; without this one, later progress of
        // that learner would still count as a round.
        openedLearner_.reset();
        if (identity(player, revision)) {
            hub_.controller().setNotice(savedAnswer_ ? kStartSaved : kLearningSaved);
            hub_.rebuild();
            // The notice sits above the page: bring it into view.
            hub_.revealMissionStatus();
        }
    }
}

// Records which mission occurrence an issued round belongs to. It throws on a changed identity
// instead of returning quietly, so the issuer can't take the round as bound. The session is a
// reference and must outlive the await.
QCoro::Task<void> ZovuMissionPlay::bind(ZovuActivity activity, QString missionId, qint64 occurrence,
                                        QString player, int revision,
                                        const gamification::IssuedRewardSession& session) {
    if (!identity(player, revision))
        throw TessalyException(kSessionChanged);
    // An issued round counts as played even if the record below fails or no progress signal
    // follows.
    roundPlayed_ = true;
    QPointer<ZovuMissionPlay> self(this);
    auto record = hub_.controller().recovery().bind(
        activity, activity.studentId.value_or(QString()), missionId, occurrence, player, session);
    co_await std::move(record);
    // The object may be gone after the await, so self is tested first and members are reached
    // through it.
    if (!self || !self->identity(player, revision))
        throw TessalyException(kSessionChanged);
    self->reloadSavedAttempts();
}

// ---- result ---------------------------------------------------------------------------------

QCoro::Task<void> ZovuMissionPlay::verifyOutcome(ZovuMission mission) {
    if (!hub_.controller().canAct())
        co_return;
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    if (const auto& home = hub_.controller().home())
        for (const ZovuMission& m : home->missions.items)
            if (playSameOccurrence(m, mission.id, mission.occurrenceOrZero()) &&
                m.status == u"APPROVED") {
                hub_.setOutcomeMission(m);
                co_return;
            }
    auto verify = hub_.controller().verifyMission(mission);
    const std::optional<ZovuCommandAnswer> answer = co_await std::move(verify);
    if (!identity(player, revision) || !answer || !answer->item)
        co_return;
    const ZovuAnswerItem& item = *answer->item;
    // An answer about another mission or occurrence must not be shown as this one's result; a
    // missing occurrence compares as 0.
    if (item.id != mission.id || item.occurrence.value_or(0) != mission.occurrenceOrZero())
        co_return;
    // The answer is newer than the home data, so its status replaces the one there. Stars are
    // replaced just when the answer has them: with 5 known and none in the answer, the panel still
    // reads 5.
    ZovuMission shown = zovuCurrentMission(hub_.controller().home(), mission);
    shown.status = item.status;
    if (item.stars)
        shown.stars = item.stars;
    hub_.setOutcomeMission(shown);
    reloadSavedAttempts();
}

void ZovuMissionPlay::checkOutcome(const ZovuMission& mission) {
    if (!hub_.controller().canAct())
        return;
    ui::runOn(&hub_, checkTask(mission));
}

// Refreshes first, since an approval may have arrived meanwhile and then no command is needed.
// Missions of other kinds stop after the refresh, and outcomePanel picks up their newer state from
// the home data.
async::OwnedTask ZovuMissionPlay::checkTask(ZovuMission mission) {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    auto refresh = hub_.controller().refresh(true, false);
    co_await std::move(refresh);
    if (!identity(player, revision) || !hub_.controller().canAct())
        co_return;
    const ZovuMission now = zovuCurrentMission(hub_.controller().home(), mission);
    if (now.status == u"APPROVED") {
        hub_.setOutcomeMission(now);
        co_return;
    }
    if (mission.verification == u"server_completion") {
        auto verify = verifyOutcome(mission);
        co_await std::move(verify);
    }
}

// Builds the result panel, or returns null when the hub holds no outcome mission. It works on a
// copy of the held mission and changes no state while building.
QWidget* ZovuMissionPlay::outcomePanel() {
    const std::optional<ZovuMission>& held = hub_.outcomeMission();
    if (!held)
        return nullptr;
    const ZovuController& c = hub_.controller();
    ZovuMission m = *held;
    // An approved mission is shown as held, so home data that lags behind can't take the approval
    // back on screen.
    if (m.status != u"APPROVED")
        m = zovuCurrentMission(c.home(), m);
    const bool approved = m.status == u"APPROVED";
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(playLine(QStringLiteral("Mission result"), zovu::kText, 19, QFont::Bold));
    column->addWidget(playLine(m.title, zovu::kText, 15));
    const auto& home = c.home();
    // This text stands unless the balance comes from the rewards account and has a value. A known
    // balance is labelled "last confirmed" while the controller isn't confirmed.
    QString razur = QStringLiteral("Razur: connect to confirm your Lumarok balance.");
    if (home && home->progress.source == QStringLiteral("rewards_account") &&
        home->progress.balanceRazurUnits)
        razur = QStringLiteral("Lumarok balance: ") +
                arcade::DodarAderur::formatUnits(*home->progress.balanceRazurUnits) +
                QStringLiteral(" Razur · ") +
                (c.confirmed() ? QStringLiteral("confirmed") : QStringLiteral("last confirmed"));
    column->addWidget(playLine(razur, zovu::kText, 14));
    column->addWidget(playLine(
        QStringLiteral("Your game receipt shows this round’s Razur. Normal limits still apply."),
        zovu::kMuted, 13));
    bool waiting = false;
    // An attempt counts as waiting if it is for this same occurrence, complete, and has settled at
    // 0. One such attempt is enough.
    for (const ZovuRecoveredAttempt& a : savedAttempts_)
        if (a.missionId == m.id && a.occurrence == m.occurrenceOrZero() && a.complete &&
            a.settled == 0)
            waiting = true;
    // The first matching case wins, so the order matters. A complete, unsettled attempt reads
    // "Waiting to connect" even while the controller is loading, and an approval hides a budget
    // error left by an earlier command.
    QString ravizLine;
    if (approved)
        ravizLine = QString::number(m.stars.value_or(0)) + QStringLiteral(" Raviz awarded · saved");
    else if (m.verification == u"parent_review")
        ravizLine = QStringLiteral("Raviz: tap I finished when done, then your parent checks it.");
    else if (waiting)
        ravizLine = QStringLiteral("Raviz: result saved on this device. Waiting to connect.");
    else if (c.errorCode() == std::optional<QString>(QStringLiteral("ZOVU_ALLOWANCE_INSUFFICIENT")))
        ravizLine = QStringLiteral("Raviz: your parent needs more Raviz in their budget.");
    else if (c.loading() || c.sending())
        ravizLine = QStringLiteral("Raviz: checking your result…");
    else
        ravizLine =
            QStringLiteral("Raviz: not confirmed yet. Reconnect and check the mission target.");
    auto* raviz = playLine(ravizLine, zovu::kText, 15, QFont::DemiBold);
    raviz->setObjectName(QStringLiteral("zovu-outcome-raviz"));
    column->addWidget(raviz);
    if (m.accuracyPercent)
        column->addWidget(playLine(QStringLiteral("Confirmed result: ") +
                                       QString::number(*m.accuracyPercent) +
                                       QStringLiteral("% accuracy"),
                                   zovu::kText, 14));
    column->addWidget(playLine(QStringLiteral("Razur for Lumarok Store · Raviz for Family Shop"),
                               zovu::kLavender, 13));
    auto* buttons = new QHBoxLayout;
    // An approved mission needs no further check. The button captures its own copy of the mission,
    // because the hub's may be replaced while the panel is shown.
    if (!approved)
        buttons->addWidget(zovuButton(
            QStringLiteral("zovu-outcome-check"), QStringLiteral("Check result"), true,
            [this, m] { checkOutcome(m); }, c.canAct()));
    if (hub_.arguments().onOpenStore) {
        const auto store = hub_.arguments().onOpenStore;
        buttons->addWidget(zovuButton(QStringLiteral("zovu-outcome-store"),
                                      QStringLiteral("Lumarok Store"), false, store,
                                      !c.locked() && !hub_.launching()));
    }
    buttons->addWidget(zovuButton(QStringLiteral("zovu-outcome-shop"),
                                  QStringLiteral("Family Shop"), false,
                                  [this] { hub_.go(zovu_tab::kRewards); }));
    // Clearing the outcome mission is what removes the panel, as this function returns null
    // without one.
    buttons->addWidget(zovuButton(QStringLiteral("zovu-outcome-done"), QStringLiteral("Done"),
                                  false, [this] { hub_.setOutcomeMission(std::nullopt); }));
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* panel = new ZovuPanel(content, QColor::fromRgba(approved ? zovu::kLime : zovu::kSky));
    panel->setObjectName(QStringLiteral("zovu-outcome"));
    return panel;
}

// ---- saved attempts -------------------------------------------------------------------------

void ZovuMissionPlay::reloadSavedAttempts() {
    // Runs detached from the hub, so the read may finish after this object is gone; reload()
    // guards against that with its own pointer.
    async::detach(QStringLiteral("zovu.attempts"), reloadTask());
}

async::OwnedTask ZovuMissionPlay::reloadTask() {
    auto run = reload();
    co_await std::move(run);
}

// Reads the player's saved attempts and replaces the list if the answer is still wanted.
// Overlapping calls are allowed: if one starts as number 4 and another as 5, the answer to 4 is
// dropped even if it arrives last.
QCoro::Task<void> ZovuMissionPlay::reload() {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    const int generation = ++attemptsGeneration_;
    // The read outlives a hub removed meanwhile; its answer is then dropped.
    const QPointer<ZovuMissionPlay> self(this);
    try {
        auto read = hub_.controller().recovery().listForPlayer(player);
        QList<ZovuRecoveredAttempt> attempts = co_await std::move(read);
        // The pointer test has to come first, since the two tests after it read members.
        if (!self || !identity(player, revision) || generation != attemptsGeneration_)
            co_return;
        savedAttempts_ = std::move(attempts);
        // A learner already being watched is kept. Otherwise the hub's own argument is used, then
        // the learner of the first attempt, and with an empty list none is set.
        if (!hub_.watchedArcadeId())
            hub_.watchArcadeId(hub_.arguments().arcadeId
                                   ? hub_.arguments().arcadeId
                                   : (savedAttempts_.isEmpty()
                                          ? std::nullopt
                                          : std::optional(savedAttempts_.first().learnerId)));
        hub_.rebuild();
    } catch (...) {
        // The earlier list stays.
    }
}

QWidget* ZovuMissionPlay::savedProgressPanel() {
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    bool any = false;
    // Hidden during a launch, because openAccepted fills these two fields while it is still
    // opening the very same mission.
    if (savedAnswer_ && savedMission_ && !hub_.launching()) {
        outer->addWidget(zovuButton(QStringLiteral("zovu-open-mission"),
                                    QStringLiteral("▶ Open mission"), true,
                                    [this] { resumeAccepted(); }));
        any = true;
    }
    if (!savedAttempts_.isEmpty()) {
        const ZovuController& c = hub_.controller();
        std::function<void()> open;
        // An empty function tells savedAttemptsCard to leave out its open button.
        if (hub_.arguments().onOpenArcade)
            open = [this] { hub_.openLearning(); };
        outer->addWidget(savedAttemptsCard(
            savedAttempts_, checkingSaved_, c.canAct() && !checkingSaved_ && !hub_.launching(),
            [this] { syncSavedResult(); }, std::move(open), !hub_.launching()));
        any = true;
    }
    // The holder has no parent yet, so it must be deleted here when there is nothing to show.
    if (!any) {
        delete holder;
        return nullptr;
    }
    return holder;
}

QWidget* ZovuMissionPlay::savedAttemptsCard(const QList<ZovuRecoveredAttempt>& attempts,
                                            bool checking, bool canCheck,
                                            std::function<void()> onCheck,
                                            std::function<void()> onOpen, bool canOpen) {
    // One attempt is enough to set either flag for the whole card. With one complete attempt
    // settled at 1 and one unfinished, the title is "Saved mission result", the message says the
    // reward is confirmed, and the open button is left out.
    bool complete = false;
    bool ready = false;
    for (const ZovuRecoveredAttempt& a : attempts) {
        complete = complete || a.complete;
        ready = ready || (a.complete && a.settled == 1);
    }
    const QString title = complete ? QStringLiteral("Saved mission result")
                                   : QStringLiteral("Saved mission progress");
    const QString message =
        ready      ? QStringLiteral("Your game reward is confirmed. Connect to check your Raviz.")
        : complete ? QStringLiteral("Your game result is saved on this device. Connect to confirm "
                                    "Razur and Raviz.")
                   : QStringLiteral("Your mission attempt is saved. Open Lumarok to continue your "
                                    "saved game.");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(playLine(title, zovu::kText, 17, QFont::Bold));
    auto* text = playLine(message, zovu::kText, 14);
    text->setObjectName(QStringLiteral("zovu-saved-message"));
    column->addWidget(text);
    column->addWidget(zovuButton(QStringLiteral("zovu-saved-check"),
                                 checking ? QStringLiteral("Checking saved result…")
                                          : QStringLiteral("Check saved result"),
                                 true, std::move(onCheck), canCheck));
    if (!complete && onOpen)
        column->addWidget(zovuButton(QStringLiteral("zovu-saved-open"),
                                     QStringLiteral("Open Lumarok"), false, std::move(onOpen),
                                     canOpen));
    auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kSky));
    panel->setObjectName(QStringLiteral("zovu-saved-attempts"));
    return panel;
}

void ZovuMissionPlay::syncSavedResult() {
    if (!hub_.controller().canAct() || checkingSaved_ || hub_.launching())
        return;
    ui::runOn(&hub_, syncTask());
}

// Sends the learner's saved results first and refreshes afterwards, so the new home data can
// already reflect them. Without a known learner the sync is skipped and just the refresh and the
// reload run.
async::OwnedTask ZovuMissionPlay::syncTask() {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> learner =
        hub_.arguments().arcadeId ? hub_.arguments().arcadeId : hub_.watchedArcadeId();
    checkingSaved_ = true;
    hub_.rebuild();
    try {
        if (learner) {
            // The time limit keeps a stalled sync from holding the check button disabled
            // indefinitely.
            auto sync = async::withTimeout(
                arcade::ArcadeCloudService::instance().syncPlayer(*learner, false),
                std::chrono::milliseconds(kSyncLimitMs), QStringLiteral("zovu.savedSync"));
            co_await std::move(sync);
        }
        if (identity(player, revision)) {
            auto refresh = hub_.controller().refresh(true, true);
            co_await std::move(refresh);
            auto reloading = reload();
            co_await std::move(reloading);
        }
    } catch (...) {
        if (identity(player, revision))
            hub_.controller().setNotice(kResultStaysSaved);
    }
    // With a changed identity the flag was already cleared by changed() and may now belong to the
    // next player's check.
    if (identity(player, revision)) {
        checkingSaved_ = false;
        hub_.rebuild();
    }
}

// ---- recovery ------------------------------------------------------------------------------

void ZovuMissionPlay::resumeAccepted() {
    // No start command is sent here, as the accepted answer is already held. An unlocked
    // controller is therefore enough, where start() asks for canAct().
    if (hub_.launching() || hub_.controller().locked() || !savedAnswer_ || !savedMission_)
        return;
    ui::runOn(&hub_, resumeTask());
}

async::OwnedTask ZovuMissionPlay::resumeTask() {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    hub_.setLaunching(true);
    hub_.rebuild();
    std::exception_ptr failure;
    try {
        // Both fields were checked by resumeAccepted; this task dereferences them without a test
        // and must not be run from elsewhere without the same check.
        auto open = openAccepted(*savedMission_, *savedAnswer_, player, revision);
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    if (identity(player, revision))
        finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
}

// Sends a command that is still pending once more. The checks here are also what retryTask relies
// on when it dereferences the pending command.
void ZovuMissionPlay::retryPending() {
    const ZovuController& c = hub_.controller();
    if (c.sending() || c.locked() || !c.pendingCommand() || hub_.launching())
        return;
    ui::runOn(&hub_, retryTask());
}

async::OwnedTask ZovuMissionPlay::retryTask() {
    // A copy, because the controller's pending command may change while this one is being sent.
    const ZovuCommand command = *hub_.controller().pendingCommand();
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    // The mission kept by startTask is preferred. Without it, the command's mission id and
    // occurrence are looked up in the hub, and if that finds nothing the answer is accepted but no
    // page opens.
    std::optional<ZovuMission> mission = pendingStart_;
    if (!mission && command.missionId())
        mission = hub_.findMission(*command.missionId(), command.occurrence());
    // Just a mission start opens a page, so other commands are sent again without marking the hub
    // as launching.
    const bool starting = command.kind() == u"mission_start";
    if (starting) {
        hub_.setLaunching(true);
        hub_.rebuild();
    }
    std::exception_ptr failure;
    try {
        auto send = hub_.controller().send(command, false, true);
        const std::optional<ZovuCommandAnswer> answer = co_await std::move(send);
        if (identity(player, revision) && answer && starting && mission) {
            pendingStart_.reset();
            auto open = openAccepted(*mission, *answer, player, revision);
            co_await std::move(open);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (identity(player, revision))
        finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
}

// ---- the child pages' games -----------------------------------------------------------------

void ZovuMissionPlay::playKidGame(const QString& game, int level, const QString& language,
                                  bool assigned) {
    const ZovuPlayAction& action =
        assigned ? hub_.arguments().onPlayAssigned : hub_.arguments().onPlayAtLevel;
    // Besides a callback, this needs the controller to be on the player the hub was opened for,
    // since the callbacks came with that hub's arguments.
    if (!action || hub_.controller().locked() || hub_.launching() ||
        hub_.controller().playerId() != hub_.arguments().playerId)
        return;
    ui::runOn(&hub_, playTask(game, level, language, assigned));
}

async::OwnedTask ZovuMissionPlay::playTask(QString game, int level, QString language,
                                           bool assigned) {
    const QString player = hub_.controller().playerId();
    const int revision = SessionScopeChanges::revision();
    hub_.setLaunching(true);
    hub_.rebuild();
    // Copied so that the callback stays valid while it runs, even if the hub's arguments change
    // meanwhile.
    const ZovuPlayAction action =
        assigned ? hub_.arguments().onPlayAssigned : hub_.arguments().onPlayAtLevel;
    std::exception_ptr failure;
    try {
        // The level is passed on as decimal text, so 3 becomes "3".
        action(game, QString::number(level), language);
        // The round may have counted towards an assignment: the "Do" page shows it at once.
        if (LearningAssignmentController* assignments = hub_.assignmentController();
            assignments && identity(player, revision)) {
            auto reload = assignments->load();
            co_await std::move(reload);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
    co_return;
}

} // namespace tessaly::family
