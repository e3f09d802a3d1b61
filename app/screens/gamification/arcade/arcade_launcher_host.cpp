/*
 * Opens games, stage maps and skill packs over the arcade hub, and keeps each opened page tied to
 * the player it was opened for. A hub link turns into a launch request. It passes the access and
 * learning checks, then either goes to the stage map or becomes a run whose page is pushed on the
 * navigator. The stage map and the pack page start their own games through the same launch path,
 * so those checks apply there too. The coroutines finish when their page closes, not when it
 * appears. Because the hub or its player can change during any wait, they hold guarded pointers
 * and compare a generation or revision afterwards.
 */
#include "app/screens/gamification/arcade/arcade_launcher_host.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/gamification/arcade/skill_pack_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/screens/gamification/arcade/widgets/arcade_stage_frame.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::arcade {

// Serves both as the text of the errors thrown here and as the notice on the hub. Whatever made a
// launch fail, the player reads this sentence, and the actual cause goes to the log.
const QString ArcadeLauncherHost::kOpenFailed =
    QStringLiteral("Could not open this mission. Please try again.");

namespace {

// Two sources meet here. The nested student map holds the hub's profile values, while the
// top-level slug, level and language come from the run, so they match what is being played even if
// the profile holds another language.
QVariantMap launcherRouteArguments(const ArcadeLaunchRun& run, const ArcadeHubInputs& inputs) {
    QVariantMap student{{QStringLiteral("name"), inputs.student.name},
                        {QStringLiteral("language"), inputs.student.language},
                        {QStringLiteral("learning_language"), inputs.student.learningLanguage},
                        {QStringLiteral("slug"), inputs.studentSlug}};
    // The key is left out when the grade is unknown, so a reader must test for its presence rather
    // than expect a zero.
    if (inputs.student.schoolGrade)
        student.insert(QStringLiteral("school_grade"), *inputs.student.schoolGrade);
    return QVariantMap{{QStringLiteral("arcade"), true},
                       {QStringLiteral("studentSlug"), run.journal().playerSlug()},
                       {QStringLiteral("playerName"), inputs.studentName},
                       {QStringLiteral("student"), student},
                       {QStringLiteral("level"), run.level()},
                       {QStringLiteral("language"), arcadeRouteLanguage(run.language())},
                       {QStringLiteral("hangmanPath"), arcadeHangmanPath(run.language())}};
}

} // namespace

// The hub is the QObject parent, so the host dies with it at the latest. The services are
// dereferenced without a null check and must be set. Until bind() supplies a state, launches and
// packs are refused.
ArcadeLauncherHost::ArcadeLauncherHost(std::shared_ptr<const ArcadeLauncherServices> services,
                                       QWidget* hub)
    : QObject(hub), services_(std::move(services)), hub_(hub) {}

ArcadeLauncherHost::~ArcadeLauncherHost() {
    // The hub goes first when the whole stack is torn down: its pages need no notice then.
    if (state_)
        for (const QPointer<QWidget>& g : guards_)
            if (g)
                QObject::disconnect(&state_->identity(), nullptr, g, nullptr);
}

// Needs state_ to be set, because the wrapper listens to that state's identity. The revision is
// the one the caller read before building the page, so the page belongs to that player and not to
// whoever is current later.
QWidget* ArcadeLauncherHost::guard(int revision, QWidget* content) {
    auto* g = new ArcadeScopeGuard(&state_->identity(), revision, content);
    // A check in the page learns that its player went, so a module page still open over it
    // cannot add its round to the hidden check.
    connect(g, &ArcadeScopeGuard::playerChanged, g, [g] {
        for (ArcadeAssessmentScreen* check : g->findChildren<ArcadeAssessmentScreen*>()) {
            ArcadeCheckInputs gone = check->capture().inputs();
            gone.playerId.clear();
            check->setInputs(gone);
        }
    });
    // Pages that were destroyed have left null pointers behind. Dropping them here keeps the list
    // from growing with each page opened.
    guards_.removeAll(nullptr);
    guards_.append(g);
    return g;
}

