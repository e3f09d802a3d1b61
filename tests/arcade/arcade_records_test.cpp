/*
 * Pins down which Arcade sessions, assessment results and profiles are read, which are refused,
 * and with what message. The refusal tests copy a valid JSON record, edit it and pass it through
 * fromJson(), while refusal() turns the outcome into text that can be compared. The validated()
 * tests do the same on typed records and mostly demand the same message as a trip through toJson()
 * and fromJson(). The exact messages matter because they show which rule fired first. The last
 * tests cover reading a school grade and a fingerprint that ignores key order.
 */
#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

Json parsed(const char* text) {
    return Json::parse(text);
}

// A session as a game writes it, with every optional part set.
Json fullSession() {
    // Valid values for the tests below to break. The counts fit together: 6 correct and 2
    // incorrect need at least 8 attempts, and 6 of 8 gives accuracy 0.75. The keys stand in the
    // order toJson() writes them and reals keep their decimal point, because one test compares the
    // two as text; moving a key or writing 790 for 790.0 would break it.
    return parsed(R"({
        "packId": "memory_booster", "packSessionId": "run-1", "packActivityIndex": 2,
        "sessionId": "s-1", "playerId": "arcade_guest", "gameId": "cargo_recall",
        "startedAt": "2024-05-01T08:00:00.000Z", "completedAt": "2024-05-01T08:02:30.000250Z",
        "durationMs": 150000, "difficulty": 3, "correct": 6, "incorrect": 2, "attempts": 9,
        "level": 3, "score": 600, "accuracy": 0.75, "reactionTimeMean": 812.5,
        "reactionTimeMedian": 790.0, "reactionTimeVariability": 40.25, "omissionErrors": 1,
        "commissionErrors": 0, "highestStreak": 4, "practiceXp": 12, "xpEarned": 5,
        "razurEarnedUnits": 2500, "skillResults": {"visual_memory": 0.75, "spatial_reasoning": 1.0},
        "extraMetrics": {"adaptiveDifficulty": 1, "finalDifficulty": 4, "ratio": 0.5},
        "appVersion": "1.2.0+5", "deviceType": "desktop", "measurementVersion": "arcade-indicators-v1",
        "language": "af", "contentVersion": "cargo_recall-v1"
    })");
}

// The least a session can be.
Json minimalSession() {
    return parsed(R"({"sessionId": "s-2", "playerId": "p", "gameId": "word_rocket",
        "startedAt": "2024-05-01T08:00:00Z", "completedAt": "2024-05-01T08:00:00Z"})");
}

// Runs the read and gives its refusal message, or a fixed text when nothing is thrown. Only
// ArcadeFormatError is caught, so an exception of an unrelated type leaves the helper and fails
// the test instead of passing for a refusal.
QString refusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const ArcadeFormatError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

// One row of a refusal table: a label for failure output, an edit to a valid JSON record, and the
// exact message expected.
struct Change {
    const char* what;
    std::function<void(Json&)> change;
    const char* message; // nullptr: accepted
};

void expectRefusals(const Json& base, const QList<Change>& cases,
                    const std::function<void(const Json&)>& read) {
    for (const Change& c : cases) {
        // Each case starts from a fresh copy, so an edit cannot carry over into the next case.
        Json j = base;
        c.change(j);
        const QString got = refusal([&] { read(j); });
        EXPECT_EQ(got, c.message ? QString::fromUtf8(c.message) : QStringLiteral("(accepted)"))
            << c.what;
    }
}

// The returned edit adds the key or replaces its value. It keeps the key as a bare pointer, so the
// key must outlive the table; the string literals passed here do.
auto set(const char* key, Json value) {
    return [key, value](Json& j) { j[key] = value; };
}

auto erase(const char* key) {
    return [key](Json& j) { j.erase(key); };
}

} // namespace

