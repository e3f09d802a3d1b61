/*
 * Checks how single catch-up rows are normalised and how local, saved and remote lists of them are
 * reconciled into one. Rows are written as JSON text, parsed by small helpers, run through the
 * functions under test and compared by field or as one summary line per output row. Two
 * parameterised suites carry the case tables, while plain tests cover payload decoding, field
 * merging, row order and time comparison.
 */
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"

#include <QDateTime>
#include <QTimeZone>
#include <deque>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

Json j(const char* text) {
    return Json::parse(text);
}

CatchupRows rows(std::initializer_list<const char*> texts) {
    CatchupRows out;
    for (const char* t : texts)
        out.append(j(t));
    return out;
}

// A number compares by its text, so remote_assignment_id 812 is expected as "812". An absent field
// reads as empty text.
QString s(const Json& row, const char* key) {
    return catchup::fieldText(row, key);
}

// "workflow_key status local_id", one line per row.
QStringList summary(const CatchupRows& out) {
    // A row without a local id still gets its separator, so its line ends in a space, as in
    // "remote:r1 assigned ". Expected lines must keep that trailing space.
    QStringList lines;
    for (const Json& r : out)
        lines << s(r, "workflow_key") + u' ' + s(r, "status") + u' ' + s(r, "local_id");
    return lines;
}

// local is passed on as the second argument of normalizeCatchup and changes which raw field
// supplies the remote id. field names the one output field that is compared.
struct NormalizeCase {
    const char* name;
    const char* raw;
    bool local;
    const char* field;
    const char* expected;
};

class CatchupNormalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(CatchupNormalize, ReadsTheField) {
    const NormalizeCase& c = GetParam();
    const Json raw = j(c.raw);
    const Json row = normalizeCatchup(raw, c.local);
    EXPECT_EQ(s(row, c.field), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(raw, j(c.raw)) << "the raw row is not changed";
}

// For a row that is not local, remote_id wins over id, and id over remote_assignment_id, which
// gives r-9, h-1 and, with neither of the first two, a-7. In a local row id 7 is the local id, so
// 812 is taken instead. The number 1 in is_do_at_home gives home, but the text "1" leaves the
// target at center. A missing or empty status reads as assigned. A payload that does not parse
// must not stop the slot from being read and trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rules, CatchupNormalize,
    ::testing::Values(
        NormalizeCase{"done", R"({"status":"done"})", false, "status", "completed"},
        NormalizeCase{"started", R"({"status":"started"})", false, "status", "in_progress"},
        NormalizeCase{"empty", R"({"status":""})", false, "status", "assigned"},
        NormalizeCase{"missing", R"({})", false, "status", "assigned"},
        NormalizeCase{"sent", R"({"status":"Sent"})", false, "status", "assigned"},
        NormalizeCase{"pending", R"({"status":"pending"})", false, "status", "assigned"},
        NormalizeCase{"opened", R"({"status":"opened"})", false, "status", "assigned"},
        NormalizeCase{"viewed", R"({"status":"viewed"})", false, "status", "assigned"},
        NormalizeCase{"expired", R"({"status":"Expired"})", false, "status", "expired"},
        NormalizeCase{"do-at-home", R"({"target":"Do-At-Home"})", false, "target", "home"},
        NormalizeCase{"flag", R"({"target":"","is_do_at_home":1})", true, "target", "home"},
        NormalizeCase{"flag as text", R"({"is_do_at_home":"1"})", true, "target", "center"},
        NormalizeCase{"class", R"({"target":"class"})", false, "target", "center"},
        NormalizeCase{"payload text", R"({"payload":"{\"day\":\"2024-05-06\"}"})", false, "day",
                      "2024-05-06"},
        NormalizeCase{"broken payload", R"({"payload":"{not json","slot":" 14:00 "})", false,
                      "slot", "14:00"},
        NormalizeCase{"alias", R"({"studentSlug":" ann "})", false, "student_slug", "ann"},
        NormalizeCase{"payload alias", R"({"payload":{"studentSlug":"ben"}})", false,
                      "student_slug", "ben"},
        NormalizeCase{"created", R"({"createdAt":"2024-05-06T10:00:00Z"})", false, "assigned_at",
                      "2024-05-06T10:00:00Z"},
        NormalizeCase{"submitted", R"({"submitted_at":"2024-05-07"})", false, "completed_at",
                      "2024-05-07"},
        NormalizeCase{"local ids", R"({"id":7,"remote_assignment_id":812})", true, "remote_id",
                      "812"},
        NormalizeCase{"remote id", R"({"id":"a-1"})", false, "remote_id", "a-1"},
        NormalizeCase{"remote_id first", R"({"id":"a-1","remote_id":"r-9"})", false, "remote_id",
                      "r-9"},
        NormalizeCase{"home result", R"({"remote_assignment_id":"a-7","type":"lesson_done"})",
                      false, "remote_id", "a-7"},
        NormalizeCase{"id before assignment", R"({"id":"h-1","remote_assignment_id":"a-7"})", false,
                      "remote_id", "h-1"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "do-at-home" becomes
        // do_at_home. The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(CatchupRules, PayloadsAndFlags) {
    EXPECT_EQ(catchupPayload(j(R"("{\"a\":1}")")), j(R"({"a":1})"));
    // Text inside text decodes again.
    EXPECT_EQ(catchupPayload(Json("\"{\\\"a\\\":2}\"")), j(R"({"a":2})"));
    // Decoding must end in an object. "[1]" parses but is an array, null holds nothing and "nope"
    // does not parse; all three give an empty object, so callers can look up keys directly.
    EXPECT_EQ(catchupPayload(Json("[1]")), Json::object());
    EXPECT_EQ(catchupPayload(Json()), Json::object());
    EXPECT_EQ(catchupPayload(Json("nope")), Json::object());
    const Json broken = normalizeCatchup(j(R"({"payload":"{","status":"done","id":3})"));
    EXPECT_EQ(broken["payload"], Json::object());
    EXPECT_EQ(s(broken, "status"), u"completed");
    EXPECT_FALSE(broken.contains("local_id"));
    EXPECT_TRUE(catchupIsDone(j(R"({"status":"completed"})")));
    EXPECT_TRUE(catchupIsActive(j(R"({"status":"in_progress"})")));
    EXPECT_FALSE(catchupIsActive(j(R"({"status":"overridden"})")));
    // The key is the text of a JSON array in the order learner, target, day, slot. An empty field
    // still holds its place, as in ["cy","home","",""].
    EXPECT_EQ(catchupLessonKey(j(R"({"student_slug":"a","target":"home","day":"d","slot":"s"})")),
              uR"(["a","home","d","s"])");
}

// The three lists stand in the argument order of reconcileCatchupWorkflow. Comparing expected as a
// list checks the number and order of rows too.
struct ReconcileCase {
    const char* name;
    CatchupRows local;
    CatchupRows saved;
    CatchupRows remote;
    QStringList expected;
};

class CatchupReconcile : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(CatchupReconcile, OneRowPerLesson) {
    const ReconcileCase& c = GetParam();
    const CatchupRows local = c.local, saved = c.saved, remote = c.remote;
    EXPECT_EQ(summary(reconcileCatchupWorkflow(c.local, c.saved, c.remote)), c.expected);
    EXPECT_EQ(c.local, local);
    EXPECT_EQ(c.saved, saved);
    EXPECT_EQ(c.remote, remote);
}

// The base local row for the time cases. remoteAt uses the same learner, target, day and slot, so
// assigned_at alone decides whether the two rows become one.
const char* const kLocal7 = R"({"id":7,"franchise_id":"c1","day":"2024-05-06","slot":"14:00",
    "student_slug":"ann","target":"center","status":"assigned",
    "assigned_at":"2024-05-06T10:00:00.000"})";

QStringList lines(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* t : l)
        out << QString::fromUtf8(t);
    return out;
}

// A back-end row of ann's centre lesson assigned at the given time.
const char* remoteAt(const char* id, const char* at) {
    // rows() receives bare pointers, so the built text has to outlive this call. A deque leaves
    // earlier elements in place on push_back, which matters when one case calls this twice, as
    // "two remote ids" does.
    static std::deque<std::string> kept;
    // id and at go into the JSON unescaped, so they must hold no quotes or backslashes. An empty
    // at stands for a missing time.
    kept.push_back(std::string(R"({"id":")") + id +
                   R"(","student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00",)"
                   R"("status":"assigned","assigned_at":")" +
                   at + R"("})");
    return kept.back().c_str();
}

