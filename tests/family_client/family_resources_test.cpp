/*
 * Checks the calls built on top of the plain request: players, progress, families, linking, the
 * hub switch and school files, and how their JSON becomes records. The repository tests queue
 * answers on the fake server and then compare both the records and the requests that led to them.
 * Reading players can cause writes, since missing home accounts are created first and the same
 * data is then read again. The FamilyRecords tests call FamilyPlayer::fromJson directly and need
 * no server.
 */
#include "app/features/family_core/family_client_copy.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "tests/family_client/family_client_fixture.h"

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::runTask;

class FamilyResources : public test::FamilyClientTest {};

// Builds a player record that FamilyPlayer accepts and that has no rewards account, its progress
// source being "legacy". Tests pass only what differs.
Json player(const char* id, const char* kind, Json extra = Json::object()) {
    Json p{{"playerId", id},
           {"displayName", std::string("Player ") + id},
           {"language", "en"},
           {"sourceKind", kind},
           {"progress", Json{{"source", "legacy"}}}};
    // An extra key replaces the default as a whole and is not merged into it: passing an empty
    // progress object removes the "legacy" source too.
    for (const auto& [key, value] : extra.items())
        p[key] = value;
    return p;
}

const Json kRewards{{"source", "rewards_account"}, {"xp", {{"total", 40}}}};

// Uses the decoded path without the query, so "fam 1" shows its space here. Tests that care about
// encoding or the cursor look at rawTarget instead.
QStringList trail(const test::FakeHttpServer& server) {
    QStringList out;
    for (const auto& r : server.requests())
        out << r.method + u' ' + r.path;
    return out;
}

TEST_F(FamilyResources, PlayersCreateMissingHomeAccountsInOrderThenReadThePageOnce) {
    const QString page = QStringLiteral("/v1/families/fam%201/players");
    // Only a personal player with homeRewardsVersion 1 and no rewards account gets one. That picks
    // h1, whose progress is legacy, and h2, whose progress is empty; s1 is a student and h3 has
    // the value 2, so both are left alone.
    const Json first{
        {"items", Json::array({player("h1", "personal", {{"homeRewardsVersion", 1}}),
                               player("s1", "student", {{"homeRewardsVersion", 1}}),
                               player("h2", "personal",
                                      {{"homeRewardsVersion", 1}, {"progress", Json::object()}}),
                               player("h3", "personal", {{"homeRewardsVersion", 2}})})},
        {"nextCursor", "c2"}};
    Json second = first;
    // The second answer differs in items 0 and 2, the two players whose accounts were created.
    // Rewards found in the result must therefore come from the second read.
    second["items"][0]["progress"] = kRewards;
    second["items"][2]["progress"] = kRewards;
    server.queue(QStringLiteral("GET"), QStringLiteral("/v1/families/fam 1/players"),
                 FakeResponse::json(200, first));
    server.queue(QStringLiteral("GET"), QStringLiteral("/v1/families/fam 1/players"),
                 FakeResponse::json(200, second));
    server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::json(200, Json{{"ok", true}});
    });
    FamilyRepository repository(options());
    const auto players = runTask(repository.players(QStringLiteral("fam 1"), QStringLiteral("c1")));
    // The order is part of the check: the accounts are created one by one as the page lists them,
    // and there is one final read for the page, not one for each account.
    EXPECT_EQ(trail(server),
              (QStringList{QStringLiteral("GET /v1/families/fam 1/players"),
                           QStringLiteral("POST /v1/families/fam 1/players/h1/home-rewards-v1"),
                           QStringLiteral("POST /v1/families/fam 1/players/h2/home-rewards-v1"),
                           QStringLiteral("GET /v1/families/fam 1/players")}));
    EXPECT_EQ(server.requests()[0].rawTarget, page + QStringLiteral("?after=c1"));
    // The second read repeats the cursor c1 it was called with. Using nextCursor, c2, would return
    // the following page and lose these players.
    EXPECT_EQ(server.requests()[3].rawTarget, page + QStringLiteral("?after=c1"));
    // The creating request has an empty object as its body; the player is named by the path alone.
    EXPECT_EQ(server.requests()[1].body, QByteArray("{}"));
    ASSERT_EQ(players.items.size(), 4);
    EXPECT_EQ(players.items[0].playerId, QStringLiteral("h1"));
    EXPECT_TRUE(players.items[0].hasRewards());
    EXPECT_EQ(players.items[0].xp(), 40);
    EXPECT_EQ(players.items[1].playerId, QStringLiteral("s1"));
    EXPECT_EQ(players.nextCursor, QStringLiteral("c2"));
}