TEST(ArcadeGameSession, ReadsWhatItWritesWithKeysInOrder) {
    const ArcadeGameSession session = ArcadeGameSession::fromJson(fullSession());
    EXPECT_EQ(session.completedAt.toIso(), "2024-05-01T08:02:30.000250Z");
    // Integer and real metrics stay apart: 1 is read as an integer and 0.5 as a real. If they
    // merged, 1 could be written back as 1.0 and the text compared below would differ.
    EXPECT_TRUE(session.extraMetrics.find("adaptiveDifficulty")->isInteger());
    EXPECT_FALSE(session.extraMetrics.find("ratio")->isInteger());
    const Json written = session.toJson();
    EXPECT_EQ(json::dump(written), json::dump(fullSession()));
    EXPECT_EQ(ArcadeGameSession::fromJson(written), session);
    // Keys in any order read the same.
    Json backwards = Json::object();
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        backwards[it.key()] = it.value();
    // Shows that the copy really is reversed. A Json that sorted its keys would put accuracy
    // first, and the next check would then say nothing about order.
    ASSERT_EQ(backwards.begin().key(), "contentVersion");
    EXPECT_EQ(ArcadeGameSession::fromJson(backwards), session);

    // Missing and null values take their defaults, and the JSON leaves out the pack fields.
    Json nulls = minimalSession();
    // Three nulls of different kinds: an optional number, one of the pack fields, and a field with
    // a default. The other pack fields are missing here, so a null packId counts as no pack at
    // all, not as an incomplete one.
    nulls["level"] = nullptr;
    nulls["packId"] = nullptr;
    nulls["language"] = nullptr;
    const ArcadeGameSession minimal = ArcadeGameSession::fromJson(nulls);
    EXPECT_EQ(minimal.difficulty, 1);
    EXPECT_EQ(minimal.language, "en");
    EXPECT_EQ(minimal.measurementVersion, "arcade-indicators-v1");
    EXPECT_EQ(minimal.contentVersion, "arcade-content-v1");
    EXPECT_FALSE(minimal.level);
    const Json out = minimal.toJson();
    EXPECT_FALSE(out.contains("packId"));
    EXPECT_EQ(out.begin().key(), "sessionId");
    // An unset level is written as null while unset pack fields are left out, so the reader has to
    // accept both forms to read its own output.
    EXPECT_TRUE(out["level"].is_null());
    EXPECT_EQ(ArcadeGameSession::fromJson(out), minimal);
}

TEST(ArcadeGameSession, TimesWithAZoneReadBackInUtc) {
    Json j = minimalSession();
    // Two hours ahead of UTC, 10:00:00.5 becomes 08:00:00.500Z. The second time has an offset
    // without a colon, which is read too, and becomes 08:00:01.000Z.
    j["startedAt"] = "2024-05-01T10:00:00.5+02:00";
    j["completedAt"] = "2024-05-01T09:00:01+0100";
    const ArcadeGameSession s = ArcadeGameSession::fromJson(j);
    EXPECT_EQ(s.startedAt.toIso(), "2024-05-01T08:00:00.500Z");
    EXPECT_EQ(s.completedAt.toIso(), "2024-05-01T08:00:01.000Z");
    // These texts have no zone, a day February lacks, a space for the T and no seconds, or hour
    // 24; the last two are no dates at all.
    for (const char* bad : {"2024-05-01T08:00:00", "2024-02-30T08:00:00Z", "2024-05-01 08:00Z",
                            "2024-05-01T24:00:00Z", "yesterday", ""}) {
        j["startedAt"] = bad;
        EXPECT_EQ(refusal([&] { ArcadeGameSession::fromJson(j); }), "Invalid date format") << bad;
    }
    // This number is the same instant, 2024-05-01T08:00:00Z, in milliseconds since 1970. It is
    // still refused, because times must be text.
    j["startedAt"] = 1714550400000;
    EXPECT_EQ(refusal([&] { ArcadeGameSession::fromJson(j); }), "Invalid date format");
}

TEST(ArcadeGameSession, RefusesWhatNoWriterMakes) {
    const char* counts = "Invalid Arcade session counts.";
    const char* metric = "Invalid Arcade session metric.";
    const char* pack = "Incomplete Skill Pack activity.";
    const char* indicators = "Invalid Arcade skill indicators.";
    const char* chronology = "Invalid Arcade session chronology or accuracy.";
    const char* content = "Invalid Arcade content language or version.";
    const char* identity = "Invalid Arcade session identity.";
    // Builds 41 metrics, m0 to m40, one above the limit; dropping m40 gives the 40 that still
    // pass.
    Json manyMetrics = Json::object();
    for (int i = 0; i < 41; ++i)
        manyMetrics["m" + std::to_string(i)] = i;
    Json fortyMetrics = manyMetrics;
    fortyMetrics.erase("m40");
    // Several limits are tried from both sides, such as difficulty 20 and 21, or a duration of
    // 2^53 - 1 and 2^53. The base has 6 correct and 2 incorrect, so 7 attempts are too few while
    // 20 pass. The message depends on the rule that fires, not on the field: accuracy -0.1 gives
    // the metric message, accuracy 1.01 the one for chronology or accuracy. Number types count as
    // well: difficulty 3.0 is refused, but accuracy may be written 1 or 1.0.
    const QList<Change> cases{
        {"difficulty 0", set("difficulty", 0), counts},
        {"difficulty 21", set("difficulty", 21), counts},
        {"difficulty 20", set("difficulty", 20), nullptr},
        {"difficulty 3.0", set("difficulty", 3.0), metric},
        {"difficulty as text", set("difficulty", "3"), metric},
        {"attempts below correct plus incorrect", set("attempts", 7), counts},
        {"attempts above their sum", set("attempts", 20), nullptr},
        {"negative correct", set("correct", -1), metric},
        {"accuracy 1.0", set("accuracy", 1.0), nullptr},
        {"accuracy 1", set("accuracy", 1), nullptr},
        {"accuracy 1.01", set("accuracy", 1.01), chronology},
        {"accuracy -0.1", set("accuracy", -0.1), metric},
        {"completed before started", set("completedAt", "2024-05-01T07:59:59.999Z"), chronology},
        {"pack id alone", [](Json& j) { j.erase("packSessionId"); }, pack},
        {"pack index alone",
         [](Json& j) {
             // Only packActivityIndex is left. The three pack fields go together, so a part of the
             // set is refused.
             j.erase("packId");
             j.erase("packSessionId");
         },
         pack},
        {"pack index 2.0", set("packActivityIndex", 2.0), pack},
        {"pack index -1", set("packActivityIndex", -1), metric},
        {"pack id empty", set("packId", ""), pack},
        {"pack index null", [](Json& j) { j["packActivityIndex"] = nullptr; }, pack},
        {"41 extra metrics", set("extraMetrics", manyMetrics), indicators},
        {"40 extra metrics", set("extraMetrics", fortyMetrics), nullptr},
        {"skill result 1.5", set("skillResults", parsed(R"({"visual_memory": 1.5})")), indicators},
        {"skill result as text", set("skillResults", parsed(R"({"visual_memory": "1"})")),
         indicators},
        {"extra metrics as a list", set("extraMetrics", parsed("[1]")), indicators},
        {"language de", set("language", "de"), content},
        {"content version of 129", set("contentVersion", std::string(129, 'v')), content},
        {"content version empty", set("contentVersion", ""), content},
        {"session id of 201", set("sessionId", std::string(201, 's')), identity},
        {"no game", erase("gameId"), identity},
        {"player as number", set("playerId", 7), identity},
        {"duration beyond exact integers", set("durationMs", 9007199254740992LL), metric},
        {"duration at the largest exact integer", set("durationMs", 9007199254740991LL), nullptr},
        {"reaction time negative", set("reactionTimeMean", -1.0), metric},
        {"level 2.5", set("level", 2.5), metric},
        {"device type as number", set("deviceType", 1), content},
    };
    expectRefusals(fullSession(), cases, [](const Json& j) { ArcadeGameSession::fromJson(j); });
}

