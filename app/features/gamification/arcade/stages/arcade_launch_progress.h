#pragma once

#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// The twelve stage games, and the two groups they fall in.
const QStringList& stageGameIds();
bool isStageGame(const QString& gameId);
// Played on a practice grade: word_rocket, story_detective, meteor_maths, mission_supplies,
// alien_riddles, hangman, spelling_bee.
bool isGradedGame(const QString& gameId);
// Played at a challenge tier: memory_match, cargo_recall, colour_clash, space_scan, space_radar.
bool isTieredGame(const QString& gameId);

// The stars and passed stages of one game on one track. A value.
class ArcadeLaunchProgress {
public:
    // Without a passed list, the stages with stars count as passed.
    explicit ArcadeLaunchProgress(QString gameId, QMap<QString, int> stars = {},
                                  std::optional<QStringList> passed = std::nullopt);

    const QString& gameId() const { return gameId_; }
    // Stage key to the best stars earned there (1 to 3).
    const QMap<QString, int>& stars() const { return stars_; }
    // Stage keys in the order first passed.
    const QStringList& passed() const { return passed_; }
    int starsAt(const ArcadeStage& stage) const { return stars_.value(stage.key(), 0); }

    // The difficulty the game runs the stage at.
    int band(const ArcadeStage& stage, int challengeTier = 1) const;
    bool canPlay(const ArcadeStage& stage) const;
    int unlockedLevel() const;
    bool isComplete(const ArcadeStage& stage) const { return passed_.contains(stage.key()); }
    int completed() const { return int(passed_.size()); }
    int totalStars() const;
    // The first stage not passed of an unlocked level, else its stage 1; ArcadeStateError "This
    // level is locked." below 1 or above the unlocked level.
    ArcadeStage continueLevel(int level) const;
    ArcadeStage latest() const { return continueLevel(unlockedLevel()); }

    // 0 to 3 stars a saved round earns.
    static int completionStars(const ArcadeGameSession& session);
    // At least 2 stars, or 1 for a round of the first stage scheme.
    static bool completionPassed(const ArcadeGameSession& session);

    bool operator==(const ArcadeLaunchProgress&) const = default;

private:
    QString gameId_;
    QMap<QString, int> stars_;
    QStringList passed_;
};

// A game's progression as the rewards service confirmed it, handed to the track it names.
struct ArcadeConfirmedProgress {
    int version = 3;
    QString game;
    QMap<QString, int> stars;
    QStringList passed;
    std::optional<int> contentGrade;
};

// The outcome of one played stage as shown after the round.
struct ArcadeStageCompletion {
    QString id; // journal scope, player and session
    int stars = 0;
    qint64 xpEarned = 0;
    qint64 razurEarnedUnits = 0;
    bool rewardConfirmed = false;
    // The round's reward waits for the network to be confirmed.
    bool rewardPending = false;
    // The round was played without the network, so no reward could be asked for.
    bool offlinePractice = false;
    bool unlockedNext = false;
    bool nextPlayable = false;
    std::optional<double> accuracy;
    std::optional<qint64> targetMs;
    std::optional<qint64> elapsedMs;

    // Of a saved round of the stage, with the progress before and after it was recorded.
    static ArcadeStageCompletion of(const QString& journalScope, const ArcadeGameSession& saved,
                                    const ArcadeStage& stage, const ArcadeLaunchProgress& before,
                                    const ArcadeLaunchProgress& after);
};

// One track's progress of a game, kept as a named checkpoint of the player's journal:
// "arcade_launch_v3_" + game + "_" + track + "_" + language, the track being the content grade
// when there is one, else the challenge tier.
class ArcadeLaunchProgressStore {
public:
    ArcadeLaunchProgressStore(ArcadePlatformStore journal, std::optional<int> contentGrade,
                              int challengeTier, QString language);

    const std::optional<int>& contentGrade() const { return contentGrade_; }
    int challengeTier() const { return challengeTier_; }
    const QString& language() const { return language_; }
    const ArcadePlatformStore& journal() const { return journal_; }
    QString checkpointId(const QString& gameId) const;
    // The round was played on this track.
    bool belongs(const ArcadeGameSession& session) const;

    // The stored progress, improved by the journal's saved rounds of this track.
    QCoro::Task<ArcadeLaunchProgress> load(QString gameId) const;
    // Stores one finished round of the stage; stars never go down, passed stages stay.
    QCoro::Task<ArcadeLaunchProgress> record(ArcadeStage stage, ArcadeGameSession session) const;
    // Keeps the larger stars of both sides and every passed stage of both.
    QCoro::Task<void> mergeConfirmed(QString gameId, ArcadeConfirmedProgress confirmed) const;

private:
    void checkGrade() const;

    ArcadePlatformStore journal_;
    std::optional<int> contentGrade_;
    int challengeTier_;
    QString language_;
};

} // namespace tessaly::arcade
