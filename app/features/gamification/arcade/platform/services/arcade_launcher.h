#pragma once

#include "app/api/node_api_client.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_game_result.h"
#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "app/features/gamification/arcade/stages/arcade_practice_grades.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/memory/memory_records.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class ArcadeCloudService;
class MissionRewards;

// The screen a launch opens, in the order the launcher tries them.
enum class ArcadeLaunchScreen {
    wordGame,
    spellingBee,
    memoryStage,
    memoryLevels,
    checkBattery,
    mission,
    readingCheck
};

// The nine games a hub of family missions may launch.
bool isArcadeMissionGame(const QString& gameId);
// Staged play of these uses generated trials: no server content, a cognitive step instead.
bool isArcadeGeneratedTrialGame(const QString& gameId);
ArcadeLaunchScreen arcadeLaunchScreen(const ArcadeGameDefinition& game, bool staged);

// One request to play: the game, the step asked for and how it was started.
struct ArcadeLaunchRequest {
    ArcadeGameDefinition game;
    int level = 1;
    std::optional<ArcadePracticeLaunch> assignedPractice;
    int challengeTier = 1;
    std::optional<ArcadeStage> stage;
    std::function<void()> onOpened;
    std::function<void(ArcadeStage)> onStageChosen;
    std::optional<QString> packId;
    std::optional<QString> packSessionId;
    std::optional<qint64> packActivityIndex;
    std::optional<int> practiceGrade;
    bool fromAdventures = false;
};

// The stage's content asked of the content cache.
struct ArcadeStageContentRequest {
    QString game;
    QString language;
    int level = 1;
    int stage = 1;
    std::optional<int> contentGrade; // with it, bank version 1
};

// "arcade_stage_v2_" + sha256(scope) + "_" + game + "_" + level + "_" + stage + "_" + language +
// "_tier" + tier + "_" [+ grade + "_"] + (the issued item's digest, or "bundled").
QString arcadeStageCheckpointKey(const QString& journalScope, const QString& gameId,
                                 const ArcadeStage& stage, const QString& language, int tier,
                                 std::optional<int> grade, std::optional<QString> digest);
// The line under the stage frame saying where the stage's activities come from; unreachable:
// the content could not be asked for because the network is down.
QString arcadeStageSourceLine(const QString& language, std::optional<int> grade,
                              std::optional<int> contentGrade, bool issued,
                              bool unreachable = false);
// A graded launch plays for practice only unless it is at the earning grade with content of it.
bool arcadeGradedPracticeOnly(bool practiceOnly, std::optional<int> grade,
                              std::optional<int> earningGrade, std::optional<int> contentGrade);
// "Afrikaans" for "af", else "English".
QString arcadeRouteLanguage(const QString& language);
// The word list of the language: "LIST.TXT" holds the Afrikaans words.
QString arcadeHangmanPath(const QString& language);

// A spelling-bee round as the capture needs it (the bee's own record lives above the hub).
struct ArcadeBeeRoundFacts {
    QString sessionId;
    QString language = QStringLiteral("en-ZA");
    int level = 1;
    bool expert = false;
    QString selectionKey;
    int words = 0;
    int correct = 0;
    qint64 elapsedMs = 0;
};

// The session of one finished word, round or board; `now` is the capture time.
ArcadeGameSession captureArcadeWord(const ArcadeGameResult& result, int launchLevel,
                                    const QString& launchLanguage, const QString& playerId,
                                    ArcadeTime now);
ArcadeGameSession captureArcadeBee(const ArcadeBeeRoundFacts& round, const QString& playerId,
                                   ArcadeTime now);
ArcadeGameSession captureArcadeMemory(const memory::MemoryResult& result, const QString& sessionId,
                                      const QString& launchLanguage, memory::MemoryCardMode mode,
                                      const QString& playerId, ArcadeTime now);
// Fills an empty app version and device type, then reads the session back strictly.
ArcadeGameSession stampArcadeSession(const ArcadeGameSession& session, const QString& appVersion);

// What a launch asks of its hub between awaited steps.
struct ArcadeLaunchHub {
    // Mounted, with the load generation of the launch and a loaded snapshot.
    std::function<bool()> current;
    std::function<std::optional<ArcadePlatformSnapshot>()> snapshot;
    std::function<QList<DevelopmentalProgress>()> development;
    // The hub takes a saved snapshot and, when given, a progress list, and rebuilds.
    std::function<void(std::optional<ArcadePlatformSnapshot>,
                       std::optional<QList<DevelopmentalProgress>>)>
        take;
    std::function<QString()> appVersion;
    std::function<DevelopmentalProgressStore()> developmentStore;
    // Issued stage content, or none; absent: none is asked for.
    std::function<QCoro::Task<std::optional<ArcadeNativeContent>>(ArcadeStageContentRequest)>
        loadContent;
    // Refreshes the server-confirmed progression; absent for a practice-only hub.
    std::function<QCoro::Task<void>(ArcadePracticeGrades, QString gameId, QString language)>
        syncConfirmed;
};

