// Which cloud scope a learner's copies use, and the ids and fingerprints that keep them apart,
// against constants computed once with an independent implementation.

#include "app/features/student_sync/saved_result_sync_cache.h"
#include "tests/student_sync/student_sync_fixture.h"

using namespace tessaly;
using namespace tessaly::student_sync;

namespace {

// A session with neither tenant nor centre, so a scope can only come from the cloud user or the
// family's own ids. The display name is set in order to show that it never serves as an owner id.
AppSession familySession(QString userId, std::optional<QString> guardian, QString email) {
    AppSession::Fields f;
    f.userId = std::move(userId);
    f.role = UserRole::parent;
    f.guardianId = std::move(guardian);
    f.email = std::move(email);
    f.displayName = QStringLiteral("The Dlamini family");
    f.isAuthenticated = true;
    return AppSession(f);
}

class StudentScope : public tessaly::test::StudentSyncFixture {};

// Runs the resolver over a table of sessions, rows and cloud states. A tenant leads to a path
// under "tenants", a family without one to a path under "owners", and a case with neither to no
// scope at all.
TEST_F(StudentScope, ResolvesFromTheSessionTheRowAndTheCloudUser) {
    struct Case {
        const char* name;
        std::optional<AppSession> session;
        QString cloudUser;
        bool cloudReady;
        QString slug;
        std::optional<QVariantMap> row;
        // Expected: empty path for none.
        QString path;
        QString updatedBy;
        std::optional<QString> centre;
    };
    // The session's tenant T decides the path, while this row's X still supplies the centre,
    // because that session names none.
    const QVariantMap otherCentre{{"franchise_id", "X"}};
    // The blank tenant id has to count as absent and the padded slug has to be trimmed: the
    // expected path is tenants/X, with X as the centre too.
    const QVariantMap onlySlug{{"franchise_slug", " X "}, {"tenant_id", "  "}};
    // The family cases remove one candidate at a time to fix the order: the cloud user first, then
    // the session's user id, then the guardian id. Guests and missing sessions get no scope even
    // with a cloud user present.
    const Case cases[] = {
        {"session tenant before the row's centre", tessaly::test::sessionWith("T", std::nullopt),
         "", true, "ana", otherCentre, "tenants/T/students/ana", "user-1", "X"},
        {"only the row's franchise slug", tessaly::test::sessionWith(std::nullopt, std::nullopt),
         "", true, " ana ", onlySlug, "tenants/X/students/ana", "user-1", "X"},
        {"family with a cloud user", familySession("u-1", "g-1", "a@example.org"), "cloud-9", true,
         "ana", std::nullopt, "owners/cloud-9/students/ana", "cloud-9", std::nullopt},
        {"family: the session's user id", familySession("u-1", "g-1", "a@example.org"), "", true,
         "ana", std::nullopt, "owners/u-1/students/ana", "u-1", std::nullopt},
        {"family: the guardian id", familySession("", "g-1", "a@example.org"), "", true, "ana",
         std::nullopt, "owners/g-1/students/ana", "g-1", std::nullopt},
        {"family with only an e-mail and a name", familySession("", std::nullopt, "a@example.org"),
         "", true, "ana", std::nullopt, "", "", std::nullopt},
        {"guest", AppSession::guest(), "cloud-9", true, "ana", std::nullopt, "", "", std::nullopt},
        {"no session", std::nullopt, "cloud-9", true, "ana", std::nullopt, "", "", std::nullopt},
        {"cloud not initialised", tessaly::test::sessionWith("T", "C"), "", false, "ana",
         std::nullopt, "", "", std::nullopt},
        {"blank slug", tessaly::test::sessionWith("T", "C"), "", true, "  ", std::nullopt, "", "",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These three are fixture fields that the resolver reads through its callbacks on each
        // call, so one resolver serves all the cases without being rebuilt.
        session = c.session;
        cloudUser = c.cloudUser;
        cloudReady = c.cloudReady;
        const auto scope = scopes->resolve(c.slug, c.row);
        // An empty path stands for no scope, so the other expected values of such a case are not
        // looked at.
        if (c.path.isEmpty()) {
            EXPECT_FALSE(scope);
            continue;
        }
        ASSERT_TRUE(scope);
        EXPECT_EQ(scope->studentDoc().path(), c.path);
        EXPECT_EQ(scope->updatedBy(), c.updatedBy);
        EXPECT_EQ(scope->centreId(), c.centre);
    }
    session = tessaly::test::sessionWith("T", "C");
    cloudReady = true;
    const auto scope = scopes->resolve("ana");
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->settingsDoc().path(), "tenants/T/students/ana/settings/main");
    EXPECT_EQ(scope->reportCardCurrentDoc().path(), "tenants/T/students/ana/reportCards/current");
    EXPECT_EQ(scope->resultsCollection().path(), "tenants/T/students/ana/results");
    // Covers every resolve above: working out a scope and its paths must not contact the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The third group of each expected id starts with 5, the UUID version for names hashed with SHA-1.
// The same row must keep giving the same id, since a changed recipe would give a result already
// sent a second document.
TEST(StudentResultIds, MatchAnIndependentNameBasedUuid) {
    // There is no session_id here, so the id has to be built from the row's values.
    const QVariantMap counted{
        {"student_slug", "ana"}, {"type", "spelling"}, {"date_taken", "2024-05-01 10:00:00"},
        {"story", "STORY3"},     {"score", 5},         {"total_questions", 10},
        {"correct_answers", 8}};
    // Differs from the row above only in the type of the score, 5.0 instead of 5, and the expected
    // ids differ as well. A score that changes its number type on the way would therefore be taken
    // for another result.
    QVariantMap real = counted;
    real["score"] = 5.0;
    const struct {
        const char* name;
        QVariantMap row;
        const char* id;
    } cases[] = {
        {"session and type",
         {{"student_slug", " ana "}, {"type", "Reading_Test"}, {"session_id", "s-1"}},
         "cc75f927-7a0c-5ac5-a5f3-4eada61995a1"},
        {"no session: the integer score", counted, "c0261eba-7955-51fd-b925-46d243792659"},
        {"no session: the real score", real, "43077b11-2a4d-5548-b3ac-b05749b95768"},
        {"nothing but the slug", {{"student_slug", "ana"}}, "25c88fbf-20be-5813-a576-8320e7ca5ec8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StudentResultsCloudRepository::buildResultId(c.row), c.id);
    }
}

TEST(StudentResultIds, ModulesAndAccuracy) {
    // Names are trimmed and lowercased, the endings "_lpm" and "_test" go, and "percept_" becomes
    // "perceptual_". A name outside these patterns, such as "lesson_done", passes through, while
    // empty and null both give "unknown".
    const std::pair<QVariant, const char*> modules[] = {
        {"perceptual_reading_lpm", "perceptual_reading"},
        {" Reading_Test ", "reading"},
        {"PERCEPT_SPELLING", "perceptual_spelling"},
        {"comprehension", "comprehension"},
        {"eye_kinetics", "eye_kinetics"},
        {"lesson_done", "lesson_done"},
        {"", "unknown"},
        {QVariant(), "unknown"},
    };
    for (const auto& [type, module] : modules)
        EXPECT_EQ(StudentResultsCloudRepository::moduleOf(type), module)
            << type.toString().toStdString();

    // With no questions there is nothing to divide by, so the answer is null and not 0, which
    // would read as a real result of nothing correct. A missing total is treated the same way
    // below.
    const QVariant none =
        StudentResultsCloudRepository::accuracyOf({{"total_questions", 0}, {"correct_answers", 0}});
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(StudentResultsCloudRepository::accuracyOf({{"correct_answers", 3}}).isNull());
    // The total arrives as text and is still used as a number: 8 of 10 gives 80.
    const QVariant eighty = StudentResultsCloudRepository::accuracyOf(
        {{"total_questions", "10"}, {"correct_answers", 8}});
    EXPECT_EQ(eighty.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(eighty.toDouble(), 80.0);
    // Text that is no number is an error, unlike a missing total, so a damaged row cannot pass for
    // one without an accuracy.
    EXPECT_THROW(StudentResultsCloudRepository::accuracyOf(
                     {{"total_questions", "ten"}, {"correct_answers", 8}}),
                 std::exception);
}

TEST(ResultFingerprints, AreSha256OfSortedCompactJson) {
    // Keys are out of order on both levels, and the values include a non-ASCII letter, a null and
    // the whole real 5.0. Each can be written in more than one way, and any other spelling changes
    // the hash.
    const Json unsorted = Json::parse(R"({"b":1,"a":[{"z":1,"y":2.5}],"c":"é","d":null,"e":5.0})");
    EXPECT_EQ(SavedResultSyncCache::fingerprint(unsorted),
              "58af7c4aa4b20d28897d0ace58b3cc7bfebf1a5edbb14954f912f8fc59976d31");
    const db::SqlRow row{{"student_slug", "ana"}, {"type", "spelling"},
                         {"score", 5.0},          {"total_questions", 10},
                         {"correct_answers", 8},  {"date_taken", "2024-05-01 10:00:00"},
                         {"story", QVariant()}};
    const QString print = SavedResultSyncCache::rowFingerprint(row);
    EXPECT_EQ(print, "0d40393aa8d9a6bf58eda5c16f42026028299ca84bfaa567d2b663b62bb634c9");
    // A batch is hashed as an array of its rows' fingerprints, so a change in one row changes the
    // batch's value as well.
    Json batch = Json::array({json::toStd(print)});
    EXPECT_EQ(SavedResultSyncCache::fingerprint(batch),
              "c1f8e89c50228b732265c7ce5f9c20a3f776a6642893a1e0be6be43a51d07674");
}

} // namespace