// The links hold a guarded pointer, so the hub may call them after the host is gone and simply
// gets false.
void ArcadeLauncherHost::install(ArcadeHubLinks& links) {
    const QPointer<ArcadeLauncherHost> self(this);
    links.launch = [self](ArcadeHubLaunch launch) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // No stage or pack is set, so a stage game chosen on the hub leads to its map, unless it
        // comes with assigned practice, which starts directly.
        ArcadeLaunchRequest r;
        r.game = std::move(launch.game);
        r.level = launch.level;
        r.assignedPractice = std::move(launch.assignedPractice);
        auto running = self->launch(std::move(r));
        co_return co_await std::move(running);
    };
    links.openPack = [self](SkillPackDefinition pack) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto opening = self->openPack(std::move(pack));
        co_return co_await std::move(opening);
    };
}

void ArcadeLauncherHost::bind(ArcadeHubState* state) {
    state_ = state;
}

// This is the test to repeat after a wait. If a launch began at generation 4 and the hub has since
// moved to 5, mounted(4) is false even though the hub is still on screen.
bool ArcadeLauncherHost::mounted(int generation) const {
    return hub_ && state_ && !state_->scopeLost() && state_->generation() == generation &&
           state_->snapshot().has_value();
}

std::optional<int> ArcadeLauncherHost::schoolGrade() const {
    return state_ ? state_->inputs().student.schoolGrade : std::nullopt;
}

// Builds the callbacks through which a run reaches the hub. They capture guarded pointers, so a
// run that outlives the hub gets empty values, and its saves are dropped.
ArcadeLaunchHub ArcadeLauncherHost::hubFor(int generation) {
    const QPointer<ArcadeLauncherHost> self(this);
    const QPointer<ArcadeHubState> state = state_;
    ArcadeLaunchHub h;
    h.current = [self, generation] { return self && self->mounted(generation); };
    h.snapshot = [state]() -> std::optional<ArcadePlatformSnapshot> {
        if (!state)
            return std::nullopt;
        return state->snapshot();
    };
    h.development = [state] {
        return state ? state->development() : QList<DevelopmentalProgress>();
    };
    h.take = [state](std::optional<ArcadePlatformSnapshot> s,
                     std::optional<QList<DevelopmentalProgress>> p) {
        if (state)
            state->takeSaved(std::move(s), std::move(p));
    };
    h.appVersion = [state] { return state ? state->appVersion() : QString(); };
    // Unlike the reads above, this has no empty value to return, so a missing state or store ends
    // the caller's work with an exception.
    h.developmentStore = [state] {
        if (!state || !state->developmentStore())
            throw ArcadePlatformScopeChanged();
        return *state->developmentStore();
    };
    if (services_->loadContent) {
        // The services and the journal store are captured by value, so content keeps loading for
        // the player of this launch, whatever the hub shows by then. Without a store the callback
        // stays unset.
        const auto services = services_;
        const std::optional<ArcadePlatformStore> journal =
            state_ ? state_->store() : std::optional<ArcadePlatformStore>();
        if (journal)
            h.loadContent = [services, journal](ArcadeStageContentRequest r) {
                return services->loadContent(*journal, std::move(r));
            };
    }
    // While rewards are paused the callback stays unset, so the run has nothing to sync with.
    if (services_->syncConfirmed && state_ && !state_->inputs().rewardsPaused)
        h.syncConfirmed = services_->syncConfirmed;
    return h;
}

