/*
 * Runs the gateway's learner repository against a fake server and a temporary database.
 * listStudents is the forgiving path: it takes its ids from overrides or the stored context, lays
 * saved settings over the answer, stores and pushes the learners, and falls back to local rows on
 * failure. fetchLinkedStudents is the strict path: it stores nothing and turns a doubtful answer
 * into an error. The fixture carries the shared state, with saved as input, and pushes and the
 * students table as evidence of what was done.
 */
#include "app/api/api_errors.h"
#include "tests/parent_data/parent_data_fixture.h"
#include "tests/support/printers.h"

using namespace tessaly;
using namespace tessaly::test;
using repositories::GatewayStudentRepository;

namespace {

// The path as the server receives it. Gateway exceptions name it without the leading /v1.
const QString kStudents = QStringLiteral("/v1/app/students");

// An empty answer makes the repository try its next form of the query. With no centre to put in,
// both forms come out the same, so the tenant is asked twice before the empty list is accepted.
TEST(GatewayStudents, OnlyATenantKnownSendsTheSameQueryTwiceAndAnswersEmpty) {
    ParentDataFixture f;
    f.storeContext(QStringLiteral("t1"), {});
    f.server.on("GET", kStudents, FakeResponse::json(200, Json::array()));

    EXPECT_TRUE(runTask(f.repo->listStudents()).isEmpty());
    const auto asked = f.server.requestsTo(kStudents);
    ASSERT_EQ(asked.size(), 2);
    for (const auto& r : asked) {
        EXPECT_EQ(r.query.queryItemValue("tenantId"), "t1");
        EXPECT_FALSE(r.query.hasQueryItem("centreId"));
    }
    EXPECT_TRUE(f.pushes.isEmpty());
}

// Saved settings win over the server's values, but only where they hold something: readingWpm 180
// replaces 150, while a blank story and a null level leave "FARM" and "2" in place.
TEST(GatewayStudents, LearnersAreStoredWithTheirSavedSettingsAndPushedInServerOrder) {
    ParentDataFixture f;
    f.storeContext(QStringLiteral("t1"), QStringLiteral("c1"));
    f.saved.insert("zoe", Json{{"readingWpm", 180}, {"story", "  "}, {"level", nullptr}});
    f.server.on("GET", kStudents,
                FakeResponse::json(200, Json{{"items",
                                              {{{"slug", "zoe"},
                                                {"name", "Zoe"},
                                                {"online_reading_speed", 150},
                                                {"online_story", "FARM"},
                                                {"online_level", "2"}},
                                               {{"slug", "abe"}, {"name", "Abe"}}}}}));

    const auto list = runTask(f.repo->listStudents());
    // Zoe stays before Abe, so the answer keeps the server's order and is not sorted.
    EXPECT_EQ(slugsOf(list), (QStringList{"zoe", "abe"}));
    EXPECT_EQ(list[0].toJson()["online_reading_speed"], 180);
    EXPECT_EQ(list[0].toJson()["online_story"], "FARM") << "a blank saved value is not laid over";
    EXPECT_EQ(list[0].toJson()["online_level"], "2") << "nor is a null one";
    // The database gets the merged value, not the 150 the server sent.
    EXPECT_EQ(f.tmp.value("SELECT online_reading_speed FROM students WHERE slug = 'zoe'").toInt(),
              180);
    // The answer names no centre for this learner, so the stored context's centre is written to
    // the row.
    EXPECT_EQ(f.tmp.value("SELECT franchise_id FROM students WHERE slug = 'abe'").toString(), "c1");
    EXPECT_EQ(f.pushes, (QStringList{"zoe@c1", "abe@c1"}));

    // The first query carries both ids; it answered, so no other was sent.
    const auto asked = f.server.requestsTo(kStudents);
    ASSERT_EQ(asked.size(), 1);
    for (const char* key : {"centreId", "franchiseId", "franchiseSlug"})
        EXPECT_EQ(asked[0].query.queryItemValue(key), "c1") << key;
    EXPECT_EQ(asked[0].query.queryItemValue("tenantId"), "t1");
}

// When online work fails, what is returned is read from the local database, never a partly
// processed server list.
TEST(GatewayStudents, OnlineFailuresAnswerTheLocalLearners) {
    struct Case {
        const char* name;
        // Sets up the failure on a fresh fixture before the list is asked for.
        std::function<void(ParentDataFixture&)> arrange;
        QStringList answer;
        // Pushes that were already made when the failure came, written as slug@centre.
        QStringList pushes;
    };
    const Case cases[] = {
        {"one learner's upsert fails: the whole answer is the local list",
         [](ParentDataFixture& f) {
             f.storeContext({}, QStringLiteral("c1"));
             f.insertLearner("old", "Old", "c1");
             // The trigger refuses one slug alone. Ann is stored and pushed before "bad" fails,
             // and neither is undone, so the local list holds her beside the older learner.
             f.tmp.exec("CREATE TRIGGER refuse BEFORE INSERT ON students WHEN NEW.slug = 'bad' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
             f.server.on(
                 "GET", kStudents,
                 FakeResponse::json(200, Json::array({{{"slug", "ann"}, {"name", "Ann"}},
                                                      {{"slug", "bad"}, {"name", "Bad"}}})));
         },
         {"ann", "old"},
         {"ann@c1"}},
        {"the gateway fails: the stored centre's learners",
         [](ParentDataFixture& f) {
             f.storeContext(QStringLiteral("t1"), QStringLiteral("c1"));
             f.insertLearner("kim", "Kim", "c1");
             // Belongs to another centre and must not show up in the fallback.
             f.insertLearner("other", "Other", "c2");
             f.server.on("GET", kStudents, FakeResponse::json(500, Json::object()));
         },
         {"kim"},
         {}},
        {"neither id known: the offline list is the one of -1",
         [](ParentDataFixture& f) {
             // With no stored context and the legacy lookup failing, no centre can be found. Rows
             // under -1 are then the offline list, and kim under c1 stays out.
             f.legacyFails = true;
             f.insertLearner("loose", "Loose", -1);
             f.insertLearner("kim", "Kim", "c1");
         },
         {"loose"},
         {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, since rows, triggers and pushes would otherwise carry over.
        ParentDataFixture f;
        c.arrange(f);
        EXPECT_EQ(slugsOf(runTask(f.repo->listStudents())), c.answer) << c.name;
        EXPECT_EQ(f.pushes, c.pushes) << c.name;
    }
}

// Ids given by the caller replace the stored ones and are trimmed first, so " t9 " is sent as
// "t9".
TEST(GatewayStudents, OverridesComeBeforeTheStoredContext) {
    ParentDataFixture f;
    f.storeContext(QStringLiteral("t1"), QStringLiteral("c1"));
    f.server.on("GET", kStudents, FakeResponse::json(200, Json::array()));
    runTask(f.repo->listStudents({QStringLiteral(" t9 "), QStringLiteral("c9")}));
    // Just the first request is looked at, because the empty answer can lead to further queries.
    const auto first = f.server.requestsTo(kStudents).first();
    EXPECT_EQ(first.query.queryItemValue("tenantId"), "t9");
    EXPECT_EQ(first.query.queryItemValue("centreId"), "c9");
}

// Any doubt about the linked list has to surface as an error, because an empty list would read as
// a parent without learners.
TEST(GatewayStudents, LinkedLearnersAreReadStrictly) {
    struct Case {
        const char* name;
        FakeResponse response;
        QStringList slugs; // when it succeeds
        // The word "gateway" stands for an HTTP exception carrying the response's status; other
        // text is the exact message expected.
        QString error;     // else the failure's text
    };
    // Builds a 200 answer that names its source in the header.
    const auto withSource = [](const QString& value, const Json& body) {
        FakeResponse r = FakeResponse::json(200, body);
        r.headers.append({GatewayStudentRepository::kSourceHeader, value});
        return r;
    };
    const Json one = Json::array({{{"slug", "a"}}});
    // The source header may be missing, but a different name is refused; case and outer blanks do
    // not matter. The list is taken from items, then students, then data. A null moves on to the
    // next key, whereas an object under items is an error. A 204 counts as a failure even though
    // it is a success code, since it brings no list.
    const Case cases[] = {
        {"the source named in capitals with blanks", withSource(" CORVANTA ", one), {"a"}, {}},
        {"no source header", FakeResponse::json(200, Json{{"items", one}}), {"a"}, {}},
        {"another source",
         withSource("mirror", one),
         {},
         "Current student relationships could not be confirmed."},
        {"items null, students a list",
         FakeResponse::json(200, Json{{"items", nullptr}, {"students", {{{"slug", "b"}}}}}),
         {"b"},
         {}},
        {"data when neither items nor students",
         FakeResponse::json(200, Json{{"data", {{{"slug", "d"}}}}}),
         {"d"},
         {}},
        {"items an object",
         FakeResponse::json(200, Json{{"items", Json::object()}}),
         {},
         "Invalid linked student list."},
        {"an element that is not a map",
         FakeResponse::json(200, Json::array({1})),
         {},
         "Invalid linked student list."},
        {"a blank slug",
         FakeResponse::json(200, Json::array({{{"slug", "  "}}})),
         {},
         "Missing linked student identity."},
        {"only a learner number",
         FakeResponse::json(200, Json::array({{{"studentNumber", "S9"}}})),
         {"S9"},
         {}},
        {"204", FakeResponse::text(204, {}), {}, "gateway"},
        {"a body that is not JSON",
         FakeResponse::text(200, "<html>"),
         {},
         "The gateway answer is not valid JSON."},
        {"500", FakeResponse::json(500, Json{{"error", "x"}}), {}, "gateway"},
    };
    ParentDataFixture f; // nothing is stored, so the cases share one
    // Saved settings are laid over linked learners too, although these are not stored.
    f.saved.insert("a", Json{{"readingWpm", 200}});
    for (const Case& c : cases) {
        f.server.queue("GET", kStudents, c.response);
        // The task is run inside the branch that knows what to expect, so a failure is thrown
        // where it can be checked.
        auto task = f.repo->fetchLinkedStudents(QStringLiteral("c1"), QStringLiteral("t1"));
        if (c.error.isEmpty()) {
            const auto list = runTask(std::move(task));
            EXPECT_EQ(slugsOf(list), c.slugs) << c.name;
            if (c.slugs == QStringList{"a"})
                EXPECT_EQ(list[0].toJson()["online_reading_speed"], 200) << c.name;
        } else if (c.error == "gateway") {
            try {
                runTask(std::move(task));
                // Reached only if the call succeeded where a failure was due.
                ADD_FAILURE() << c.name;
            } catch (const api::GatewayHttpException& e) {
                EXPECT_EQ(e.statusCode(), c.response.status) << c.name;
                EXPECT_EQ(e.path(), "/app/students") << c.name;
            }
        } else {
            EXPECT_EQ(failureOf(std::move(task)), c.error) << c.name;
        }
        // Checked after successes as well as failures: reading links must leave the local learners
        // alone.
        EXPECT_TRUE(f.tmp.rows("SELECT slug FROM students").isEmpty())
            << c.name << ": nothing is stored";
    }
}

// An empty tenant is still sent, while a missing centre leaves its key out.
TEST(GatewayStudents, LinkedLearnersAlwaysSendTheTenantAndTheCentreOnlyWhenGiven) {
    ParentDataFixture f;
    f.server.on("GET", kStudents, FakeResponse::json(200, Json::array()));
    runTask(f.repo->fetchLinkedStudents(std::nullopt, QString()));
    runTask(f.repo->fetchLinkedStudents(QStringLiteral("c1"), QStringLiteral("t1")));
    const auto asked = f.server.requestsTo(kStudents);
    ASSERT_EQ(asked.size(), 2);
    // Presence is checked separately, because queryItemValue gives an empty string both for an
    // empty item and for a missing one.
    EXPECT_TRUE(asked[0].query.hasQueryItem("tenantId"));
    EXPECT_EQ(asked[0].query.queryItemValue("tenantId"), "");
    EXPECT_FALSE(asked[0].query.hasQueryItem("centreId"));
    EXPECT_EQ(asked[1].query.queryItemValue("centreId"), "c1");
}

TEST(GatewayStudents, FirstOrNull) {
    // An empty list gives an empty optional, so callers need not test the size first.
    EXPECT_FALSE(repositories::firstOrNull(QList<int>{}));
    EXPECT_EQ(repositories::firstOrNull(QList<int>{4, 5}), 4);
}

} // namespace
