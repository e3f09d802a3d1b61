/*
 * Runs the real mission screen, its boards and small visuals in a widget harness, on the
 * hand-moved clock. A rig builds a launch, lets the test change it, shows the screen and records
 * what it closes with. Tests then act through keys, buttons or the mission flow itself, and read
 * back labels and buttons by object name. The rig's lookups pump the event loop first, so that
 * they see the page as it is after the last change. The last two tests need no mission and check
 * layout, symbol text and animation figures directly.
 */
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/widgets/cognitive_mission_board.h"
#include "app/screens/gamification/arcade/widgets/lumarok_mission_board.h"
#include "app/screens/gamification/arcade/widgets/lumarok_visuals.h"
#include "app/screens/gamification/arcade/widgets/mission_option_button.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"
#include "app/widgets/modal_layer.h"
#include "tests/arcade/mission_fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;
using test::MissionHarness;

namespace {

// A mission screen over a harness's clock and source, closing into `closed`.
struct ScreenRig {
    // Declared before ui so that it is destroyed after it: the screen's callbacks use this
    // harness, clock and random source until the widgets are gone.
    MissionHarness h;
    // The outer optional tells whether the screen has closed, the inner one whether it handed back
    // a session. Leaving before the start gives a set outer and an empty inner value.
    std::optional<std::optional<ArcadeGameSession>> closed;
    std::unique_ptr<test::WidgetHarness> ui;
    ArcadeMissionScreen* screen = nullptr;

    explicit ScreenRig(const QString& game, std::function<void(ArcadeMissionLaunch&)> change = {},
                       QSize size = QSize(1280, 720)) {
        auto services = std::make_shared<ArcadeMissionScreenServices>();
        services->preferences = [] { return makeMemoryPreferences(); };
        // Captures this, as the close action does, so a rig must stay where it was built.
        services->runtime = [this] { return h.runtime(); };
        ArcadeMissionLaunch launch;
        launch.definition = *ArcadeGameRepository::byId(game);
        launch.mission = h.inputs(game);
        if (change)
            change(launch);
        screen = new ArcadeMissionScreen(services, launch);
        screen->setCloseAction([this](std::optional<ArcadeGameSession> s) { closed = s; });
        ui = std::make_unique<test::WidgetHarness>(screen, size);
        test::pump(5);
    }
    MissionFlow& flow() const { return screen->flow(); }
    QString shown() {
        test::pump(1);
        return ui->visibleText();
    }
    template <class T = QWidget> T* find(const char* name) {
        test::pump(1);
        return ui->find<T>(QLatin1String(name));
    }
    // A missing widget counts as not enabled, so a false result covers an absent button as well as
    // a hidden or disabled one.
    bool enabled(const char* name) {
        QWidget* w = find(name);
        return w && w->isVisible() && w->isEnabled();
    }
    // Plays the mission with `right` correct answers of eight.
    void play(int right) {
        // Has no effect on a mission already under way, so play can follow a start made by the
        // test.
        flow().start();
        for (int i = 0; i < 8; ++i) {
            const ArcadeMissionTrial& t = flow().engine().current();
            if (i < right)
                flow().choose(t.answer);
            else
                for (const QString& o : t.options)
                    if (o != t.answer) {
                        flow().choose(o);
                        break;
                    }
            flow().advance();
        }
    }
};

// A missing widget or one that is not a label gives an empty string, so a failed lookup shows up
// as a text mismatch rather than a crash.
QString labelText(QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    return label ? label->text() : QString();
}

} // namespace