// A caller gets one message for a record, so the order in which fromJson() applies its rules is
// part of its behaviour. Moving a check changes the message for a record that breaks several
// rules.
TEST(ArcadeGameSession, FirstFailingRuleDecides) {
    // A broken pack, a bad accuracy and a bad identity together: the pack rule comes first.
    Json j = fullSession();
    j.erase("packSessionId");
    j["accuracy"] = -1;
    j["sessionId"] = "";
    EXPECT_EQ(refusal([&] { ArcadeGameSession::fromJson(j); }), "Incomplete Skill Pack activity.");
    j = fullSession();
    // Difficulty 30 breaks the count rule and an empty player the identity rule; the counts are
    // checked earlier, so their message is the one thrown.
    j["difficulty"] = 30;
    j["playerId"] = "";
    EXPECT_EQ(refusal([&] { ArcadeGameSession::fromJson(j); }), "Invalid Arcade session counts.");
}

namespace {

struct SessionChange {
    const char* what;
    std::function<void(ArcadeGameSession&)> change;
    const char* message; // nullptr: accepted
};

} // namespace

// The check of a typed session gives what reading back its own saved form gave: the same first
// message for each broken rule, and the session itself for one that holds.
TEST(ArcadeGameSession, ValidatedAgreesWithReadingItsOwnForm) {
    // Ordered comparisons with NaN are false, so a test written only as below 0 or above 1 would
    // let it pass. The NaN cases hold only if a rule refuses it expressly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString longText(201, u'x');
    const QList<SessionChange> cases = {
        {"as written", [](ArcadeGameSession&) {}, nullptr},
        {"no pack, unset optionals",
         [](ArcadeGameSession& s) {
             // The three pack fields are cleared together, since a tag set only in part is
             // refused.
             s.packId.reset();
             s.packSessionId.reset();
             s.packActivityIndex.reset();
             s.level.reset();
             s.accuracy.reset();
             s.reactionTimeMean.reset();
         },
         nullptr},
        {"whole real metric stays real",
         [](ArcadeGameSession& s) { s.extraMetrics.insert(QStringLiteral("r"), 2.0); }, nullptr},
        {"NaN accuracy", [nan](ArcadeGameSession& s) { s.accuracy = nan; },
         "Invalid Arcade session metric."},
        {"negative accuracy", [](ArcadeGameSession& s) { s.accuracy = -0.5; },
         "Invalid Arcade session metric."},
        {"accuracy above 1", [](ArcadeGameSession& s) { s.accuracy = 1.5; },
         "Invalid Arcade session chronology or accuracy."},
        {"ends before it starts",
         [](ArcadeGameSession& s) { s.completedAt = s.startedAt.plusMicros(-1); },
         "Invalid Arcade session chronology or accuracy."},
        {"language", [](ArcadeGameSession& s) { s.language = QStringLiteral("de"); },
         "Invalid Arcade content language or version."},
        {"empty content version", [](ArcadeGameSession& s) { s.contentVersion.clear(); },
         "Invalid Arcade content language or version."},
        {"long content version",
         [](ArcadeGameSession& s) { s.contentVersion = QString(129, u'v'); },
         "Invalid Arcade content language or version."},
        {"skill above 1",
         [](ArcadeGameSession& s) { s.skillResults.insert(QStringLiteral("x"), 1.25); },
         "Invalid Arcade skill indicators."},
        {"41 skills",
         [](ArcadeGameSession& s) {
             // Each value lies between 0 and 1, so only the count of 41 can cause the refusal.
             for (int i = 0; i < 41; ++i)
                 s.skillResults.insert(QString::number(i), 0.5);
         },
         "Invalid Arcade skill indicators."},
        {"infinite metric",
         [inf](ArcadeGameSession& s) { s.extraMetrics.insert(QStringLiteral("x"), inf); },
         "Invalid Arcade skill indicators."},
        {"41 metrics",
         [](ArcadeGameSession& s) {
             for (int i = 0; i < 41; ++i)
                 s.extraMetrics.insert(QString::number(i), i);
         },
         "Invalid Arcade skill indicators."},
        {"negative count", [](ArcadeGameSession& s) { s.incorrect = -1; },
         "Invalid Arcade session metric."},
        {"count beyond exact", [](ArcadeGameSession& s) { s.attempts = qint64(1) << 60; },
         "Invalid Arcade session metric."},
        {"difficulty 0", [](ArcadeGameSession& s) { s.difficulty = 0; },
         "Invalid Arcade session counts."},
        {"difficulty 21", [](ArcadeGameSession& s) { s.difficulty = 21; },
         "Invalid Arcade session counts."},
        {"fewer attempts than answers", [](ArcadeGameSession& s) { s.attempts = 7; },
         "Invalid Arcade session counts."},
        {"empty pack id", [](ArcadeGameSession& s) { s.packId = QString(); },
         "Incomplete Skill Pack activity."},
        {"negative pack index", [](ArcadeGameSession& s) { s.packActivityIndex = -1; },
         "Invalid Arcade session metric."},
        {"empty session id", [](ArcadeGameSession& s) { s.sessionId.clear(); },
         "Invalid Arcade session identity."},
        {"long game id", [longText](ArcadeGameSession& s) { s.gameId = longText; },
         "Invalid Arcade session identity."},
        {"negative duration", [](ArcadeGameSession& s) { s.durationMs = -5; },
         "Invalid Arcade session metric."},
        {"negative streak", [](ArcadeGameSession& s) { s.highestStreak = -1; },
         "Invalid Arcade session metric."},
        {"negative Razur", [](ArcadeGameSession& s) { s.razurEarnedUnits = -1; },
         "Invalid Arcade session metric."},
        {"NaN reaction time", [nan](ArcadeGameSession& s) { s.reactionTimeVariability = nan; },
         "Invalid Arcade session metric."},
        {"first rule decides",
         [](ArcadeGameSession& s) {
             // Three rules are broken: counts, identity, and a negative duration, which alone
             // would give the metric message. The count message must win on both paths.
             s.difficulty = 30;
             s.playerId.clear();
             s.durationMs = -1;
         },
         "Invalid Arcade session counts."},
    };
    const ArcadeGameSession base = ArcadeGameSession::fromJson(fullSession());
    for (const SessionChange& c : cases) {
        ArcadeGameSession s = base;
        c.change(s);
        std::optional<ArcadeGameSession> reread;
        // Goes the long way, writing the session as JSON and reading it back. The outcome is the
        // measure for validated() below.
        const QString before = refusal([&] { reread = ArcadeGameSession::fromJson(s.toJson()); });
        std::optional<ArcadeGameSession> checked;
        const QString now = refusal([&] { checked = s.validated(); });
        EXPECT_EQ(before, c.message ? QString::fromUtf8(c.message) : QStringLiteral("(accepted)"))
            << c.what;
        EXPECT_EQ(now, before) << c.what;
        if (!c.message) {
            // An accepted session must come back unchanged, both from validated() and through
            // JSON. A value rounded or replaced by a default on the way would fail here.
            EXPECT_EQ(checked, s) << c.what;
            EXPECT_EQ(checked, reread) << c.what;
        }
    }
}

