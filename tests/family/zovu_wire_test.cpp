/*
 * Pins how the family's JSON becomes typed records and how calls go back out: request paths, the
 * home document, later pages, commands and their answers. Records made by the readers feed the
 * other helpers, so a mission read from JSON is then turned into a command, a row or a
 * presentation. A value of the wrong type is read as absent, while an id that would break a path
 * throws. Observers of product events are checked here too: the order in which they hear an event,
 * and what a throwing one does to the rest.
 */
#include "app/api/api_errors.h"
#include "app/features/family_missions/zovu_events.h"
#include "app/features/family_missions/zovu_mission_presentation.h"
#include "app/features/family_missions/zovu_mission_row.h"
#include "app/features/family_missions/zovu_wire.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaly::family {
namespace {

using ZovuWireTest = test::ProcessStateFixture;

TEST_F(ZovuWireTest, PathsCarryEachIdAsOneSegment) {
    EXPECT_EQ(zovu_wire::childPath(), QStringLiteral("/zovu"));
    EXPECT_EQ(zovu_wire::parentPath("fam-1", "kiran"), QStringLiteral("/fam-1/players/kiran/zovu"));
    // An id holding "/" or "?" cannot address another route.
    EXPECT_EQ(zovu_wire::parentPath("fam/1", "ki?ran"),
              QStringLiteral("/fam%2F1/players/ki%3Fran/zovu"));
    EXPECT_EQ(zovu_wire::cataloguePath("fam-1", "kiran"),
              QStringLiteral("/fam-1/players/kiran/zovu/catalogue"));
    EXPECT_EQ(zovu_wire::commandsPath("/zovu"), QStringLiteral("/zovu/commands"));
    // The page's last segment is a longer name for the section, while the home document keeps the
    // same section under its short name, such as missions.
    EXPECT_EQ(zovu_wire::pagePath("/zovu", ZovuSectionKind::missions),
              QStringLiteral("/zovu/zovuMissions"));
    EXPECT_EQ(zovu_wire::pagePath("/zovu", ZovuSectionKind::rewards),
              QStringLiteral("/zovu/zovuRewards"));
    EXPECT_EQ(zovu_wire::pagePath("/zovu", ZovuSectionKind::redemptions),
              QStringLiteral("/zovu/zovuRedemptions"));
    // Escaping cannot help here: dots stay as they are in a URL and dot segments get resolved, so
    // a player id of .. would turn /fam-1/players/../zovu into /fam-1/zovu. An empty id would
    // leave a segment with nothing in it. Both positions are tried.
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_THROW(zovu_wire::parentPath(bad, "kiran"), api::InvalidRequestException) << bad;
        EXPECT_THROW(zovu_wire::parentPath("fam-1", bad), api::InvalidRequestException) << bad;
    }
}

TEST_F(ZovuWireTest, HomeReadsMissingPartsAsEmptyAndOnlyWholeNumbers) {
    // An object without members must read without throwing, and an absent revision must be none
    // and not 0, so that a caller can tell unknown from zero.
    const ZovuHome empty = readZovuHome(Json::object());
    EXPECT_TRUE(empty.missions.items.isEmpty());
    EXPECT_FALSE(empty.missions.nextCursor);
    EXPECT_FALSE(empty.progress.accountRevision);
    EXPECT_FALSE(empty.capabilities.create);

    // Good values are mixed with ones of the wrong type: stars and a balance as text, a bare 3
    // among the missions, and visuals as the word yes. One misfit must not spoil its neighbours.
    const Json doc = Json::parse(R"({
        "format": "zovu-home-v1",
        "player": {"playerId": "kiran", "avatar": "a1"},
        "progress": {"accountRevision": 7, "xp": {"total": 40}, "balanceRazurUnits": "12"},
        "allowance": {"balance": 40, "revision": 3},
        "earned": {"balance": 12},
        "missions": {"items": [{"id": "m1", "stars": "5"}, 3, {"id": "m2", "occurrence": 2}],
                     "nextCursor": "c1"},
        "rewards": {"items": [{"id": "r1", "status": "AVAILABLE", "stars": 5}]},
        "history": [{"source": "mission", "reason": "Tidy",
                     "entries": [{"kind": "spent", "amount": 1},
                                 {"kind": "earned", "direction": "debit", "amount": 4}]}],
        "capabilities": {"create": true, "visuals": "yes"},
        "timeZone": "Africa/Johannesburg"})");
    const ZovuHome home = readZovuHome(doc);
    EXPECT_EQ(home.playerId, QStringLiteral("kiran"));
    EXPECT_EQ(home.progress.accountRevision, 7);
    EXPECT_EQ(home.progress.xp, 40);
    EXPECT_FALSE(home.progress.balanceRazurUnits); // text is no number here
    EXPECT_EQ(home.allowanceBalance, 40);
    EXPECT_EQ(home.allowanceRevision, 3);
    EXPECT_EQ(home.earnedBalance, 12);
    ASSERT_EQ(home.missions.items.size(), 2); // the element that is no object is skipped
    EXPECT_FALSE(home.missions.items[0].stars);
    // The key joins id and occurrence, and a missing occurrence counts as 0, so m1 becomes m1:0.
    EXPECT_EQ(home.missions.items[0].key(), QStringLiteral("m1:0"));
    EXPECT_EQ(home.missions.items[1].key(), QStringLiteral("m2:2"));
    EXPECT_EQ(home.missions.nextCursor, QStringLiteral("c1"));
    EXPECT_FALSE(home.rewards.nextCursor);
    EXPECT_TRUE(home.rewards.items[0].available());
    // earned() goes by kind, not by direction: it passes over the spent entry and finds the earned
    // one, though that is marked debit. The amount stays 4, with no sign taken from the direction.
    ASSERT_TRUE(home.history[0].earned());
    EXPECT_EQ(home.history[0].earned()->amount, 4);
    EXPECT_EQ(home.history[0].earned()->direction, QStringLiteral("debit"));
    EXPECT_TRUE(home.capabilities.create);
    // The word yes does not switch a capability on; it takes a JSON true.
    EXPECT_FALSE(home.capabilities.visuals);
}