TEST_F(FamilyResources, PlayersWithAccountsOrNoneToCreateAreReadOnce) {
    // None of the three calls for a new account: h1 already has one, h2 has the value 2 and s1 is
    // a student. One request is thus enough.
    const Json page{
        {"items",
         Json::array({player("h1", "personal", {{"homeRewardsVersion", 1}, {"progress", kRewards}}),
                      player("h2", "personal", {{"homeRewardsVersion", 2}}),
                      player("s1", "student", {{"homeRewardsVersion", 1}})})}};
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f/players"),
              FakeResponse::json(200, page));
    FamilyRepository repository(options());
    const auto players = runTask(repository.players(QStringLiteral("f")));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(players.items.size(), 3);
    // The page names no next cursor, which reads as an empty optional and not as an empty text.
    EXPECT_FALSE(players.nextCursor.has_value());
}

// A page with one bad player is refused whole.
TEST_F(FamilyResources, APlayerWithoutProgressRefusesThePage) {
    // The first player on the page is good, so an error shows that the bad one is not just left
    // out of the list.
    Json broken = player("p2", "student");
    broken.erase("progress");
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/families/f/players"),
        FakeResponse::json(200, Json{{"items", Json::array({player("p1", "student"), broken})}}));
    FamilyRepository repository(options());
    EXPECT_THROW(runTask(repository.players(QStringLiteral("f"))), FamilyFormatError);
}

TEST_F(FamilyResources, ProgressCreatesAMissingAccountAndReadsAgain) {
    // The first answer has legacy progress and the second a rewards account with 2500 units. The
    // balance below can only come from reading again after the POST, which makes three requests.
    server.queue(QStringLiteral("GET"), QStringLiteral("/v1/families/f/players/h1/progress"),
                 FakeResponse::json(200, player("h1", "personal", {{"homeRewardsVersion", 1}})));
    server.queue(
        QStringLiteral("GET"), QStringLiteral("/v1/families/f/players/h1/progress"),
        FakeResponse::json(200, player("h1", "personal",
                                       {{"homeRewardsVersion", 1},
                                        {"progress", Json{{"source", "rewards_account"},
                                                          {"balanceRazurUnits", 2500}}}})));
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families/f/players/h1/home-rewards-v1"),
              FakeResponse::json(200, Json::object()));
    FamilyRepository repository(options());
    const FamilyPlayer p = runTask(repository.progress(QStringLiteral("f"), QStringLiteral("h1")));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(p.balanceUnits(), 2500);
}

TEST_F(FamilyResources, FamiliesCandidatesCreateLinkAndTheHubSwitch) {
    // The first family has no capabilities at all and must read as linkPlayers false; the
    // permission has to be stated to count.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/families"),
        FakeResponse::json(
            200, Json{{"items", Json::array({Json{{"id", "f1"}, {"name", "A"}},
                                             Json{{"id", "f2"},
                                                  {"name", "B"},
                                                  {"capabilities", {{"linkPlayers", true}}}}})},
                      {"nextCursor", "n"}}));
    const Json source{{"studentSlug", "kiran"}, {"centreId", "c1"}};
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/linkable-players"),
              FakeResponse::json(200, Json{{"items", Json::array({Json{{"displayName", "Kiran"},
                                                                       {"source", source}}})}}));
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families"),
              FakeResponse::json(200, Json{{"id", "f3"}, {"name", "New"}}));
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families/f1/players/link"),
              FakeResponse::json(200, Json::object()));
    FamilyRepository repository(options());
    const auto families = runTask(repository.families(QStringLiteral("start")));
    ASSERT_EQ(families.items.size(), 2);
    EXPECT_FALSE(families.items[0].linkPlayers);
    EXPECT_TRUE(families.items[1].linkPlayers);
    EXPECT_EQ(families.nextCursor, QStringLiteral("n"));
    EXPECT_EQ(server.requests()[0].rawTarget, QStringLiteral("/v1/families?after=start"));
    const auto candidates = runTask(repository.candidates());
    ASSERT_EQ(candidates.items.size(), 1);
    EXPECT_EQ(runTask(repository.create()).id, QStringLiteral("f3"));
    // The indexes into the recorded requests follow the calls above: 0 is families, 1 candidates,
    // 2 create and 3 link. A call added in between shifts them.
    EXPECT_EQ(server.requests()[2].body, QByteArray("{}"));
    runTask(repository.link(QStringLiteral("f1"), candidates.items[0]));
    // The source object of the candidate goes back to the server as it came, with the same fields,
    // and is the whole body of the link request.
    EXPECT_EQ(server.requests()[3].json(), source);

    // Only the JSON value true switches the hub on. The text "true" and a missing field both leave
    // it off, and neither is an error.
    const std::pair<Json, bool> switches[] = {
        {Json{{"familyHub", true}}, true},
        {Json{{"familyHub", "true"}}, false},
        {Json::object(), false},
    };
    for (const auto& [answer, on] : switches) {
        server.queue(QStringLiteral("GET"), QStringLiteral("/v1/families/capabilities"),
                     FakeResponse::json(200, answer));
        EXPECT_EQ(runTask(repository.enabled()), on) << answer.dump();
    }
}