// A shared remote id joins rows even when other fields differ: 812 links a local row of 6 May to a
// remote one of 9 May. Otherwise learner, target, day and slot must agree, the day must not be
// empty, and the assigned times must lie less than 120 s apart unless one is blank. Rows with
// different remote ids stay apart. Removed beats completed, completed beats assigned, and
// overridden beats in_progress. A row with a blank learner is dropped. The summary key uses the
// remote id, else the local id, else the lesson key.
INSTANTIATE_TEST_SUITE_P(
    Rules, CatchupReconcile,
    ::testing::Values(
        ReconcileCase{"local only", rows({kLocal7}), {}, {}, lines({"local:7 assigned 7"})},
        ReconcileCase{"local bound",
                      rows({R"({"id":8,"student_slug":"ben","target":"home","day":"2024-05-06",
                                "slot":"","remote_assignment_id":"812"})"}),
                      {},
                      rows({R"({"id":"812","student_slug":"ben","target":"home","day":"2024-05-09",
                                "status":"in_progress"})"}),
                      lines({"remote:812 in_progress 8"})},
        ReconcileCase{"90 s apart merge",
                      rows({kLocal7}),
                      {},
                      rows({remoteAt("r1", "2024-05-06T10:01:30.000")}),
                      lines({"remote:r1 assigned 7"})},
        ReconcileCase{"120 s apart stay two",
                      rows({kLocal7}),
                      {},
                      rows({remoteAt("r1", "2024-05-06T10:02:00.000")}),
                      lines({"local:7 assigned 7", "remote:r1 assigned "})},
        ReconcileCase{"hours apart stay two",
                      rows({kLocal7}),
                      {},
                      rows({remoteAt("r1", "2024-05-06T16:00:00.000")}),
                      lines({"local:7 assigned 7", "remote:r1 assigned "})},
        ReconcileCase{"a missing time merges",
                      rows({kLocal7}),
                      {},
                      rows({remoteAt("r1", "")}),
                      lines({"remote:r1 assigned 7"})},
        ReconcileCase{"two remote ids",
                      {},
                      {},
                      rows({remoteAt("r1", ""), remoteAt("r2", "")}),
                      lines({"remote:r1 assigned ", "remote:r2 assigned "})},
        ReconcileCase{
            "empty days never merge",
            {},
            rows(
                {R"({"student_slug":"cy","target":"home","day":"","slot":"","status":"assigned"})",
                 R"({"student_slug":"cy","target":"home","day":"","slot":"","status":"assigned"})"}),
            {},
            lines({R"(["cy","home","",""] assigned )", R"(["cy","home","",""] assigned )"})},
        ReconcileCase{
            "removed beats completed",
            {},
            rows(
                {R"({"student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"removed","remote_id":"r1"})"}),
            rows(
                {R"({"id":"r1","student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"completed"})"}),
            lines({"remote:r1 removed "})},
        ReconcileCase{
            "completed beats assigned",
            {},
            rows(
                {R"({"student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"completed","remote_id":"r1"})"}),
            rows(
                {R"({"id":"r1","student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"assigned"})"}),
            lines({"remote:r1 completed "})},
        ReconcileCase{
            "overridden stays",
            {},
            rows(
                {R"({"student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"overridden","remote_id":"r1"})"}),
            rows(
                {R"({"id":"r1","student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"in_progress"})"}),
            lines({"remote:r1 overridden "})},
        ReconcileCase{
            "the newer active status",
            {},
            rows(
                {R"({"student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"assigned","remote_id":"r1"})"}),
            rows(
                {R"({"id":"r1","student_slug":"ann","target":"center","day":"2024-05-06","slot":"14:00","status":"started"})"}),
            lines({"remote:r1 in_progress "})},
        ReconcileCase{"a home result loaded again",
                      {},
                      rows({R"({"student_slug":"ben","target":"home","day":"","slot":"",
                                "status":"completed","remote_id":"a-7"})"}),
                      rows({R"({"student_slug":"ben","target":"home","remote_assignment_id":"a-7",
                                "type":"lesson_done"})",
                            R"({"id":"a-7","student_slug":"ben","target":"home",
                                "day":"2024-05-09","status":"completed"})"}),
                      lines({"remote:a-7 completed "})},
        ReconcileCase{"no learner",
                      rows({R"({"id":1,"student_slug":" ","day":"2024-05-06"})"}),
                      rows({R"({"student_slug":"","status":"assigned"})"}),
                      rows({R"({"id":"x","status":"assigned"})"}),
                      {}},
        ReconcileCase{
            "lesson key",
            {},
            rows(
                {R"({"student_slug":"dee","target":"center","day":"2024-05-06","slot":"09:00","status":"assigned"})"}),
            {},
            lines({R"(["dee","center","2024-05-06","09:00"] assigned )"})}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Both rows carry remote id r1, so they merge, but each has fields the other lacks. The saved
