// The rewards leaderboard: the request, its failures, and the texts of a board's page.

#include "app/features/gamification/arcade/arcade_leaderboard.h"
#include "app/features/gamification/arcade/arcade_leaderboard_document.h"
#include "tests/arcade/arcade_cloud_fixture.h"

#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

namespace tt = tessaly::test;

// The stubs below are registered on this path and the raw request targets are compared with it, so
// a change of the route in the service makes the request tests fail here.
const QString kPath = QStringLiteral("/v1/app/arcade/rewards/leaderboard");

// Seven elements, one of them plain text, so six rows remain and the indices move up by one after
// the first: Nova is entry 1, the rocket avatar entry 4 and rank 2.5 entry 5. The tests address
// rows by these positions, so a new element belongs at the end. The blank label and the lesson
// metric are relied on as well, by the tests of titles and footers.
Json lessonBoard() {
    return Json::parse(R"({
      "metric": "confirmed_lesson_xp", "label": "   ",
      "entries": [
        {"rank": 1, "displayName": " Kiran Naidoo ", "alias": "Comet", "branchName": " Riverside ",
         "totalXp": 340, "earnedRazurUnits": 1500, "lessonXp": 300},
        "not an entry",
        {"rank": 0, "displayName": "", "nickname": "Nova", "branchName": "  "},
        {"displayName": "Thandi", "totalXp": 5},
        {"rank": 4, "alias": "Orbit", "nickname": "ignored"},
        {"rank": 3, "avatarId": "avatar_rocket"},
        {"rank": 2.5}
      ]})");
}

TEST(ArcadeLeaderboardPage, RowsOfEachViewAndThePodium) {
    const ArcadeLeaderboard board = leaderboardFromJson(lessonBoard());
    ASSERT_EQ(board.entries.size(), 6); // the text element is skipped
    EXPECT_TRUE(board.lessonMetric);
    EXPECT_TRUE(leaderboardNameView(LeaderboardScope::centre, board));
    EXPECT_TRUE(leaderboardBranchView(LeaderboardScope::tenant, board));
    EXPECT_FALSE(leaderboardNameView(LeaderboardScope::overall, board));
    EXPECT_FALSE(leaderboardBranchView(LeaderboardScope::overall, board));

    // nameView is the first line when real names may be shown, otherView the line when they may
    // not. The loop passes true and false to leaderboardFirstLine to get the two.
    struct Row {
        QString nameView, otherView, branch;
        bool podium;
    };
    // A blank displayName falls back to the nickname, as for Nova, and an alias wins over a
    // nickname, as for Orbit. Thandi has no alias, so the other view says Explorer and does not
    // give the real name away. A missing rank is written as a dash. The podium takes ranks 1, 3
    // and 2.5 but not 0, 4 or a missing one, so it needs a lower bound as well as an upper one.
    const std::vector<Row> rows{
        {"1. Kiran Naidoo", "1. Comet", "Branch: Riverside", true},
        {"0. Nova", "0. Nova", "Branch unavailable", false},
        {"–. Thandi", "–. Explorer", "Branch unavailable", false},
        {"4. Orbit", "4. Orbit", "Branch unavailable", false},
        {"3. Explorer", "3. Explorer", "Branch unavailable", true},
        {"2.5. Explorer", "2.5. Explorer", "Branch unavailable", true},
    };
    // Indexing rows by i is in range because the size was asserted to be 6 above, the number of
    // expected rows.
    for (qsizetype i = 0; i < board.entries.size(); ++i) {
        SCOPED_TRACE(i);
        const LeaderboardEntry& e = board.entries[i];
        EXPECT_EQ(leaderboardFirstLine(e, true), rows[i].nameView);
        EXPECT_EQ(leaderboardFirstLine(e, false), rows[i].otherView);
        EXPECT_EQ(leaderboardBranchLine(e), rows[i].branch);
        EXPECT_EQ(leaderboardOnPodium(e), rows[i].podium);
    }
    const LeaderboardEntry& first = board.entries[0];
    // The flag picks the lesson or the arcade figures of the same entry. 1500 units read as 1.5
    // Razur, since 1000 units make one. The arcade figures are absent from this entry and read as
    // 0 instead of hiding the line.
    EXPECT_EQ(leaderboardDetailLine(first, true), "340 total XP · 1.5 Razur earned");
    EXPECT_EQ(leaderboardFigure(first, true), "300 lesson XP");
    EXPECT_EQ(leaderboardDetailLine(first, false), "0 games played");
    EXPECT_EQ(leaderboardFigure(first, false), "0 XP");
    // Avatar and frame have default ids when the entry names none, so a page does not have to deal
    // with an empty id for them. Entry 4 shows that an avatar which is sent replaces the default.
    EXPECT_EQ(first.avatarId, "avatar_profile");
    EXPECT_EQ(first.frameId, "frame_classic");
    EXPECT_EQ(board.entries[4].avatarId, "avatar_rocket");
}