// One launch: what was resolved for it and the callbacks its game reports through. Lives as
// long as the longest holder of its callbacks; results after `end` still save but show nothing.
class ArcadeLaunchRun : public std::enable_shared_from_this<ArcadeLaunchRun> {
public:
    static const QString kWrongStage; // "This saved round belongs to another stage selection."
    static const QString kLocked;     // "This stage is locked."

    ArcadeLaunchRun(ArcadeLaunchRequest request, ArcadePlatformStore journal, ArcadeLaunchHub hub,
                    std::optional<int> schoolGrade, bool practiceOnly);

    // Resolves the level, records the developmental choice and fetches the stage content;
    // ArcadeStateError kLocked for a stage not open yet, ArcadePlatformScopeChanged when the hub
    // moved on meanwhile.
    static QCoro::Task<void> prepare(std::shared_ptr<ArcadeLaunchRun> self);

    const ArcadeLaunchRequest& request() const { return request_; }
    const ArcadePlatformStore& journal() const { return journal_; }
    const QString& language() const { return language_; }
    int level() const { return level_; }
    bool practiceOnly() const { return practiceOnly_; }
    bool staged() const { return request_.stage.has_value(); }
    ArcadeLaunchScreen screen() const { return arcadeLaunchScreen(request_.game, staged()); }
    const std::optional<ArcadeNativeContent>& content() const { return content_; }
    const ArcadePracticeGrades& grades() const { return grades_; }
    QString checkpointKey() const;
    QString sourceLine() const;
    // The mission's cognitive step, for a staged generated-trial game.
    std::optional<int> cognitiveStep() const;
    // The timed board's step, for a staged memory board.
    std::optional<int> timedStep() const;
    // The track of the reward binding: the practice grade, else the challenge tier.
    int track() const;

    // Keeps a settled round's figures for the next save.
    void reward(qint64 xp, qint64 razurUnits);
    // Saves one round; answers the practice XP it added, 0..1000.
    static QCoro::Task<qint64> save(std::shared_ptr<ArcadeLaunchRun> self, ArcadeGameSession s);
    static QCoro::Task<void> captureWord(std::shared_ptr<ArcadeLaunchRun> self,
                                         ArcadeGameResult result);
    static QCoro::Task<void> captureBee(std::shared_ptr<ArcadeLaunchRun> self,
                                        ArcadeBeeRoundFacts round);
    static QCoro::Task<void> captureMemory(std::shared_ptr<ArcadeLaunchRun> self,
                                           memory::MemoryResult result, QString sessionId,
                                           memory::MemoryCardMode mode);
    static QCoro::Task<void> saveReadingCheck(std::shared_ptr<ArcadeLaunchRun> self,
                                              QuickReadingCheckResult result);
    static QCoro::Task<void> saveBattery(std::shared_ptr<ArcadeLaunchRun> self,
                                         ArcadeAssessmentResult result);

    // The stage outcome of the last save, published while the launch is active.
    std::function<void(ArcadeStageCompletion)> onCompletion;
    // Capture time; the clock by default.
    std::function<ArcadeTime()> now;
    // The hub's watcher of issued reward sessions, handed to the reward round of the game.
    ArcadeRewardSessionIssued onRewardSessionIssued;

    bool active() const { return active_; }
    void end();
    // The reading booster pack was asked for.
    bool boosterAsked() const { return boosterAsked_; }
    void askBooster() { boosterAsked_ = true; }

private:
    void checkCurrent() const;
    static QCoro::Task<qint64> saveProgress(std::shared_ptr<ArcadeLaunchRun> self,
                                            ArcadeGameSession session);

    ArcadeLaunchRequest request_;
    ArcadePlatformStore journal_;
    ArcadeLaunchHub hub_;
    ArcadePracticeGrades grades_;
    QString language_;
    int level_;
    bool practiceOnly_;
    std::optional<ArcadeNativeContent> content_;
    bool contentUnreachable_ = false;
    std::optional<qint64> rewardXp_;
    std::optional<qint64> rewardUnits_;
    std::optional<QString> taggedSession_;
    bool active_ = true;
    bool boosterAsked_ = false;
};

// A stage's issued content over the player's content cache, asked through the gateway client.
QCoro::Task<std::optional<ArcadeNativeContent>>
loadArcadeStageContent(ArcadePlatformStore journal, api::NodeApiClient::Options client,
                       ArcadeStageContentRequest request);
// Fetches and stores the server-confirmed progression of a game.
QCoro::Task<void> syncArcadeConfirmed(ArcadePracticeGrades grades,
                                      api::NodeApiClient::Options client, QString gameId,
                                      QString language);

// The hub's watcher as the word game's and the mission's reward rounds call it; empty for none.
gamification::WordRewardCoordinator::SessionIssued
arcadeWordSessionIssued(ArcadeRewardSessionIssued watcher);
gamification::ArcadeRewardService::SessionIssued
arcadeMissionSessionIssued(ArcadeRewardSessionIssued watcher);

// The launch's mission reward round through the arcade cloud, bound to its stage and content and
// telling the launch's watcher of its session.
std::shared_ptr<MissionRewards> cloudMissionRewards(const ArcadeLaunchRun& run,
                                                    ArcadeCloudService& cloud);

} // namespace tessaly::arcade
