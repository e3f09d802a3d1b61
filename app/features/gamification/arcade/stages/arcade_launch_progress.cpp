/*
 * Turns finished arcade rounds into stars and passed stages, works out from those which stages a
 * player may enter, and keeps the result per game and track as a JSON checkpoint in the player's
 * journal. A round is scored first, then checked against the progress read from the checkpoint,
 * then merged inside the journal's update callback, so the merge works on the record that callback
 * is given. Parsing is the gate for both stored and confirmed progress: a record with bad values
 * or an impossible stage order is refused with an exception. Stars and passes are kept apart,
 * because a round can earn a star without opening the next stage.
 */
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress_format.h"
#include "app/features/memory/memory_timed_challenge.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

namespace {

// A v1 record holds stars alone, while v2 adds the list of passed stages. Both are read; writing
// uses v2.
const QString kFormatV1 = QStringLiteral("arcade-launch-progress-v1");
const QString kFormatV2 = QStringLiteral("arcade-launch-progress-v2");

bool isOneOf(const QString& id, std::initializer_list<const char*> ids) {
    for (const char* candidate : ids)
        if (id == QLatin1String(candidate))
            return true;
    return false;
}

// A metric as a whole number when it is one.
std::optional<qint64> wholeMetric(const ArcadeGameSession& s, const QString& name) {
    const std::optional<double> v = s.metric(name);
    // Infinity equals its own floor, so the finite test is what keeps it away from the integer
    // conversion.
    if (!v || !std::isfinite(*v) || std::floor(*v) != *v)
        return std::nullopt;
    return qint64(*v);
}

// A metric converted to an integer, 0 when missing.
qint64 intMetric(const ArcadeGameSession& s, const QString& name) {
    const std::optional<double> v = s.metric(name);
    // The fraction is cut off, so 1.9 reads as 1 here where wholeMetric would give nothing.
    return v && std::isfinite(*v) ? qint64(*v) : 0;
}

// An accuracy stored with the round wins over the computed one. Otherwise 7 correct of 10 attempts
// gives 0.7, and a round without attempts has no accuracy, which also avoids dividing by zero.
std::optional<double> roundAccuracy(const ArcadeGameSession& s) {
    if (s.accuracy)
        return s.accuracy;
    if (s.attempts != 0)
        return double(s.correct) / double(s.attempts);
    return std::nullopt;
}

// The timed board of a Memory round, when its content is a timed board the rules know.
std::optional<memory::MemoryTimedChallenge> timedBoardOf(const ArcadeGameSession& s) {
    if (s.gameId != QLatin1String("memory_match") ||
        !memory::MemoryTimedChallenge::supports(s.contentVersion))
        return std::nullopt;
    const std::optional<qint64> stepMetric = wholeMetric(s, QStringLiteral("memoryTimedStep"));
    // A missing, fractional or out-of-range step becomes 0. The bound of 25 fits the step formula
    // in record: tier 5, level 5 gives (5 - 1) * 5 + 5 = 25.
    const qint64 step = stepMetric && *stepMetric >= 1 && *stepMetric <= 25 ? *stepMetric : 0;
    qint64 phase = 1;
    const std::optional<double> phaseMetric = s.metric(QStringLiteral("memoryTimedPhase"));
    // For memory-timed-v3 the phase is mandatory, so a missing one becomes 0. The other supported
    // versions fall back to phase 1 when the metric is absent, but a fractional value still
    // becomes 0.
    if (s.contentVersion == QLatin1String("memory-timed-v3")) {
        const std::optional<qint64> whole = wholeMetric(s, QStringLiteral("memoryTimedPhase"));
        phase = whole && *whole >= 1 && *whole <= 3 ? *whole : 0;
    } else if (phaseMetric) {
        const std::optional<qint64> whole = wholeMetric(s, QStringLiteral("memoryTimedPhase"));
        phase = whole ? *whole : 0;
    }
    // A step and phase the rules refuse end up as no board, which completionStars turns into 0
    // stars instead of letting the exception out.
    try {
        return memory::MemoryTimedChallenge(s.contentVersion, int(step), int(phase));
    } catch (const memory::MemoryArgumentError&) {
        return std::nullopt;
    }
}

[[noreturn]] void invalidProgress() {
    throw ArcadeFormatError(QStringLiteral("Invalid stage progress"));
}

} // namespace