// An amount beyond the signed range, a fraction or text reads as no amount, never as -1 or
// another number, and a negative one where a count or an amount is meant reads as none too; the
// largest signed amount still reads as it is. Revisions and occurrences keep their sign.
TEST_F(ZovuWireTest, HomeReadsAnAmountOutOfRangeAsNone) {
    // amount is JSON text put into the document as it stands. whole is what a field that keeps its
    // sign should give, count what a field that cannot be negative should give; they differ only
    // in the two negative rows.
    struct Case {
        const char* amount;
        std::optional<qint64> whole;
        std::optional<qint64> count;
    };
    // 9223372036854775807 is the largest qint64, and one more no longer fits. 18446744073709551615
    // fits an unsigned 64-bit number and would turn into -1 if cast to a signed one. 2.0 is none
    // as well, since the JSON parser gives a floating-point value for it.
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX, INT64_MAX},
        {"0", 0, 0},
        {"-3", -3, std::nullopt},
        {"-9223372036854775808", INT64_MIN, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"1e30", std::nullopt, std::nullopt},
        {"2.5", std::nullopt, std::nullopt},
        {"2.0", std::nullopt, std::nullopt},
        {"\"7\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::string a = c.amount;
        const std::string activity = R"({"kind": "arcade_practice", "band": )" + a +
                                     R"(, "minimumAccuracyPercent": )" + a + "}";
        // One text goes into many numeric fields at once, so a reader that treats a field
        // differently from its group shows up in that row.
        const std::optional<Json> doc = json::parse(QByteArray::fromStdString(
            R"({"progress": {"accountRevision": )" + a + R"(, "xp": {"total": )" + a +
            R"(}, "balanceRazurUnits": )" + a + R"(, "streak": )" + a +
            R"(}, "allowance": {"balance": )" + a + R"(, "revision": )" + a +
            R"(}, "earned": {"balance": )" + a + R"(}, "missions": {"items": [{"id": "m1", )" +
            R"("occurrence": )" + a + R"(, "stars": )" + a + R"(, "repeatDays": )" + a +
            R"(, "accuracyPercent": )" + a + R"(, "proofBaselineRevision": )" + a +
            R"(, "activity": )" + activity + R"(}]}, "rewards": {"items": [{"id": "r1", )" +
            R"("stars": )" + a + R"(}]}, "redemptions": {"items": [{"id": "d1", "stars": )" + a +
            R"(}]}, "history": [{"entries": [{"kind": "earned", "amount": )" + a + "}]}]}"));
        // The amounts are all valid JSON, 1e30 included, so a failed parse points at the document
        // put together above and not at the amount.
        ASSERT_TRUE(doc);
        const ZovuHome home = readZovuHome(*doc);
        EXPECT_EQ(home.progress.accountRevision, c.whole);
        EXPECT_EQ(home.allowanceRevision, c.whole);
        // The same member is read in two ways: raw it keeps its sign, while earnedBalance further
        // down takes it as a count. For -3 that is -3 here and none there.
        EXPECT_EQ(zovu_wire::wholeNumber(json::member(json::member(*doc, "earned"), "balance")),
                  c.whole);
        EXPECT_EQ(home.progress.xp, c.count);
        EXPECT_EQ(home.progress.balanceRazurUnits, c.count);
        EXPECT_EQ(home.progress.streak, c.count);
        EXPECT_EQ(home.allowanceBalance, c.count);
        EXPECT_EQ(home.earnedBalance, c.count);
        ASSERT_EQ(home.missions.items.size(), 1);
        const ZovuMission& mission = home.missions.items[0];
        EXPECT_EQ(mission.occurrence, c.whole);
        EXPECT_EQ(mission.proofBaselineRevision, c.whole);
        EXPECT_EQ(mission.stars, c.count);
        EXPECT_EQ(mission.repeatDays, c.count);
        EXPECT_EQ(mission.accuracyPercent, c.count);
        ASSERT_TRUE(mission.activity);
        EXPECT_EQ(mission.activity->band, c.count);
        EXPECT_EQ(mission.activity->minimumAccuracyPercent, c.count);
        // The row's copy reads the Raviz as the record does.
        EXPECT_EQ(zovuMissionFacts(zovuMissionJson(mission)).stars, c.count);
        // value(0) gives a default record if the list is empty, so a lost item fails the rows that
        // expect a number without reading past the end.
        EXPECT_EQ(home.rewards.items.value(0).stars, c.count);
        EXPECT_EQ(home.redemptions.items.value(0).stars, c.count);
        ASSERT_EQ(home.history.size(), 1);
        EXPECT_EQ(home.history[0].entries.value(0).amount, c.count);
        // An answer's item follows the same two rules, so a mission reads alike from the home and
        // from a command.
        const ZovuCommandAnswer answer = readZovuAnswer(*json::parse(QByteArray::fromStdString(
            R"({"item": {"id": "m1", "occurrence": )" + a + R"(, "stars": )" + a + "}}")));
        ASSERT_TRUE(answer.item);
        EXPECT_EQ(answer.item->occurrence, c.whole);
        EXPECT_EQ(answer.item->stars, c.count);
    }
}

