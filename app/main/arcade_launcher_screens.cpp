#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/quandra/arcade_quandra_practice_store.h"
#include "app/features/quandra/arcade_quandra_selection.h"
#include "app/features/spelling_bee/bee_models.h"
#include "app/main/arcade_launcher_services.h"
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"
#include "app/screens/memory/memory_game_screen.h"
#include "app/screens/memory/memory_levels_page.h"
#include "app/screens/memory/memory_services.h"
#include "app/screens/quandra/hangman_screen.h"
#include "app/screens/spelling_bee/spelling_bee_screen.h"
#include "app/ui/screen_registry.h"

namespace tessaly::app {

using namespace tessaly::arcade;

namespace {

std::optional<Json> launcherStageBinding(const ArcadeLaunchRun& run) {
    if (!run.request().stage)
        return std::nullopt;
    return arcadeStageBinding(*run.request().stage, run.request().game.id, run.track());
}

std::optional<Json> launcherContentReference(const ArcadeLaunchRun& run) {
    if (!run.content())
        return std::nullopt;
    return run.content()->reference();
}

ArcadeBeeRoundFacts launcherBeeFacts(const spelling_bee::BeeRound& round) {
    ArcadeBeeRoundFacts f;
    f.sessionId = round.sessionId;
    f.language = round.selection.language;
    f.level = round.selection.level;
    f.expert = round.selection.expert;
    f.selectionKey = round.selection.key();
    f.words = int(round.words().size());
    f.correct = round.correct();
    f.elapsedMs = round.elapsedMs;
    return f;
}

QWidget* launcherMemoryBoard(const ui::ScreenContext& c, const ArcadeLaunchPage& page) {
    const ArcadeLaunchHand& hand = page.hand;
    const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
    const ArcadeLaunchRun& r = *run;
    const QString player = r.journal().playerSlug();
    const QVariantMap& arguments = page.arguments;
    (void)c;
    (void)arguments;

    screens::MemoryGameScreen::Inputs in;
    in.level = r.level();
    in.progress =
        c.service(screens::kMemoryGameServices)
            ->progress(player, r.practiceOnly(), r.checkpointKey() + QStringLiteral("_timed_v1"));
    in.cardMode = memory::MemoryCardMode::pictures;
    in.onResult = [run](memory::MemoryResult result, QString id, memory::MemoryCardMode mode) {
        return ArcadeLaunchRun::captureMemory(run, std::move(result), std::move(id), mode);
    };
    in.practiceOnly = r.practiceOnly();
    in.afrikaans = r.language() == u"af";
    in.arcadeStage = launcherStageBinding(r);
    in.nativeContent = launcherContentReference(r);
    in.onReward = [run](qint64 xp, qint64 units) { run->reward(xp, units); };
    in.timedStep = r.timedStep();
    return hand.protect(new screens::MemoryGameScreen(c.service(screens::kMemoryGameServices),
                                                      arguments, std::move(in)));
}

// Each module of a check on a mission page in check mode: 8 trials, no reward, unstaged.
using LauncherModules = std::function<QWidget*(const ArcadeGameDefinition&, ArcadeCheckSink)>;

QWidget* launcherCheckBattery(const ArcadeLaunchPage& page, LauncherModules modules) {
    const ArcadeLaunchHand& hand = page.hand;
    const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
    const ArcadeLaunchRun& r = *run;
    const QString player = r.journal().playerSlug();
    const QVariantMap& arguments = page.arguments;
    (void)arguments;

    const ArcadeAssessmentDefinition* definition =
        ArcadeAssessmentRepository::byId(r.request().game.id);
    if (!definition)
        return nullptr;
    ArcadeAssessmentLaunch launch;
    launch.inputs.definition = *definition;
    launch.inputs.playerId = player;
    launch.inputs.language = r.language();
    launch.inputs.difficulty = std::clamp(r.level(), 1, 5);
    launch.inputs.appVersion = page.appVersion;
    launch.onSave = [run](ArcadeAssessmentResult result) {
        return ArcadeLaunchRun::saveBattery(run, std::move(result));
    };
    launch.moduleBuilder = std::move(modules);
    return hand.protect(new ArcadeAssessmentScreen(std::move(launch)));
}

QWidget* launcherReadingCheck(const ui::ScreenContext& c, const ArcadeLaunchPage& page) {
    const ArcadeLaunchHand& hand = page.hand;
    const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
    const ArcadeLaunchRun& r = *run;
    const QString player = r.journal().playerSlug();
    const QVariantMap& arguments = page.arguments;
    (void)c;
    (void)arguments;

    QuickReadingCheckLaunch launch;
    launch.inputs.playerId = player;
    launch.inputs.language = r.language();
    launch.inputs.grade = std::clamp(r.level(), 1, 5);
    launch.inputs.previousIds = page.readPassages;
    launch.inputs.onRecordSession = [run](ArcadeGameSession s) {
        return ArcadeLaunchRun::save(run, std::move(s));
    };
    launch.inputs.onSaveResult = [run](QuickReadingCheckResult result) {
        return ArcadeLaunchRun::saveReadingCheck(run, std::move(result));
    };
    const std::function<void()> close = hand.close;
    launch.onOpenPractice = [run, close] {
        run->askBooster();
        close();
    };
    return hand.protect(new QuickReadingCheckScreen(std::move(launch)));
}

} // namespace

void registerArcadeLauncherScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ArcadeStageLevels"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               const ArcadeLaunchPage page =
                                   ui::screenArgument(o, kArcadeLaunchPage);
                               return page.hand.protect(new ArcadeLaunchLevels(*page.levels));
                           });
    registry.addPushedOnly(
        QStringLiteral("ArcadeLaunchedGame"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            const ArcadeLaunchPage page = ui::screenArgument(o, kArcadeLaunchPage);
            const ArcadeLaunchHand& hand = page.hand;
            const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
            const ArcadeLaunchRun& r = *run;
            const QString player = r.journal().playerSlug();
            const QVariantMap& arguments = page.arguments;
            switch (r.screen()) {
            case ArcadeLaunchScreen::wordGame: {
                const int band = std::clamp(r.level(), quandra::ArcadeQuandraSelection::kMinBand,
                                            quandra::ArcadeQuandraSelection::kMaxBand);
                const quandra::ArcadeQuandraSelection selection =
                    r.request().assignedPractice
                        ? quandra::ArcadeQuandraSelection(band, r.language())
                        : quandra::ArcadeQuandraSelection::forPlayer(page.profile, band);
                screens::HangmanScreen::Inputs in;
                in.contentSelection = Json{{"language", json::toStd(selection.language())},
                                           {"band", selection.band()}};
                in.rewards = !r.practiceOnly();
                in.arcadeStage = launcherStageBinding(r);
                in.nativeContent = launcherContentReference(r);
                if (r.content())
                    if (const std::optional<QList<Json>> words = r.content()->words()) {
                        QStringList list;
                        for (const Json& w : *words)
                            list.append(QString::fromStdString(w.value("text", std::string())));
                        in.wordList = list;
                    }
                const QString key = r.staged()                     ? r.checkpointKey()
                                    : r.request().assignedPractice ? page.practiceKey
                                                                   : r.request().game.id;
                in.store = std::make_shared<quandra::ArcadeQuandraPracticeStore>(r.journal(), key,
                                                                                 selection.key());
                in.extraContent = hand.completionPanel;
                in.onRewardSessionIssued = arcadeWordSessionIssued(r.onRewardSessionIssued);
                in.onComplete = [run](ArcadeGameResult result) {
                    return ArcadeLaunchRun::captureWord(run, std::move(result));
                };
                return hand.protect(new screens::HangmanScreen(c.service(screens::kHangmanServices),
                                                               arguments, std::move(in)));
            }
            case ArcadeLaunchScreen::spellingBee: {
                screens::SpellingBeeScreen::Inputs in;
                in.arcadeStage = launcherStageBinding(r);
                in.nativeContent = launcherContentReference(r);
                if (r.content())
                    if (const std::optional<QList<Json>> words = r.content()->words()) {
                        Json list = Json::array();
                        for (const Json& w : *words)
                            list.push_back(w);
                        in.contentWords = list;
                    }
                if (r.staged())
                    in.progressKey = r.checkpointKey();
                in.onRewardConfirmed = [run](qint64 xp, qint64 units) { run->reward(xp, units); };
                in.localPracticeOnly = r.practiceOnly();
                in.stageCompletion = r.staged();
                in.onCompleted = [run](spelling_bee::BeeRound round) {
                    return ArcadeLaunchRun::captureBee(run, launcherBeeFacts(round));
                };
                return hand.protect(new screens::SpellingBeeScreen(
                    c.service(screens::kSpellingBeeServices), arguments, std::move(in)));
            }
            case ArcadeLaunchScreen::memoryStage:
                return launcherMemoryBoard(c, page);
            case ArcadeLaunchScreen::memoryLevels: {
                screens::MemoryLevelsPage::Inputs in;
                in.onResult = [run](memory::MemoryResult result, QString id,
                                    memory::MemoryCardMode mode) {
                    return ArcadeLaunchRun::captureMemory(run, std::move(result), std::move(id),
                                                          mode);
                };
                in.wrap = hand.protect;
                in.practiceOnly = r.practiceOnly();
                return hand.protect(new screens::MemoryLevelsPage(
                    c.service(screens::kMemoryGameServices), arguments, std::move(in)));
            }
            case ArcadeLaunchScreen::checkBattery: {
                const auto missions = c.service(kArcadeMissionServices);
                const QString player = page.hand.run->journal().playerSlug();
                const QString language = page.hand.run->language();
                const int difficulty = std::clamp(page.hand.run->level(), 1, 5);
                return launcherCheckBattery(
                    page,
                    [missions, player, language, difficulty](const ArcadeGameDefinition& module,
                                                             ArcadeCheckSink sink) -> QWidget* {
                        ArcadeMissionLaunch m;
                        m.definition = module;
                        m.mission.studentSlug = player;
                        m.mission.level = difficulty;
                        m.mission.language = language;
                        m.mission.rounds = 8;
                        m.mission.checkMode = true;
                        m.mission.stage = 1;
                        m.mission.onFinished = std::move(sink);
                        return new ArcadeMissionScreen(missions, std::move(m));
                    });
            }
            case ArcadeLaunchScreen::mission: {
                ArcadeMissionLaunch m;
                m.definition = r.request().game;
                m.mission.studentSlug = player;
                m.mission.level = std::clamp(r.level(), 1, 5);
                m.mission.language = r.language();
                m.mission.rounds = 8;
                m.mission.onFinished = [run](ArcadeGameSession s) {
                    return ArcadeLaunchRun::save(run, std::move(s));
                };
                m.mission.rewards = page.missionRewards;
                if (r.content())
                    m.mission.trials = r.content()->trials();
                m.mission.stageLaunch = r.staged();
                m.mission.cognitiveStep = r.cognitiveStep();
                m.mission.stage = r.request().stage ? r.request().stage->stage : 1;
                m.afterSave = hand.completionPanel;
                return hand.protect(
                    new ArcadeMissionScreen(c.service(kArcadeMissionServices), std::move(m)));
            }
            case ArcadeLaunchScreen::readingCheck:
                return launcherReadingCheck(c, page);
            }
            return nullptr;
        });
}

} // namespace tessaly::app