// Returns true if a game page was opened, and only after that page has closed. A refusal by the
// checks returns false without a notice.
QCoro::Task<bool> ArcadeLauncherHost::launch(ArcadeLaunchRequest request) {
    const QPointer<ArcadeLauncherHost> self(this);
    // launching_ stays true for as long as a game page is open, so a second tap or a parallel
    // launch ends here.
    if (launching_ || !state_ || !state_->store() || !state_->snapshot() || state_->scopeLost())
        co_return false;
    const ArcadeGameDefinition& game = request.game;
    if (!game.enabled || game.planned)
        co_return false;
    if (state_->access().game(game) != ArcadeContentAvailability::available)
        co_return false;
    if (state_->inputs().familyMissionChoice && !isArcadeMissionGame(game.id))
        co_return false;
    // Inside a pack the question is about the pack, not the activity: a game started from
    // "reading_booster" asks for "reading_booster", while a check started alone asks for its own
    // id. Other games are not asked about.
    if (state_->inputs().isLearningActive && (request.packId || game.check)) {
        auto asking = ArcadeHubState::learningActive(state_, request.packId.value_or(game.id));
        const bool active = co_await std::move(asking);
        if (!self || !active)
            co_return false;
    }
    // The map starts its games through launch() again, but with a stage set, which skips this
    // branch and prevents a loop. The result is false even though the map was shown, because no
    // game was opened by this call itself.
    if (!request.stage && !request.packId && !request.assignedPractice && isStageGame(game.id)) {
        auto levels = launchLevels(game);
        co_await std::move(levels);
        co_return false;
    }
    auto running = runLaunch(std::move(request));
    co_return co_await std::move(running);
}

// Expects the checks of launch() to have passed, since it dereferences the state and its store at
// once. Exceptions from preparing or opening are caught here and do not reach the caller.
QCoro::Task<bool> ArcadeLauncherHost::runLaunch(ArcadeLaunchRequest request) {
    const QPointer<ArcadeLauncherHost> self(this);
    const QPointer<ArcadeHubState> state = state_;
    launching_ = true;
    // The generation decides whether the hub may still be touched after a wait. The identity
    // revision goes to the page's guard.
    const int generation = state_->generation();
    const int revision = state_->identity().value();
    // The star trail counts what was started while its page was shown, its level maps included.
    request.fromAdventures =
        request.fromAdventures || state_->page() == ArcadePlatformPage::adventures;
    auto run =
        std::make_shared<ArcadeLaunchRun>(std::move(request), *state_->store(), hubFor(generation),
                                          schoolGrade(), state_->inputs().rewardsPaused);
    run->onRewardSessionIssued = state_->inputs().onRewardSessionIssued;
    current_ = run;
    bool opened = false;
    bool reload = false;
    try {
        auto preparing = ArcadeLaunchRun::prepare(run);
        co_await std::move(preparing);
        // Preparing can take a while. If the hub changed meanwhile, this throw leads to the catch
        // block, where the same test fails again, so the launch ends with a log line and no
        // notice.
        if (!self || !mounted(generation))
            throw ArcadePlatformScopeChanged();
        app::Navigator* nav = app::Navigator::of(hub_);
        if (!nav)
            throw ArcadePlatformScopeChanged();
        const QPointer<app::Navigator> navigator(nav);
        ArcadeLaunchHand hand;
        hand.run = run;
        hand.close = [navigator] {
            if (navigator)
                navigator->pop();
        };
        if (run->request().assignedPractice)
            hand.completionPanel = state_->inputs().completionPanel;
        // The hand is copied into the lambda before protect is assigned, so the copy has the run
        // and close but an empty protect. Set close above this line, or the frame's close would
        // call an empty function.
        hand.protect = [self, run, revision, hand](QWidget* game) -> QWidget* {
            if (!self)
                return game;
            return self->protect(run, game, revision, hand.close);
        };
        if (run->screen() == ArcadeLaunchScreen::checkBattery &&
            !ArcadeAssessmentRepository::byId(run->request().game.id))
            throw ArcadeStateError(kOpenFailed);
        reload = run->request().game.existingGame;
        if (run->request().onOpened)
            run->request().onOpened();
        app::RouteHandle route;
        // With a screen service the host wraps the page itself. Otherwise the registered screen
        // receives the hand in its arguments, and wrapping is left to its protect function.
        if (services_->screen) {
            QWidget* page = protect(run, services_->screen(hand), revision, hand.close);
            route = nav->push([page]() -> QWidget* { return page; }, run->request().game.id);
        } else {
            QVariantMap options;
            ui::putScreenArgument(options, kArcadeLaunchPage, pageFor(hand));
            route = nav->pushScreen(QStringLiteral("ArcadeLaunchedGame"), options);
        }
        opened = route.pushed();
        if (!opened)
            throw ArcadeStateError(kOpenFailed);
        // Suspends until the page is closed. Everything below, including clearing launching_,
        // therefore happens after the game.
        auto closed = route.result();
        co_await std::move(closed);
    } catch (...) {
        debugLog(QStringLiteral("[arcade.launch] ") + logErrorText(std::current_exception()));
        if (self && mounted(generation))
            Q_EMIT state->notice(kOpenFailed);
    }
    // Reached after success and failure alike, and before the host is checked, so the run is ended
    // even if the host was destroyed while the page was open.
    run->end();
    if (!self)
        co_return opened;
    if (current_ == run)
        current_.reset();
    // Must come before the booster is opened below, because the activities of that pack go through
    // launch() and would be refused while the flag is set.
    launching_ = false;
    if (state && state->generation() == generation && !state->scopeLost()) {
        if (reload)
            state->load().start({}, QStringLiteral("arcade.hub.load"));
        // Detached, so this launch returns now instead of waiting until the pack page is closed.
        if (run->boosterAsked())
            if (const SkillPackDefinition* pack = skillPackById(QStringLiteral("reading_booster")))
                async::detach(QStringLiteral("arcade.launch.booster"), openPack(*pack));
    }
    co_return opened;
}

