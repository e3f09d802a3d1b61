/*
 * Takes an arcade round from launch to the player's journal. prepare settles the band, the content
 * and whether the round is practice only; the capture methods turn a game's own result into an
 * ArcadeGameSession; save adds pack and stage facts, stores the session and reports the completed
 * stage. The coroutines hold the run by shared_ptr and call checkCurrent again after waits, so
 * that a changed player scope stops them with ArcadePlatformScopeChanged. A staged round needs
 * prepare before save, because save compares the session with the level found there, and reward
 * must be called before save for its figures to be stored.
 */
#include "app/features/gamification/arcade/platform/services/arcade_launcher.h"

#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/factory/factory_catalogue.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/arcade/missions/mission_rewards.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "app/features/memory/memory_timed_challenge.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

namespace tessaly::arcade {

const QString ArcadeLaunchRun::kWrongStage =
    QStringLiteral("This saved round belongs to another stage selection.");
const QString ArcadeLaunchRun::kLocked = QStringLiteral("This stage is locked.");

namespace {

bool launcherMissionGame(const QString& id) {
    return id == u"word_rocket" || id == u"story_detective" || id == u"space_radar" ||
           id == u"meteor_maths" || id == u"mission_supplies" || id == u"alien_riddles" ||
           id == u"colour_clash" || id == u"cargo_recall" || id == u"space_scan";
}

// The start is not measured but counted back from now: a round of 10000 ms that ends at 12:00:10
// starts at 12:00:00. A negative duration becomes 0, which makes start and end equal. The captures
// below mark such sessions with the estimatedStart metric.
ArcadeGameSession launcherSessionBase(const QString& sessionId, const QString& playerId,
                                      const QString& gameId, qint64 durationMs, ArcadeTime now) {
    ArcadeGameSession s;
    s.sessionId = sessionId;
    s.playerId = playerId;
    s.gameId = gameId;
    s.durationMs = std::max<qint64>(0, durationMs);
    s.completedAt = now;
    s.startedAt = now.plusMicros(-s.durationMs * 1000);
    return s;
}

// A free coroutine with parameters by value, so its frame owns the watcher and the session. Were
// the callback lambda itself the coroutine, its captured watcher could be gone once the lambda is
// destroyed while the task is suspended.
QCoro::Task<void> launcherTellSession(ArcadeRewardSessionIssued watcher,
                                      std::shared_ptr<const gamification::IssuedRewardSession> s) {
    auto telling = watcher(std::move(s));
    co_await std::move(telling);
}

} // namespace

gamification::WordRewardCoordinator::SessionIssued
arcadeWordSessionIssued(ArcadeRewardSessionIssued watcher) {
    // No watcher gives an empty callback, not a wrapper with nothing to call inside.
    if (!watcher)
        return {};
    return [watcher](gamification::WordRewardSession s) {
        // The word session is handed on as a shared pointer to its IssuedRewardSession base, so
        // one kind of watcher serves both word and mission rewards.
        return launcherTellSession(
            watcher, std::make_shared<const gamification::WordRewardSession>(std::move(s)));
    };
}

gamification::ArcadeRewardService::SessionIssued
arcadeMissionSessionIssued(ArcadeRewardSessionIssued watcher) {
    if (!watcher)
        return {};
    return [watcher](gamification::ArcadeRewardSession s) {
        return launcherTellSession(
            watcher, std::make_shared<const gamification::ArcadeRewardSession>(std::move(s)));
    };
}

bool isArcadeMissionGame(const QString& gameId) {
    return launcherMissionGame(gameId);
}

// These four are a subset of the mission games. prepare loads no stage content for them, and
// cognitiveStep gives a step for no other game, so adding an id here changes both.
bool isArcadeGeneratedTrialGame(const QString& gameId) {
    return gameId == u"cargo_recall" || gameId == u"space_scan" || gameId == u"space_radar" ||
           gameId == u"colour_clash";
}

// The first match wins, so the order counts. A staged memory_match has to be caught before the
// existingGame test, which could otherwise send it to the levels screen. What reaches the last
// line is a check that is no battery.
ArcadeLaunchScreen arcadeLaunchScreen(const ArcadeGameDefinition& game, bool staged) {
    if (game.id == u"hangman")
        return ArcadeLaunchScreen::wordGame;
    if (game.id == u"spelling_bee")
        return ArcadeLaunchScreen::spellingBee;
    if (game.id == u"memory_match" && staged)
        return ArcadeLaunchScreen::memoryStage;
    if (game.existingGame)
        return ArcadeLaunchScreen::memoryLevels;
    if (game.launcherKind == ArcadeLauncherKind::assessmentBattery)
        return ArcadeLaunchScreen::checkBattery;
    if (!game.check)
        return ArcadeLaunchScreen::mission;
    return ArcadeLaunchScreen::readingCheck;
}

QString arcadeStageCheckpointKey(const QString& journalScope, const QString& gameId,
                                 const ArcadeStage& stage, const QString& language, int tier,
                                 std::optional<int> grade, std::optional<QString> digest) {
    // Hashing turns a scope of whatever length and characters into 64 hex digits that fit in a
    // key.
    const QString scope = QString::fromLatin1(
        QCryptographicHash::hash(journalScope.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Each part that changes the round is in the key, so progress saved for one selection is not
    // picked up by another. Level 2, stage 3 of word_rocket in en, tier 1, grade 4 without a
    // digest ends in "_word_rocket_2_3_en_tier1_4_bundled". Issued content puts its digest last,
    // so new content also means a new key.
    QString key = QStringLiteral("arcade_stage_v2_") + scope + u'_' + gameId + u'_' +
                  QString::number(stage.level) + u'_' + QString::number(stage.stage) + u'_' +
                  language + QStringLiteral("_tier") + QString::number(tier) + u'_';
    if (grade)
        key += QString::number(*grade) + u'_';
    return key + (digest ? *digest : QStringLiteral("bundled"));
}

QString arcadeStageSourceLine(const QString& language, std::optional<int> grade,
                              std::optional<int> contentGrade, bool issued, bool unreachable) {
    const bool af = language == u"af";
    // The network message applies only if a grade was asked for and the content at hand is not of
    // that grade. Having no content grade at all counts as different.
    if (unreachable && grade && contentGrade != grade) {
        const QString n = QString::number(*grade);
        return af ? QStringLiteral("Algemene oefening \u00B7 Geen netwerk om Graad ") + n +
                        QStringLiteral("-aktiwiteite te laai nie")
                  : QStringLiteral("General practice \u00B7 No network to load Grade ") + n +
                        QStringLiteral(" activities");
    }
    if (!grade) {
        if (issued)
            return af ? QStringLiteral("Gepubliseerde aktiwiteite")
                      : QStringLiteral("Published activities");
        return af ? QStringLiteral("Ingeslote aktiwiteite") : QStringLiteral("Included activities");
    }
    const QString n = QString::number(*grade);
    // The grade is known to be set here, so equality also means that the content has a grade.
    if (contentGrade == grade)
        return af ? QStringLiteral("Graad ") + n + QStringLiteral(" aktiwiteite")
                  : QStringLiteral("Grade ") + n + QStringLiteral(" activities");
    return af ? QStringLiteral("Algemene oefening \u00B7 Graad ") + n +
                    QStringLiteral(" is nog nie gepubliseer nie")
              : QStringLiteral("General practice \u00B7 Grade ") + n +
                    QStringLiteral(" is not published yet");
}

// A graded round can earn only when the player's earning grade and the content's grade both equal
// the grade asked for. Grade 4 with earning grade 4 and content of grade 3 gives true, and a
// missing value on either side does too. Without a grade, the flag passes through unchanged.
bool arcadeGradedPracticeOnly(bool practiceOnly, std::optional<int> grade,
                              std::optional<int> earningGrade, std::optional<int> contentGrade) {
    if (practiceOnly || !grade)
        return practiceOnly;
    return !(earningGrade == grade && contentGrade == grade);
}

QString arcadeRouteLanguage(const QString& language) {
    return language == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English");
}

QString arcadeHangmanPath(const QString& language) {
    return language == u"af" ? QStringLiteral("assets/HANGL/LIST.TXT")
                             : QStringLiteral("assets/HANGL/LISTE.TXT");
}

ArcadeGameSession captureArcadeWord(const ArcadeGameResult& result, int launchLevel,
                                    const QString& launchLanguage, const QString& playerId,
                                    ArcadeTime now) {
    ArcadeGameSession s = launcherSessionBase(result.sessionId, playerId, QStringLiteral("hangman"),
                                              result.durationMs, now);
    // The band of the words actually played goes before the launch level. For a staged round, save
    // refuses a session whose difficulty differs from the level prepare settled.
    s.difficulty = result.contentBand.value_or(launchLevel);
    // A ten-word stage is counted in words, a single word in guesses. With 7 of the ten solved
    // this gives 7 correct, 3 incorrect and 10 attempts, and the clamp keeps the three consistent.
    if (result.stageWordCount == 10) {
        const int solved = std::clamp(result.wordsSolved, 0, 10);
        s.correct = solved;
        s.incorrect = 10 - solved;
        s.attempts = 10;
    } else {
        s.correct = result.correctGuesses;
        s.incorrect = result.wrongGuesses;
        s.attempts = result.guessCount.value_or(result.wrongGuesses);
    }
    s.score = result.won ? 1 : 0;
    s.xpEarned = std::max<qint64>(0, result.rewardXp.value_or(0));
    s.razurEarnedUnits = std::max<qint64>(0, result.rudovIzuzoveDaded.value_or(0));
    s.extraMetrics.insert(QStringLiteral("wrongGuesses"), qint64(result.wrongGuesses));
    s.extraMetrics.insert(QStringLiteral("wordLength"), qint64(result.wordLength));
    s.extraMetrics.insert(QStringLiteral("estimatedStart"), qint64(1));
    // Both figures must be present for the reward to count as confirmed. A present 0 is enough,
    // whereas a missing figure is stored as 0 above but leaves the mark off.
    if (result.rewardXp && result.rudovIzuzoveDaded)
        s.extraMetrics.insert(QStringLiteral("rewardConfirmed"), qint64(1));
    s.language = result.language.isEmpty() ? launchLanguage : result.language;
    s.contentVersion = result.contentVersion.isEmpty()
                           ? QStringLiteral("quandra-") + launchLanguage + QStringLiteral("-v1")
                           : result.contentVersion;
    return s.validated();
}

ArcadeGameSession captureArcadeBee(const ArcadeBeeRoundFacts& round, const QString& playerId,
                                   ArcadeTime now) {
    ArcadeGameSession s = launcherSessionBase(round.sessionId, playerId,
                                              QStringLiteral("spelling_bee"), round.elapsedMs, now);
    s.difficulty = std::clamp(round.level, 1, 13);
    s.correct = round.correct;
    s.incorrect = std::max(0, round.words - round.correct);
    s.attempts = round.words;
    // A round without words would divide by zero. It gets no accuracy at all, though its spelling
    // skill is still stored as 0.
    const double accuracy = round.words > 0 ? double(round.correct) / double(round.words) : 0.0;
    if (round.words > 0)
        s.accuracy = accuracy;
    s.skillResults.insert(QStringLiteral("spelling"), accuracy);
    s.extraMetrics.insert(QStringLiteral("estimatedStart"), qint64(1));
    if (round.expert)
        s.extraMetrics.insert(QStringLiteral("expert"), qint64(1));
    // The round names its language by locale while the session uses the short code. For a staged
    // round, save compares that code with the run's language, so "af-ZA" has to become "af".
    s.language = round.language == u"af-ZA" ? QStringLiteral("af") : QStringLiteral("en");
    s.contentVersion = QStringLiteral("bee-v1:") + round.selectionKey;
    return s.validated();
}

// Each move counts as an attempt and each pair found as a correct one: 8 pairs in 12 moves give 8
// correct, 4 incorrect and 12 attempts.
ArcadeGameSession captureArcadeMemory(const memory::MemoryResult& result, const QString& sessionId,
                                      const QString& launchLanguage, memory::MemoryCardMode mode,
                                      const QString& playerId, ArcadeTime now) {
    // The cast comes before the multiplication so that the milliseconds are worked out in 64 bits.
    // The game reports whole seconds here; a finer elapsed time, if there is one, is kept as a
    // metric below.
    ArcadeGameSession s = launcherSessionBase(sessionId, playerId, QStringLiteral("memory_match"),
                                              qint64(result.seconds) * 1000, now);
    s.difficulty = result.level;
    s.level = result.level;
    s.correct = result.pairs;
    s.incorrect = std::max(0, result.moves - result.pairs);
    s.attempts = result.moves;
    s.accuracy = result.accuracy;
    s.skillResults.insert(QStringLiteral("visual_memory"), result.accuracy);
    s.extraMetrics.insert(QStringLiteral("estimatedStart"), qint64(1));
    const bool timed = result.timedStep.has_value();
    if (timed)
        s.extraMetrics.insert(QStringLiteral("memoryTimedStep"), qint64(*result.timedStep));
    if (result.challengeVersion == u"memory-timed-v3")
        s.extraMetrics.insert(QStringLiteral("memoryTimedPhase"), qint64(result.phase));
    if (result.elapsedMs)
        s.extraMetrics.insert(QStringLiteral("memoryTimedElapsedMs"), *result.elapsedMs);
    s.language = launchLanguage;
    // Only a timed round that names its challenge version uses that version. Others are identified
    // by the card mode they were played with.
    s.contentVersion = timed && !result.challengeVersion.isEmpty()
                           ? result.challengeVersion
                           : QStringLiteral("memory-match-v1:") + memory::memoryCardModeName(mode);
    return s.validated();
}

// Fills only blanks, so a session that already names its app version or device keeps them, and
// stamping it twice changes nothing more.
ArcadeGameSession stampArcadeSession(const ArcadeGameSession& session, const QString& appVersion) {
    ArcadeGameSession s = session;
    if (s.appVersion.isEmpty())
        s.appVersion = appVersion.isEmpty() ? QStringLiteral("unknown") : appVersion;
    if (s.deviceType.isEmpty())
        s.deviceType = QStringLiteral("windows");
    return s.validated();
}

// ---- ArcadeLaunchRun

ArcadeLaunchRun::ArcadeLaunchRun(ArcadeLaunchRequest request, ArcadePlatformStore journal,
                                 ArcadeLaunchHub hub, std::optional<int> schoolGrade,
                                 bool practiceOnly)
    : request_(std::move(request)), journal_(std::move(journal)), hub_(std::move(hub)),
      grades_(journal_, schoolGrade), level_(request_.level), practiceOnly_(practiceOnly) {
    // Assigned practice decides the language over the player's profile, and English is the last
    // resort when the hub gives no snapshot. save later holds a staged session to this choice.
    if (request_.assignedPractice)
        language_ = request_.assignedPractice->language();
    else if (const std::optional<ArcadePlatformSnapshot> s =
                 hub_.snapshot ? hub_.snapshot() : std::nullopt)
        language_ = s->profile.language;
    else
        language_ = QStringLiteral("en");
    // The clock is a replaceable member; the captures take their completion time from it.
    now = [] { return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc()); };
}

void ArcadeLaunchRun::checkCurrent() const {
    // A hub without a current callback counts as no longer current, so a run that is not fully
    // wired stops here too.
    if (!hub_.current || !hub_.current())
        throw ArcadePlatformScopeChanged();
}

// There are three ways to the level: a stage reads it from the player's progress, assigned
// practice brings its own, and a free round takes it from the player's profile and development.
// Only then is content loaded and the earning question settled.
QCoro::Task<void> ArcadeLaunchRun::prepare(std::shared_ptr<ArcadeLaunchRun> self) {
    // The reference stays valid across the waits because self, held in the coroutine's frame,
    // keeps the run alive.
    const ArcadeLaunchRequest& r = self->request_;
    if (r.stage) {
        const ArcadeLaunchProgressStore store(self->journal_, r.practiceGrade, r.challengeTier,
                                              self->language_);
        auto loading = store.load(r.game.id);
        const ArcadeLaunchProgress progress = co_await std::move(loading);
        // The lock is tested against stored progress, so a stage that has not been reached is
        // refused before content is loaded for it.
        if (!progress.canPlay(*r.stage))
            throw ArcadeStateError(kLocked);
        self->level_ = progress.band(*r.stage, r.challengeTier);
    } else if (r.assignedPractice) {
        self->level_ = r.assignedPractice->level();
    } else {
        const std::optional<ArcadePlatformSnapshot> snapshot = self->hub_.snapshot();
        if (!snapshot)
            throw ArcadePlatformScopeChanged();
        self->level_ =
            DevelopmentalSelector::step(DevelopmentalCatalogue::byId(r.game.id), snapshot->profile,
                                        self->hub_.development(), r.level);
        // Free play also records the level chosen, then reads the list back so that the hub shows
        // the updated state.
        const DevelopmentalProgressStore development = self->hub_.developmentStore();
        auto choosing = development.select(r.game.id, self->language_, self->level_);
        co_await std::move(choosing);
        auto reading = development.load();
        QList<DevelopmentalProgress> list = co_await std::move(reading);
        // The player may have changed during the two waits. Without this test the former player's
        // list would be put into the hub of the next one.
        self->checkCurrent();
        self->hub_.take(std::nullopt, std::move(list));
    }
    // For these games no stage content is fetched, so content_ stays empty and the checkpoint key
    // ends in "bundled".
    const bool bundled = r.game.id == u"memory_match" || isArcadeGeneratedTrialGame(r.game.id);
    if (r.stage && !bundled && isStageGame(r.game.id) && self->hub_.loadContent) {
        ArcadeStageContentRequest ask{r.game.id, self->language_, r.stage->level, r.stage->stage,
                                      r.practiceGrade};
        try {
            auto loading = self->hub_.loadContent(ask);
            self->content_ = co_await std::move(loading);
        } catch (const ArcadeStageContentUnreachable&) {
            self->content_.reset();
            self->contentUnreachable_ = true;
        }
        if (r.practiceGrade) {
            // The next grade counts as available only if the content is fresh, is of the very
            // grade asked for and says so itself. If nothing was loaded or the source was out of
            // reach, false is noted.
            const bool available = self->content_ && self->content_->fresh() &&
                                   self->content_->contentGrade() == r.practiceGrade &&
                                   self->content_->nextGradeAvailable().value_or(false);
            auto noting =
                self->grades_.availability(r.game.id, self->language_, *r.practiceGrade, available);
            co_await std::move(noting);
        }
        self->checkCurrent();
    }
    // This step can only make the run stricter: one launched as practice only skips it and stays
    // so, and a round without a grade is left as it was launched.
    if (r.practiceGrade && !self->practiceOnly_) {
        auto earning = self->grades_.earningGrade(r.game.id);
        const std::optional<int> grade = co_await std::move(earning);
        self->practiceOnly_ = arcadeGradedPracticeOnly(
            false, r.practiceGrade, grade,
            self->content_ ? self->content_->contentGrade() : std::nullopt);
    }
    self->checkCurrent();
}

// Ask for it after prepare: until content_ is loaded the key ends in "bundled" and would name
// another checkpoint. A round without a stage has no key.
QString ArcadeLaunchRun::checkpointKey() const {
    if (!request_.stage)
        return {};
    return arcadeStageCheckpointKey(journal_.ownerScope(), request_.game.id, *request_.stage,
                                    language_, request_.challengeTier, request_.practiceGrade,
                                    content_
                                        ? std::optional<QString>(QString::fromStdString(
                                              content_->reference().value("digest", std::string())))
                                        : std::nullopt);
}

QString ArcadeLaunchRun::sourceLine() const {
    return arcadeStageSourceLine(language_, request_.practiceGrade,
                                 content_ ? content_->contentGrade() : std::nullopt,
                                 content_.has_value(), contentUnreachable_);
}

std::optional<int> ArcadeLaunchRun::cognitiveStep() const {
    // Steps exist only for staged rounds of the generated games; other rounds get none.
    if (!request_.stage || !isArcadeGeneratedTrialGame(request_.game.id))
        return std::nullopt;
    return CognitiveChallenge::stepFor(request_.challengeTier, request_.stage->level);
}

std::optional<int> ArcadeLaunchRun::timedStep() const {
    if (!request_.stage || request_.game.id != u"memory_match")
        return std::nullopt;
    return memory::MemoryTimedChallenge::forTrack(request_.challengeTier, request_.stage->level,
                                                  QStringLiteral("memory-timed-v1"))
        .step();
}

int ArcadeLaunchRun::track() const {
    // A practice grade takes the place of the tier, so grade 4 at tier 1 gives track 4.
    // cloudMissionRewards binds the stage with this number.
    return request_.practiceGrade.value_or(request_.challengeTier);
}

// Holds the figures until save. A call with 0 units still marks the reward as confirmed there,
// because save asks whether a figure was set, not whether it is above 0.
void ArcadeLaunchRun::reward(qint64 xp, qint64 razurUnits) {
    rewardXp_ = xp;
    rewardUnits_ = razurUnits;
}

// A save that is still waiting goes on and stores its round, but no longer reports a completion to
// a screen that may be gone.
void ArcadeLaunchRun::end() {
    active_ = false;
    onCompletion = nullptr;
}

// The order is: check the owner, add pack and adventure facts, match and mark the stage, read the
// old progress, store the session, record the new progress, and report last. It returns the
// practice XP that the player gained.
QCoro::Task<qint64> ArcadeLaunchRun::save(std::shared_ptr<ArcadeLaunchRun> self,
                                          ArcadeGameSession session) {
    self->checkCurrent();
    auto owner = self->journal_.checkOwner();
    co_await std::move(owner);
    // The check is repeated because the scope can change while the owner is being looked up.
    self->checkCurrent();
    const ArcadeLaunchRequest& r = self->request_;
    // Only one session of a run carries the pack. Once session A has been stored with it, a later
    // session B stays untagged, but saving A again tags it the same way.
    const bool tagging =
        r.packId && (!self->taggedSession_ || *self->taggedSession_ == session.sessionId);
    if (tagging) {
        session.packId = r.packId;
        session.packSessionId = r.packSessionId;
        session.packActivityIndex = r.packActivityIndex;
        session = session.validated();
    }
    if (r.fromAdventures) {
        session.extraMetrics.insert(QStringLiteral("vessaStarTrail"), qint64(1));
        // The set starts with the game just played, which the snapshot does not need to hold yet.
        // Repeated rounds of one game count once, so completion needs all three games named below.
        QSet<QString> games{session.gameId};
        if (const std::optional<ArcadePlatformSnapshot> snap = self->hub_.snapshot())
            for (const ArcadeGameSession& s : snap->sessions)
                if (s.metric(QStringLiteral("vessaStarTrail")) == 1.0)
                    games.insert(s.gameId);
        if (games.contains(QStringLiteral("word_rocket")) &&
            games.contains(QStringLiteral("meteor_maths")) &&
            games.contains(QStringLiteral("alien_riddles")))
            session.extraMetrics.insert(QStringLiteral("adventureCompleted"), qint64(1));
        session = session.validated();
    }
    std::optional<ArcadeLaunchProgressStore> progress;
    std::optional<ArcadeLaunchProgress> before;
    if (r.stage) {
        // Tested before anything is stored, so that a round restored from another level, game or
        // language cannot count towards this stage.
        if (session.gameId != r.game.id || session.difficulty != self->level_ ||
            session.language != self->language_)
            throw ArcadeStateError(kWrongStage);
        if (r.practiceGrade) {
            // contentGrade holds the grade asked for, and gradeMatched whether the content really
            // was of that grade: asked for 4 and issued 3 gives 4 and 0. Without issued content
            // the match is also 0.
            session.extraMetrics.insert(QStringLiteral("contentGrade"), qint64(*r.practiceGrade));
            const std::optional<int> issued =
                self->content_ ? self->content_->contentGrade() : std::nullopt;
            session.extraMetrics.insert(QStringLiteral("gradeMatched"),
                                        qint64(issued == r.practiceGrade ? 1 : 0));
        }
        // learningObservation recognises a staged round by launchVersion and refuses one that
        // lacks launchLevel or launchStage, so these metrics belong together.
        session.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(3));
        session.extraMetrics.insert(QStringLiteral("challengeTier"), qint64(r.challengeTier));
        session.extraMetrics.insert(QStringLiteral("launchLevel"), qint64(r.stage->level));
        session.extraMetrics.insert(QStringLiteral("launchStage"), qint64(r.stage->stage));
        if (self->rewardUnits_)
            session.extraMetrics.insert(QStringLiteral("rewardConfirmed"), qint64(1));
        if (self->content_)
            session.contentVersion = self->content_->version();
        // Figures given through reward replace those the capture put into the session, with a
        // negative one stored as 0.
        if (self->rewardXp_)
            session.xpEarned = std::max<qint64>(0, *self->rewardXp_);
        if (self->rewardUnits_)
            session.razurEarnedUnits = std::max<qint64>(0, *self->rewardUnits_);
        // Set last, so that the session is judged with its final metrics, content version and
        // rewards.
        session.extraMetrics.insert(
            QStringLiteral("stageComplete"),
            qint64(ArcadeLaunchProgress::completionPassed(session) ? 1 : 0));
        session = session.validated();
        progress.emplace(self->journal_, r.practiceGrade, r.challengeTier, self->language_);
        // The old progress must be read before the session is stored, or the completion could not
        // tell what this round changed.
        auto loading = progress->load(r.game.id);
        before = co_await std::move(loading);
    }
    auto saving = saveProgress(self, session);
    const qint64 added = co_await std::move(saving);
    // Remembered only after the store succeeded. If saving throws, the pack tag is still free for
    // another session.
    if (tagging)
        self->taggedSession_ = session.sessionId;
    // A round without a stage ends here: it has no progress to record and reports no completion.
    if (!r.stage)
        co_return added;
    auto recording = progress->record(*r.stage, session);
    const ArcadeLaunchProgress after = co_await std::move(recording);
    auto evidence = self->grades_.record(session);
    co_await std::move(evidence);
    // A sync follows only a confirmed reward in a round that may earn, and only if the hub offers
    // one.
    if (session.metric(QStringLiteral("rewardConfirmed")) == 1.0 && !self->practiceOnly_ &&
        self->hub_.syncConfirmed) {
        // The session and its progress are already stored at this point, so a failed sync must not
        // make the whole save look failed.
        try {
            auto syncing = self->hub_.syncConfirmed(self->grades_, r.game.id, self->language_);
            co_await std::move(syncing);
        } catch (...) {
            // The server's copy is fetched again on the next confirmed round.
        }
    }
    self->checkCurrent();
    // end may have been called during the waits above, hence the test at this late point. before
    // can be dereferenced because it is filled whenever the round has a stage.
    if (self->active_ && self->onCompletion)
        self->onCompletion(ArcadeStageCompletion::of(self->journal_.ownerScope(), session, *r.stage,
                                                     *before, after));
    co_return added;
}

// Stores the session, feeds it to the development records and gives both results to the hub in one
// step. save calls it for staged and free rounds alike.
QCoro::Task<qint64> ArcadeLaunchRun::saveProgress(std::shared_ptr<ArcadeLaunchRun> self,
                                                  ArcadeGameSession session) {
    self->checkCurrent();
    const std::optional<ArcadePlatformSnapshot> current = self->hub_.snapshot();
    // Taken before the store, since take below replaces the hub's snapshot and the gain could no
    // longer be worked out.
    const qint64 beforeXp = current ? current->practiceXp : 0;
    const ArcadeGameSession stamped =
        stampArcadeSession(session, self->hub_.appVersion ? self->hub_.appVersion() : QString());
    auto saving = self->journal_.saveSession(stamped);
    ArcadePlatformSnapshot saved = co_await std::move(saving);
    self->checkCurrent();
    // The development import gets the journal's own copy of this session, found by id, not the one
    // passed in. If the saved list lacks it, there is nothing to import.
    QList<ArcadeGameSession> mine;
    for (const ArcadeGameSession& s : saved.sessions)
        if (s.sessionId == stamped.sessionId)
            mine.append(s);
    const DevelopmentalProgressStore development = self->hub_.developmentStore();
    auto importing = development.importSessions(mine);
    co_await std::move(importing);
    auto reading = development.load();
    QList<DevelopmentalProgress> list = co_await std::move(reading);
    // The session is stored by now, but the hub must not receive it if another player has become
    // current.
    self->checkCurrent();
    const qint64 afterXp = saved.practiceXp;
    self->hub_.take(std::move(saved), std::move(list));
    // The gain is the difference between the totals: 120 before and 141 after gives 21. A total
    // that went down gives 0, and a jump is capped at 1000, as when no snapshot was there and
    // counting started from 0.
    co_return std::clamp<qint64>(afterXp - beforeXp, 0, 1000);
}

QCoro::Task<void> ArcadeLaunchRun::captureWord(std::shared_ptr<ArcadeLaunchRun> self,
                                               ArcadeGameResult result) {
    // level_ is only the fallback here, for a result that does not name its content band.
    const ArcadeGameSession s = captureArcadeWord(result, self->level_, self->language_,
                                                  self->journal_.playerSlug(), self->now());
    auto saving = save(self, s);
    co_await std::move(saving);
}

QCoro::Task<void> ArcadeLaunchRun::captureBee(std::shared_ptr<ArcadeLaunchRun> self,
                                              ArcadeBeeRoundFacts round) {
    // Unlike the other two captures, this one takes level and language from the round itself, so
    // for a stage they have to agree with what prepare settled.
    const ArcadeGameSession s = captureArcadeBee(round, self->journal_.playerSlug(), self->now());
    auto saving = save(self, s);
    co_await std::move(saving);
}

QCoro::Task<void> ArcadeLaunchRun::captureMemory(std::shared_ptr<ArcadeLaunchRun> self,
                                                 memory::MemoryResult result, QString sessionId,
                                                 memory::MemoryCardMode mode) {
    const ArcadeGameSession s = captureArcadeMemory(result, sessionId, self->language_, mode,
                                                    self->journal_.playerSlug(), self->now());
    auto saving = save(self, s);
    co_await std::move(saving);
}

QCoro::Task<void> ArcadeLaunchRun::saveReadingCheck(std::shared_ptr<ArcadeLaunchRun> self,
                                                    QuickReadingCheckResult result) {
    self->checkCurrent();
    result.session = stampArcadeSession(
        result.session, self->hub_.appVersion ? self->hub_.appVersion() : QString());
    auto saving = self->journal_.saveAssessment(std::move(result));
    ArcadePlatformSnapshot saved = co_await std::move(saving);
    // The result is already stored, so a changed player only means that the hub is left alone; no
    // error is raised. saveBattery does throw at the same point.
    if (self->hub_.current && self->hub_.current())
        self->hub_.take(std::move(saved), std::nullopt);
}

QCoro::Task<void> ArcadeLaunchRun::saveBattery(std::shared_ptr<ArcadeLaunchRun> self,
                                               ArcadeAssessmentResult result) {
    self->checkCurrent();
    auto saving = self->journal_.saveBatteryAssessment(std::move(result));
    ArcadePlatformSnapshot saved = co_await std::move(saving);
    // A changed player ends this with ArcadePlatformScopeChanged even though the assessment has
    // been stored, so the error does not mean that nothing was saved.
    self->checkCurrent();
    self->hub_.take(std::move(saved), std::nullopt);
}

// The parameters are taken by value so that they live in the coroutine's frame for as long as the
// load takes.
QCoro::Task<std::optional<ArcadeNativeContent>>
loadArcadeStageContent(ArcadePlatformStore journal, api::NodeApiClient::Options client,
                       ArcadeStageContentRequest r) {
    Json selection{{"game", json::toStd(r.game)},
                   {"language", json::toStd(r.language)},
                   {"level", r.level},
                   {"stage", r.stage}};
    // The two members go together: a request without a grade carries neither of them.
    if (r.contentGrade) {
        selection["gameBankVersion"] = 1;
        selection["contentGrade"] = *r.contentGrade;
    }
    const ArcadeNativeContentCache cache(std::move(journal), std::move(client));
    auto loading = cache.load(std::move(selection));
    co_return co_await std::move(loading);
}

QCoro::Task<void> syncArcadeConfirmed(ArcadePracticeGrades grades,
                                      api::NodeApiClient::Options client, QString gameId,
                                      QString language) {
    // api sits in this coroutine's frame and is handed to the sync, so the sync has to be awaited
    // here, before the frame goes away.
    const FactoryCatalogueApi api(std::move(client));
    auto syncing = grades.syncConfirmed(std::move(gameId), std::move(language), api);
    co_await std::move(syncing);
}

// Call it after prepare and after onRewardSessionIssued is set: the content reference and the
// watcher are copied now, and later changes to the run do not reach the service. The cloud service
// must outlive the returned rewards, which keep pointers into it.
std::shared_ptr<MissionRewards> cloudMissionRewards(const ArcadeLaunchRun& run,
                                                    ArcadeCloudService& cloud) {
    std::optional<Json> stage;
    if (run.request().stage)
        stage = arcadeStageBinding(*run.request().stage, run.request().game.id, run.track());
    std::optional<Json> content;
    if (run.content())
        content = run.content()->reference();
    gamification::RewardAccountStore* accounts = &cloud.accounts();
    auto service = std::make_shared<gamification::ArcadeRewardService>(
        run.journal().playerSlug(),
        gamification::ArcadeRewardService::Links{
            &cloud, accounts, &cloud.missionJournal(),
            [accounts] { return accounts->currentScopeKey(); }},
        std::move(stage), std::move(content),
        arcadeMissionSessionIssued(run.onRewardSessionIssued));
    return missionRewardsOf(std::move(service));
}

} // namespace tessaly::arcade