// Each id here belongs to exactly one of isGradedGame and isTieredGame, so a new game has to be
// added in both places. parseLaunchProgress throws for an id that is not in this list.
const QStringList& stageGameIds() {
    static const QStringList ids = {
        QStringLiteral("memory_match"),     QStringLiteral("cargo_recall"),
        QStringLiteral("colour_clash"),     QStringLiteral("space_scan"),
        QStringLiteral("space_radar"),      QStringLiteral("spelling_bee"),
        QStringLiteral("hangman"),          QStringLiteral("word_rocket"),
        QStringLiteral("story_detective"),  QStringLiteral("meteor_maths"),
        QStringLiteral("mission_supplies"), QStringLiteral("alien_riddles")};
    return ids;
}

bool isStageGame(const QString& gameId) {
    return stageGameIds().contains(gameId);
}

bool isGradedGame(const QString& gameId) {
    return isOneOf(gameId, {"word_rocket", "story_detective", "meteor_maths", "mission_supplies",
                            "alien_riddles", "hangman", "spelling_bee"});
}

bool isTieredGame(const QString& gameId) {
    return isOneOf(gameId,
                   {"memory_match", "cargo_recall", "colour_clash", "space_scan", "space_radar"});
}

// ---- ArcadeLaunchProgress

ArcadeLaunchProgress::ArcadeLaunchProgress(QString gameId, QMap<QString, int> stars,
                                           std::optional<QStringList> passed)
    : gameId_(std::move(gameId)), stars_(std::move(stars)),
      passed_(passed ? *passed : QStringList(stars_.keys())) {}

// Level and tier combine differently by game. Memory at level 4, tier 3 gives 7 + 2 * 3 - 2 = 11.
// The other tiered games add tier and level and stop at 5, so the same pair gives 3 + 4 - 1 = 6,
// cut to 5. Graded games ignore the tier.
int ArcadeLaunchProgress::band(const ArcadeStage& stage, int challengeTier) const {
    static constexpr int kMemoryBands[5] = {1, 3, 5, 7, 9};
    static constexpr int kBeeBands[5] = {1, 3, 5, 8, 11};
    // The clamp keeps the table index within 0 to 4 even for a stage that is not valid.
    const int l = std::clamp(stage.level, 1, 5);
    const bool memory = gameId_ == QLatin1String("memory_match");
    if (challengeTier > 1 && memory)
        return std::clamp(kMemoryBands[l - 1] + 2 * challengeTier - 2, 1, 20);
    if (challengeTier < 2 ||
        !isOneOf(gameId_, {"cargo_recall", "colour_clash", "space_scan", "space_radar"})) {
        if (memory)
            return kMemoryBands[l - 1];
        if (gameId_ == QLatin1String("spelling_bee"))
            return kBeeBands[l - 1];
        return l;
    }
    return std::clamp(challengeTier + l - 1, 1, 5);
}

// Returns the first level that still has a stage not passed. With level 1 complete and level 2,
// stage 2 missing, the answer is 2. Level 5 is not examined, as nothing lies beyond it to unlock.
int ArcadeLaunchProgress::unlockedLevel() const {
    for (int level = 1; level <= 4; ++level)
        for (int stage = 1; stage <= 3; ++stage)
            if (!passed_.contains(ArcadeStage{level, stage}.key()))
                return level;
    return 5;
}

// Opening depends on passed stages, not on stars: a stage with one star that was not passed leaves
// the next one shut. A passed stage stays playable, so it can be repeated for more stars.
bool ArcadeLaunchProgress::canPlay(const ArcadeStage& stage) const {
    if (!stage.valid() || stage.level > unlockedLevel())
        return false;
    if (stage.stage == 1)
        return true;
    return passed_.contains(ArcadeStage{stage.level, stage.stage - 1}.key());
}

int ArcadeLaunchProgress::totalStars() const {
    int total = 0;
    for (int s : stars_)
        total += s;
    return total;
}

ArcadeStage ArcadeLaunchProgress::continueLevel(int level) const {
    if (level < 1 || level > unlockedLevel())
        throw ArcadeStateError(QStringLiteral("This level is locked."));
    for (int stage = 1; stage <= 3; ++stage)
        if (!passed_.contains(ArcadeStage{level, stage}.key()))
            return ArcadeStage{level, stage};
    // With all three stages passed, the level starts over for a replay.
    return ArcadeStage{level, 1};
}

