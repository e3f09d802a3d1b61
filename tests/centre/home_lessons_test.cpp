/*
 * Checks how the centre facade finds a learner's guardian, builds a home lesson's payload from the
 * saved row and posts the assignment. Learners are written to the device's database and a fake
 * gateway holds the back-end's answers, so a test prepares both before it runs the facade's tasks.
 * Each result is then compared with what was left behind: calls made, columns written or lines
 * logged. The guardian rules for a single row are also checked alone, without database or gateway.
 */
#include "app/db_helper/db_helper.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using institution::InstitutionDashboardFacade;

namespace {

// Gives the gateway a profile with a tenant and this centre for every test. The guardian test
// later swaps it for an empty one to make the lookup fail.
class HomeLessons : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        out.gateway.setProfile(Json{{"tenantId", "t1"}, {"centreId", json::toStd(kCentre)}});
    }
    // Takes the row by value and fills it in before saving. The centre and the grade are
    // overwritten whatever the caller passed, while the language is set only when missing, so a
    // row with afrikaans keeps it.
    void learner(QVariantMap row) {
        row.insert(QStringLiteral("franchise_id"), kCentre);
        row.insert(QStringLiteral("school_grade"), QStringLiteral("3"));
        if (!row.contains(QStringLiteral("learning_language")))
            row.insert(QStringLiteral("learning_language"), QStringLiteral("english"));
        runTask(out.tmp.helper().createStudent(row));
    }
    int guardianCalls() const { return out.gateway.callsTo(FakeGateway::kGuardians).size(); }
};

} // namespace

// Single fields win over the lists they are paired with here, and guardianIds wins over
// linkedParentIds. Blank entries are passed over and values trimmed, so " p-1 " gives "p-1". A
// list may also arrive as JSON text, as in the fourth case, and a row with none of the fields
// gives empty text.
TEST(HomeLessonRules, ARowsOwnGuardianComesFromItsFieldsInOrder) {
    struct Case {
        QVariantMap row;
        QString guardian;
    } cases[] = {
        {{{"guardian_slug", "  "}, {"linkedParentIds", QVariantList{" ", "g-7"}}}, "g-7"},
        {{{"guardianSlug", "g-9"}, {"linkedParentIds", QVariantList{" "}}}, "g-9"},
        {{{"parent_slug", " p-1 "}, {"guardianIds", QStringList{"g-2"}}}, "p-1"},
        {{{"guardianIds", R"([" ", "g-3"])"}, {"linkedParentIds", QVariantList{"g-4"}}}, "g-3"},
        {{{"parentSlug", "p-5"}}, "p-5"},
        {{{"name", "Kim"}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(institution::home_lessons::guardianOfRow(c.row), c.guardian)
            << c.guardian.toStdString();
}

TEST_F(HomeLessons, TheGuardianListIsAskedOnlyWithoutAGuardianOnTheRowAndWrittenBack) {
    learner({{"slug", "ab12"}, {"studentNumber", "1001"}, {"name", "Abe"}});
    learner({{"slug", "own"}, {"name", "Own"}, {"guardian_slug", "g-own"}});
    learner({{"slug", "nobody"}, {"name", "No one"}});
    // Only the third entry can win for learner number 1001: the first lists another learner and
    // the second has a blank id. The third has spaces around both id and number, so the match
    // depends on trimming.
    out.gateway.setGuardians(Json::array({
        {{"guardianId", "g-1"}, {"studentSlugs", Json::array({"other"})}},
        {{"guardianId", " "}, {"studentSlugs", Json::array({"1001"})}},
        {{"guardianId", " g-2 "}, {"studentSlugs", Json::array({" 1001 "})}},
    }));
    auto& f = make();
    // The padded slug still finds the row, and the guardian stored there answers without a gateway
    // call.
    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent(" own ")), QStringLiteral("g-own"));
    EXPECT_EQ(guardianCalls(), 0);

    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent("ab12")), QStringLiteral("g-2"))
        << "matched by the learner number; the guardian without an id is passed over";
    EXPECT_EQ(guardianCalls(), 1);
    // The id that was found is written to both columns, and it is this write that lets the
    // repeated question below be answered locally.
    const auto row = out.tmp.rows(QStringLiteral("SELECT guardian_slug, parent_slug FROM students "
                                                 "WHERE slug = 'ab12'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value("guardian_slug").toString(), "g-2");
    EXPECT_EQ(row[0].value("parent_slug").toString(), "g-2");
    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent("ab12")), QStringLiteral("g-2"));
    EXPECT_EQ(guardianCalls(), 1) << "the second answer comes from the row";

    // This learner has no number and its slug is in no guardian's list, so the lookup runs and
    // finds nobody. A blank slug gives the same empty answer.
    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent("nobody")), std::nullopt);
    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent("  ")), std::nullopt);
    out.gateway.on(FakeGateway::kGuardians, [](const FakeGateway::Call&) {
        return FakeResponse::json(500, Json::object());
    });
    // The profile is emptied as well as the list made to fail, so neither step has anything to
    // give; the result is still an empty answer and not an exception.
    out.gateway.setProfile(Json::object());
    EXPECT_EQ(runTask(f.resolveGuardianSlugForStudent("nobody")), std::nullopt)
        << "a failed gateway step gives none";
}

