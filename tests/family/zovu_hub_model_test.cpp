/*
 * Tests the functions that turn a family home, a mission or a command's answer into what the hub
 * shows: lists, words, totals, controls, filters, dates and titles. Nearly all input is built as
 * JSON and passed through the wire readers first, so the expectations also depend on how those
 * readers treat absent and unknown fields. missionRow and homeOf build that JSON, and single tests
 * overwrite the fields they care about. No state is shared between tests.
 */
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_missions/zovu_wire.h"

#include <gtest/gtest.h>
#include <limits>

namespace tessaly::family {
namespace {

// An empty occurrence or stars leaves the field out of the JSON altogether instead of writing null
// or 0, which is how tests reach the reader's handling of absent fields. Verification starts as
// server_completion, and a test that needs parent_review overwrites it.
Json missionRow(const char* id, std::optional<int> occurrence, const char* status,
                std::optional<int> stars = 5) {
    Json m = Json::object();
    m["id"] = id;
    if (occurrence)
        m["occurrence"] = *occurrence;
    m["title"] = std::string("Mission ") + id;
    if (stars)
        m["stars"] = *stars;
    m["status"] = status;
    m["verification"] = "server_completion";
    return m;
}

// Missions sit inside an object under items, while pending reviews are a bare array. The two lists
// stay separate here, and it is zovuListedMissions that merges them.
ZovuHome homeOf(Json missions, Json reviews = Json::array()) {
    return readZovuHome(Json{{"format", "zovu-home-v1"},
                             {"missions", {{"items", std::move(missions)}}},
                             {"pendingReviews", std::move(reviews)}});
}

// A key is the id and the occurrence joined by a colon, such as b:1. Comparing keys in a list
// checks order as well as membership.
QStringList keysOf(const QList<ZovuMission>& missions) {
    QStringList out;
    for (const ZovuMission& m : missions)
        out << m.key();
    return out;
}

TEST(ZovuHubModel, MissionsAreListedOncePerOccurrenceInTheFilterOfTheirGroup) {
    // The six mission rows cover the known statuses and one unknown one. The three reviews are a
    // repeat of b:0, a new occurrence b:1, and c:0, whose mission row carries no occurrence.
    const ZovuHome home = homeOf(
        Json::array({missionRow("a", 0, "ACTIVE"), missionRow("b", 0, "PENDING"),
                     missionRow("c", std::nullopt, "EXPIRED"), missionRow("d", 0, "CANCELLED"),
                     missionRow("e", 0, "SOMETHING"), missionRow("f", 0, "APPROVED")}),
        // The same occurrence of "b" is listed as its mission row; another occurrence again.
        Json::array({missionRow("b", 0, "PENDING"), missionRow("b", 1, "PENDING"),
                     missionRow("c", 0, "PENDING")}));
    // Of the six statuses only ACTIVE counts as running.
    EXPECT_EQ(keysOf(zovuListedMissions(home, zovu_filter::kRunning)), QStringList{"a:0"});
    // Expired, cancelled and unknown statuses share this group with pending ones, so no mission
    // vanishes from the hub because its status is new. Row c without an occurrence has the key
    // c:0, so the review of c:0 is a duplicate and is dropped. Only b:1 is added from the reviews,
    // and it comes after the mission rows.
    EXPECT_EQ(keysOf(zovuListedMissions(home, zovu_filter::kIncomplete)),
              (QStringList{"b:0", "c:0", "d:0", "e:0", "b:1"}));
    EXPECT_EQ(keysOf(zovuListedMissions(home, zovu_filter::kCompleted)), QStringList{"f:0"});
    // Any other filter is the running one.
    EXPECT_EQ(keysOf(zovuListedMissions(home, QStringLiteral("?"))), QStringList{"a:0"});
}

TEST(ZovuHubModel, StatusWordsAndRepeatSuffixes) {
    struct Case {
        const char* status;
        std::optional<int> repeatDays;
        bool child;
        const char* word;
        const char* suffix;
    };
    // The child flag changes the wording of a pending mission, since one side waits and the other
    // has to act. A repeat of 1 day reads as daily and other counts spell out the number. The
    // unknown status NEW falls back to Ready.
    const Case cases[] = {
        {"PENDING", std::nullopt, true, "Waiting for parent approval", ""},
        {"PENDING", std::nullopt, false, "Ready for your approval", ""},
        {"APPROVED", 1, false, "Completed", " · daily"},
        {"EXPIRED", 7, false, "Deadline reached", " · every 7 days"},
        {"CANCELLED", std::nullopt, false, "Cancelled", ""},
        {"ACTIVE", std::nullopt, false, "Ready", ""},
        {"ACTIVE", 3, true, "Routine", " · every 3 days"},
        {"NEW", std::nullopt, false, "Ready", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Json row = missionRow("m", 0, c.status);
        if (c.repeatDays)
            row["repeatDays"] = *c.repeatDays;
        const ZovuMission m = readZovuMission(row);
        // The suffixes contain a middle dot outside ASCII, so the expected text is decoded
        // explicitly as UTF-8.
        EXPECT_EQ(zovuMissionStatusWord(m, c.child), QString::fromUtf8(c.word));
        EXPECT_EQ(zovuRepeatSuffix(m), QString::fromUtf8(c.suffix));
    }
}

TEST(ZovuHubModel, TheOpenMissionTotalCountsActiveAndPendingStars) {
    EXPECT_EQ(zovuOpenMissionTotal(homeOf(Json::array())), 0);
    const ZovuHome home =
        homeOf(Json::array({missionRow("a", 0, "ACTIVE", 10), missionRow("b", 0, "ACTIVE", 5),
                            missionRow("c", 0, "PENDING", 3), missionRow("d", 0, "APPROVED", 50),
                            missionRow("e", 0, "ACTIVE", std::nullopt)}));
    // 10 + 5 from the active rows and 3 from the pending one make 18. The approved 50 is left out,
    // and the row without stars adds nothing.
    EXPECT_EQ(zovuOpenMissionTotal(home), 18);
    // A negative amount takes nothing away, and absurd amounts stop at the largest number
    // instead of overflowing.
    const ZovuHome negative =
        homeOf(Json::array({missionRow("a", 0, "ACTIVE", 10), missionRow("b", 0, "PENDING", -4)}));
    // Pending -4 counts as 0, so the total stays at 10 and does not drop to 6.
    EXPECT_EQ(zovuOpenMissionTotal(negative), 10);
    // The amounts are set on the JSON afterwards because missionRow takes an int, which cannot
    // hold the largest qint64. Two such amounts would overflow a plain signed sum, which is
    // undefined behaviour in C++, so the total has to be capped before adding.
    Json huge = Json::array({missionRow("a", 0, "ACTIVE"), missionRow("b", 0, "PENDING")});
    for (Json& row : huge)
        row["stars"] = std::numeric_limits<qint64>::max();
    EXPECT_EQ(zovuOpenMissionTotal(homeOf(huge)), std::numeric_limits<qint64>::max());
}

TEST(ZovuHubModel, MissionControlsForParentAndChild) {
    using C = ZovuMissionControl;
    struct Case {
        const char* status;
        const char* verification;
        std::optional<int> repeatDays;
        bool child;
        bool detail;
        QList<C> controls;
    };
    // The lists are compared in order, so moving a control within a row fails the test too. Check
    // appears only where verification is server_completion, and a child marks a parent_review
    // mission finished instead. Cancel is offered only to the parent and only in the detail view.
    // An approved mission has no controls left unless it repeats: with a repeat of 7 days it can
    // still be cancelled.
    const Case cases[] = {
        {"ACTIVE", "server_completion", std::nullopt, false, false, {C::kidModeNote}},
        {"ACTIVE",
         "server_completion",
         std::nullopt,
         false,
         true,
         {C::kidModeNote, C::check, C::cancel}},
        {"ACTIVE", "parent_review", std::nullopt, false, true, {C::kidModeNote, C::cancel}},
        {"PENDING", "parent_review", std::nullopt, false, true, {C::approve, C::notYet}},
        {"APPROVED", "server_completion", std::nullopt, false, true, {}},
        {"APPROVED", "server_completion", 7, false, true, {C::cancel}},
        {"EXPIRED", "server_completion", std::nullopt, false, true, {C::check}},
        {"EXPIRED", "server_completion", std::nullopt, true, true, {C::check}},
        {"EXPIRED", "parent_review", std::nullopt, true, true, {}},
        {"ACTIVE", "parent_review", std::nullopt, true, false, {C::start, C::finished}},
        {"ACTIVE", "server_completion", std::nullopt, true, true, {C::start, C::check}},
        {"PENDING", "parent_review", std::nullopt, true, true, {}},
    };
    for (const Case& c : cases) {
        // Several cases share a status, so the trace adds the verification and both flags to tell
        // which one failed.
        SCOPED_TRACE(std::string(c.status) + " " + c.verification + (c.child ? " child" : "") +
                     (c.detail ? " detail" : ""));
        Json row = missionRow("m", 0, c.status);
        row["verification"] = c.verification;
        if (c.repeatDays)
            row["repeatDays"] = *c.repeatDays;
        EXPECT_EQ(zovuMissionControls(readZovuMission(row), c.child, c.detail), c.controls);
    }
}

TEST(ZovuHubModel, TheFilterFollowsAnAcceptedFinishOrApprovalOnly) {
    // This mission has no occurrence while the rows from withRow have 0, so the match below works
    // only if an absent occurrence is read as 0.
    const ZovuMission pending = readZovuMission(missionRow("m", std::nullopt, "PENDING"));
    const ZovuMission approved = readZovuMission(missionRow("m", 0, "APPROVED"));
    // An answer without an item says nothing about the new status, which leaves the home's row as
    // the only source.
    const ZovuCommandAnswer noItem = readZovuAnswer(Json::object());
    const ZovuCommandAnswer approvedItem =
        readZovuAnswer(Json{{"item", {{"id", "m"}, {"status", "APPROVED"}}}});
    // Builds a refreshed home with the single row m:0 in the given status, standing for what the
    // server reports after the command.
    const auto withRow = [](const ZovuMission&, const char* status) {
        return std::optional<ZovuHome>(homeOf(Json::array({missionRow("m", 0, status)})));
    };
    // The home's row names the state, with the occurrence of a row without one taken as 0.
    EXPECT_EQ(
        zovuFilterAfter(ZovuCommand::missionDone(pending), noItem, withRow(pending, "PENDING")),
        zovu_filter::kIncomplete);
    // An approval moves the filter to completed once the row says APPROVED. In the later case with
    // a PENDING row the same command moves nothing, although PENDING is the status that sends a
    // finished mission to the incomplete filter.
    EXPECT_EQ(zovuFilterAfter(ZovuCommand::missionReview(approved, true), noItem,
                              withRow(approved, "APPROVED")),
              zovu_filter::kCompleted);
    // Without the row, the answer's item.
    EXPECT_EQ(
        zovuFilterAfter(ZovuCommand::missionReview(approved, true), approvedItem, std::nullopt),
        zovu_filter::kCompleted);
    // The row wins over the answer; other outcomes and kinds leave the filter.
    EXPECT_EQ(zovuFilterAfter(ZovuCommand::missionReview(approved, true), approvedItem,
                              withRow(approved, "PENDING")),
              std::nullopt);
    // The row is still ACTIVE, so the finish has not taken effect and the filter stays. An empty
    // result means keep the current filter, not reset it.
    EXPECT_EQ(
        zovuFilterAfter(ZovuCommand::missionDone(pending), noItem, withRow(pending, "ACTIVE")),
        std::nullopt);
    // Starting a mission never gets as far as the item: even an APPROVED one leaves the filter
    // alone.
    EXPECT_EQ(zovuFilterAfter(ZovuCommand::missionStart(pending), approvedItem, std::nullopt),
              std::nullopt);
}

TEST(ZovuHubModel, AnAwardIsCelebratedOnlyForAFreshApproval) {
    const ZovuMission m = readZovuMission(missionRow("m", 0, "PENDING"));
    const ZovuCommand approve = ZovuCommand::missionReview(m, true);
    // The same approved item goes into all four answers, so only the flags and the command decide
    // whether an award is returned.
    const Json item = {{"id", "m"}, {"status", "APPROVED"}, {"stars", 5}};
    EXPECT_EQ(
        zovuAwardToCelebrate(approve, readZovuAnswer(Json{{"replayed", false}, {"item", item}})),
        5);
    // A replayed answer repeats an earlier result, and celebrating it would show the same award
    // twice.
    EXPECT_EQ(
        zovuAwardToCelebrate(approve, readZovuAnswer(Json{{"replayed", true}, {"item", item}})),
        std::nullopt);
    EXPECT_EQ(zovuAwardToCelebrate(approve, readZovuAnswer(Json{{"replayed", false},
                                                                {"alreadyConfirmed", true},
                                                                {"item", item}})),
              std::nullopt);
    // The command here is a refusal, so nothing is celebrated even though the item reads APPROVED.
    EXPECT_EQ(zovuAwardToCelebrate(ZovuCommand::missionReview(m, false),
                                   readZovuAnswer(Json{{"replayed", false}, {"item", item}})),
              std::nullopt);
}

TEST(ZovuHubModel, HistoryAmountsCompletionTimesAndRewardCopies) {
    // Wraps the entries in a whole home so that they pass through the reader. The entry is
    // returned by value because the home is a temporary that ends with the statement.
    const auto moment = [](Json entries) {
        return readZovuHome(Json{{"history", Json::array({Json{{"source", "reward"},
                                                               {"entries", std::move(entries)}}})}})
            .history.first();
    };
    // The allowance credit of 50 is skipped and the earned debit of 20 gives the amount. The sign
    // is the typographic minus, so a plain hyphen would not compare equal.
    EXPECT_EQ(zovuHistoryAmount(moment(
                  Json::array({Json{{"kind", "allowance"}, {"direction", "credit"}, {"amount", 50}},
                               Json{{"kind", "earned"}, {"direction", "debit"}, {"amount", 20}}}))),
              QStringLiteral("−20 Raviz"));
    EXPECT_EQ(zovuHistoryAmount(moment(
                  Json::array({Json{{"kind", "earned"}, {"direction", "credit"}, {"amount", 4}}}))),
              QStringLiteral("+4 Raviz"));
    // With nothing but an allowance entry there is no amount at all, rather than +0 Raviz.
    EXPECT_EQ(zovuHistoryAmount(moment(Json::array(
                  {Json{{"kind", "allowance"}, {"direction", "credit"}, {"amount", 4}}}))),
              std::nullopt);

    // Without a completion time the approval time shows; with neither, nothing.
    Json row = missionRow("m", 0, "APPROVED");
    // Built from local time, so the expected 14:05 holds in whatever zone the test machine runs,
    // provided the text is formatted in local time as well.
    const qint64 at = QDateTime(QDate(2025, 3, 1), QTime(14, 5)).toMSecsSinceEpoch();
    row["approvedAtMs"] = at;
    EXPECT_EQ(zovuCompletionMoment(readZovuMission(row)), QStringLiteral("2025-03-01 · 14:05"));
    EXPECT_EQ(zovuCompletionMoment(readZovuMission(missionRow("m", 0, "APPROVED"))), std::nullopt);

    // Filled in directly rather than read from JSON. With no visualId set, the copy derives one
    // from the title, so Ice cream becomes reward_ice_cream. An id that is already set is kept,
    // even though the title would give another.
    ZovuReward plain;
    plain.title = QStringLiteral("Ice cream");
    plain.stars = 5;
    EXPECT_EQ(zovuRewardCopy(plain).visualId, QStringLiteral("reward_ice_cream"));
    plain.visualId = QStringLiteral("reward_movie");
    EXPECT_EQ(zovuRewardCopy(plain).visualId, QStringLiteral("reward_movie"));

    // An unknown status asks for a refresh instead of showing the raw word.
    EXPECT_EQ(zovuRedemptionStatusText(QStringLiteral("LOST")),
              QStringLiteral("Refresh to check status"));
    // One name is replaced by another game, while word_rocket passes through unchanged.
    EXPECT_EQ(zovuSuggestedGame(QStringLiteral("hangman")), QStringLiteral("quandra"));
    EXPECT_EQ(zovuSuggestedGame(QStringLiteral("word_rocket")), QStringLiteral("word_rocket"));
}

// A deadline reads as the other dates of the hub do, on the home's clock.
TEST(ZovuHubModel, ADueDateIsShownOnTheHomesClock) {
    // Johannesburg is two hours ahead of UTC all year, so 21:59Z reads 23:59 and 23:30Z reads
    // 01:30 on the next day. A missing or unknown zone is expected to give that same two-hour
    // shift. Text that is not a time is shown as it came, and only an absent deadline gives no
    // text.
    const struct {
        const char* name;
        std::optional<const char*> dueAt;
        std::optional<QString> zone;
        std::optional<QString> shown;
    } rows[] = {
        {"the workspace's deadline", "2027-01-06T21:59:00.000Z",
         QStringLiteral("Africa/Johannesburg"), QStringLiteral("2027-01-06 · 23:59")},
        {"a home without a zone", "2027-01-06T21:59:00Z", std::nullopt,
         QStringLiteral("2027-01-06 · 23:59")},
        {"a zone this device does not know", "2027-01-06T21:59:00Z", QStringLiteral("Mars/Base"),
         QStringLiteral("2027-01-06 · 23:59")},
        {"another zone", "2027-01-06T21:59:00Z", QStringLiteral("UTC"),
         QStringLiteral("2027-01-06 · 21:59")},
        {"an offset past midnight", "2027-01-06T23:30:00+00:00",
         QStringLiteral("Africa/Johannesburg"), QStringLiteral("2027-01-07 · 01:30")},
        {"no time at all", "next week", std::nullopt, QStringLiteral("next week")},
        {"no deadline", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        Json m = missionRow("m", 0, "ACTIVE");
        // Without a deadline the key is left out of the row, so the reader sees it as absent and
        // not as an empty string.
        if (row.dueAt)
            m["dueAt"] = *row.dueAt;
        EXPECT_EQ(zovuDueMoment(readZovuMission(m), row.zone), row.shown) << row.name;
    }
}

TEST(ZovuHubModel, TitlesFollowTheModeAndTheFocus) {
    // The same rewards tab reads My Team here and Family Rewards below, so the second flag decides
    // whether the tab gets its own title.
    EXPECT_EQ(zovuHubTitle(false, false, zovu_tab::kRewards), QStringLiteral("My Team"));
    EXPECT_EQ(zovuHubTitle(false, true, zovu_tab::kMissions), QStringLiteral("Missions"));
    EXPECT_EQ(zovuHubTitle(false, true, zovu_tab::kRewards), QStringLiteral("Family Rewards"));
    EXPECT_EQ(zovuHubTitle(false, true, zovu_tab::kZovu), QStringLiteral("Raviz"));
    // With the first flag set, the tab picks the title even though the second flag is false.
    EXPECT_EQ(zovuHubTitle(true, false, zovu_tab::kHome), QStringLiteral("My Tessaly"));
    EXPECT_EQ(zovuHubTitle(true, false, zovu_tab::kDo), QStringLiteral("My learning missions"));
    EXPECT_EQ(zovuHubTitle(true, false, zovu_tab::kPlay), QStringLiteral("Play"));
}

} // namespace
} // namespace tessaly::family