// What reading its saved form would have changed without a word is refused instead: a pack
// tag set only in part (the form drops it) and an instant the form cannot write.
TEST(ArcadeGameSession, ValidatedRefusesWhatItsFormWouldChange) {
    ArcadeGameSession s = ArcadeGameSession::fromJson(fullSession());
    // packId and packActivityIndex stay set, so the tag is partial. This case cannot join the
    // table above, which demands that both paths agree.
    s.packSessionId.reset();
    EXPECT_EQ(refusal([&] { s.validated(); }), "Incomplete Skill Pack activity.");
    // The two instants lie just outside the years 1 to 9999: one microsecond before
    // 0001-01-01T00:00:00Z, and 10000-01-01T00:00:00Z exactly.
    for (const qint64 micros : {qint64(-62135596800000001), qint64(253402300800000000)}) {
        s = ArcadeGameSession::fromJson(fullSession());
        s.startedAt = ArcadeTime::fromMicros(micros);
        // Keeps the completion at or after the start, so the chronology rule cannot fire in place
        // of the date rule. For the late instant both times become equal.
        s.completedAt = ArcadeTime::fromMicros(std::max(micros, s.completedAt.micros()));
        EXPECT_EQ(refusal([&] { s.validated(); }), "Invalid date format") << micros;
    }
    s = ArcadeGameSession::fromJson(fullSession());
    // The earliest instant accepted, one microsecond after the refused one. The session now spans
    // some two thousand years with a duration of 150000 ms, and that passes: a session's duration
    // is not held to its clock, unlike a module's in an assessment.
    s.startedAt = ArcadeTime::fromMicros(-62135596800000000); // 0001-01-01T00:00:00Z
    EXPECT_EQ(s.validated(), s);
}