TEST_F(HomeLessons, PayloadsComeFromTheSavedRowOnly) {
    auto& f = make();
    // Caught by hand because the message matters as well as the type. Reaching the line after the
    // call means nothing was thrown, which is reported as a failure.
    try {
        runTask(f.lessonPayloadFromSavedStudent(kDay, kCentre, "Online", "online_lesson", "ghost"));
        ADD_FAILURE() << "no saved row";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), InstitutionDashboardFacade::kSaveLessonFirst);
    }
    // Read after the refusal: a missing row must not send the facade to the gateway for the
    // learner.
    EXPECT_TRUE(out.gateway.calls().isEmpty());

    learner({{"slug", "ab12"},
             {"name", "Abe"},
             {"learning_language", "afrikaans"},
             {"online_level", "3"},
             {"online_story", "STORY1"},
             {"preferred_wpm", 90}});
    const Json p =
        runTask(f.lessonPayloadFromSavedStudent(kDay, kCentre, "07:30", "do_at_home", "ab12"));
    // The keys are joined into one string so that a missing, extra or reordered key fails the same
    // comparison.
    QStringList keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(','), "studentSlug,franchiseSlug,day,slot,target,source,"
                              "lessonSnapshotVersion,lessonSettingsSnapshot,requestedAtMs");
    EXPECT_EQ(p["franchiseSlug"], json::toStd(kCentre));
    EXPECT_EQ(p["target"], "home");
    EXPECT_EQ(p["lessonSnapshotVersion"], 1);
    // The stamp comes from the fixture's clock, so it can be compared exactly.
    EXPECT_EQ(p["requestedAtMs"], nowMs);
    const Json& snapshot = p["lessonSettingsSnapshot"];
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(snapshot.begin().key(), "learning_language") << "the saved row's columns, in order";
    EXPECT_EQ(snapshot["online_level"], "3");
    EXPECT_EQ(snapshot["online_story"], "STORY1");
    // The snapshot carries the lesson settings of the row and not all of its columns.
    EXPECT_FALSE(snapshot.contains("name"));
}

// Each case queues one reply, posts one assignment and compares the result. Success without an id
// gives an empty text as value, while a failure gives no value at all, and it carries error text
// only if the server sent some.
TEST_F(HomeLessons, AssignmentRequestsAndTheirAnswers) {
    struct Case {
        const char* name;
        Json payload;
        std::optional<QString> guardian;
        QString title;
        FakeResponse reply;
        Json expectedKeys; // present keys of the body, in order
        bool success;
        std::optional<QString> value, error;
    } cases[] = {
        {"no target: home; blank guardian and title left out",
         Json{{"day", "2024-05-06"}, {"slot", "Online"}}, QStringLiteral("  "), QString(),
         FakeResponse::json(200, Json{{"id", "x1"}}),
         Json::array({"studentSlug", "day", "slot", "target", "taskType", "lessonId", "payload",
                      "franchiseId"}),
         true, QStringLiteral("x1"), std::nullopt},
        {"assignment id first", Json{{"day", "2024-05-06"}, {"slot", "07:30"}, {"target", "home"}},
         QStringLiteral(" g-2 "), QStringLiteral("Do at home lesson"),
         FakeResponse::json(200, Json{{"assignmentId", "a9"}, {"id", "x2"}}),
         Json::array({"studentSlug", "day", "slot", "target", "taskType", "lessonId", "guardianId",
                      "title", "payload", "franchiseId"}),
         true, QStringLiteral("a9"), std::nullopt},
        {"no id in the reply", Json{{"day", "d"}}, std::nullopt, QString(),
         FakeResponse::json(201, Json::object()), Json(), true, QString(), std::nullopt},
        {"the server's refusal is the text", Json{{"day", "d"}}, std::nullopt, QString(),
         FakeResponse::json(
             400, Json{{"error", "No guardian linked to student for do-at-home assignment."}}),
         Json(), false, std::nullopt,
         QStringLiteral("No guardian linked to student for do-at-home assignment.")},
        {"a refusal without a message: no text", Json{{"day", "d"}}, std::nullopt, QString(),
         FakeResponse::json(503, Json::object()), Json(), false, std::nullopt, std::nullopt},
    };
    auto& f = make();
    for (Case& c : cases) {
        // Clearing comes before queueing, so the reply and the call read below belong to this case
        // and not to the one before.
        out.gateway.clear();
        out.gateway.queue(FakeGateway::kCatchups, c.reply);
        const auto result =
            runTask(f.createInstitutionHomeTask(kCentre, c.guardian, c.payload, "ab12", c.title));
        EXPECT_EQ(result.success, c.success) << c.name;
        EXPECT_EQ(result.value, c.value) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        const auto sent = out.gateway.callsTo(FakeGateway::kCatchups);
        ASSERT_FALSE(sent.isEmpty()) << c.name;
        const Json& body = sent.back().body;
        EXPECT_EQ(body["taskType"], "reading") << c.name;
        // Cases that leave the keys as a null Json skip the body checks, because their payload has
        // a day but no slot.
        if (c.expectedKeys.is_array()) {
            Json keys = Json::array();
            for (auto it = body.begin(); it != body.end(); ++it)
                keys.push_back(it.key());
            EXPECT_EQ(keys, c.expectedKeys) << c.name;
            EXPECT_EQ(body["target"], "home") << c.name;
            // The lesson id is day, slot and learner joined by colons, for the first case
            // "2024-05-06:Online:ab12".
            EXPECT_EQ(body["lessonId"],
                      json::toStd(json::toQString(c.payload["day"]) + u':' +
                                  json::toQString(c.payload["slot"]) + QStringLiteral(":ab12")))
                << c.name;
        }
    }
    // One line for each of the two refused requests, 400 and 503; the three that succeeded log no
    // failure.
    EXPECT_TRUE(logged("[centre.home] home lesson request failed: ").size() == 2);
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("a.b.c"))) << "no credential in the log";
}