// handleKey returns true when the screen takes the key, even if it then does nothing, and false
// when the key is left to others. The test walks through ready, trial, paused, feedback and
// background in that order, and each step relies on the state left by the one before.
TEST(MissionScreen, KeyTable) {
    ScreenRig r(QStringLiteral("space_radar"));
    MissionFlow& f = r.flow();
    EXPECT_FALSE(r.screen->handleKey(Qt::Key_A));
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_1)); // not started: taken, nothing happens
    EXPECT_FALSE(f.started());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Escape));
    EXPECT_FALSE(f.paused());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Return));
    ASSERT_TRUE(f.started());
    EXPECT_EQ(r.screen->page(), ArcadeMissionScreen::Page::trial);
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(f.paused());
    EXPECT_EQ(r.screen->page(), ArcadeMissionScreen::Page::paused);
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Space)); // paused: nothing
    EXPECT_TRUE(f.paused());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Enter));
    EXPECT_FALSE(f.paused());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_2)); // the radar has one option
    EXPECT_FALSE(f.feedback());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Space)); // Space launches
    ASSERT_TRUE(f.feedback());
    EXPECT_EQ(r.screen->page(), ArcadeMissionScreen::Page::feedback);
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Return)); // Enter advances
    EXPECT_FALSE(f.feedback());
    EXPECT_EQ(f.engine().answered(), 1);

    // In the background the keys are taken and do nothing; the resume buttons wait.
    r.screen->setApplicationActive(false);
    EXPECT_TRUE(f.paused());
    EXPECT_TRUE(r.screen->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(f.paused());
    EXPECT_FALSE(r.enabled("resumeGame"));
    EXPECT_FALSE(r.enabled("pauseGame"));
    r.screen->setApplicationActive(true);
    EXPECT_TRUE(f.paused());
    EXPECT_TRUE(r.enabled("resumeGame"));

    // Enter on another control is that control's.
    r.find<QWidget>("resumeGame")->setFocus();
    EXPECT_FALSE(r.screen->handleKey(Qt::Key_Return));
    EXPECT_TRUE(f.paused());

    // Options 1 to 4 choose in the other games; once there is a result keys pass through.
    ScreenRig m(QStringLiteral("meteor_maths"));
    m.flow().start();
    // Copied out before the key press, so it can be compared with the trial that was answered. Key
    // 3 stands for index 2.
    const QString third = m.flow().engine().current().options[2];
    EXPECT_TRUE(m.screen->handleKey(Qt::Key_3));
    EXPECT_EQ(m.flow().answeredTrial().options[2], third);
    ASSERT_TRUE(m.flow().feedback());
    m.play(0);
}

TEST(MissionScreen, ResultsFiguresAndTheirTexts) {
    // Seven of eight show 88 %; 63.2 s of active play shows 64 seconds.
    ScreenRig r(QStringLiteral("colour_clash"));
    r.flow().start();
    r.h.clock->advance(63200);
    r.play(0); // restart does nothing: the mission is under way
    ScreenRig s(QStringLiteral("colour_clash"));
    s.flow().start();
    for (int i = 0; i < 8; ++i) {
        const ArcadeMissionTrial& t = s.flow().engine().current();
        // All the play time falls on the first trial. The game has no choice window here, so the
        // 63.2 s do not run out.
        if (i == 0)
            s.h.clock->advance(63200);
        // Only the last answer is wrong. The option after the right one is taken, wrapping round:
        // with the answer at index 3, (3 + 1) % 4 gives index 0.
        s.flow().choose(i == 7 ? t.options[(t.options.indexOf(*t.answer) + 1) % 4] : *t.answer);
        s.flow().advance();
    }
    ASSERT_EQ(s.screen->page(), ArcadeMissionScreen::Page::results);
    EXPECT_EQ(labelText(s.find("resultScore")), "7 / 8");
    EXPECT_EQ(labelText(s.find("resultAccuracy")), "88%");
    EXPECT_EQ(labelText(s.find("resultSeconds")), "64s");
    EXPECT_EQ(labelText(s.find("resultStatus")), "Result saved. Keep exploring at your own pace.");
    // Unrewarded: no reward summary; the practice XP of 12 bursts once.
    EXPECT_FALSE(s.find("missionRewardSummary"));
    auto* burst = s.find<ArcadePracticeXpBurst>("practiceXpBurst");
    ASSERT_TRUE(burst);
    EXPECT_TRUE(s.shown().contains("Mission complete!"));
    s.flow().setDialogOpen(false); // any change rebuilds the page; the burst stays the same one
    // A replaced burst would start its flight again, so the pointer itself is compared.
    EXPECT_EQ(s.find<ArcadePracticeXpBurst>("practiceXpBurst"), burst);
    EXPECT_TRUE(s.enabled("backFromResults"));
    EXPECT_TRUE(s.enabled("playAgain"));
    ASSERT_TRUE(s.ui->click(QStringLiteral("backFromResults")));
    ASSERT_TRUE(s.closed && *s.closed);
    EXPECT_EQ((*s.closed)->practiceXp, 12);

    // A practice XP of -5 is kept as 0 and bursts nothing; radar rounds name their errors.
    ScreenRig radar(QStringLiteral("space_radar"));
    radar.h.practiceXp = -5;
    radar.play(8);
    EXPECT_EQ(radar.flow().result()->practiceXp, 0);
    EXPECT_FALSE(radar.find("practiceXpBurst"));
    // With each trial answered rightly, launches on stars and waits on diamonds, both error counts
    // are 0.
    EXPECT_TRUE(radar.shown().contains("Missed stars: 0 · Tapped diamonds: 0"));
}