namespace {

// A memory check result as the check screen writes it.
Json memoryCheck() {
    // Meets the protocol's rules, so a single edit is enough to break it. The module's session id
    // is the result id, a colon and the game id; attempts equal correct plus incorrect, 6 + 2 = 8;
    // level and finalDifficulty equal the difficulty; and 290000 ms fits in the five minutes,
    // 300000 ms, between start and completion.
    return parsed(R"({
        "version": 1, "resultId": "r-1", "playerId": "arcade_guest",
        "assessmentId": "memory_check", "protocolVersion": "arcade-assessment-v1",
        "completedAt": "2024-05-01T08:10:00.000Z",
        "modules": [{
            "sessionId": "r-1:cargo_recall", "playerId": "arcade_guest", "gameId": "cargo_recall",
            "startedAt": "2024-05-01T08:00:00.000Z", "completedAt": "2024-05-01T08:05:00.000Z",
            "durationMs": 290000, "difficulty": 2, "correct": 6, "incorrect": 2, "attempts": 8,
            "level": 2, "accuracy": 0.75,
            "skillResults": {"visual_memory": 0.75, "spatial_reasoning": 0.75},
            "extraMetrics": {"assessmentModule": 1, "adaptiveDifficulty": 0, "finalDifficulty": 2},
            "measurementVersion": "arcade-assessment-fixed-v1", "language": "en",
            "contentVersion": "cargo_recall-v1"
        }]
    })");
}

// An attention check result: two modules, one after the other.
Json attentionCheck() {
    Json j = memoryCheck();
    j["assessmentId"] = "attention_profile";
    // Copied before modules is replaced below, so both new modules inherit the counts, accuracy,
    // player and language that already fit the protocol.
    Json radar = j["modules"][0];
    radar["sessionId"] = "r-1:space_radar";
    radar["gameId"] = "space_radar";
    radar["contentVersion"] = "space_radar-v1";
    radar["skillResults"] =
        parsed(R"({"selective_attention": 0.75, "inhibition": 0.75, "sustained_attention": 0.75})");
    Json clash = radar;
    clash["sessionId"] = "r-1:colour_clash";
    clash["gameId"] = "colour_clash";
    clash["contentVersion"] = "colour_clash-v1";
    // Starts at the very instant the first module ends, which is allowed; one second earlier
    // counts as an overlap. Its four minutes match the 240000 ms below.
    clash["startedAt"] = "2024-05-01T08:05:00.000Z";
    clash["completedAt"] = "2024-05-01T08:09:00.000Z";
    clash["durationMs"] = 240000;
    clash["skillResults"] =
        parsed(R"({"cognitive_flexibility": 0.75, "inhibition": 0.75, "processing_speed": 0.75})");
    j["modules"] = Json::array({radar, clash});
    return j;
}

// The index must name a module the base has, 0 or 1 for the attention check. As with set(), the
// key is kept as a pointer.
auto setModule(int index, const char* key, Json value) {
    return [=](Json& j) { j["modules"][index][key] = value; };
}

} // namespace

TEST(ArcadeAssessmentResult, ReadsItsOwnFormAndDerivesItsTimes) {
    const ArcadeAssessmentResult memory = ArcadeAssessmentResult::fromJson(memoryCheck());
    // The first written form is compared with a second one, not with memoryCheck(), which leaves
    // out fields such as score. Equal text shows that the form has settled after one pass.
    EXPECT_EQ(json::dump(memory.toJson()),
              json::dump(ArcadeAssessmentResult::fromJson(memory.toJson()).toJson()));
    EXPECT_EQ(ArcadeAssessmentResult::fromJson(memory.toJson()), memory);
    const ArcadeAssessmentResult attention = ArcadeAssessmentResult::fromJson(attentionCheck());
    EXPECT_EQ(attention.modules.size(), 2);
    // The sum of the modules' own durations, 290000 + 240000, and not the ten minutes between the
    // first start and the completion.
    EXPECT_EQ(attention.durationMs(), 530000);
    EXPECT_EQ(attention.startedAt().toIso(), "2024-05-01T08:00:00.000Z");
    ArcadeAssessmentResult empty;
    // Without modules there is no first start to give, so the call throws instead of returning
    // some default time.
    EXPECT_THROW(empty.startedAt(), ArcadeStateError);
}