// Adds the surroundings a game needs and then the player guard. Assigned practice takes precedence
// over a stage, so a request with both gets the label and no stage frame.
QWidget* ArcadeLauncherHost::protect(const std::shared_ptr<ArcadeLaunchRun>& run, QWidget* game,
                                     int revision, std::function<void()> close) {
    QWidget* content = game;
    if (run->request().assignedPractice) {
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("arcadeAssignedPractice"));
        column->setAttribute(Qt::WA_StyledBackground);
        column->setStyleSheet(QStringLiteral("#arcadeAssignedPractice { background: #211B40; }"));
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* label = new QLabel(run->request().assignedPractice->label());
        label->setObjectName(QStringLiteral("arcadePracticeLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: white; font-size: 13pt; padding: 8px 16px;"));
        // The label may be long. It scrolls within at most 160 pixels, and the game below takes
        // the remaining height.
        auto* scroll = new QScrollArea;
        scroll->setWidget(label);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(160);
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        v->addWidget(scroll);
        v->addWidget(game, 1);
        content = column;
    } else if (run->request().stage) {
        auto* notifier = new ArcadeStageCompletionNotifier;
        // The run's completion callback and the frame refer to each other's side. The weak pointer
        // here and the guarded one below keep either from holding or touching the other after its
        // end.
        const std::weak_ptr<ArcadeLaunchRun> weak = run;
        const QPointer<ArcadeStageCompletionNotifier> watched(notifier);
        auto previous = run->onCompletion;
        // Chained rather than replaced: the frame learns of the completion first, then the handler
        // that was already set gets it. The first call takes a copy because the second moves the
        // value away.
        run->onCompletion = [previous, watched](ArcadeStageCompletion c) {
            if (watched)
                watched->set(c);
            if (previous)
                previous(std::move(c));
        };
        auto* frame = new ArcadeStageFrame(
            *run->request().stage, game, notifier,
            [weak, close](std::optional<ArcadeStage> chosen) {
                // The choice must be handed over before close(). Closing ends the launch that the
                // stage map's loop is waiting for, and the loop then looks at once for a chosen
                // stage.
                if (const auto r = weak.lock())
                    if (chosen && r->request().onStageChosen)
                        r->request().onStageChosen(*chosen);
                close();
            },
            run->language(), run->sourceLine());
        notifier->setParent(frame);
        content = frame;
    }
    if (!state_)
        return content;
    return guard(revision, content);
}

// Without a state the page carries just the hand. The stage map passes a hand with no run, so it
// gets the profile data but no route arguments or mission rewards.
ArcadeLaunchPage ArcadeLauncherHost::pageFor(ArcadeLaunchHand hand) const {
    ArcadeLaunchPage page;
    page.hand = std::move(hand);
    if (!state_)
        return page;
    if (const std::shared_ptr<ArcadeLaunchRun>& run = page.hand.run) {
        page.arguments = launcherRouteArguments(*run, state_->inputs());
        if (!run->practiceOnly() && services_->missionRewards &&
            run->screen() == ArcadeLaunchScreen::mission)
            page.missionRewards = services_->missionRewards(*run);
    }
    if (state_->snapshot()) {
        page.profile = state_->snapshot()->profile;
        for (const QuickReadingCheckResult& done : state_->snapshot()->assessmentResults)
            page.readPassages << done.passage.passageId;
    }
    page.practiceKey = state_->inputs().practiceKey.value_or(QStringLiteral("practice"));
    page.appVersion = state_->appVersion();
    return page;
}