TEST(FamilyRecords, SchoolGradesReadLikeTheArcadeProfile) {
    struct Row {
        Json player;
        std::optional<int> grade;
    };
    // Grade R counts as 0 in English or Afrikaans and in any case, and 12 is accepted where 13 is
    // not. "gr 7" reads as 7, but "Gr7" without the space is refused. When several fields are
    // present, schoolGrade goes before school_grade, and school_grade before grade.
    const Row rows[] = {
        {Json{{"school_grade", "Grade R"}}, 0},
        {Json{{"school_grade", "GRAAD r"}}, 0},
        {Json{{"school_grade", "gr 7"}}, 7},
        {Json{{"school_grade", " 12 "}}, 12},
        {Json{{"school_grade", 5}}, 5},
        {Json{{"school_grade", "13"}}, std::nullopt},
        {Json{{"school_grade", "Gr7"}}, std::nullopt},
        {Json{{"grade", "4"}}, 4},
        {Json{{"schoolGrade", "3"}, {"school_grade", "9"}}, 3},
        {Json{{"school_grade", "9"}, {"grade", "2"}}, 9},
        {Json::object(), std::nullopt},
    };
    for (const Row& row : rows) {
        // The row holds only the grade fields, so they are laid over a complete player; fromJson
        // would refuse a record without progress.
        Json p = player("p", "student");
        for (const auto& [key, value] : row.player.items())
            p[key] = value;
        const FamilyPlayer record = FamilyPlayer::fromJson(p);
        EXPECT_EQ(record.schoolGrade, row.grade) << row.player.dump();
        // An unreadable grade is left out of the arcade profile and not passed on as an empty
        // value. Grade R, being 0, is still present.
        EXPECT_EQ(record.arcadeProfile().contains("school_grade"), row.grade.has_value());
        // The row with schoolGrade is checked for FamilyPlayer alone; the comparison with the
        // arcade reader covers the other two field names.
        if (!row.player.contains("schoolGrade"))
            EXPECT_EQ(arcade::ArcadeProfile::schoolGrade(row.player), row.grade)
                << row.player.dump();
    }
}

