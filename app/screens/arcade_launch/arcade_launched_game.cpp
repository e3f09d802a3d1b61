/*
 * Turns one arcade launch into the page that plays it. Each builder copies level, language, stage
 * or content out of the shared ArcadeLaunchRun into the inputs of one kind of screen, and adds
 * callbacks that hand the finished round back to the run. The registration at the end chooses the
 * builder by run->screen() and passes the new screen through the hand's protect. Callbacks hold
 * the run by shared_ptr, so it lives as long as a screen can still report to it; the page is read
 * only while the inputs are built.
 */
#include "app/screens/arcade_launch/arcade_launched_game.h"

#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/quandra/arcade_quandra_practice_store.h"
#include "app/features/quandra/arcade_quandra_selection.h"
#include "app/features/spelling_bee/bee_models.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/memory/memory_services.h"
#include "app/ui/screen_registry.h"

#include <algorithm>

namespace tessaly::arcade {

namespace {

// Gives nullopt for a launch without a stage; the request's stage is dereferenced only after that
// test.
std::optional<Json> launchedStageBinding(const ArcadeLaunchRun& run) {
    if (!run.request().stage)
        return std::nullopt;
    return arcadeStageBinding(*run.request().stage, run.request().game.id, run.track());
}

// The word game, the bee and the memory board all fill nativeContent from here, so a launch
// without content gives each of them nullopt.
std::optional<Json> launchedContentReference(const ArcadeLaunchRun& run) {
    if (!run.content())
        return std::nullopt;
    return run.content()->reference();
}

// The board and the levels page share this callback. It owns a share of the run, so a result that
// comes after the launching code has let go of the run can still be captured.
screens::MemoryGameScreen::ResultCallback
launchedMemoryResult(std::shared_ptr<ArcadeLaunchRun> run) {
    return [run](memory::MemoryResult result, QString id, memory::MemoryCardMode mode) {
        return ArcadeLaunchRun::captureMemory(run, std::move(result), std::move(id), mode);
    };
}

} // namespace

// Reduces the round to plain values, so the capture does not depend on BeeRound itself.
ArcadeBeeRoundFacts arcadeBeeRoundFacts(const spelling_bee::BeeRound& round) {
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

screens::HangmanScreen::Inputs arcadeWordGameInputs(const ArcadeLaunchPage& page) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    // A level below kMinBand plays as kMinBand and one above kMaxBand as kMaxBand.
    const int band = std::clamp(r.level(), quandra::ArcadeQuandraSelection::kMinBand,
                                quandra::ArcadeQuandraSelection::kMaxBand);
    // Assigned practice keeps the run's language; any other launch derives the selection from the
    // player's profile. The band passed in is the same either way.
    const quandra::ArcadeQuandraSelection selection =
        r.request().assignedPractice
            ? quandra::ArcadeQuandraSelection(band, r.language())
            : quandra::ArcadeQuandraSelection::forPlayer(page.profile, band);
    screens::HangmanScreen::Inputs in;
    in.contentSelection =
        Json{{"language", json::toStd(selection.language())}, {"band", selection.band()}};
    in.rewards = !r.practiceOnly();
    in.arcadeStage = launchedStageBinding(r);
    in.nativeContent = launchedContentReference(r);
    if (r.content())
        if (const std::optional<QList<Json>> words = r.content()->words()) {
            // Reached only when the content has a word list, even an empty one; otherwise wordList
            // keeps its default. A word object without "text" adds an empty string instead of
            // being dropped, so both lists stay the same length.
            QStringList list;
            for (const Json& w : *words)
                list.append(QString::fromStdString(w.value("text", std::string())));
            in.wordList = list;
        }
    // The order decides: a staged launch uses its checkpoint key even if it is assigned practice
    // too. Free play falls back to the game's id, so two free launches of one game pass the same
    // key.
    const QString key = r.staged()                     ? r.checkpointKey()
                        : r.request().assignedPractice ? page.practiceKey
                                                       : r.request().game.id;
    // The selection's key comes from the same selection that filled contentSelection above, so the
    // store and the screen cannot disagree about what is being practised.
    in.store =
        std::make_shared<quandra::ArcadeQuandraPracticeStore>(r.journal(), key, selection.key());
    in.extraContent = page.hand.completionPanel;
    in.onRewardSessionIssued = arcadeWordSessionIssued(r.onRewardSessionIssued);
    in.onComplete = [run](ArcadeGameResult result) {
        return ArcadeLaunchRun::captureWord(run, std::move(result));
    };
    return in;
}

screens::SpellingBeeScreen::Inputs arcadeSpellingBeeInputs(const ArcadeLaunchPage& page) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    screens::SpellingBeeScreen::Inputs in;
    in.arcadeStage = launchedStageBinding(r);
    in.nativeContent = launchedContentReference(r);
    if (r.content())
        if (const std::optional<QList<Json>> words = r.content()->words()) {
            // The bee gets the word objects whole, where the word game keeps only their text. An
            // empty word list gives an empty array, not an unset field.
            Json list = Json::array();
            for (const Json& w : *words)
                list.push_back(w);
            in.contentWords = list;
        }
    // Only a staged launch names a progress key; otherwise the field keeps its default.
    if (r.staged())
        in.progressKey = r.checkpointKey();
    // Reward and round travel apart: this callback reports XP and units, onCompleted below reports
    // the round, and nothing here makes one wait for the other.
    in.onRewardConfirmed = [run](qint64 xp, qint64 units) { run->reward(xp, units); };
    in.localPracticeOnly = r.practiceOnly();
    in.stageCompletion = r.staged();
    in.onCompleted = [run](spelling_bee::BeeRound round) {
        return ArcadeLaunchRun::captureBee(run, arcadeBeeRoundFacts(round));
    };
    return in;
}