// Rounds are scored in one of three ways: timed Memory boards by their own rules, rounds with
// launchVersion 1 on one accuracy scale, and the rest on another. The order matters, since a timed
// board must return before its accuracy is looked at.
int ArcadeLaunchProgress::completionStars(const ArcadeGameSession& s) {
    if (!isStageGame(s.gameId) || s.attempts <= 0)
        return 0;
    if (s.gameId == QLatin1String("hangman") && s.score != 1)
        return 0;
    if (s.gameId == QLatin1String("memory_match") &&
        memory::MemoryTimedChallenge::supports(s.contentVersion)) {
        const std::optional<memory::MemoryTimedChallenge> board = timedBoardOf(s);
        // The board has to be cleared completely, and clearing it takes at least one attempt per
        // pair, so a smaller attempt count is treated as an inconsistent record.
        if (!board || s.correct != board->pairs() || s.attempts < board->pairs())
            return 0;
        const std::optional<qint64> elapsedMetric =
            wholeMetric(s, QStringLiteral("memoryTimedElapsedMs"));
        // A missing or negative time is passed on as 0.
        const qint64 elapsed = elapsedMetric && *elapsedMetric >= 0 ? *elapsedMetric : 0;
        return board->stars(s.attempts, elapsed);
    }
    const std::optional<double> a = roundAccuracy(s);
    // An accuracy outside 0 to 1 earns nothing; it is not clamped into range, so a broken value
    // cannot become three stars.
    if (!a || !std::isfinite(*a) || *a < 0 || *a > 1)
        return 0;
    // A round without launchVersion takes this branch as well. Accuracy 0.82 earns 2 stars here
    // but 1 star under launchVersion 1, and 0.65 earns 1 star here but none there in games with
    // the 0.7 floor.
    if (intMetric(s, QStringLiteral("launchVersion")) != 1 ||
        !s.metric(QStringLiteral("launchVersion"))) {
        if (*a >= 1.0)
            return 3;
        if (*a >= 0.8)
            return 2;
        return *a >= 0.6 ? 1 : 0;
    }
    // Memory and hangman have no lower limit on this scale: accuracy 0.3 still earns them 1 star.
    if (s.gameId != QLatin1String("memory_match") && s.gameId != QLatin1String("hangman") &&
        *a < 0.7)
        return 0;
    if (*a >= 1.0)
        return 3;
    return *a >= 0.85 ? 2 : 1;
}

// The bar differs because the scales do. Outside launchVersion 1, accuracy 0.65 earns a star that
// is recorded, yet the stage does not count as passed and the next one stays closed.
bool ArcadeLaunchProgress::completionPassed(const ArcadeGameSession& s) {
    const bool first = s.metric(QStringLiteral("launchVersion")) &&
                       intMetric(s, QStringLiteral("launchVersion")) == 1;
    return completionStars(s) >= (first ? 1 : 2);
}

// ---- the stored form

ArcadeLaunchProgress parseLaunchProgress(const QString& gameId, const std::optional<Json>& record) {
    // An unknown game is the caller's mistake and raises an argument error, while bad record
    // content raises a format error.
    if (!isStageGame(gameId))
        throw ArcadeArgumentError(QStringLiteral("Not a stage game: ") + gameId);
    // No checkpoint yet means a fresh start, with level 1, stage 1 open.
    if (!record)
        return ArcadeLaunchProgress(gameId);
    const Json& r = *record;
    // The order of these tests matters: the record must be an object before its keys are looked
    // up, and a key must exist before it is read from the const record.
    if (!r.is_object() || !r.contains("format") || !r["format"].is_string() ||
        !r.contains("gameId") || !r["gameId"].is_string() || !r.contains("stars") ||
        !r["stars"].is_object())
        invalidProgress();
    const QString format = json::toQString(r["format"]);
    if ((format != kFormatV1 && format != kFormatV2) || json::toQString(r["gameId"]) != gameId)
        invalidProgress();
    QMap<QString, int> stars;
    for (auto it = r["stars"].begin(); it != r["stars"].end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const std::optional<qint64> value = json::asWhole<qint64>(it.value());
        // Zero stars is refused too, since a stage without stars is expressed by leaving its key
        // out. That is why stageRecordUpdate inserts an entry only for a positive count.
        if (!ArcadeStage::fromKey(key) || !value || *value < 1 || *value > 3)
            invalidProgress();
        stars.insert(key, int(*value));
    }
    QStringList passed;
    if (format == kFormatV1) {
        passed = stars.keys();
    } else {
        // A v2 record without the list yields null here and fails the array test, so it does not
        // pass as an empty list.
        const Json list = r.contains("passed") ? r["passed"] : Json();
        if (!list.is_array())
            throw ArcadeFormatError(QStringLiteral("Invalid completed stages"));
        for (const Json& key : list) {
            const QString text = key.is_string() ? json::toQString(key) : QString();
            // A passed stage must have stars and may appear once, so completed() can simply count
            // the list.
            if (!key.is_string() || !stars.contains(text) || passed.contains(text))
                throw ArcadeFormatError(QStringLiteral("Invalid completed stages"));
            passed.append(text);
        }
    }
    ArcadeLaunchProgress progress(gameId, stars, passed);
    // Each starred stage must be reachable through the passed ones. Stars on level 1, stage 3 with
    // only stage 1 passed are refused, because stage 2 is missing. The keys were checked above, so
    // dereferencing fromKey holds.
    for (const QString& key : stars.keys())
        if (!progress.canPlay(*ArcadeStage::fromKey(key)))
            throw ArcadeFormatError(QStringLiteral("Nonsequential stage progress"));
    return progress;
}