TEST(ArcadeLeaderboardPage, TitlesHeadingsAndFooters) {
    const ArcadeLeaderboard blank = leaderboardFromJson(lessonBoard());
    EXPECT_EQ(leaderboardTitle(LeaderboardScope::tenant, &blank), "All branches leaderboard");
    // The title accepts a null board and then gives the same text as for a blank label, so it can
    // be asked for before a board exists.
    EXPECT_EQ(leaderboardTitle(LeaderboardScope::tenant, nullptr), "All branches leaderboard");
    EXPECT_EQ(leaderboardTitle(LeaderboardScope::centre, &blank), "Centre leaderboard");
    EXPECT_EQ(leaderboardTitle(LeaderboardScope::overall, &blank), "Overall leaderboard");
    EXPECT_EQ(leaderboardHeroTitle(LeaderboardScope::tenant, blank), "All branches leaderboard");
    EXPECT_EQ(leaderboardHeroTitle(LeaderboardScope::centre, blank), "   ");

    // This board has a label and no entries. The label is trimmed before it goes into the title,
    // and the missing entries switch the heading and bring up the invitation, which is empty for a
    // board with rows.
    const ArcadeLeaderboard named =
        leaderboardFromJson(Json{{"metric", "confirmed_lesson_xp"}, {"label", " North Trust "}});
    EXPECT_EQ(leaderboardTitle(LeaderboardScope::tenant, &named), "North Trust leaderboard");
    EXPECT_EQ(leaderboardHeading(named), "The adventure starts here");
    EXPECT_EQ(leaderboardInvitation(named),
              "The board is ready for its first explorers. Complete a lesson section and sync "
              "your rewards to join.");
    EXPECT_EQ(leaderboardHeading(blank), "Meet the explorers");
    EXPECT_EQ(leaderboardInvitation(blank), "");

    // With another metric the texts speak of games in place of lessons, and the branch view is off
    // even in the tenant scope, where a lesson board has it.
    const ArcadeLeaderboard arcade = leaderboardFromJson(Json{{"metric", "game_xp"}});
    EXPECT_FALSE(arcade.lessonMetric);
    EXPECT_EQ(leaderboardHeroCaption(arcade), "LUMAROK • ARCADE");
    EXPECT_EQ(leaderboardHeroTitle(LeaderboardScope::tenant, arcade), "Your Lumarok crew");
    EXPECT_FALSE(leaderboardBranchView(LeaderboardScope::tenant, arcade));
    EXPECT_EQ(leaderboardInvitation(arcade), "The board is ready for its first explorers. Play a "
                                             "game and sync your progress to join.");

    // The board is held by pointer, so the boards named in the table have to outlive it. Here they
    // are locals of the same test, declared earlier.
    struct Footer {
        LeaderboardScope scope;
        const ArcadeLeaderboard* board;
        QString text;
    };
    const QString tail = QStringLiteral(" Refreshes every 30 seconds while open.");
    // On a lesson board the promise about names follows the scope: aliases for the tenant,
    // verified names for the centre. The third case asks for the centre scope on an arcade board
    // and still gets the alias text, so the metric is weighed along with the scope.
    const std::vector<Footer> footers{
        {LeaderboardScope::tenant, &named,
         "Top 50 explorers with confirmed lesson rewards. Equal XP shares the same rank. "
         "Explorer aliases keep student names private. Branches appear when current "
         "membership is verified." +
             tail},
        {LeaderboardScope::centre, &named,
         "Top 50 explorers with confirmed lesson rewards. Equal XP shares the same rank. Centre "
         "students are shown by name when their current membership is verified; otherwise an "
         "Explorer alias appears." +
             tail},
        {LeaderboardScope::centre, &arcade,
         "Top 50 explorers with synced arcade progress. Equal XP shares the same rank. Explorer "
         "aliases keep student names private." +
             tail},
    };
    for (const Footer& f : footers)
        EXPECT_EQ(leaderboardFooter(f.scope, *f.board), f.text);

    // A root that is an array and entries that are a string both read as an empty board. Neither
    // throws, so a malformed answer ends in the empty page.
    EXPECT_TRUE(leaderboardFromJson(Json::array()).entries.isEmpty());
    EXPECT_TRUE(leaderboardFromJson(Json{{"entries", "none"}}).entries.isEmpty());
}