TEST(ArcadeAssessmentResult, HoldsModulesToTheirProtocol) {
    const char* identity = "Invalid Arcade assessment identity.";
    const char* unsupported = "Unsupported or incomplete Arcade assessment.";
    const char* mismatch = "Arcade assessment modules do not match their protocol.";
    const char* timing = "Arcade assessment timing exceeds its protocol.";
    // An assessment is stricter than a session. Nine attempts for 8 answers pass in a session but
    // not here, and modules must share player and language, keep their order and not overlap. A
    // module's duration may exceed its clock by up to one second: the second module runs 240000
    // ms, so 241000 passes and 241001 does not. The whole check may take four hours from the first
    // start, 08:00 to 12:00:00.000, and one millisecond more gives the timing message.
    const QList<Change> cases{
        {"no result id", erase("resultId"), identity},
        {"protocol of 201", set("protocolVersion", std::string(201, 'p')), identity},
        {"version 2", set("version", 2), unsupported},
        {"version 1.0", set("version", 1.0), unsupported},
        {"unknown check", set("assessmentId", "echo_check"), unsupported},
        {"planned check", set("assessmentId", "visual_profile"), unsupported},
        {"reading check without modules", set("assessmentId", "quick_reading_check"), unsupported},
        {"other protocol", set("protocolVersion", "arcade-reading-v1"), unsupported},
        {"a module short", [](Json& j) { j["modules"].erase(1); }, unsupported},
        {"modules not a list", set("modules", Json::object()), unsupported},
        {"completion as a number", set("completedAt", 5), unsupported},
        {"completion unreadable", set("completedAt", "soon"),
         "Invalid Arcade assessment completion."},
        {"module not an object", [](Json& j) { j["modules"][1] = "colour_clash"; },
         "Invalid Arcade assessment module."},
        {"module's own refusal", setModule(0, "difficulty", 21), "Invalid Arcade session counts."},
        {"wrong module session id", setModule(1, "sessionId", "r-1:space_radar"), mismatch},
        {"modules swapped", [](Json& j) { std::swap(j["modules"][0], j["modules"][1]); }, mismatch},
        {"another player", setModule(0, "playerId", "someone"), mismatch},
        {"nine attempts", setModule(0, "attempts", 9), mismatch},
        {"accuracy off", setModule(0, "accuracy", 0.7), mismatch},
        {"practice XP", setModule(0, "practiceXp", 1), mismatch},
        {"adaptive module",
         setModule(0, "extraMetrics", parsed(R"({"assessmentModule": 1, "adaptiveDifficulty": 1,
                                                 "finalDifficulty": 2})")),
         mismatch},
        {"level off", setModule(0, "level", 3), mismatch},
        {"difficulty 6",
         [](Json& j) {
             // Changes level and finalDifficulty along with the difficulty in both modules, so
             // these still agree. Difficulty 6 is fine for a session, where 20 passes, so only the
             // assessment's lower limit can refuse it.
             for (Json& m : j["modules"]) {
                 m["difficulty"] = 6;
                 m["level"] = 6;
                 m["extraMetrics"]["finalDifficulty"] = 6;
             }
         },
         mismatch},
        {"duration beyond its clock", setModule(1, "durationMs", 241001), mismatch},
        {"duration within its clock and a second", setModule(1, "durationMs", 241000), nullptr},
        {"content version", setModule(0, "contentVersion", "space_radar-v2"), mismatch},
        {"measurement", setModule(0, "measurementVersion", "arcade-indicators-v1"), mismatch},
        {"a skill missing", setModule(1, "skillResults", parsed(R"({"cognitive_flexibility": 0.75,
                                                 "inhibition": 0.75})")),
         mismatch},
        {"completed before a module", set("completedAt", "2024-05-01T08:08:59.999Z"), mismatch},
        {"second module overlaps the first", setModule(1, "startedAt", "2024-05-01T08:04:59Z"),
         mismatch},
        {"second module in Afrikaans", setModule(1, "language", "af"), mismatch},
        {"over four hours", set("completedAt", "2024-05-01T12:00:00.001Z"), timing},
        {"four hours to the millisecond", set("completedAt", "2024-05-01T12:00:00.000Z"), nullptr},
    };
    // The check with two modules is the base, since order, overlap and a shared language need a
    // second one.
    expectRefusals(attentionCheck(), cases,
                   [](const Json& j) { ArcadeAssessmentResult::fromJson(j); });
}