screens::MemoryGameScreen::Inputs
arcadeMemoryBoardInputs(const ArcadeLaunchPage& page,
                        std::shared_ptr<memory::MemoryProgressStore> progress) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    screens::MemoryGameScreen::Inputs in;
    // The board gets the run's level as it stands; the clamp to 1 to 5 belongs to the mission,
    // reading and battery builders.
    in.level = r.level();
    in.progress = std::move(progress);
    in.cardMode = memory::MemoryCardMode::pictures;
    in.onResult = launchedMemoryResult(run);
    in.practiceOnly = r.practiceOnly();
    // The language shrinks to a flag: "af" sets it, and "en" or any other code leaves it false.
    in.afrikaans = r.language() == u"af";
    in.arcadeStage = launchedStageBinding(r);
    in.nativeContent = launchedContentReference(r);
    in.onReward = [run](qint64 xp, qint64 units) { run->reward(xp, units); };
    in.timedStep = r.timedStep();
    return in;
}

screens::MemoryLevelsPage::Inputs arcadeMemoryLevelsInputs(const ArcadeLaunchPage& page) {
    screens::MemoryLevelsPage::Inputs in;
    in.onResult = launchedMemoryResult(page.hand.run);
    // Here protect is handed over as a function, besides being applied to the levels page itself
    // at registration.
    in.wrap = page.hand.protect;
    in.practiceOnly = page.hand.run->practiceOnly();
    return in;
}