TEST(MissionScreen, ChoiceWindowLines) {
    // An absent line reads as an empty string here, which is why the untimed case looks for the
    // widget itself.
    const auto line = [](ScreenRig& r) { return labelText(r.find("choiceWindowLine")); };
    ScreenRig timed(QStringLiteral("colour_clash"), [](ArcadeMissionLaunch& l) {
        l.mission.trials = test::issuedTrials();
        (*l.mission.trials)[0].responseWindowMs = 18500;
    });
    // The 18500 ms window is shown rounded down to 18 seconds, so the line stays below the real
    // window.
    EXPECT_EQ(line(timed), "Choose within 18 seconds · Pause anytime");
    ScreenRig stage(QStringLiteral("space_scan"), [](ArcadeMissionLaunch& l) {
        l.mission.stageLaunch = true;
        l.mission.level = 2;
        l.mission.language = QStringLiteral("af");
    });
    EXPECT_EQ(line(stage), "Kies binne 24 sekondes · Onderbreek enige tyd");
    ScreenRig untimed(QStringLiteral("word_rocket"));
    EXPECT_FALSE(untimed.find("choiceWindowLine"));
}

TEST(MissionScreen, CheckModeIsPlainAndSilent) {
    ScreenRig r(QStringLiteral("cargo_recall"), [](ArcadeMissionLaunch& l) {
        l.mission.checkMode = true;
        l.mission.language = QStringLiteral("af");
    });
    EXPECT_EQ(r.find("missionBack")->toolTip(), "Terug na toets");
    EXPECT_TRUE(r.find("astronautCow"));
    EXPECT_EQ(r.find("astronautCow")->accessibleName(), "Vessa die ruimtekoei");
    EXPECT_FALSE(r.find("soundEffects"));
    EXPECT_FALSE(r.find("music"));
    EXPECT_EQ(labelText(r.find("missionTitle")), "Onthou die vrag");
    EXPECT_TRUE(r.shown().contains("8 rondtes · Moeilikheid 2"));
    r.flow().start();
    EXPECT_TRUE(r.find("plainBoard"));
    EXPECT_TRUE(r.shown().contains("Onthou hierdie vrag"));
    // Long enough to end the preview, which takes 1800 ms and 400 ms more for each symbol; an
    // answer is taken only after it.
    r.h.clock->advance(10000);
    EXPECT_TRUE(r.shown().contains("Rondte 1 / 8"));
    // A wrong answer to a symbol shows it as text in check mode.
    const ArcadeMissionTrial t = r.flow().engine().current();
    for (const QString& o : t.options)
        if (o != t.answer) {
            r.flow().choose(o);
            break;
        }
    EXPECT_EQ(labelText(r.find("feedbackAnswer")), "Antwoord: " + *t.answer);
}

