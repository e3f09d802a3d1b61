// Reward rounds of every mission game from the rewards service the development back-end embeds:
// each issued round passes the client's verification and plays on the engine.
#include "app/features/gamification/arcade/missions/arcade_mission_engine.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "tests/rounds/round_service.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;

// Nine games in two languages make 18 rounds from one RoundService. Each round is prepared by a
// fresh reward service, its eight trials are taken from the session and handed to an engine, and
// answering each trial with its own answer must score eight of eight.
TEST(MissionRounds, EveryGameIssuesARoundThatVerifiesAndPlays) {
    test::RoundService r;
    r.syncAccount();
    int n = 0;
    for (const char* game :
         {"space_scan", "cargo_recall", "colour_clash", "alien_riddles", "mission_supplies",
          "meteor_maths", "space_radar", "story_detective", "word_rocket"})
        for (const char* language : {"en", "af"}) {
            SCOPED_TRACE(std::string(game) + " " + language);
            auto rewards = std::make_shared<gamification::ArcadeRewardService>(
                QStringLiteral("ana"), r.links(r.cloud->missionJournal()));
            const Json selection{{"game", game},
                                 {"language", language},
                                 {"band", 3},
                                 {"contentVersion", "arcade-missions-v1"}};
            // The counter runs on across games and languages, giving round-1 to round-18, so no
            // two rounds share an id.
            test::runTask(rewards->prepare(QStringLiteral("round-%1").arg(++n), selection));
            ASSERT_TRUE(rewards->session());
            const QList<ArcadeMissionTrial> trials = rewards->session()->issuedTrials();
            ASSERT_EQ(trials.size(), 8);
            QRandomGenerator random(3);
            ArcadeMissionEngine engine(QLatin1String(game), 3, QLatin1String(language), random,
                                       trials);
            for (int i = 0; i < 8; ++i) {
                const ArcadeMissionTrial& t = engine.current();
                EXPECT_FALSE(t.prompt.isEmpty());
                // A trial to let pass has no answer, and t.answer passes that absence on, so the
                // radar game needs no special case.
                engine.answer(t.answer, 500);
            }
            EXPECT_EQ(engine.correct(), 8);
        }
}