ArcadeMissionLaunch arcadeMissionInputs(const ArcadeLaunchPage& page) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    ArcadeMissionLaunch m;
    m.definition = r.request().game;
    m.mission.studentSlug = r.journal().playerSlug();
    // Keeps the level within 1 to 5: level 0 plays as 1, level 7 as 5.
    m.mission.level = std::clamp(r.level(), 1, 5);
    m.mission.language = r.language();
    m.mission.rounds = 8;
    m.mission.onFinished = [run](ArcadeGameSession s) {
        return ArcadeLaunchRun::save(run, std::move(s));
    };
    m.mission.rewards = page.missionRewards;
    // Without content, trials keeps its default.
    if (r.content())
        m.mission.trials = r.content()->trials();
    m.mission.stageLaunch = r.staged();
    m.mission.cognitiveStep = r.cognitiveStep();
    // A request without a stage still passes 1, so a stage of 1 does not by itself mean a staged
    // launch; stageLaunch carries that.
    m.mission.stage = r.request().stage ? r.request().stage->stage : 1;
    m.afterSave = page.hand.completionPanel;
    return m;
}

QuickReadingCheckLaunch arcadeReadingCheckInputs(const ArcadeLaunchPage& page) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    QuickReadingCheckLaunch launch;
    launch.inputs.playerId = r.journal().playerSlug();
    launch.inputs.language = r.language();
    launch.inputs.grade = std::clamp(r.level(), 1, 5);
    launch.inputs.previousIds = page.readPassages;
    launch.inputs.onRecordSession = [run](ArcadeGameSession s) {
        return ArcadeLaunchRun::save(run, std::move(s));
    };
    // The check reports through two callbacks: the session goes through save, as a mission's does,
    // and the reading result through saveReadingCheck.
    launch.inputs.onSaveResult = [run](QuickReadingCheckResult result) {
        return ArcadeLaunchRun::saveReadingCheck(run, std::move(result));
    };
    // Copied out because page is a reference that need not outlive this call, while the callback
    // below runs later.
    const std::function<void()> close = page.hand.close;
    // The booster is asked for before closing, so whatever runs on close finds the request already
    // made.
    launch.onOpenPractice = [run, close] {
        run->askBooster();
        close();
    };
    return launch;
}

// The session of a module goes to the sink, not to ArcadeLaunchRun::save; the result of the whole
// check reaches the run through the battery's onSave. The run is only read here, so a plain
// reference is enough.
ArcadeMissionLaunch arcadeCheckModuleInputs(const ArcadeLaunchRun& run,
                                            const ArcadeGameDefinition& module,
                                            ArcadeCheckSink sink) {
    ArcadeMissionLaunch m;
    m.definition = module;
    m.mission.studentSlug = run.journal().playerSlug();
    m.mission.level = std::clamp(run.level(), 1, 5);
    m.mission.language = run.language();
    m.mission.rounds = 8;
    m.mission.checkMode = true;
    m.mission.stage = 1;
    m.mission.onFinished = std::move(sink);
    return m;
}

std::optional<ArcadeAssessmentLaunch> arcadeCheckBatteryInputs(const ArcadeLaunchPage& page,
                                                               ArcadeCheckModules modules) {
    const std::shared_ptr<ArcadeLaunchRun> run = page.hand.run;
    const ArcadeLaunchRun& r = *run;
    // The lookup gives a null pointer for an id that is no known check, so it is tested before the
    // definition is copied into the launch.
    const ArcadeAssessmentDefinition* definition =
        ArcadeAssessmentRepository::byId(r.request().game.id);
    if (!definition)
        return std::nullopt;
    ArcadeAssessmentLaunch launch;
    launch.inputs.definition = *definition;
    launch.inputs.playerId = r.journal().playerSlug();
    launch.inputs.language = r.language();
    launch.inputs.difficulty = std::clamp(r.level(), 1, 5);
    launch.inputs.appVersion = page.appVersion;
    launch.onSave = [run](ArcadeAssessmentResult result) {
        return ArcadeLaunchRun::saveBattery(run, std::move(result));
    };
    launch.moduleBuilder = std::move(modules);
    return launch;
}