// A record read as v1 becomes v2 the next time it is written. The array keeps the order of the
// passed list.
Json writeLaunchProgress(const ArcadeLaunchProgress& progress) {
    Json out = Json::object();
    out["format"] = json::toStd(kFormatV2);
    out["gameId"] = json::toStd(progress.gameId());
    Json stars = Json::object();
    for (auto it = progress.stars().begin(); it != progress.stars().end(); ++it)
        stars[json::toStd(it.key())] = it.value();
    out["stars"] = stars;
    Json passed = Json::array();
    for (const QString& key : progress.passed())
        passed.push_back(json::toStd(key));
    out["passed"] = passed;
    return out;
}

// ---- ArcadeStageCompletion

ArcadeStageCompletion ArcadeStageCompletion::of(const QString& journalScope,
                                                const ArcadeGameSession& saved,
                                                const ArcadeStage& stage,
                                                const ArcadeLaunchProgress& before,
                                                const ArcadeLaunchProgress& after) {
    ArcadeStageCompletion c;
    c.id = journalScope + u':' + saved.playerId + u':' + saved.sessionId;
    c.stars = ArcadeLaunchProgress::completionStars(saved);
    c.xpEarned = saved.xpEarned;
    c.razurEarnedUnits = saved.razurEarnedUnits;
    // A missing metric compares unequal to 1.0 and so counts as not set. At most one of the three
    // reward flags ends up true: confirmed beats pending, and pending beats offline.
    c.rewardConfirmed = saved.metric(QStringLiteral("rewardConfirmed")) == 1.0;
    c.rewardPending = !c.rewardConfirmed && saved.metric(QStringLiteral("rewardPending")) == 1.0;
    c.offlinePractice = !c.rewardConfirmed && !c.rewardPending &&
                        saved.metric(QStringLiteral("rewardOffline")) == 1.0;
    // After the last stage there is no next one and both flags stay false. On a replay
    // nextPlayable can be true while unlockedNext is false, because the next stage was already
    // open before.
    if (const std::optional<ArcadeStage> next = stage.next()) {
        c.nextPlayable = after.canPlay(*next);
        c.unlockedNext = c.nextPlayable && !before.canPlay(*next);
    }
    c.accuracy = roundAccuracy(saved);
    if (const std::optional<memory::MemoryTimedChallenge> board = timedBoardOf(saved)) {
        c.targetMs = board->targetMs();
        // Unlike in scoring, a missing time stays empty here and does not become 0.
        c.elapsedMs = wholeMetric(saved, QStringLiteral("memoryTimedElapsedMs"));
    }
    return c;
}

// ---- ArcadeLaunchProgressStore

