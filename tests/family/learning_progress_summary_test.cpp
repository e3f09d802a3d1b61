/*
 * Feeds hand-built round records through learningResultsFromJson and
 * LearningProgressSummary::fromResponse, then checks which become rows, how rows form groups, and
 * what trend, coverage and week figures follow. The records start as one valid baseline from
 * summaryRecord that a test alters, and summaryOf wraps them in a document with a fixed learner
 * and a fixed present time. Tests that build a summary from records open a ZoneScope first,
 * because days are cut at local midnight. The last two tests need no clock: they check request
 * paths, readers that skip what they cannot use, and the JSON of commands.
 */
#include "app/api/api_errors.h"
#include "app/core/errors.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_learning/learning_progress_summary.h"
#include "tests/support/zone_scope.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using family::LearningProgressSummary;

// A record may name its player. The table below shows that this id is accepted as playerId and
// that p-2 is refused.
const QString kLearner = QStringLiteral("family_player:p-1");

// A fixed present keeps the rule about rounds completed in the future, and the period limits,
// independent of the machine's clock.
QDateTime summaryNow() {
    return QDateTime::fromString(QStringLiteral("2025-03-07T12:00:00Z"), Qt::ISODate);
}

// A fixed round of the word game, five minutes before now unless told.
Json summaryRecord(const QString& id, double accuracy = 0.5,
                   const char* completed = "2025-03-07T11:55:00Z") {
    // The start is derived from this end, so a test that moves the completion time still gets a
    // record whose 60 s span equals durationMs. With the default end of 11:55:00 the start is
    // 11:54:00.
    const QDateTime end = QDateTime::fromString(QString::fromLatin1(completed), Qt::ISODate);
    Json r = Json::object();
    r["id"] = json::str(id);
    r["kind"] = "practice";
    r["gameId"] = "word_rocket";
    r["language"] = "en";
    r["difficulty"] = 2;
    r["contentVersion"] = "arcade-content-v1";
    r["protocol"] = "arcade-indicators-v1";
    r["attempts"] = 10;
    r["correct"] = 5;
    r["incorrect"] = 5;
    r["durationMs"] = 60000;
    r["startedAt"] = json::str(end.addSecs(-60).toUTC().toString(Qt::ISODate));
    r["completedAt"] = json::str(end.toUTC().toString(Qt::ISODate));
    // Accuracy is stored as given and need not agree with the counts above. The trend test passes
    // 0.9 beside 5 correct out of 10, and the round still enters the mean with 0.9.
    r["accuracy"] = accuracy;
    r["adaptive"] = false;
    return r;
}

// Goes through the JSON reader rather than building rows directly, so a malformed record meets the
// same two steps as a response would. Leaving days empty sets no lower limit on a round's age.
LearningProgressSummary summaryOf(const QList<Json>& items, std::optional<int> days = std::nullopt,
                                  const QDateTime& now = summaryNow()) {
    Json doc = Json::object();
    doc["items"] = Json::array();
    for (const Json& i : items)
        doc["items"].push_back(i);
    return LearningProgressSummary::fromResponse(family::learningResultsFromJson(doc), days,
                                                 kLearner, now);
}

