/*
 * Runs one mission from start to saved result: it issues a round, shows trials, times and records
 * answers, confirms rewards and stores the session. Each trial goes through showTrial, arm,
 * choose, commit and advance until the engine is complete, and then finish and save follow. The
 * slow steps are coroutines guarded by flags such as issuing_, committing_, finishing_ and
 * saving_, so a repeated call does nothing. A failed step leaves a message and enough state for
 * the same call to be made again. The clock holds one timer, shared by previews, answer windows
 * and advances.
 */
#include "app/features/gamification/arcade/missions/mission_flow.h"

#include "app/core/app_performance.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"

#include <QUuid>
#include <algorithm>

namespace tessaly::arcade {

namespace {

// Called while the constructor initialises its members, so the error comes before trialClock_
// dereferences the clock. It reads runtime_, which must therefore be declared ahead of
// missionClock_.
const MissionClock& clockOf(const MissionRuntime& runtime) {
    if (!runtime.clock || !runtime.random)
        throw ArcadeArgumentError(QStringLiteral("A mission needs its clock and random source."));
    return *runtime.clock;
}

// A version-4 UUID from the mission's random source.
QString randomUuid(QRandomGenerator& random) {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    // The high half of byte 6 becomes 4, the version, so 0xAB turns into 0x4B. The next line sets
    // the top two bits of byte 8 to 10, the variant.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// The windows of a stage launch of the colour and scan games, by level.
constexpr int kStageWindowsMs[5] = {30000, 24000, 18000, 12000, 8000};

} // namespace

MissionFlow::MissionFlow(MissionInputs inputs, MissionRuntime runtime, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), runtime_(std::move(runtime)),
      missionClock_(clockOf(runtime_)), trialClock_(*runtime_.clock) {
    newSession();
    makeEngine();
}

// The pending callback captures this, so it must not outlive the flow.
MissionFlow::~MissionFlow() {
    runtime_.clock->cancel();
}

// The id is the request id for issuing, the seed of generated cognitive trials and the id of the
// stored session, so a new one means a new mission.
void MissionFlow::newSession() {
    sessionId_ = randomUuid(*runtime_.random);
}

// Issued trials win over everything else, since answers are recorded against their ids. Next come
// the trials handed in, and only a cognitive step makes new ones. It runs again after issuing
// because the engine made in the constructor did not have the issued trials.
void MissionFlow::makeEngine() {
    std::optional<QList<ArcadeMissionTrial>> trials;
    if (inputs_.rewards && inputs_.rewards->issued())
        trials = inputs_.rewards->issuedTrials();
    else if (!inputs_.cognitiveStep)
        trials = inputs_.trials;
    else
        trials = CognitiveChallenge::generate(inputs_.gameId, inputs_.language, inputs_.stage,
                                              CognitiveChallenge::seedOf(sessionId_),
                                              *inputs_.cognitiveStep);
    engine_ = std::make_unique<ArcadeMissionEngine>(inputs_.gameId, inputs_.level, inputs_.language,
                                                    *runtime_.random, trials);
}

// The trial's own window comes first, and then the stage table for two of the games: level 3 gives
// 18000 ms, and a level outside 1 to 5 takes the nearest end. No value means the trial is untimed.
std::optional<int> MissionFlow::choiceWindowMs() const {
    const ArcadeMissionTrial& trial = engine_->current();
    if (trial.responseWindowMs)
        return trial.responseWindowMs;
    if (inputs_.stageLaunch && (inputs_.gameId == QLatin1String("colour_clash") ||
                                inputs_.gameId == QLatin1String("space_scan")))
        return kStageWindowsMs[std::clamp(inputs_.level, 1, 5) - 1];
    return std::nullopt;
}

std::optional<int> MissionFlow::answerWindowMs() const {
    if (inputs_.gameId == QLatin1String("space_radar"))
        return engine_->focusWindow();
    return choiceWindowMs();
}

void MissionFlow::start() {
    if (closed_ || issuing_ || started_ || result_)
        return;
    startRound().start({}, QStringLiteral("mission.start"));
}

async::OwnedTask MissionFlow::startRound() {
    issuing_ = true;
    message_.reset();
    emitChanged();
    try {
        if (const std::shared_ptr<MissionRewards> rewards = inputs_.rewards) {
            MissionSelection selection;
            selection.game = inputs_.gameId;
            selection.language = inputs_.language;
            selection.band = inputs_.level;
            selection.contentVersion = inputs_.cognitiveStep ? QStringLiteral("arcade-cognitive-v2")
                                                             : QStringLiteral("arcade-missions-v1");
            // The session id does not change after a failed start, so trying again asks with the
            // same request id.
            const QString requestId = sessionId_;
            auto issue =
                AppPerformance::measure(QStringLiteral("game.issue"),
                                        [rewards, requestId, selection]() -> QCoro::Task<void> {
                                            auto prepared = rewards->prepare(requestId, selection);
                                            co_await std::move(prepared);
                                            rewards->recoverInBackground();
                                        });
            co_await std::move(issue);
        }
        // The flow may have been closed during the wait, so closed_ is tested before any state is
        // touched. The other coroutines here do the same after their waits.
        if (closed_)
            co_return;
        makeEngine();
    } catch (...) {
        debugLog(QStringLiteral("[arcade] mission round not started: ") +
                 userErrorText(std::current_exception()));
        issuing_ = false;
        message_ = kStartFailed;
        emitChanged();
        co_return;
    }
    issuing_ = false;
    if (runtime_.cue)
        runtime_.cue(QStringLiteral("press"));
    startedAt_ = runtime_.clock->wallNow();
    // The app may have gone inactive while the round was being issued, when setAppActive does not
    // pause because started_ is still false. The mission then starts paused, with both stopwatches
    // at zero until resume.
    paused_ = appInactive_;
    missionClock_.reset();
    if (!paused_)
        missionClock_.start();
    started_ = true;
    showTrial();
    emitChanged();
}

void MissionFlow::showTrial() {
    trialClock_.reset();
    if (!paused_)
        trialClock_.start();
    feedback_.reset();
    previewing_ = !engine_->current().sequence.isEmpty();
    arm();
}

// Sets the timer to what is left and not to the full length, so it also serves resume: a 20000 ms
// window with 7500 ms used is armed for 12500. An answer waiting to be stored gets no timer.
void MissionFlow::arm() {
    runtime_.clock->cancel();
    if (closed_ || paused_ || pendingMs_)
        return;
    const ArcadeMissionTrial& trial = engine_->current();
    if (previewing_) {
        // Without a length of its own, a preview of three symbols lasts 1800 + 400 * 3 = 3000 ms.
        const qint64 length = trial.previewMs.value_or(1800 + 400 * int(trial.sequence.size()));
        runtime_.clock->schedule(std::max<qint64>(0, length - trialClock_.elapsedMs()), [this] {
            if (paused_)
                return;
            // The stopwatch starts again from zero, so time spent watching the preview does not
            // count as answer time.
            trialClock_.reset();
            trialClock_.start();
            previewing_ = false;
            arm();
            emitChanged();
        });
        return;
    }
    const std::optional<int> window = answerWindowMs();
    if (!window)
        return;
    // Running out of time is an answer with no choice and goes through the same path as a tap.
    runtime_.clock->schedule(std::max<qint64>(0, *window - trialClock_.elapsedMs()),
                             [this] { choose(std::nullopt); });
}

void MissionFlow::choose(const std::optional<QString>& choice) {
    if (closed_ || !started_ || paused_ || pendingMs_ || committing_ || feedback_ || previewing_ ||
        result_)
        return;
    runtime_.clock->cancel();
    trialClock_.stop();
    pendingChoice_ = choice;
    // A value here marks an answer as waiting to be stored. It blocks further choices and keeps
    // the answer time fixed, however long storing takes.
    pendingMs_ = trialClock_.elapsedMs();
    commit();
}

// Also the way to retry: after a failed record the choice and time are still pending, so calling
// this again sends the same answer.
void MissionFlow::commit() {
    if (closed_ || committing_ || paused_ || !pendingMs_)
        return;
    commitAnswer().start({}, QStringLiteral("mission.answer"));
}

async::OwnedTask MissionFlow::commitAnswer() {
    committing_ = true;
    message_.reset();
    emitChanged();
    if (inputs_.rewards && inputs_.rewards->issued()) {
        // The count of answers given is also the index of the current trial, because the engine is
        // not told of this answer until it has been recorded.
        const int index = engine_->answered();
        const QStringList ids = inputs_.rewards->issuedTrialIds();
        const QString trialId = index < ids.size() ? ids[index] : QString();
        try {
            auto recorded = inputs_.rewards->record(index, trialId, pendingChoice_);
            co_await std::move(recorded);
        } catch (...) {
            if (closed_)
                co_return;
            committing_ = false;
            message_ = tr(QStringLiteral("Your answer is waiting to be saved. Retry the same "
                                         "answer to continue."),
                          QStringLiteral("Jou antwoord wag om gestoor te word. Probeer dieselfde "
                                         "antwoord weer stoor om voort te gaan."));
            emitChanged();
            co_return;
        }
    }
    if (closed_)
        co_return;
    committing_ = false;
    // Copied before answer() moves the engine on; resume and the check below still need this
    // trial's explanation.
    answeredTrial_ = engine_->current();
    const ArcadeMissionResponse response = engine_->answer(pendingChoice_, *pendingMs_);
    if (runtime_.cue) {
        const bool collecting = inputs_.gameId == QLatin1String("cargo_recall") ||
                                inputs_.gameId == QLatin1String("mission_supplies");
        runtime_.cue(!response.correct ? QStringLiteral("error")
                     : collecting      ? QStringLiteral("collection")
                                       : QStringLiteral("success"));
    }
    feedback_ = response;
    pendingChoice_.reset();
    pendingMs_.reset();
    // A wrong answer, or a trial with an explanation, stays on screen until advance is called.
    if (response.correct && !answeredTrial_.explanation)
        scheduleAdvance();
    emitChanged();
}

void MissionFlow::scheduleAdvance() {
    const bool reduced = runtime_.reduceMotion && runtime_.reduceMotion();
    runtime_.clock->schedule(reduced ? kReducedAdvanceMs : kAdvanceMs, [this] {
        if (!paused_)
            advance();
    });
}

void MissionFlow::advance() {
    if (closed_ || paused_ || committing_ || !feedback_ || result_)
        return;
    runtime_.clock->cancel();
    if (!engine_->complete()) {
        showTrial();
        emitChanged();
        return;
    }
    finish();
}

void MissionFlow::finish() {
    if (finishing_ || result_)
        return;
    finishMission().start({}, QStringLiteral("mission.finish"));
}

async::OwnedTask MissionFlow::finishMission() {
    missionClock_.stop();
    // Set before the rewards are confirmed, because a result already blocks choose, pause and
    // advance. The session copied from it below replaces it only once confirmation succeeds.
    result_ = engine_->session(runtime_.clock->wallNow(), QStringLiteral("windows"),
                               missionClock_.elapsedMs(), inputs_.studentSlug, sessionId_,
                               inputs_.skills, startedAt_);
    finishing_ = true;
    emitChanged();
    ArcadeGameSession session = *result_;
    try {
        if (const std::shared_ptr<MissionRewards> rewards = inputs_.rewards) {
            auto confirm = AppPerformance::measure(QStringLiteral("game.confirmRewards"),
                                                   [rewards]() -> QCoro::Task<void> {
                                                       auto finished = rewards->finish();
                                                       co_await std::move(finished);
                                                   });
            co_await std::move(confirm);
            if (rewards->issued()) {
                const std::optional<MissionRewardResult> reward = rewards->result();
                session.contentVersion = inputs_.cognitiveStep
                                             ? QStringLiteral("arcade-cognitive-v2")
                                             : QStringLiteral("arcade-missions-v1");
                // A round without a confirmed reward is stored with zero XP and marked as pending.
                session.xpEarned = reward ? reward->xp : 0;
                session.razurEarnedUnits = reward ? reward->razurUnits : 0;
                if (reward)
                    session.extraMetrics.insert(QStringLiteral("rewardConfirmed"), qint64(1));
                else // settles once connected
                    session.extraMetrics.insert(QStringLiteral("rewardPending"), qint64(1));
                session = session.validated();
            } else if (rewards->notice() == gamification::WordRewardCoordinator::kOfflineStage) {
                // No round could be issued without the network: practice, nothing waiting.
                session.extraMetrics.insert(QStringLiteral("rewardOffline"), qint64(1));
                session = session.validated();
            }
        }
    } catch (...) {
        if (closed_)
            co_return;
        const QString text = userErrorText(std::current_exception());
        // Clearing the result while feedback_ stays set lets advance reach finish again for
        // another try.
        result_.reset();
        finishing_ = false;
        // Only a changed account asks for the mission to be opened again; anything else says
        // what went wrong.
        message_ = text == QLatin1String("Your account changed.") ? kAccountChanged : text;
        emitChanged();
        co_return;
    }
    if (closed_)
        co_return;
    result_ = session;
    finishing_ = false;
    // Whole numbers avoid rounding at the 70 percent mark: 6 of 8 gives 60 against 56 and passes,
    // while 5 of 8 gives 50 and does not.
    if (runtime_.cue)
        runtime_.cue(session.correct * 10 >= session.attempts * 7 ? QStringLiteral("complete")
                                                                  : QStringLiteral("error"));
    emitChanged();
    // Must follow the clearing of finishing_, since save refuses to run while it is set.
    save();
}

void MissionFlow::save() {
    if (closed_ || saving_ || saved_ || !result_ || finishing_)
        return;
    saveResult().start({}, QStringLiteral("mission.save"));
}

async::OwnedTask MissionFlow::saveResult() {
    saving_ = true;
    message_.reset();
    emitChanged();
    try {
        // Thrown inside the try, so a missing handler ends in the same message as a failed save.
        if (!inputs_.onFinished)
            throw ArcadeStateError(QStringLiteral("Nothing stores this mission."));
        const ArcadeGameSession finished = *result_;
        auto store = inputs_.onFinished(finished);
        const qint64 xp = co_await std::move(store);
        if (closed_)
            co_return;
        result_ = result_->withPracticeXp(std::clamp<qint64>(xp, 0, 1073741824));
        saved_ = true;
    } catch (...) {
        if (closed_)
            co_return;
        message_ = tr(QStringLiteral("Could not save your result. Try again."),
                      QStringLiteral("Jou uitslag kon nie gestoor word nie. Probeer weer."));
    }
    saving_ = false;
    emitChanged();
}

// Allowed only once the result is saved, so no finished mission is dropped. The new session id
// must come before makeEngine, which may seed the trials from it. The flow then waits for start.
void MissionFlow::playAgain() {
    if (closed_ || inputs_.checkMode || !saved_ || saving_)
        return;
    runtime_.clock->cancel();
    newSession();
    makeEngine();
    missionClock_.reset();
    trialClock_.reset();
    started_ = saved_ = paused_ = previewing_ = false;
    result_.reset();
    feedback_.reset();
    message_.reset();
    pendingChoice_.reset();
    pendingMs_.reset();
    emitChanged();
}

void MissionFlow::pause() {
    if (closed_ || !started_ || result_ || paused_)
        return;
    runtime_.clock->cancel();
    missionClock_.stop();
    trialClock_.stop();
    paused_ = true;
    if (runtime_.setAudioActive)
        runtime_.setAudioActive(false);
    emitChanged();
}

// paused_ is cleared first because arm returns early while it is set. With feedback showing, the
// full advance delay runs again; with an answer still to be stored, no timer starts.
void MissionFlow::resume() {
    if (closed_ || !paused_ || appInactive_ || dialogOpen_ || result_)
        return;
    paused_ = false;
    if (runtime_.setAudioActive)
        runtime_.setAudioActive(true);
    missionClock_.start();
    if (feedback_) {
        if (feedback_->correct && !answeredTrial_.explanation)
            scheduleAdvance();
    } else if (!pendingMs_) {
        trialClock_.start();
        arm();
    }
    emitChanged();
}

// Going inactive pauses a running mission, but coming back does not resume it: paused_ stays set,
// and the sound stays off until resume is called.
void MissionFlow::setAppActive(bool active) {
    if (closed_)
        return;
    appInactive_ = !active;
    if (runtime_.setAudioActive)
        runtime_.setAudioActive(active && !paused_);
    if (!active && started_ && !result_)
        pause();
    emitChanged();
}

void MissionFlow::setDialogOpen(bool open) {
    dialogOpen_ = open;
    emitChanged();
}

// Final, since closed_ is never cleared. A coroutine still waiting sees it when it continues and
// leaves.
void MissionFlow::close() {
    closed_ = true;
    runtime_.clock->cancel();
    missionClock_.stop();
    trialClock_.stop();
}

} // namespace tessaly::arcade