TEST(MissionScreen, FeedbackAndBoards) {
    // A correct wait on a diamond says "Great work!" and shows no answer line.
    ScreenRig radar(QStringLiteral("space_radar"), [](ArcadeMissionLaunch& l) {
        // Eight handmade diamonds replace the drawn trials, so the outcome does not depend on the
        // random source. They have no answer set, which makes letting them pass correct.
        QList<ArcadeMissionTrial> trials;
        for (int i = 0; i < 8; ++i) {
            ArcadeMissionTrial t;
            t.prompt = QStringLiteral("◆");
            t.options = {QStringLiteral("Launch")};
            t.target = false;
            trials << t;
        }
        l.mission.trials = trials;
    });
    radar.flow().start();
    EXPECT_TRUE(radar.find("lumarokMissionBoard"));
    radar.h.clock->advance(1840);
    EXPECT_EQ(labelText(radar.find("feedbackVerdict")), "Great work!");
    EXPECT_FALSE(radar.find("feedbackAnswer"));
    EXPECT_FALSE(radar.find("nextTrial"));
    EXPECT_EQ(labelText(radar.find("answersRecorded")), "Answer 1 of 8 recorded");
    // The feedback delay after a correct answer; the page moves on by itself, so no Next button
    // was shown.
    radar.h.clock->advance(650);
    EXPECT_EQ(radar.screen->page(), ArcadeMissionScreen::Page::trial);

    // A wrong symbol answer outside check mode draws the symbols.
    ScreenRig riddles(QStringLiteral("alien_riddles"),
                      [](ArcadeMissionLaunch& l) { l.mission.level = 1; });
    riddles.flow().start();
    // The first riddle is passed over because the test needs one with a symbol answer, and the
    // second trial at this level is that; the assertion below guards this choice.
    riddles.flow().choose(riddles.flow().engine().current().answer);
    riddles.flow().advance();
    // A copy, so the options walked by the loop stay put while choose changes the mission.
    const ArcadeMissionTrial t = riddles.flow().engine().current();
    ASSERT_TRUE(LumarokSymbolText::supports(*t.answer));
    for (const QString& o : t.options)
        if (o != t.answer) {
            riddles.flow().choose(o);
            break;
        }
    EXPECT_EQ(labelText(riddles.find("feedbackVerdict")), "Keep exploring!");
    EXPECT_FALSE(riddles.find("feedbackAnswer"));
    EXPECT_TRUE(riddles.screen->findChild<LumarokSymbols*>());
    EXPECT_TRUE(riddles.enabled("nextTrial"));

    // Cognitive trials use the cognitive board.
    ScreenRig scan(QStringLiteral("space_scan"), [](ArcadeMissionLaunch& l) {
        l.mission.cognitiveStep = 12;
        l.mission.stageLaunch = true;
    });
    scan.flow().start();
    EXPECT_TRUE(scan.find("cognitiveMissionBoard"));
    EXPECT_TRUE(scan.shown().contains("Challenge 12 / 25 · Round 1 / 8"));
}

TEST(MissionScreen, LeavingAndAFailedSave) {
    // Before the start it closes at once with nothing.
    ScreenRig early(QStringLiteral("meteor_maths"));
    early.screen->leave();
    ASSERT_TRUE(early.closed);
    EXPECT_FALSE(*early.closed);

    // A failed save offers "Retry save"; leaving asks, and staying stays.
    ScreenRig r(QStringLiteral("meteor_maths"));
    r.h.failSaves = 1;
    r.play(6);
    EXPECT_TRUE(r.enabled("retrySave"));
    EXPECT_FALSE(r.enabled("backFromResults"));
    EXPECT_FALSE(r.enabled("playAgain"));
    r.screen->leave();
    // The layer removes itself once it has finished, so it is only watched, never kept.
    QPointer<support::ModalLayer> layer =
        r.screen->window()->findChild<support::ModalLayer*>("leaveConfirmation");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(r.flow().dialogOpen());
    EXPECT_TRUE(r.shown().contains("Your result has not been saved. Stay to retry saving it."));
    ASSERT_TRUE(r.ui->click(QStringLiteral("stayInGame")) ||
                test::waitUntil([&] { return !layer || layer->isFinished(); }, 10));
    // The layer may still be up after the click. Finishing it with 0 gives the answer "stay"; the
    // other case below uses 1 to leave.
    if (layer && !layer->isFinished())
        layer->finish(0);
    // The flow learns of the answer through the event loop, so dialogOpen is waited for rather
    // than read at once.
    EXPECT_TRUE(test::waitUntil([&] { return !r.flow().dialogOpen(); }));
    EXPECT_FALSE(r.closed);
    ASSERT_TRUE(r.ui->click(QStringLiteral("retrySave")));
    EXPECT_TRUE(r.flow().saved());
    EXPECT_TRUE(r.enabled("backFromResults"));

    // Under way, leaving asks; "Leave game" closes without a result and the paused mission
    // stays paused while asked.
    ScreenRig mid(QStringLiteral("word_rocket"));
    mid.flow().start();
    mid.screen->leave();
    // Asking pauses the mission, so the time spent on the question does not count as play.
    EXPECT_TRUE(mid.flow().paused());
    auto* ask = mid.screen->window()->findChild<support::ModalLayer*>("leaveConfirmation");
    ASSERT_TRUE(ask);
    ask->finish(1);
    EXPECT_TRUE(test::waitUntil([&] { return mid.closed.has_value(); }));
    EXPECT_FALSE(*mid.closed);
}