TEST(LearningSummary, EachRecordIsCheckedAndEveryRefusalCounted) {
    ZoneScope zone("UTC");
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool accepted;
    };
    // The baseline is accepted, so a refusal comes from what the case changed. It spans 60 s,
    // which places the duration limit exactly: 61000 ms passes as one second over the span, 61001
    // ms does not. Numbers are strict by type where whole ones are expected, so 5.0 is refused as
    // durationMs, while accuracy takes the integers 0 and 1.
    const QList<Case> cases = {
        {"as sent", [](Json&) {}, true},
        {"difficulty 0", [](Json& r) { r["difficulty"] = 0; }, false},
        {"more answers than attempts",
         [](Json& r) {
             // 2 + 2 makes 4 answers for 3 attempts.
             r["attempts"] = 3;
             r["correct"] = 2;
             r["incorrect"] = 2;
         },
         false},
        {"over twelve hours",
         [](Json& r) {
             // One millisecond more than twelve hours (43,200,000 ms). The start moves back with
             // it, giving a span of 24 h 55 min, so that the span rule cannot be the one that
             // refuses the record.
             r["durationMs"] = 43200001;
             r["startedAt"] = "2025-03-06T11:00:00Z";
         },
         false},
        {"longer than its span and a second", [](Json& r) { r["durationMs"] = 61001; }, false},
        {"a second over the span", [](Json& r) { r["durationMs"] = 61000; }, true},
        {"completed after now",
         [](Json& r) {
             // The start moves as well, so the record still runs forwards for 60 s and its only
             // offence is ending a minute after now.
             r["startedAt"] = "2025-03-07T12:00:00Z";
             r["completedAt"] = "2025-03-07T12:01:00Z";
         },
         false},
        {"accuracy 1.2", [](Json& r) { r["accuracy"] = 1.2; }, false},
        {"accuracy integer 1", [](Json& r) { r["accuracy"] = 1; }, true},
        {"accuracy integer 0", [](Json& r) { r["accuracy"] = 0; }, true},
        {"accuracy absent", [](Json& r) { r.erase("accuracy"); }, true},
        {"adaptive as text", [](Json& r) { r["adaptive"] = "false"; }, false},
        {"durationMs 5.0", [](Json& r) { r["durationMs"] = 5.0; }, false},
        {"difficulty 3.0", [](Json& r) { r["difficulty"] = 3.0; }, false},
        {"blank id", [](Json& r) { r["id"] = "   "; }, false},
        {"language EN", [](Json& r) { r["language"] = "EN"; }, false},
        {"kind unknown", [](Json& r) { r["kind"] = "lesson"; }, false},
        {"player is the learner", [](Json& r) { r["playerId"] = json::str(kLearner); }, true},
        {"player of another learner", [](Json& r) { r["playerId"] = "family_player:p-2"; }, false},
        {"learner as a number", [](Json& r) { r["learnerId"] = 7; }, false},
        {"learner null", [](Json& r) { r["learnerId"] = nullptr; }, true},
        {"fractional seconds and an offset",
         [](Json& r) {
             // With the offset applied the round ends at 11:55:00.250 UTC, before now. Reading
             // 13:55 as UTC would put it in the future and refuse it.
             r["startedAt"] = "2025-03-07T13:54:00.250+02:00";
             r["completedAt"] = "2025-03-07T13:55:00.250+02:00";
         },
         true},
        {"time that does not parse", [](Json& r) { r["completedAt"] = "yesterday"; }, false},
        {"ends before it starts", [](Json& r) { r["startedAt"] = "2025-03-07T11:56:00Z"; }, false},
        {"practice of a check game", [](Json& r) { r["gameId"] = "memory_check"; }, false},
        {"check of a practice game", [](Json& r) { r["kind"] = "check"; }, false},
        {"check of a check game",
         [](Json& r) {
             // Kind and game have to change together: the two cases before this one change a
             // single field each and are refused.
             r["kind"] = "check";
             r["gameId"] = "memory_check";
         },
         true},
        {"a game not built in", [](Json& r) { r["gameId"] = "sky_painter"; }, true},
        {"not an object", [](Json& r) { r = Json::array(); }, false},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so no change leaks into the next one.
        Json r = summaryRecord(QStringLiteral("r-1"));
        c.change(r);
        const LearningProgressSummary s = summaryOf({r});
        EXPECT_EQ(s.rows.size(), c.accepted ? 1 : 0) << c.name;
        // A refused record must show up in the count as well as be missing from the rows;
        // otherwise it would vanish unnoticed.
        EXPECT_EQ(s.rejected, c.accepted ? 0 : 1) << c.name;
    }
    // A learner id of blanks throws even when the response holds no results, instead of giving an
    // empty summary.
    EXPECT_THROW(LearningProgressSummary::fromResponse({}, 7, QStringLiteral("  "), summaryNow()),
                 TessalyException);
}