TEST(ArcadeLeaderboardPage, RazurEarnedKeepsOnlySignificantDecimals) {
    // Units are thousandths of a Razur and trailing zeros go: 1500 is 1.5 and 10 is 0.01. The last
    // value is 2^53 + 1, which a double cannot hold, so a conversion by way of floating point
    // would end in .992 in place of .993. The sign is kept, and no thousands separators are added.
    const std::vector<std::pair<qint64, QString>> cases{
        {2000, "2"},     {1500, "1.5"},
        {10, "0.01"},    {0, "0"},
        {1, "0.001"},    {123456789, "123456.789"},
        {-1500, "-1.5"}, {9007199254740993, "9007199254740.993"},
    };
    for (const auto& [units, text] : cases)
        EXPECT_EQ(leaderboardRazur(units), text) << units;
}

TEST(ArcadeLeaderboardPage, NumbersBeyondTheIntegersReadAsNone) {
    // Converting a double outside the target's range to an integer is undefined in C++, so the
    // reader has to check the range first. 18446744073709551615 is 2^64 - 1: it fits an unsigned
    // 64-bit integer but would turn into -1 in a signed one, and it must read as 0. A fraction
    // within range is cut, not rounded: 12.9 gives 12.
    const ArcadeLeaderboard board = leaderboardFromJson(Json::parse(R"({"entries": [
        {"totalXp": 2.5e68, "lessonXp": -1e300, "games": 12.9, "gameXp": 18446744073709551615}]})"));
    ASSERT_EQ(board.entries.size(), 1);
    EXPECT_EQ(board.entries[0].totalXp, 0);
    EXPECT_EQ(board.entries[0].lessonXp, 0);
    EXPECT_EQ(board.entries[0].games, 12);
    EXPECT_EQ(board.entries[0].gameXp, 0);
}

TEST(ArcadeLeaderboardRequest, SendsTheScopeAndReadsTheBoard) {
    tt::ArcadeCloudFixture f;
    // The slug used in the call below holds a space, an ampersand and an equals sign. Unencoded,
    // it would break into a second query parameter and the server would see a shortened slug.
    f.fake.http().on(QStringLiteral("GET"), kPath, tt::FakeResponse::json(200, lessonBoard()));
    const ArcadeLeaderboard board = tt::runTask(
        f.service->_rewardsLeaderboard(QStringLiteral("tenant"), QStringLiteral("ana & bo=1")));
    EXPECT_EQ(board.entries.size(), 6);
    const auto sent = f.fake.requestsTo(QStringLiteral("/rewards/leaderboard"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.queryItemValue("scope", QUrl::FullyDecoded), "tenant");
    EXPECT_EQ(sent[0].query.queryItemValue("studentSlug", QUrl::FullyDecoded), "ana & bo=1");
    // This fixes the order of the parameters and leaves the exact form of the encoding open. The
    // decoded values were compared above.
    EXPECT_TRUE(sent[0].rawTarget.startsWith(kPath + "?scope=tenant&studentSlug="))
        << sent[0].rawTarget.toStdString();

    // Without a slug the parameter is left out altogether and not sent empty. The fixture keeps
    // its recorded requests, so this one is the second in the list.
    tt::runTask(f.service->_rewardsLeaderboard(QStringLiteral("centre")));
    const auto again = f.fake.requestsTo(QStringLiteral("/rewards/leaderboard"));
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].rawTarget, kPath + "?scope=centre");
}