TEST(MissionScreen, RewardedResultsShowTheSummary) {
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    rewards->trials = test::issuedTrials();
    rewards->reward = MissionRewardResult{4, 2000, QStringLiteral("eligible")};
    ScreenRig r(QStringLiteral("colour_clash"),
                [&](ArcadeMissionLaunch& l) { l.mission.rewards = rewards; });
    r.play(8);
    auto* summary = r.find<gamification::ArcadeRewardSummary>("missionRewardSummary");
    ASSERT_TRUE(summary);
    EXPECT_FALSE(r.find("practiceXpBurst")); // a reward round shows no practice burst
    EXPECT_EQ(r.closed, std::nullopt);
    // The 4 is the reward's XP, not the harness's practice XP of 12.
    EXPECT_EQ(r.h.stored.front().xpEarned, 4);
}

TEST(MissionBoards, ColumnsSymbolsAndRoute) {
    const QStringList four{"mat", "map", "man", "mud"};
    struct Case {
        QStringList options;
        int width;
        double scale;
        int columns;
    };
    // Two columns need four options, none too long, and enough width. At scale 1.0 the limit is
    // 280; at 1.6 a width of 280 gives one column, while 600 at 1.5 gives two. Three options, or
    // one of 19 letters among four, give a single column at 600.
    for (const Case& c : std::vector<Case>{{four, 280, 1.0, 2},
                                           {four, 279, 1.0, 1},
                                           {four, 280, 1.6, 1},
                                           {four, 600, 1.5, 2},
                                           {{"a", "b", "c"}, 600, 1.0, 1},
                                           {{"a", "b", "c", "abcdefghijklmnopqrs"}, 600, 1.0, 1}})
        EXPECT_EQ(LumarokMissionBoard::columns(c.options, c.width, c.scale), c.columns)
            << c.width << " " << c.scale;
    // The cognitive board has a lower limit, 260, and three options stay in one column even at
    // 900.
    EXPECT_EQ(CognitiveMissionBoard::columns(4, 260), 2);
    EXPECT_EQ(CognitiveMissionBoard::columns(4, 259), 1);
    EXPECT_EQ(CognitiveMissionBoard::columns(3, 900), 1);

    // A shape is needed, with spaces and question marks allowed beside it: a lone "?" has no
    // shape, and the letter in "●a" rules that text out.
    for (const auto& [text, supported] : std::vector<std::pair<const char*, bool>>{
             {"?", false}, {"● ? ★", true}, {"●a", false}, {"", false}, {"■", true}})
        EXPECT_EQ(LumarokSymbolText::supports(QString::fromUtf8(text)), supported) << text;
    EXPECT_EQ(LumarokSymbolText::describe(QStringLiteral("● ?"), "en"), "circle, what comes next?");
    EXPECT_EQ(LumarokSymbolText::describe(QStringLiteral("▲◆"), "af"), "driehoek, diamant");
    EXPECT_EQ(LumarokSymbolText::name(QLatin1Char('x'), "en"), "x");

    const LumarokExpedition radar = *LumarokExpedition::find("space_radar");
    EXPECT_EQ(LumarokRoute(radar, 0, 8, 70).progress(), 0.0);
    EXPECT_EQ(LumarokRoute(radar, 4, 8, 70).progress(), 0.5);
    // More done than there are trials is held at the end of the route: 12 of 8 gives 1.0, not 1.5.
    EXPECT_EQ(LumarokRoute(radar, 12, 8, 70).progress(), 1.0);

    // A board with a reference and flankers: first flanker, the two halves, last flanker.
    MissionBoardInputs in;
    in.gameId = QStringLiteral("colour_clash");
    in.language = QStringLiteral("en");
    in.trial.prompt = QStringLiteral("cg2:0,0,0,0");
    in.trial.reference = QStringLiteral("cg2:1,0,0,0");
    in.trial.flankers = {QStringLiteral("before"), QStringLiteral("after")};
    in.trial.options = {QStringLiteral("Scan")};
    in.trial.cognitiveStep = 17;
    auto* made = new CognitiveMissionBoard(in);
    CognitiveMissionBoard& board = *made;
    test::WidgetHarness shown(made, QSize(700, 700));
    const QString seen = shown.visibleText();
    EXPECT_TRUE(board.comparison());
    EXPECT_TRUE(seen.indexOf("before") < seen.indexOf("TARGET") &&
                seen.indexOf("SIGNAL") < seen.indexOf("after"))
        << seen.toStdString();
    EXPECT_EQ(board.prompt()->objectName(), "mission-prompt-0");
    EXPECT_EQ(board.options()->columnsAt(700), 1);
    EXPECT_EQ(board.prompt()->accessibleName(), "1: outline circle, top left, 0 bars");
}