TEST(LearningSummary, RepeatsAreOneRowAndContradictionsAreLeftOutOnce) {
    ZoneScope zone("UTC");
    const Json a = summaryRecord(QStringLiteral("r-1"));
    Json b = a;
    // One added field is enough to make b contradict a, though the id and the other fields agree.
    b["reactionTimeMedian"] = 812;
    // An exact repeat collapses into the first row and is not counted as a refusal.
    EXPECT_EQ(summaryOf({a, a}).rows.size(), 1);
    EXPECT_EQ(summaryOf({a, a}).rejected, 0);
    // Once two records with one id disagree, that id stays out: a third copy equal to either does
    // not bring it back. The refusal is counted per id, so three records still give 1.
    for (const QList<Json>& items : {QList<Json>{a, b}, QList<Json>{a, b, a}, {a, b, b}}) {
        const LearningProgressSummary s = summaryOf(items);
        EXPECT_TRUE(s.rows.isEmpty());
        EXPECT_EQ(s.rejected, 1);
    }
    // A practice round and a check may share an id.
    Json check = summaryRecord(QStringLiteral("r-1"));
    check["kind"] = "check";
    check["gameId"] = "memory_check";
    const LearningProgressSummary both = summaryOf({a, check});
    EXPECT_EQ(both.rows.size(), 2);
    EXPECT_EQ(both.checks(), 1);
    // The check is a row and is counted by checks(), but it opens no second group.
    EXPECT_EQ(both.groups.size(), 1);
}

TEST(LearningSummary, ThePeriodStartsAtLocalMidnight) {
    ZoneScope zone("Africa/Johannesburg"); // UTC+2
    // Local today is 7 March; six days before, at local midnight, is 28 Feb 22:00 UTC.
    const Json kept = summaryRecord(QStringLiteral("kept"), 0.5, "2025-02-28T22:00:00Z");
    // One second earlier is 23:59:59 on 28 February in Johannesburg, the day before the period
    // opens.
    const Json early = summaryRecord(QStringLiteral("early"), 0.5, "2025-02-28T21:59:59Z");
    // Seven days include today, so the period runs from 1 to 7 March.
    const LearningProgressSummary week = summaryOf({kept, early}, 7);
    ASSERT_EQ(week.rows.size(), 1);
    EXPECT_EQ(week.rows.first().id, "kept");
    // A round older than the period is left out without counting as rejected, since nothing is
    // wrong with it.
    EXPECT_EQ(week.rejected, 0);
    EXPECT_EQ(summaryOf({kept, early}).rows.size(), 2);
    // The day key is the local day without leading zeros. In UTC this round still falls on 28
    // February.
    EXPECT_EQ(LearningProgressSummary::day(week.rows.first().completedAt), "2025-3-1");
    EXPECT_EQ(week.latest()->date(), QDate(2025, 3, 1));
}

TEST(LearningSummary, RowsAreNewestFirstAndGroupsFollowTheirNewestRound) {
    ZoneScope zone("UTC");
    Json older = summaryRecord(QStringLiteral("b"), 0.5, "2025-03-06T10:00:00Z");
    // Completed at the same moment as "b" and passed in after it, yet expected first: ties are
    // settled by id, which keeps the order stable whatever the response's order.
    Json tie = summaryRecord(QStringLiteral("a"), 0.5, "2025-03-06T10:00:00Z");
    Json adaptiveAbsent = summaryRecord(QStringLiteral("c"), 0.5, "2025-03-07T10:00:00Z");
    adaptiveAbsent.erase("adaptive");
    Json unknown = summaryRecord(QStringLiteral("d"), 0.5, "2025-03-05T10:00:00Z");
    unknown["gameId"] = "sky_painter";
    const LearningProgressSummary s = summaryOf({older, tie, adaptiveAbsent, unknown});
    // Newest first the rows are c, a, b, d, so the groups come out as c alone, then a with b, then
    // d.
    ASSERT_EQ(s.rows.size(), 4);
    EXPECT_EQ(s.rows[0].id, "c");
    EXPECT_EQ(s.rows[1].id, "a");
    EXPECT_EQ(s.rows[2].id, "b");
    ASSERT_EQ(s.groups.size(), 3);
    // Absent adaptivity is a group of its own and never comparable.
    EXPECT_EQ(s.groups[0].rows.size(), 1);
    EXPECT_FALSE(s.groups[0].comparable());
    EXPECT_EQ(s.groups[1].rows.size(), 2);
    EXPECT_TRUE(s.groups[1].comparable());
    EXPECT_TRUE(s.groups[1].canPractice());
    EXPECT_EQ(s.groups[1].title(), "Word Rocket");
    const family::LearningProgressGroup& other = s.groups[2];
    // A game that is not built in keeps its rows but has no section and no evidence, and its title
    // falls back to the raw id.
    EXPECT_FALSE(other.evidence.has_value());
    EXPECT_FALSE(other.section().has_value());
    EXPECT_EQ(other.title(), "sky_painter");
    EXPECT_FALSE(other.canPractice());
    // Three groups but two games: the two word_rocket groups differ only in their adaptivity.
    EXPECT_EQ(s.games(), 2);
    EXPECT_EQ(s.activeDays(), 3);
    int counted = 0;
    for (int n : s.coverage())
        counted += n;
    // Four rounds, of which coverage counts three: sky_painter has no section to be counted under.
    EXPECT_EQ(counted, 3);
}