// completion must survive a remote row that still says assigned.
TEST(CatchupRules, MergedRowsKeepTheSavedCompletionAndJoinPayloads) {
    const CatchupRows saved = rows({R"({"student_slug":"ann","target":"home","day":"2024-05-06",
        "slot":"","status":"completed","remote_id":"r1","completed_at":"2024-05-06T15:00:00Z",
        "payload":{"a":1,"b":1},"title":"Saved"})"});
    const CatchupRows remote = rows({R"({"id":"r1","student_slug":"ann","target":"home",
        "day":"2024-05-06","status":"assigned","payload":"{\"b\":2}","result":{"xpAwarded":5}})"});
    const CatchupRows out = reconcileCatchupWorkflow({}, saved, remote);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(s(out[0], "completed_at"), u"2024-05-06T15:00:00Z");
    EXPECT_EQ(s(out[0], "status"), u"completed");
    // Payloads are joined key by key and the remote value wins: a is only in the saved one and
    // stays 1, while b goes from 1 to 2.
    EXPECT_EQ(out[0]["payload"], j(R"({"a":1,"b":2})"));
    EXPECT_EQ(s(out[0], "title"), u"Saved");
    EXPECT_EQ(out[0]["result"]["xpAwarded"], 5);
}

TEST(CatchupRules, OrderIsFirstAppearance) {
    // The arguments are local, saved, remote, yet the saved row for learner a comes out first,
    // then local b, then remote c. Remote q has no target, which reads as center, so it matches
    // a's lesson. It joins that row in its place and adds its id instead of making a fourth line.
    const CatchupRows out = reconcileCatchupWorkflow(
        rows({R"({"id":2,"student_slug":"b","day":"2024-05-06","slot":"10:00"})"}),
        rows(
            {R"({"student_slug":"a","target":"center","day":"2024-05-06","slot":"09:00","status":"assigned"})"}),
        rows({R"({"id":"r","student_slug":"c","day":"2024-05-06","slot":"11:00"})",
              R"({"id":"q","student_slug":"a","day":"2024-05-06","slot":"09:00"})"}));
    EXPECT_EQ(summary(out),
              lines({"remote:q assigned ", "local:2 assigned 2", "remote:r assigned "}));
}

// The same instants written with "Z", an offset and no zone; a time without a zone and a plain
// date are local. Run under TZ=Africa/Johannesburg and TZ=UTC.
TEST(CatchupTimes, ZonesAndLocalTimes) {
    // 7200 s is two hours. Pairs that set a zoneless time against a zoned one count as near only
    // under that local offset, so their expected result depends on the machine.
    const bool plusTwo =
        QDateTime(QDate(2024, 5, 6), QTime(14, 0), Qt::LocalTime).offsetFromUtc() == 7200;
    struct Pair {
        const char* a;
        const char* b;
        bool sameEverywhere;
        bool sameAtPlusTwo;
    };
    // Same means less than 120 s apart. 14:00:30+02:00 is 12:00:30Z, 30 s from the first time,
    // while 12:02:00+00:00 is exactly 120 s away and stays separate. At +02:00 the zoneless
    // 14:00:00 is 12:00:00Z, so 12:01:59.999999Z falls just inside the limit. A plain date is
    // local midnight, which at +02:00 is 22:00:00Z the day before. Text that is not a time counts
    // as missing and does not prevent a merge.
    const Pair pairs[] = {
        {"2024-05-06T12:00:00Z", "2024-05-06T14:00:30+02:00", true, true},
        {"2024-05-06T12:00:00Z", "2024-05-06T12:02:00+00:00", false, false},
        {"2024-05-06T14:00:00", "2024-05-06T12:00:30Z", false, true},
        {"2024-05-06T14:00:00.000", "2024-05-06T14:01:00+02:00", false, true},
        {"2024-05-06 14:00:00", "2024-05-06T12:01:59.999999Z", false, true},
        {"2024-05-06", "2024-05-05T22:00:30Z", false, true},
        {"2024-05-06", "2024-05-06T00:01:00", true, true},
        {"2024-05-06T12:00:00Z", "not a time", true, true},
    };
    for (const Pair& p : pairs) {
        const Json local = Json{
            {"id", 1},         {"student_slug", "ann"}, {"target", "center"}, {"day", "2024-05-06"},
            {"slot", "14:00"}, {"assigned_at", p.a}};
        const Json remote =
            Json{{"id", "r1"},          {"student_slug", "ann"}, {"target", "center"},
                 {"day", "2024-05-06"}, {"slot", "14:00"},       {"assigned_at", p.b}};
        const bool expected = p.sameEverywhere || (plusTwo && p.sameAtPlusTwo);
        EXPECT_EQ(reconcileCatchupWorkflow({local}, {}, {remote}).size(), expected ? 1 : 2)
            << p.a << " / " << p.b << " offset +2: " << plusTwo;
    }
    // Empty text and an impossible date both give no value; "2024-13-40" has the right shape, but
    // there is no month 13.
    EXPECT_FALSE(catchup::parseCatchupTime(QStringLiteral("")).has_value());
    EXPECT_FALSE(catchup::parseCatchupTime(QStringLiteral("2024-13-40")).has_value());
}

} // namespace