TEST(StageVisuals, StarsBurstAndXp) {
    EXPECT_EQ(ArcadeStars(0).filled(), 0);
    EXPECT_EQ(ArcadeStars(3).filled(), 3);
    EXPECT_EQ(ArcadeStars(5).filled(), 3);

    QStringList picked;
    // The false makes the button inactive: neither choose nor pick reaches the callback, though
    // the tooltip and object name are still set.
    ArcadeLanguageButton off(
        QStringLiteral("af"), [&](QString c) { picked << c; }, false);
    off.choose();
    off.pick(QStringLiteral("en"));
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(off.toolTip(), "Kies jou taal");
    EXPECT_EQ(off.objectName(), "arcade-language");
    ArcadeLanguageButton on(QStringLiteral("en"), [&](QString c) { picked << c; });
    on.pick(QStringLiteral("af"));
    EXPECT_EQ(picked, QStringList{"af"});

    // There are pieces only while the burst is running; at its exact start, 0, and end, 1, the
    // list is empty.
    EXPECT_TRUE(ArcadeUnlockBurst::pieceCentres(0, {400, 800}).isEmpty());
    EXPECT_TRUE(ArcadeUnlockBurst::pieceCentres(1, {400, 800}).isEmpty());
    const auto pieces = ArcadeUnlockBurst::pieceCentres(0.5, {400, 800});
    ASSERT_EQ(pieces.size(), 32);
    // Halfway through, each piece is 126 from one centre, at half the width (400 / 2 = 200), so
    // the 32 pieces lie on a circle.
    for (const QPointF& p : pieces)
        EXPECT_NEAR(QLineF(p, QPointF(200, 329)).length(), 126, 1e-9);

    // With this override true the burst is already at the end of its flight when built. It is set
    // before the widget is made because flight is read straight after, and it goes back to false
    // for the moving case.
    platform::overrideUiSettings(std::nullopt, true);
    ArcadePracticeXpBurst still(40, false);
    EXPECT_EQ(still.flight(), 1.0);
    EXPECT_EQ(still.shownText(), "+40 practice XP");
    EXPECT_EQ(still.accessibleName(), "+40 practice XP");
    platform::overrideUiSettings(std::nullopt, false);
    ArcadePracticeXpBurst moving(40, true);
    EXPECT_LT(moving.flight(), 1.0);
    EXPECT_EQ(moving.accessibleName(), "+40 oefen-XP");
    // Zero XP has nothing to announce: the widget is hidden and has no accessible name.
    ArcadePracticeXpBurst none(0, false);
    EXPECT_TRUE(none.accessibleName().isEmpty());
    EXPECT_TRUE(none.isHidden());
}