TEST(ArcadeProfile, ReadsOnlyItsOwnPreferences) {
    const ArcadeProfile none = ArcadeProfile::fromJson(Json::object());
    EXPECT_EQ(none, ArcadeProfile());
    EXPECT_EQ(ArcadeProfile::fromJson(parsed(R"({"language": null})")), ArcadeProfile());
    // Grade 0 is a real grade and must come back as 0, not as unset. The age band is saved by its
    // enumerator name, and the keys follow the order toJson() writes, as the dumps are compared.
    const Json full = parsed(
        R"({"ageBand": "eightToNine", "grade": 0, "language": "af", "preferredDifficulty": 5})");
    const ArcadeProfile p = ArcadeProfile::fromJson(full);
    EXPECT_EQ(p.ageBand, ArcadeAgeBand::eightToNine);
    EXPECT_EQ(json::dump(p.toJson()), json::dump(full));
    // Unset values are written as null and not left out; the fixed text pins this down together
    // with the key order.
    EXPECT_EQ(json::dump(ArcadeProfile().toJson()),
              R"({"ageBand":null,"grade":null,"language":"en","preferredDifficulty":1})");
    EXPECT_EQ(arcadeAgeBandLabel(ArcadeAgeBand::tenToTwelve), "10–12");

    const char* invalid = "Invalid Arcade preferences.";
    // The saved name of a band must match to the letter, so neither the label 8–9 nor EightToNine
    // is read. Difficulty runs from 1 to 5, and 2.0 is refused because only integers count.
    const QList<Change> cases{
        {"difficulty 0", set("preferredDifficulty", 0), invalid},
        {"difficulty 6", set("preferredDifficulty", 6), invalid},
        {"difficulty 2.0", set("preferredDifficulty", 2.0), invalid},
        {"grade 13", set("grade", 13), invalid},
        {"grade as text", set("grade", "3"), invalid},
        {"language de", set("language", "de"), invalid},
        {"band label", set("ageBand", "8–9"), invalid},
        {"band in another case", set("ageBand", "EightToNine"), invalid},
        {"grade null", set("grade", nullptr), nullptr},
    };
    expectRefusals(full, cases, [](const Json& j) { ArcadeProfile::fromJson(j); });
}

namespace {

// The same kind of row as SessionChange, with the record type as a parameter, so profiles and
// assessments can share one helper.
template <typename Record> struct RecordChange {
    const char* what;
    std::function<void(Record&)> change;
    const char* message; // nullptr: accepted
};

// validated() against reading back the record's own saved form: the same first message, and the
// record itself when it holds.
template <typename Record>
void expectValidatedAgrees(const Record& base, const QList<RecordChange<Record>>& cases) {
    // Record must be copyable and comparable, and must offer a static fromJson(), toJson() and
    // validated().
    for (const RecordChange<Record>& c : cases) {
        Record r = base;
        c.change(r);
        std::optional<Record> reread;
        const QString before = refusal([&] { reread = Record::fromJson(r.toJson()); });
        std::optional<Record> checked;
        const QString now = refusal([&] { checked = r.validated(); });
        EXPECT_EQ(before, c.message ? QString::fromUtf8(c.message) : QStringLiteral("(accepted)"))
            << c.what;
        EXPECT_EQ(now, before) << c.what;
        if (!c.message) {
            EXPECT_EQ(checked, r) << c.what;
            EXPECT_EQ(checked, reread) << c.what;
        }
    }
}

} // namespace

TEST(ArcadeProfile, ValidatedAgreesWithReadingItsOwnForm) {
    const char* invalid = "Invalid Arcade preferences.";
    // A cleared language is refused, although null or a missing key takes the default en: an empty
    // text is a value, not an absence.
    const QList<RecordChange<ArcadeProfile>> cases{
        {"as read", [](ArcadeProfile&) {}, nullptr},
        {"defaults", [](ArcadeProfile& p) { p = ArcadeProfile(); }, nullptr},
        {"grade R", [](ArcadeProfile& p) { p.grade = 0; }, nullptr},
        {"difficulty 0", [](ArcadeProfile& p) { p.preferredDifficulty = 0; }, invalid},
        {"difficulty 6", [](ArcadeProfile& p) { p.preferredDifficulty = 6; }, invalid},
        {"grade -1", [](ArcadeProfile& p) { p.grade = -1; }, invalid},
        {"grade 13", [](ArcadeProfile& p) { p.grade = 13; }, invalid},
        {"language de", [](ArcadeProfile& p) { p.language = QStringLiteral("de"); }, invalid},
        {"no language", [](ArcadeProfile& p) { p.language.clear(); }, invalid},
    };
    expectValidatedAgrees(ArcadeProfile::fromJson(parsed(R"({"ageBand": "eightToNine", "grade": 7,
        "language": "af", "preferredDifficulty": 3})")),
                          cases);
    // A band the saved form has no name for is refused rather than written.
    ArcadeProfile p;
    // Only validated() is called here, with no trip through toJson(), so this case stays outside
    // the table.
    p.ageBand = ArcadeAgeBand(5);
    EXPECT_EQ(refusal([&] { p.validated(); }), invalid);
}