// The child's XP and Razur are counts: one the strict reader refuses, or a negative one, is none,
// as the missions hub reads it.
TEST(FamilyRecords, RewardFiguresReadOnlyAsCounts) {
    struct Case {
        const char* value;
        std::optional<qint64> read;
    };
    // 9223372036854775807 is the largest qint64 and still reads; one more is none, and so is the
    // largest unsigned 64-bit number, which must not wrap to -1. 820.0 is refused although it is
    // whole, because it is written as a fraction, and "820" because it is text.
    const Case cases[] = {
        {"820", 820},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-1", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"2.5", std::nullopt},
        {"820.0", std::nullopt},
        {"\"820\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The figure is parsed from text so that it gets the number type a server answer would
        // have; a C++ literal would fix that type in advance.
        const std::optional<Json> figure = json::parse(QByteArray(c.value));
        ASSERT_TRUE(figure);
        const FamilyPlayer p =
            FamilyPlayer::fromJson(player("p", "student",
                                          {{"progress", Json{{"source", "rewards_account"},
                                                             {"xp", {{"total", *figure}}},
                                                             {"balanceRazurUnits", *figure}}}}));
        // The same figure stands in both fields, so the XP total and the balance are held to one
        // rule. A refused figure reads as none and does not reject the player.
        EXPECT_EQ(p.xp(), c.read);
        EXPECT_EQ(p.balanceUnits(), c.read);
    }
}

TEST(FamilyRecords, RewardFiguresNeedARewardsAccount) {
    // The figures 99 and 5 are well formed, but the source is "legacy", so both must read as none.
    // The record also carries an alias that is a number and an appearance that is text: the one is
    // dropped from the list, the other reads as absent, and the player is still accepted.
    const Json legacy =
        player("p", "student",
               {{"progress",
                 Json{{"source", "legacy"}, {"xp", {{"total", 99}}}, {"balanceRazurUnits", 5}}},
                {"studentAliases", Json::array({"a", 3, "b"})},
                {"appearance", "not an object"}});
    const FamilyPlayer p = FamilyPlayer::fromJson(legacy);
    EXPECT_FALSE(p.hasRewards());
    EXPECT_FALSE(p.xp().has_value());
    EXPECT_FALSE(p.balanceUnits().has_value());
    EXPECT_EQ(p.studentAliases, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(p.appearance.has_value());
    EXPECT_EQ(p.avatar, QString());
    // Compares the whole profile, so a field that is unset must be missing from it and may not
    // appear as null or empty.
    EXPECT_EQ(p.arcadeProfile(), (Json{{"name", "Player p"}, {"language", "en"}}));
    Json badXp = legacy;
    // An xp that is no object rejects the record, even though the legacy source means its total
    // would not be used.
    badXp["progress"]["xp"] = 5;
    EXPECT_THROW(FamilyPlayer::fromJson(badXp), FamilyFormatError);
}

TEST_F(FamilyResources, SchoolFilesAreCheckedBeforeAnythingIsSent) {
    const QString record =
        QStringLiteral("/f/school-records-v1/0123abcd-0123-4567-89ab-0123456789ab/file");
    // A download gets a fixed text, an upload gets back the first four bytes of its own body. The
    // result thus shows which of the two took place and that the answer is returned to the caller.
    server.fallback([](const test::RecordedRequest& r) {
        return FakeResponse::text(200,
                                  r.method == u"GET" ? QByteArray("pdf bytes") : r.body.left(4));
    });
    FamilyRepository repository(options());
    struct Row {
        QString path;
        qint64 bytes; // -1: a download
        bool sent;
    };
    // The refused paths each miss the expected form in one way: a query, a ".." segment, a record
    // id that is too short, or more text after /file. The size limit is inclusive: exactly
    // kSchoolFileLimit bytes are sent, one byte more is not.
    const Row rows[] = {
        {record + QStringLiteral("?x=1"), -1, false},
        {QStringLiteral("/f/../school-records-v1/0123abcd-0123-4567-89ab-0123456789ab/file"), -1,
         false},
        {QStringLiteral("/f/school-records-v1/short/file"), -1, false},
        {record + QStringLiteral("/more"), -1, false},
        {record, FamilyRepository::kSchoolFileLimit + 1, false},
        {record, FamilyRepository::kSchoolFileLimit, true},
        {record, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString() + " " + std::to_string(row.bytes));
        // Starts each row with an empty record, so the checks for none or exactly one request
        // concern that row alone.
        server.clearRequests();
        std::optional<QByteArray> bytes;
        // With no bytes the call is a download; with bytes, even zero of them, the optional is set
        // and the call counts as an upload.
        if (row.bytes >= 0)
            bytes = QByteArray(row.bytes, 'x');
        if (!row.sent) {
            EXPECT_EQ(failureOf(repository.schoolFile(row.path, bytes)),
                      client_text::kInvalidSchoolFile);
            EXPECT_TRUE(server.requests().isEmpty());
            continue;
        }
        const QByteArray answer =
            runTask(repository.schoolFile(row.path, bytes, QStringLiteral("application/pdf")));
        ASSERT_EQ(server.requests().size(), 1);
        const auto& sent = server.requests()[0];
        // The method follows from whether bytes were given, and the body size shows that a file at
        // the limit arrives complete.
        EXPECT_EQ(sent.method, bytes ? QStringLiteral("PUT") : QStringLiteral("GET"));
        EXPECT_EQ(sent.body.size(), bytes ? bytes->size() : 0);
        EXPECT_EQ(answer, bytes ? QByteArray("xxxx") : QByteArray("pdf bytes"));
    }
    // The limit holds for downloads as well. The path is good and the status is 200, so the size
    // of the answer, one byte over, is what fails, and with a different text from that of a
    // refused upload.
    server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::text(200, QByteArray(FamilyRepository::kSchoolFileLimit + 1, 'y'));
    });
    EXPECT_EQ(failureOf(repository.schoolFile(record)), client_text::kSchoolFileTooLarge);
}

} // namespace
} // namespace tessaly::family