TEST(LearningSummary, SixComparableRoundsGiveTheRecentMeanAndTheTrend) {
    ZoneScope zone("UTC");
    // Listed newest first. The 0.1 at the end is the oldest round, placed there to shift the
    // results if a seventh round were ever taken in.
    const double accuracies[] = {0.9, 0.8, 0.7, 0.5, 0.5, 0.5, 0.1};
    QList<Json> items;
    for (int i = 0; i < 7; ++i) {
        // r-0 ends on 7 March and r-6 on 1 March, one round a day.
        const QString end = QStringLiteral("2025-03-0%1T10:00:00Z").arg(7 - i);
        // The temporary byte array lives until this whole statement ends, so the pointer taken
        // from it is valid during the call.
        items.append(summaryRecord(QStringLiteral("r-%1").arg(i), accuracies[i],
                                   end.toLatin1().constData()));
    }
    // Returns the group by value, because the summaries passed in are temporaries that are gone
    // after the statement.
    const auto groupOf = [](const LearningProgressSummary& s) { return s.groups.first(); };
    const family::LearningProgressGroup five = groupOf(summaryOf(items.mid(0, 5)));
    ASSERT_TRUE(five.evidence.has_value());
    // The mean takes the three newest rounds: (0.9 + 0.8 + 0.7) / 3 = 0.8. Five rounds cannot fill
    // a second set of three, hence no trend.
    EXPECT_NEAR(five.evidence->accuracy, 0.8, 1e-9);
    EXPECT_FALSE(five.trend().has_value());
    for (int count : {6, 7}) {
        const family::LearningProgressGroup g = groupOf(summaryOf(items.mid(0, count)));
        ASSERT_TRUE(g.trend().has_value()) << count;
        EXPECT_NEAR(g.evidence->accuracy, 0.8, 1e-9) << count;
        // The three newest average 0.8 and the three before them 0.5, so the trend is 0.3, with or
        // without the seventh round.
        EXPECT_NEAR(*g.trend(), 0.3, 1e-9) << count;
        ASSERT_EQ(g.chartRows().size(), 6) << count;
        // The chart runs the other way from the rows, oldest first, and stops at six.
        EXPECT_EQ(g.chartRows().first().id, "r-5") << count;
        EXPECT_EQ(g.chartRows().last().id, "r-0") << count;
    }
    // Rounds without attempts give no evidence at all.
    QList<Json> empty;
    for (Json r : items.mid(0, 3)) {
        // The counts drop to zero together and accuracy goes too, so the rounds remain valid and
        // still form a group; what they lack is anything to measure.
        r["attempts"] = 0;
        r["correct"] = 0;
        r["incorrect"] = 0;
        r.erase("accuracy");
        empty.append(r);
    }
    const family::LearningProgressGroup none = groupOf(summaryOf(empty));
    EXPECT_FALSE(none.evidence.has_value());
    EXPECT_FALSE(none.comparable());
    EXPECT_TRUE(none.chartRows().isEmpty());
}

TEST(LearningSummary, TheWeekRollsBackIntoTheMonthBefore) {
    ZoneScope zone("UTC");
    const QDateTime third =
        QDateTime::fromString(QStringLiteral("2025-03-03T09:00:00Z"), Qt::ISODate);
    const Json r = summaryRecord(QStringLiteral("r"), 0.5, "2025-02-27T09:00:00Z");
    const QList<family::LearningWeekEntry> week = summaryOf({r}, std::nullopt, third).week(third);
    ASSERT_EQ(week.size(), 7);
    // The week is the seven days ending on the given day, oldest first. February 2025 has 28 days,
    // so index 3 is the 28th and index 4 is 1 March.
    EXPECT_EQ(week[0].date, QDate(2025, 2, 25));
    EXPECT_EQ(week[3].date, QDate(2025, 2, 28));
    EXPECT_EQ(week[4].date, QDate(2025, 3, 1));
    EXPECT_EQ(week[6].date, QDate(2025, 3, 3));
    EXPECT_EQ(week[2].rounds, 1);
    EXPECT_EQ(week[6].rounds, 0);
}