TEST(ArcadeLeaderboardRequest, TheServiceRanksEachScope) {
    tt::ArcadeCloudFixture f;
    // The branch name is set to the centre id, and the alias is built from the name, so each
    // expected line shows which field it was taken from.
    const auto learner = [&](const char* tenant, const char* id, const char* centre,
                             std::int64_t xp, const char* name) {
        rewards::LearnerSeed seed;
        seed.centreId = centre;
        seed.lessonXp = xp;
        seed.displayName = name;
        seed.alias = std::string("Alias of ") + name;
        seed.branchName = centre;
        f.server().addLearner(tenant, id, seed);
    };
    // Ana and Cai tie at 90 in different centres of one tenant, and Dee leads from another tenant.
    // Each wider scope therefore adds a learner who changes the ranking.
    learner("t1", "ana", "c1", 90, "Ana");
    learner("t1", "bo", "c1", 120, "Bo");
    learner("t1", "cai", "c2", 90, "Cai");
    learner("t2", "dee", "c9", 500, "Dee");

    struct Case {
        QString scope;
        QStringList firstLines;
        QStringList branches;
    };
    // The two learners at 90 share a rank: 2 and 2 within the tenant, 3 and 3 once Dee comes in
    // above them. Names appear for the centre alone and branches for the tenant alone.
    const std::vector<Case> cases{
        {"centre", {"1. Bo", "2. Ana"}, {"Branch unavailable", "Branch unavailable"}},
        {"tenant",
         {"1. Alias of Bo", "2. Alias of Ana", "2. Alias of Cai"},
         {"Branch: c1", "Branch: c1", "Branch: c2"}},
        {"tessaly",
         {"1. Alias of Dee", "2. Alias of Bo", "3. Alias of Ana", "3. Alias of Cai"},
         {"Branch unavailable", "Branch unavailable", "Branch unavailable", "Branch unavailable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope.toStdString());
        const ArcadeLeaderboard board = tt::runTask(f.service->_rewardsLeaderboard(c.scope));
        EXPECT_TRUE(board.lessonMetric);
        QStringList lines, branches;
        for (const LeaderboardEntry& e : board.entries) {
            lines << leaderboardFirstLine(e, c.scope == "centre");
            branches << leaderboardBranchLine(e);
        }
        EXPECT_EQ(lines, c.firstLines);
        EXPECT_EQ(branches, c.branches);
    }
}

TEST(ArcadeLeaderboardRequest, EachFailureHasItsText) {
    // arrange prepares a fresh fixture before the request, so a cleared token or a canned response
    // of one case cannot reach the next.
    struct Case {
        const char* name;
        std::function<void(tt::ArcadeCloudFixture&)> arrange;
        QString text;
    };
    const std::vector<Case> cases{
        {"no session", [](tt::ArcadeCloudFixture& f) { f.token.clear(); },
         ArcadeCloudService::kLeaderboardSignIn},
        {"server text",
         [](tt::ArcadeCloudFixture& f) {
             // The server's own error text is passed on word for word. The next case sends an
             // error status without one and gets a general text instead.
             f.fake.http().on(QStringLiteral("GET"), kPath,
                              tt::FakeResponse::json(403, Json{{"error", "Staff only."}}));
         },
         QStringLiteral("Staff only.")},
        {"no server text",
         [](tt::ArcadeCloudFixture& f) {
             f.fake.http().on(QStringLiteral("GET"), kPath, tt::FakeResponse::json(500, {}));
         },
         ArcadeCloudService::kCouldNotConnect},
        {"connection lost",
         [](tt::ArcadeCloudFixture& f) {
             f.fake.http().on(QStringLiteral("GET"), kPath, tt::FakeResponse::drop());
         },
         ArcadeCloudService::kLeaderboardUnavailable},
        {"token renewed meanwhile",
         [](tt::ArcadeCloudFixture& f) {
             // The token changes while the request is under way, so the service sees one session
             // when it sends and another when the answer arrives. It has to drop the board
             // although the status is 200. The handler refers to the fixture, which lives until
             // the end of its case.
             f.fake.http().on(QStringLiteral("GET"), kPath, [&f](const tt::RecordedRequest&) {
                 f.token =
                     tt::FakeRewardsService::token(QStringLiteral("u1"), QStringLiteral("t1")) +
                     QStringLiteral("x");
                 return tt::FakeResponse::json(200, lessonBoard());
             });
         },
         ArcadeCloudService::kLeaderboardChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tt::ArcadeCloudFixture f;
        c.arrange(f);
        // The text stays empty when the call returns normally, so a missing exception shows in the
        // comparison too.
        QString text;
        try {
            tt::runTask(f.service->_rewardsLeaderboard(QStringLiteral("centre")));
        } catch (const ArcadeCloudException& e) {
            text = e.message();
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST(ArcadeLeaderboardRequest, ATimeOutReadsAsUnavailable) {
    // The response never comes, so the call ends through the 200 ms limit given to the fixture.
    // The learner reads the same text as for a lost connection.
    tt::ArcadeCloudFixture f(std::chrono::milliseconds(200));
    f.fake.http().on(QStringLiteral("GET"), kPath, tt::FakeResponse::hang());
    QString text;
    try {
        tt::runTask(f.service->_rewardsLeaderboard(QStringLiteral("tessaly")));
    } catch (const ArcadeCloudException& e) {
        text = e.message();
    }
    EXPECT_EQ(text, ArcadeCloudService::kLeaderboardUnavailable);
}

} // namespace
} // namespace tessaly::arcade