namespace {

// Applies one round to the record handed in by the journal update. The lock is checked again on
// that record, since the progress the caller looked at may be older. The parameters are taken by
// value so that they live in the coroutine's own frame.
QCoro::Task<Json> stageRecordUpdate(QString gameId, ArcadeStage stage, int stars, bool passed,
                                    std::optional<Json> current) {
    const ArcadeLaunchProgress progress = parseLaunchProgress(gameId, current);
    if (!progress.canPlay(stage))
        throw ArcadeStateError(QStringLiteral("This stage is locked."));
    QMap<QString, int> best = progress.stars();
    // A weaker replay keeps the earlier best: 1 star after 3 leaves 3.
    if (stars > 0)
        best.insert(stage.key(), std::max(stars, progress.starsAt(stage)));
    QStringList keys = progress.passed();
    // A pass is never taken back, and the test avoids a duplicate, which parsing would refuse.
    // Passing implies at least one star, so the key is also present in the star map.
    if (passed && !keys.contains(stage.key()))
        keys.append(stage.key());
    co_return writeLaunchProgress(ArcadeLaunchProgress(gameId, best, keys));
}

// Joins two progressions that were each checked when parsed. More passed stages can only open
// more, so a stage starred on either side is still reachable in the result. Local passes keep
// their order and the confirmed ones not yet known follow.
QCoro::Task<Json> confirmedMergeUpdate(QString gameId, ArcadeLaunchProgress server,
                                       std::optional<Json> current) {
    const ArcadeLaunchProgress local = parseLaunchProgress(gameId, current);
    QMap<QString, int> best = local.stars();
    for (auto it = server.stars().begin(); it != server.stars().end(); ++it)
        best.insert(it.key(), std::max(it.value(), best.value(it.key(), 0)));
    QStringList keys = local.passed();
    for (const QString& key : server.passed())
        if (!keys.contains(key))
            keys.append(key);
    co_return writeLaunchProgress(ArcadeLaunchProgress(gameId, best, keys));
}

} // namespace

ArcadeLaunchProgressStore::ArcadeLaunchProgressStore(ArcadePlatformStore journal,
                                                     std::optional<int> contentGrade,
                                                     int challengeTier, QString language)
    : journal_(std::move(journal)), contentGrade_(contentGrade), challengeTier_(challengeTier),
      language_(std::move(language)) {}

QString ArcadeLaunchProgressStore::checkpointId(const QString& gameId) const {
    // The grade takes precedence: with content grade 4 and tier 2 the track number is 4.
    const int track = contentGrade_ ? *contentGrade_ : challengeTier_;
    return QStringLiteral("arcade_launch_v3_") + gameId + u'_' + QString::number(track) + u'_' +
           language_;
}

void ArcadeLaunchProgressStore::checkGrade() const {
    if (contentGrade_ && (*contentGrade_ < 1 || *contentGrade_ > 10))
        throw ArcadeFormatError(QStringLiteral("Invalid progress content grade"));
}

// A graded round does not belong to a tiered track, nor the reverse. A round without a tier counts
// as tier 1. Language is compared only on graded tracks, so a tiered track accepts rounds played
// in any language.
bool ArcadeLaunchProgressStore::belongs(const ArcadeGameSession& s) const {
    const std::optional<double> grade = s.metric(QStringLiteral("contentGrade"));
    if (grade.has_value() != contentGrade_.has_value())
        return false;
    if (grade && qint64(*grade) != *contentGrade_)
        return false;
    const std::optional<double> tier = s.metric(QStringLiteral("challengeTier"));
    if ((tier ? qint64(*tier) : 1) != challengeTier_)
        return false;
    return !contentGrade_ || s.language == language_;
}

QCoro::Task<ArcadeLaunchProgress> ArcadeLaunchProgressStore::load(QString gameId) const {
    checkGrade();
    // The coroutine can outlive the store it was called on, so the work after a suspension uses
    // this copy and not the original object.
    const ArcadeLaunchProgressStore self = *this;
    auto reading = self.journal_.factoryCheckpoint(self.checkpointId(gameId));
    const std::optional<Json> stored = co_await std::move(reading);
    ArcadeLaunchProgress progress = parseLaunchProgress(gameId, stored);
    auto loading = self.journal_.load();
    const ArcadePlatformSnapshot snapshot = co_await std::move(loading);
    QList<ArcadeGameSession> rounds;
    // Saved rounds of other stage schemes are left out of the replay, even where they belong to
    // this track.
    for (const ArcadeGameSession& s : snapshot.sessions)
        if (s.gameId == gameId && self.belongs(s) &&
            s.metric(QStringLiteral("launchVersion")) == 3.0)
            rounds.append(s);
    // Rounds are replayed oldest first because each pass may open the stage a later round was
    // played on. The stable sort keeps the journal's order for equal times.
    std::stable_sort(rounds.begin(), rounds.end(),
                     [](const ArcadeGameSession& a, const ArcadeGameSession& b) {
                         return a.completedAt < b.completedAt;
                     });
    for (const ArcadeGameSession& s : rounds) {
        const ArcadeStage stage{int(intMetric(s, QStringLiteral("launchLevel"))),
                                int(intMetric(s, QStringLiteral("launchStage")))};
        // A closed stage is skipped here, whereas record would throw. A round without level or
        // stage metrics reads as 0 and 0 and is dropped the same way.
        if (!progress.canPlay(stage))
            continue;
        const bool better = ArcadeLaunchProgress::completionStars(s) > progress.starsAt(stage);
        const bool passes =
            ArcadeLaunchProgress::completionPassed(s) && !progress.isComplete(stage);
        // Rounds that add neither stars nor a pass cause no write, so loading settled progress
        // again leaves the checkpoint alone.
        if (!better && !passes)
            continue;
        auto recording = self.record(stage, s);
        // The next round is judged against the progress that was just stored, including any stage
        // it opened.
        progress = co_await std::move(recording);
    }
    co_return progress;
}