TEST(LearningSummary, NoItemsListGivesAnEmptySummaryThatStillReadsHasMore) {
    Json doc = Json::object();
    // Text in place of the list reads as no results, with nothing counted as refused, and does not
    // stop hasMore from being read.
    doc["items"] = "none";
    doc["hasMore"] = true;
    const LearningProgressSummary s = LearningProgressSummary::fromResponse(
        family::learningResultsFromJson(doc), 7, kLearner, summaryNow());
    EXPECT_TRUE(s.rows.isEmpty());
    EXPECT_EQ(s.rejected, 0);
    EXPECT_TRUE(s.hasMore);
    // Only a real boolean counts; the text "true" reads as false.
    doc["hasMore"] = "true";
    EXPECT_FALSE(family::learningResultsFromJson(doc).hasMore);
}

TEST(LearningPaths, IdsAreOneEncodedSegmentAndARefusedIdSendsNothing) {
    EXPECT_EQ(family::learningParentPath(QStringLiteral("f-1"), QStringLiteral("p 2")),
              "/f-1/players/p%202/learning");
    // The slashes are encoded, so the dots between them cannot form a path segment of their own.
    EXPECT_EQ(family::learningParentPath(QStringLiteral("f/../x"), QStringLiteral("p")),
              "/f%2F..%2Fx/players/p/learning");
    EXPECT_EQ(family::learningStaffPath(QStringLiteral("kiran-naidoo")),
              "/students/kiran-naidoo/learning");
    EXPECT_EQ(family::learningResultsPath(family::learningChildPath()), "/learning/results");
    // Encoding leaves dots as they are, so an id that is just ".." would stay a parent step in the
    // path. It is refused by an exception instead, as is an empty id.
    EXPECT_THROW(family::learningParentPath(QStringLiteral(".."), QStringLiteral("p")),
                 api::InvalidRequestException);
    EXPECT_THROW(family::learningStaffPath(QString()), api::InvalidRequestException);
}

TEST(LearningPaths, DocumentsReadWhatTheyCanAndCommandsOverlayTheirFields) {
    const Json doc = Json::parse(R"({"activated":["reading_booster",3],"canManage":"yes",
        "catalogue":[{"id":"reading_booster","kind":"pack","title":"Reading"},{"kind":"pack"}],
        "learnerAliases":["family_player:p","arcade_player:7"]})");
    const family::LearningDocument d = family::learningDocumentFromJson(doc);
    // The number 3 is skipped while its neighbour is kept. In the same way "yes" is not taken for
    // a boolean, and the catalogue entry without an id is dropped.
    EXPECT_EQ(d.activated, QStringList{QStringLiteral("reading_booster")});
    EXPECT_FALSE(d.canManage);
    ASSERT_EQ(d.catalogue.size(), 1);
    EXPECT_EQ(d.catalogue.first().title, "Reading");
    EXPECT_FALSE(d.learnerId.has_value());
    EXPECT_EQ(d.learnerAliases.size(), 2);

    const Json overlaid =
        family::learningOverlay(doc, Json::parse(R"({"activated":["memory_booster"]})"));
    // The overlay replaces the list whole and does not merge it: reading_booster is gone, while
    // fields the command does not name keep their values.
    EXPECT_EQ(overlaid["activated"], Json::parse(R"(["memory_booster"])"));
    EXPECT_EQ(overlaid["catalogue"], doc["catalogue"]);
    // The dumped text is compared, so the order of the keys is checked too; sorted keys would put
    // "active" first.
    EXPECT_EQ(family::learningActivationCommand(QStringLiteral("memory_booster"), true).dump(),
              R"({"kind":"activation","contentId":"memory_booster","active":true})");
    EXPECT_EQ(family::learningSharingCommand(false).dump(),
              R"({"kind":"centre-sharing","enabled":false})");

    const auto board = family::learningLeaderboardFromJson(
        Json::parse(R"({"entries":[{"rank":1,"alias":"Star","lessonXp":40},{"rank":"2"}]})"));
    ASSERT_EQ(board.size(), 2);
    // A numeric rank is read as text, and an entry that has nothing but a rank is still kept.
    EXPECT_EQ(board[0].rank, "1");
    EXPECT_FALSE(board[1].alias.has_value());
}

} // namespace
} // namespace tessaly::test