// Leaves launching_ untouched while the map is open; setting it would make launch() refuse every
// stage played from the map.
QCoro::Task<void> ArcadeLauncherHost::launchLevels(ArcadeGameDefinition game) {
    if (launching_ || !state_ || !state_->store() || !state_->snapshot() || state_->scopeLost())
        co_return;
    const QPointer<ArcadeLauncherHost> self(this);
    const QPointer<ArcadeHubState> state = state_;
    const int revision = state_->identity().value();
    const ArcadePlatformStore store = *state_->store();
    // Stricter about the player than mounted(), yet it ignores the generation: the identity
    // revision and the journal key must both match those from when the map was opened.
    auto currentPlayer = [self, state, revision, store] {
        return self && self->hub_ && state && !state->scopeLost() &&
               state->identity().value() == revision && state->store() &&
               state->store()->journalKey() == store.journalKey();
    };
    const ArcadePracticeGrades grades(store, schoolGrade());
    const QString language = state_->profileLanguage().value_or(QStringLiteral("en"));
    auto tracking = grades.progress(game.id, language);
    co_await std::move(tracking);
    if (!currentPlayer())
        co_return;
    app::Navigator* nav = app::Navigator::of(hub_);
    if (!nav)
        co_return;
    // Shared between the play loop and the stage frame's callback, which writes the next stage
    // here. It is empty when nothing more is to be played.
    auto pending = std::make_shared<std::optional<ArcadeStage>>();
    ArcadeLaunchLevelsInputs in;
    in.game = game;
    in.language = language;
    in.grades = grades;
    in.onLanguageChanged = [state](QString code) {
        return ArcadeHubState::changeArcadeLanguage(state, std::move(code));
    };
    if (services_->syncConfirmed && !state_->inputs().rewardsPaused) {
        const auto sync = services_->syncConfirmed;
        in.onSync = [sync, grades, game, state]() {
            const QString lang =
                state ? state->profileLanguage().value_or(QStringLiteral("en")) : QString("en");
            return sync(grades, game.id, lang);
        };
    }
    // Plays the tapped stage and then any stage chosen from within it. If stage 1 of a level is
    // tapped and stage 2 is picked in its frame, the first launch returns with stage 2 pending and
    // the loop runs again. If the player just leaves, nothing is pending and the map is back.
    in.onPlay = [self, state, game, grades, pending,
                 currentPlayer](ArcadeStage stage) -> QCoro::Task<void> {
        *pending = stage;
        while (*pending && currentPlayer()) {
            const ArcadeStage next = **pending;
            // Cleared before the launch, or the same stage would start again each time it was
            // closed.
            pending->reset();
            const QString lang = state->profileLanguage().value_or(QStringLiteral("en"));
            // Read anew on each pass, because the stage just played may have unlocked the next one
            // and the language may have changed. A stage that still cannot be played ends the
            // loop.
            auto tracking = grades.progress(game.id, lang);
            const ArcadeLaunchProgressStore track = co_await std::move(tracking);
            auto loading = track.load(game.id);
            const ArcadeLaunchProgress progress = co_await std::move(loading);
            if (!currentPlayer() || !progress.canPlay(next))
                co_return;
            ArcadeLaunchRequest r;
            r.game = game;
            r.level = progress.band(next, track.challengeTier());
            r.stage = next;
            r.practiceGrade = track.contentGrade();
            r.challengeTier = track.challengeTier();
            r.onStageChosen = [pending](ArcadeStage chosen) { *pending = chosen; };
            auto running = self->launch(std::move(r));
            co_await std::move(running);
        }
    };
    // Only protect is set. The levels page has no run of its own, and its guard uses the revision
    // read at the start.
    ArcadeLaunchHand hand;
    hand.protect = [self, revision](QWidget* levels) -> QWidget* {
        return self ? self->guard(revision, levels) : levels;
    };
    ArcadeLaunchPage page = pageFor(hand);
    page.levels = std::move(in);
    QVariantMap options;
    ui::putScreenArgument(options, kArcadeLaunchPage, std::move(page));
    const app::RouteHandle route = nav->pushScreen(QStringLiteral("ArcadeStageLevels"), options);
    auto closed = route.result();
    co_await std::move(closed);
}