TEST(ArcadeAssessmentResult, ValidatedAgreesWithReadingItsOwnForm) {
    using R = ArcadeAssessmentResult;
    const char* identity = "Invalid Arcade assessment identity.";
    const char* unsupported = "Unsupported or incomplete Arcade assessment.";
    const char* mismatch = "Arcade assessment modules do not match their protocol.";
    // Two rows count in microseconds: taking 1000 from the second module's completion ends the
    // check one millisecond too early, and 4 * 3600000000 + 1000 after the first start is four
    // hours and one millisecond. The row past year 9999 uses the first instant of year 10000.
    const QList<RecordChange<R>> cases{
        {"as read", [](R&) {}, nullptr},
        {"four hours to the millisecond",
         [](R& r) { r.completedAt = ArcadeTime::parseIso(QStringLiteral("2024-05-01T12:00:00Z")); },
         nullptr},
        {"no result id", [](R& r) { r.resultId.clear(); }, identity},
        {"protocol of 201", [](R& r) { r.protocolVersion = QString(201, u'p'); }, identity},
        {"unknown check", [](R& r) { r.assessmentId = QStringLiteral("echo_check"); }, unsupported},
        {"planned check", [](R& r) { r.assessmentId = QStringLiteral("visual_profile"); },
         unsupported},
        {"other protocol", [](R& r) { r.protocolVersion = QStringLiteral("arcade-reading-v1"); },
         unsupported},
        {"a module short", [](R& r) { r.modules.removeLast(); }, unsupported},
        {"completion past year 9999",
         [](R& r) { r.completedAt = ArcadeTime::fromMicros(253402300800000000); },
         "Invalid Arcade assessment completion."},
        {"module's own refusal", [](R& r) { r.modules[0].difficulty = 21; },
         "Invalid Arcade session counts."},
        {"module refusal before protocol",
         [](R& r) {
             // The first module breaks only the protocol, by its player, while the second breaks a
             // session rule. The second one's message is expected, so both modules are validated
             // singly before they are matched to the protocol.
             r.modules[0].playerId = QStringLiteral("someone");
             r.modules[1].durationMs = -1;
         },
         "Invalid Arcade session metric."},
        {"modules swapped", [](R& r) { std::swap(r.modules[0], r.modules[1]); }, mismatch},
        {"nine attempts", [](R& r) { r.modules[0].attempts = 9; }, mismatch},
        {"second module in Afrikaans", [](R& r) { r.modules[1].language = QStringLiteral("af"); },
         mismatch},
        {"completed before a module",
         [](R& r) { r.completedAt = r.modules[1].completedAt.plusMicros(-1000); }, mismatch},
        {"over four hours",
         [](R& r) { r.completedAt = r.modules[0].startedAt.plusMicros(4 * 3600000000LL + 1000); },
         "Arcade assessment timing exceeds its protocol."},
        {"identity before protocol",
         [](R& r) {
             // An empty player breaks the identity rule, and having no modules makes the check
             // incomplete; identity is looked at first.
             r.playerId.clear();
             r.modules.clear();
         },
         identity},
    };
    expectValidatedAgrees(R::fromJson(attentionCheck()), cases);
}

TEST(ArcadeProfile, SchoolGradeOfALearner) {
    struct Case {
        const char* learner;
        // Empty means that no grade could be read. It must stay apart from 0, which is the result
        // for grade R.
        std::optional<int> grade;
    };
    // Upper case and outer spaces do no harm, as the first row shows, and a bare 7 will do. Year 3
    // and Grade 13 give no grade at all instead of a nearest one. When both keys are set,
    // school_grade wins: 7 over Grade 2.
    const Case cases[] = {
        {R"({"school_grade": " GR 12 "})", 12},
        {R"({"grade": "Grade R"})", 0},
        {R"({"grade": "graad 4"})", 4},
        {R"({"grade": "Year 3"})", std::nullopt},
        {R"({"grade": "Grade 13"})", std::nullopt},
        {R"({"school_grade": "7", "grade": "Grade 2"})", 7},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeProfile::schoolGrade(parsed(c.learner)), c.grade) << c.learner;
}

TEST(ArcadeFingerprints, KeyOrderMakesNoDifference) {
    // The same values with the keys swapped at both levels, so order must stop counting inside
    // nested objects too.
    const Json a = parsed(R"({"b":1,"a":{"d":2,"c":3}})");
    const Json b = parsed(R"({"a":{"c":3,"d":2},"b":1})");
    EXPECT_EQ(json::canonicalFingerprint(a), json::canonicalFingerprint(b));
    // hashlib.sha256(json.dumps(value, sort_keys=True, separators=(',', ':')).encode())
    EXPECT_EQ(json::canonicalFingerprint(a),
              "78d48859c3252943aab7306f76c80f3f07783582e05ab8f944ce0696f2dbfc67");
    // A session written again has the fingerprint of its first form.
    const Json session = fullSession();
    // Holds only if toJson() keeps each value and its number form, since a dropped field or 1.0
    // turned into 1 would alter the hashed text.
    EXPECT_EQ(json::canonicalFingerprint(ArcadeGameSession::fromJson(session).toJson()),
              json::canonicalFingerprint(session));
}