TEST_F(ZovuWireTest, PagingAppendsItemsAndTakesTheCursor) {
    Json home = Json::parse(R"({"missions": {"items": [{"id": "a"}], "nextCursor": "c1"}})");
    zovu_wire::appendPage(
        home, ZovuSectionKind::missions,
        Json::parse(R"({"items": [{"id": "b"}, {"id": "c"}], "nextCursor": "c2"})"));
    // The whole section is compared: new items go behind the held ones in their own order, and c2
    // takes the place of c1.
    EXPECT_EQ(
        home["missions"],
        Json::parse(R"({"items": [{"id": "a"}, {"id": "b"}, {"id": "c"}], "nextCursor": "c2"})"));
    EXPECT_EQ(zovu_wire::nextCursor(home, ZovuSectionKind::missions), QStringLiteral("c2"));
    // A null cursor ends the paging. c2 must not stay behind, or the same page would be asked for
    // again.
    zovu_wire::appendPage(home, ZovuSectionKind::missions,
                          Json::parse(R"({"items": [{"id": "d"}], "nextCursor": null})"));
    EXPECT_EQ(home["missions"]["items"].size(), 4u);
    EXPECT_FALSE(zovu_wire::nextCursor(home, ZovuSectionKind::missions));
    // A section the home lacks starts empty.
    zovu_wire::appendPage(home, ZovuSectionKind::rewards,
                          Json::parse(R"({"items": [{"id": "r"}]})"));
    // The page had no cursor at all, and the section still gets an explicit null.
    EXPECT_EQ(home["rewards"], Json::parse(R"({"items": [{"id": "r"}], "nextCursor": null})"));
}