// Like launch(), this finishes when the page closes and then tells whether it had opened. It does
// not look at launching_, and does not set it, so the pack's activities can be launched.
QCoro::Task<bool> ArcadeLauncherHost::openPack(SkillPackDefinition pack,
                                               std::function<void()> onOpened) {
    const QPointer<ArcadeLauncherHost> self(this);
    if (!state_)
        co_return false;
    const QPointer<ArcadeHubState> state = state_;
    if (state_->inputs().isLearningActive) {
        auto asking = ArcadeHubState::learningActive(state_, pack.id);
        const bool active = co_await std::move(asking);
        if (!self || !active)
            co_return false;
    }
    // Checked after the question above, since the player may have gone while it was being
    // answered.
    if (!hub_ || !state_ || !state_->store() || state_->scopeLost())
        co_return false;
    const ArcadeContentAccess access = state_->access();
    // One unavailable activity refuses the whole pack: with three open and one locked, no page is
    // shown. Ids the repository does not know are passed over.
    for (const QString& id : pack.activities)
        if (const ArcadeGameDefinition* g = ArcadeGameRepository::byId(id))
            if (access.game(*g) != ArcadeContentAvailability::available)
                co_return false;
    app::Navigator* nav = app::Navigator::of(hub_);
    if (!nav)
        co_return false;
    const int revision = state_->identity().value();
    const ArcadePlatformStore store = *state_->store();
    SkillPackLaunch launch;
    launch.pack = pack;
    launch.language = state_->profileLanguage().value_or(QStringLiteral("en"));
    // Holds its own copy of the store, so the pack page keeps reading the journal it was opened
    // with.
    launch.load = [store] { return store.load(); };
    const QString packId = pack.id;
    launch.onPlay = [self, state, packId](QString gameId, QString runKey,
                                          int index) -> QCoro::Task<void> {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(gameId);
        if (!self || !state || !game || !state->snapshot())
            co_return;
        ArcadeLaunchRequest r;
        r.game = *game;
        // The level is worked out when the activity starts, from the state's current profile and
        // development, so it can differ between two activities of the same pack.
        r.level = DevelopmentalSelector::step(DevelopmentalCatalogue::byId(gameId),
                                              state->snapshot()->profile, state->development());
        r.packId = packId;
        r.packSessionId = runKey;
        r.packActivityIndex = index;
        auto running = self->launch(std::move(r));
        co_await std::move(running);
    };
    launch.onCheck = [self, state](QString checkId) -> QCoro::Task<void> {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(checkId);
        if (!self || !state || !game || !state->snapshot())
            co_return;
        // No pack fields are set, so the check runs as a launch of its own and the learning
        // question uses its own id.
        ArcadeLaunchRequest r;
        r.game = *game;
        r.level = DevelopmentalSelector::step(DevelopmentalCatalogue::byId(checkId),
                                              state->snapshot()->profile, state->development());
        auto running = self->launch(std::move(r));
        co_await std::move(running);
    };
    if (onOpened)
        onOpened();
    auto* page = guard(revision, new SkillPackScreen(std::move(launch)));
    const app::RouteHandle route =
        nav->push([page]() -> QWidget* { return page; }, QStringLiteral("SkillPackScreen"));
    const bool opened = route.pushed();
    auto closed = route.result();
    co_await std::move(closed);
    // Activities may have changed the saved progress, so the hub is loaded again, unless the host,
    // the hub or its player has gone by now.
    if (self && state && self->hub_ && !state->scopeLost())
        state->load().start({}, QStringLiteral("arcade.hub.load"));
    co_return opened;
}

} // namespace tessaly::arcade