namespace {

// The boards, checks and reading check are no registered screens: built here for the launch only.
QWidget* launchedMemoryBoard(const ui::ScreenContext& c, const ArcadeLaunchPage& page) {
    const ArcadeLaunchRun& r = *page.hand.run;
    const auto memory = c.service(screens::kMemoryGameServices);
    // The suffix keeps the timed board's progress apart from anything stored under the plain
    // checkpoint key: "a" becomes "a_timed_v1".
    auto progress = memory->progress(r.journal().playerSlug(), r.practiceOnly(),
                                     r.checkpointKey() + QStringLiteral("_timed_v1"));
    return page.hand.protect(new screens::MemoryGameScreen(
        memory, page.arguments, arcadeMemoryBoardInputs(page, std::move(progress))));
}

QWidget* launchedCheckBattery(const ArcadeLaunchPage& page, ArcadeCheckModules modules) {
    std::optional<ArcadeAssessmentLaunch> launch =
        arcadeCheckBatteryInputs(page, std::move(modules));
    // An unknown check gives no page, and the null goes back to the registry as the factory's
    // result.
    if (!launch)
        return nullptr;
    return page.hand.protect(new ArcadeAssessmentScreen(std::move(*launch)));
}

QWidget* launchedReadingCheck(const ArcadeLaunchPage& page) {
    return page.hand.protect(new QuickReadingCheckScreen(arcadeReadingCheckInputs(page)));
}

} // namespace

// Screens are built here only, where they are registered.
void registerArcadeLaunchedGameScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ArcadeStageLevels"),
                           [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
                               // Whoever pushes this page must have set its levels, since they are
                               // dereferenced below.
                               const ArcadeLaunchPage page =
                                   ui::screenArgument(o, kArcadeLaunchPage);
                               return page.hand.protect(new ArcadeLaunchLevels(*page.levels));
                           });
    registry.addPushedOnly(
        QStringLiteral("ArcadeLaunchedGame"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            // The page is a copy local to this call, and hand and arguments refer into it.
            // Anything that lives on after the call must capture run or another value, not these
            // references.
            const ArcadeLaunchPage page = ui::screenArgument(o, kArcadeLaunchPage);
            const ArcadeLaunchHand& hand = page.hand;
            const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
            const QVariantMap& arguments = page.arguments;
            switch (run->screen()) {
            case ArcadeLaunchScreen::wordGame:
                return hand.protect(new screens::HangmanScreen(
                    c.service(screens::kHangmanServices), arguments, arcadeWordGameInputs(page)));
            case ArcadeLaunchScreen::spellingBee:
                return hand.protect(
                    new screens::SpellingBeeScreen(c.service(screens::kSpellingBeeServices),
                                                   arguments, arcadeSpellingBeeInputs(page)));
            case ArcadeLaunchScreen::memoryStage:
                return launchedMemoryBoard(c, page);
            case ArcadeLaunchScreen::memoryLevels:
                return hand.protect(
                    new screens::MemoryLevelsPage(c.service(screens::kMemoryGameServices),
                                                  arguments, arcadeMemoryLevelsInputs(page)));
            case ArcadeLaunchScreen::checkBattery: {
                // Fetched now and captured by value, because module pages may be built after this
                // call has returned, when the context c can no longer be used.
                const auto missions = c.service(kArcadeMissionServices);
                return launchedCheckBattery(
                    page,
                    [missions, run](const ArcadeGameDefinition& module,
                                    ArcadeCheckSink sink) -> QWidget* {
                        // Module pages are returned bare; it is the battery page around them that
                        // passes through protect.
                        return new ArcadeMissionScreen(
                            missions, arcadeCheckModuleInputs(*run, module, std::move(sink)));
                    });
            }
            case ArcadeLaunchScreen::mission:
                return hand.protect(new ArcadeMissionScreen(c.service(kArcadeMissionServices),
                                                            arcadeMissionInputs(page)));
            case ArcadeLaunchScreen::readingCheck:
                return launchedReadingCheck(page);
            }
            // Reached only when screen() holds a value without a case above. As the switch has no
            // default, a compiler can warn when a new kind is left out.
            return nullptr;
        });
}

} // namespace tessaly::arcade