TEST_F(ZovuWireTest, CommandsAreBuiltAsTheServerReadsThem) {
    // A typed command sends 0 for a missing occurrence, as the first case shows.
    const ZovuMission noOccurrence = readZovuMission(Json::parse(R"({"id": "m1"})"));
    const ZovuMission second = readZovuMission(Json::parse(R"({"id": "m1", "occurrence": 2})"));
    // Commands are compared as text, so the order of the members counts too, not just their
    // values.
    const auto body = [](const ZovuCommand& c) { return zovuCommandJson(c).dump(); };
    // missionVerify leaves sessionId out when it has none, instead of sending null. In a review,
    // false becomes not_yet and true becomes approve.
    const struct {
        ZovuCommand command;
        const char* json;
    } cases[] = {
        {ZovuCommand::missionStart(noOccurrence),
         R"({"kind":"mission_start","missionId":"m1","occurrence":0})"},
        {ZovuCommand::missionDone(second),
         R"({"kind":"mission_done","missionId":"m1","occurrence":2})"},
        {ZovuCommand::missionReview(second, false),
         R"({"kind":"mission_review","missionId":"m1","occurrence":2,"decision":"not_yet"})"},
        {ZovuCommand::missionVerify("m1", 0, std::nullopt),
         R"({"kind":"mission_verify","missionId":"m1","occurrence":0})"},
        {ZovuCommand::missionVerify("m1", 2, QStringLiteral("s-1")),
         R"({"kind":"mission_verify","missionId":"m1","occurrence":2,"sessionId":"s-1"})"},
        {ZovuCommand::missionCancel("m1"), R"({"kind":"mission_cancel","missionId":"m1"})"},
        {ZovuCommand::rewardArchive("r1"), R"({"kind":"reward_archive","rewardId":"r1"})"},
        {ZovuCommand::redemptionReview("q1", true),
         R"({"kind":"redemption_review","redemptionId":"q1","decision":"approve"})"},
        {ZovuCommand::visualUpdate("reward", "r1", "reward_movie"),
         R"({"kind":"visual_update","targetKind":"reward","targetId":"r1","visualId":"reward_movie"})"},
        {ZovuCommand::allowanceClaim(), R"({"kind":"allowance_claim"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body(c.command), c.json);

    // The automatic pass copies a missing occurrence as null.
    EXPECT_EQ(zovu_wire::missionVerify("m1", Json(), std::nullopt).dump(),
              R"({"kind":"mission_verify","missionId":"m1","occurrence":null})");
    // The id and version come from the idea, the 8 from the argument. With the last argument empty
    // the command is for a single award: once, at most 1.
    EXPECT_EQ(zovu_wire::catalogueActivate(Json::parse(R"({"id": "idea-1", "version": 3})"), 8,
                                           std::nullopt)
                  .dump(),
              R"({"kind":"catalogue_activate","catalogueId":"idea-1","version":3,"stars":8,)"
              R"("frequency":"once","maximumAwards":1,"timeZone":"Africa/Johannesburg"})");
}

TEST_F(ZovuWireTest, AnswersReadReplayedOnlyAsGiven) {
    // An answer that does not mention replayed must not gain a true on its way through the record
    // and back to JSON.
    const ZovuCommandAnswer plain = readZovuAnswer(Json::parse(R"({"item": {"id": "m1"}})"));
    EXPECT_FALSE(plain.replayed);
    EXPECT_FALSE(zovu_wire::replayed(zovuAnswerJson(plain)));
    // The flag does not stop the rest from being read: item and activity come through as well.
    const ZovuCommandAnswer replay = readZovuAnswer(Json::parse(
        R"({"replayed": true, "item": {"id": "m1", "status": "APPROVED", "stars": 5},
            "activity": {"kind": "arcade", "studentId": "kiran"}})"));
    EXPECT_EQ(replay.replayed, true);
    EXPECT_TRUE(zovu_wire::replayed(zovuAnswerJson(replay)));
    ASSERT_TRUE(replay.item);
    EXPECT_EQ(replay.item->stars, 5);
    ASSERT_TRUE(replay.activity);
    EXPECT_EQ(replay.activity->studentId, QStringLiteral("kiran"));
}

TEST_F(ZovuWireTest, EventsReachEveryObserverPastOneThatThrows) {
    QList<QString> heard;
    ZovuEvents::addObserver([&](ZovuProductEvent) { heard.append("first"); });
    // The id is kept for the removal later. The observer writes to heard before it throws, which
    // proves that it ran and was not skipped.
    const int throwing = ZovuEvents::addObserver([&](ZovuProductEvent) {
        heard.append("throws");
        throw std::runtime_error("observer");
    });
    // Holds the id of the late observer and also guards the adding, so that a second event does
    // not add another. This needs ids other than 0.
    int late = 0;
    ZovuEvents::addObserver([&](ZovuProductEvent e) {
        heard.append(e == ZovuProductEvent::missionApproved ? "approved" : "other");
        // Added while the event goes round: it hears only the next one.
        if (!late)
            late = ZovuEvents::addObserver([&](ZovuProductEvent) { heard.append("late"); });
    });
    // The exception must end inside emitEvent; if it came out, the test would fail here.
    ZovuEvents::emitEvent(ZovuProductEvent::missionApproved);
    EXPECT_EQ(heard, (QList<QString>{"first", "throws", "approved"}));
    heard.clear();
    ZovuEvents::removeObserver(throwing);
    ZovuEvents::emitEvent(ZovuProductEvent::hubOpened);
    // The order of adding still holds after a removal, and the observer added during the first
    // event comes last.
    EXPECT_EQ(heard, (QList<QString>{"first", "other", "late"}));
}

TEST_F(ZovuWireTest, PresentationReadsRavizTimesAndGroups) {
    const struct {
        const char* item;
        // Expected only for APPROVED with a whole number of stars from 0 up. ACTIVE with 5 gives
        // none, and 0 is an award of nothing, which differs from none.
        std::optional<qint64> novas;
        // completedAtMs comes first, with its fraction cut, so 1700000000123.9 does not round up
        // to 124. Missing or null falls back to approvedAtMs, but -5 does not: it gives none even
        // beside a good approval time. 0 is a valid time.
        std::optional<qint64> completedMs;
        // Follows the status alone: APPROVED is completed, ACTIVE is running, and PENDING,
        // EXPIRED, CANCELLED or no status is incomplete, even where a completion time is present.
        ZovuMissionGroup group;
    } cases[] = {
        {R"({"status": "APPROVED", "stars": 0})", 0, std::nullopt, ZovuMissionGroup::completed},
        {R"({"status": "APPROVED", "stars": 5, "completedAtMs": 1700000000123.9})", 5,
         1700000000123, ZovuMissionGroup::completed},
        {R"({"status": "APPROVED", "stars": -1})", std::nullopt, std::nullopt,
         ZovuMissionGroup::completed},
        {R"({"status": "APPROVED", "stars": "5"})", std::nullopt, std::nullopt,
         ZovuMissionGroup::completed},
        {R"({"status": "ACTIVE", "stars": 5, "completedAtMs": null, "approvedAtMs": 1700000000000})",
         std::nullopt, 1700000000000, ZovuMissionGroup::running},
        {R"({"status": "PENDING", "approvedAtMs": 1700000000000})", std::nullopt, 1700000000000,
         ZovuMissionGroup::incomplete},
        {R"({"status": "EXPIRED", "completedAtMs": -5, "approvedAtMs": 1700000000000})",
         std::nullopt, std::nullopt, ZovuMissionGroup::incomplete},
        {R"({"completedAtMs": "1700000000000"})", std::nullopt, std::nullopt,
         ZovuMissionGroup::incomplete},
        {R"({"status": "CANCELLED", "completedAtMs": 0})", std::nullopt, 0,
         ZovuMissionGroup::incomplete},
    };
    for (const auto& c : cases) {
        const ZovuMission mission = readZovuMission(Json::parse(c.item));
        const ZovuMissionPresentation view(mission);
        EXPECT_EQ(view.awardedNovas(), c.novas) << c.item;
        const std::optional<QDateTime> at = view.completedAt();
        // Compared as milliseconds since the epoch, so the result does not depend on the machine's
        // time zone. That the value is in local time is checked apart.
        EXPECT_EQ(at ? std::optional<qint64>(at->toMSecsSinceEpoch()) : std::nullopt, c.completedMs)
            << c.item;
        if (at) {
            EXPECT_EQ(at->timeSpec(), Qt::LocalTime);
        }
        EXPECT_EQ(view.group(), c.group) << c.item;
    }
}

TEST_F(ZovuWireTest, MergeKeepsTheFirstOfEachIdAndOccurrence) {
    const QList<ZovuMission> first = readZovuMissions(Json::parse(
        R"([{"id": "a", "occurrence": 0, "title": "first"}, {"id": "b", "occurrence": 1}])"));
    // Without an occurrence a is a:0 and repeats the first list, while b:2 is new next to b:1. c
    // comes out as c:0 twice in this list alone, so duplicates inside one list have to go as well.
    const QList<ZovuMission> second = readZovuMissions(Json::parse(
        R"([{"id": "a", "title": "second"}, {"id": "b", "occurrence": 2}, {"id": "c"},
            {"id": "c", "occurrence": 0}])"));
    const QList<ZovuMission> merged = ZovuMissionPresentation::merge(first, second);
    QStringList keys;
    for (const ZovuMission& m : merged)
        keys.append(m.key());
    // The first list keeps its order, and new keys follow in the order they came.
    EXPECT_EQ(keys, (QStringList{"a:0", "b:1", "b:2", "c:0"}));
    // For a:0 the copy from the first list wins, so swapping the arguments would change which
    // title is kept.
    EXPECT_EQ(merged[0].title, QStringLiteral("first"));
}

} // namespace
} // namespace tessaly::family