QCoro::Task<ArcadeLaunchProgress> ArcadeLaunchProgressStore::record(ArcadeStage stage,
                                                                    ArcadeGameSession s) const {
    checkGrade();
    if (!belongs(s))
        throw ArcadeFormatError(QStringLiteral("Attempt belongs to another content grade"));
    // A round of another player than the journal's must not be written into this journal.
    if (s.playerId != journal_.playerSlug() || !stage.valid())
        throw ArcadePlatformScopeChanged();
    if (s.gameId == QLatin1String("memory_match") &&
        s.contentVersion == QLatin1String("memory-timed-v3")) {
        const std::optional<qint64> phase = wholeMetric(s, QStringLiteral("memoryTimedPhase"));
        const std::optional<qint64> step = wholeMetric(s, QStringLiteral("memoryTimedStep"));
        // The timed round has to match the stage it is recorded for: the phase equals the stage
        // number, and tier 2, level 3 requires step (2 - 1) * 5 + 3 = 8. A missing metric matches
        // neither and is refused.
        if (phase != stage.stage || step != (challengeTier_ - 1) * 5 + stage.level)
            throw ArcadeFormatError(QStringLiteral("Memory result belongs to another phase"));
    }
    const QString gameId = s.gameId;
    const int stars = ArcadeLaunchProgress::completionStars(s);
    const bool passed = ArcadeLaunchProgress::completionPassed(s);
    // Everything needed across the wait is a local copy, and the callback captures by value, so
    // neither relies on the store still existing.
    const ArcadePlatformStore journal = journal_;
    auto writing = journal.updateFactoryCheckpoint(
        checkpointId(gameId), [gameId, stage, stars, passed](std::optional<Json> current) {
            return stageRecordUpdate(gameId, stage, stars, passed, std::move(current));
        });
    const Json written = co_await std::move(writing);
    // The result is read back from the written record, so it includes whatever the checkpoint
    // already held besides this round.
    co_return parseLaunchProgress(gameId, written);
}

QCoro::Task<void>
ArcadeLaunchProgressStore::mergeConfirmed(QString gameId, ArcadeConfirmedProgress confirmed) const {
    checkGrade();
    // The confirmed progress must name the same game and the same grade, or the same absence of
    // one, before it may touch this track.
    if (confirmed.contentGrade != contentGrade_ || confirmed.version < 1 || confirmed.version > 3 ||
        confirmed.game != gameId)
        throw ArcadeFormatError(QStringLiteral("Invalid online progress"));
    // The confirmed data is rebuilt in the stored form so that parseLaunchProgress applies the
    // same rules to it. An impossible star count or stage order throws before the journal is
    // changed.
    Json record = Json::object();
    record["format"] = json::toStd(confirmed.version == 1 ? kFormatV1 : kFormatV2);
    record["gameId"] = json::toStd(gameId);
    Json stars = Json::object();
    for (auto it = confirmed.stars.begin(); it != confirmed.stars.end(); ++it)
        stars[json::toStd(it.key())] = it.value();
    record["stars"] = stars;
    if (confirmed.version != 1) {
        Json passed = Json::array();
        for (const QString& key : confirmed.passed)
            passed.push_back(json::toStd(key));
        record["passed"] = passed;
    }
    const ArcadeLaunchProgress server = parseLaunchProgress(gameId, record);
    const ArcadePlatformStore journal = journal_;
    // The merge happens inside the update, on the record current at that moment, so stars already
    // in it are not lost.
    auto writing = journal.updateFactoryCheckpoint(
        checkpointId(gameId), [gameId, server](std::optional<Json> current) {
            return confirmedMergeUpdate(gameId, server, std::move(current));
        });
    co_await std::move(writing);
}

} // namespace tessaly::arcade
