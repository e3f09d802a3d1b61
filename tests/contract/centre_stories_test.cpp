/*
 * Checks how the cloud store keeps story overrides and review events under two aliases of one
 * centre, kCentre and kTenant. Each test calls the store through run() and compares the outcome
 * with the raw documents, which it reads with stored() or plants itself with putJson() and
 * documents. Writes and deletes through one alias must reach both, while reads must fold the two
 * copies back into one story. Review events also go into a queue that lies outside the aliases.
 */
#include "tests/contract/contract_fixture.h"

namespace tessaly::contract::test {
namespace {

using app::cloud::DocumentRef;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::Query;
using app::cloud::Timestamp;
using StoriesTest = ContractTest;

QString storyPath(const QString& alias, const QString& slug) {
    return franchisePath(alias, "centre_stories/" + slug);
}

TEST_F(StoriesTest, SlugIsTrimmedAndUpperCasedEverywhere) {
    auto store = cloudStore();
    // The slug argument decides, not the one in the body: "  sea_story " becomes SEA_STORY and
    // replaces "ignored" both in the fields and in the document's path.
    EXPECT_TRUE(run(store->saveCentreStoryOverride(
        kCentre, Json{{"slug", "ignored"}, {"name", "Sea"}, {"level", "L1"}}, "  sea_story ")));
    for (const QString& alias : {kCentre, kTenant}) {
        const auto doc = stored(storyPath(alias, "SEA_STORY"));
        ASSERT_TRUE(doc) << alias.toStdString();
        EXPECT_EQ((*doc)["slug"], "SEA_STORY");
        EXPECT_EQ((*doc)["story_slug"], "SEA_STORY");
        EXPECT_TRUE((*doc)["updated_at"].is_string());
        EXPECT_EQ((*doc)["name"], "Sea");
    }
    const auto found = run(store->loadCentreStoryOverride(kCentre, "sea_story  "));
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["name"], "Sea");
    // The delete names the other alias and another spelling, yet both copies must go. A copy left
    // under either alias would let the next load find the story again.
    run(store->deleteCentreStoryOverride(kTenant, " Sea_Story"));
    EXPECT_FALSE(stored(storyPath(kCentre, "SEA_STORY")));
    EXPECT_FALSE(stored(storyPath(kTenant, "SEA_STORY")));
    EXPECT_FALSE(run(store->loadCentreStoryOverride(kCentre, "sea_story")));

    // A given update time is kept as text.
    run(store->saveCentreStoryOverride(kCentre, Json{{"updated_at", 1700}}, "n"));
    EXPECT_EQ((*stored(storyPath(kCentre, "N")))["updated_at"], "1700");
    // Clearing the log first makes the count cover just the two calls with a blank slug, which
    // must be refused before any request is sent.
    server.clearRequests();
    EXPECT_FALSE(run(store->saveCentreStoryOverride(kCentre, Json::object(), "   ")));
    EXPECT_FALSE(run(store->loadCentreStoryOverride(kCentre, " ")));
    EXPECT_EQ(cloudRequests(), 0);
    // A save that reaches no cloud says so.
    cloudReady = false;
    EXPECT_FALSE(run(store->saveCentreStoryOverride(kCentre, Json::object(), "n")));
    cloudReady = true;
    // Here the cloud is reachable but answers with an error, and the save must report that as
    // false too.
    server.failNext("", "commit", tessaly::cloud::CloudFault::error(500, "INTERNAL", "boom"), 10);
    EXPECT_FALSE(run(store->saveCentreStoryOverride(kCentre, Json::object(), "n")));
}

// A copy with a readable time beats one whose time is missing or cannot be parsed. When the times
// are equal, or neither copy has a usable one, the copy under kCentre wins.
TEST_F(StoriesTest, NewestCopyWinsAcrossAliases) {
    struct Case {
        const char* name;
        // FieldValue lets one table hold text, null and a real Timestamp, so the last case
        // compares a text time with a native one.
        FieldValue first; // null: no update time
        FieldValue second;
        const char* winner;
    };
    const std::vector<Case> cases = {
        {"later second", "2024-05-01T10:00:00", "2024-05-02T10:00:00", "second"},
        {"later first", "2024-05-03T10:00:00", "2024-05-02T10:00:00", "first"},
        {"equal", "2024-05-01T10:00:00.000", "2024-05-01T10:00:00", "first"},
        {"only first", "2024-05-01T10:00:00", nullptr, "first"},
        {"only second", nullptr, "2024-05-01T10:00:00", "second"},
        {"neither", nullptr, nullptr, "first"},
        {"unparsable second", nullptr, "yesterday", "first"},
        {"unparsable first", "soon", "2024-05-01T10:00:00", "second"},
        {"timestamp value", "2024-05-01T10:00:00Z",
         Timestamp::fromMillis(
             QDateTime::fromString("2024-06-01T00:00:00Z", Qt::ISODate).toMSecsSinceEpoch()),
         "second"},
    };
    auto store = cloudStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [alias, time, who] :
             {std::tuple{kCentre, c.first, "first"}, std::tuple{kTenant, c.second, "second"}}) {
            FieldMap fields{{"who", who}, {"language", "EN"}};
            // The second copy uses the camel-case key, which is read when "updated_at" is absent.
            if (!time.isNull())
                fields.set(alias == kCentre ? "updated_at" : "updatedAt", time);
            // Every case reuses the same two documents, so they must be overwritten whole. With a
            // merge, the time that "only first" stores under kCentre would still be there in "only
            // second" and change the winner.
            run(documents->set(DocumentRef::at(storyPath(alias, "S1")), fields,
                               app::cloud::SetMode::Overwrite));
        }
        const auto one = run(store->loadCentreStoryOverride(kCentre, "s1"));
        ASSERT_TRUE(one);
        EXPECT_EQ((*one)["who"], c.winner);
        const auto all = run(store->loadCentreStoryOverrides(kCentre));
        // The list must fold both copies into one entry and pick the same winner as the single
        // load.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]["who"], c.winner);
        // Neither document has a slug field, so this value comes from the document's id.
        EXPECT_EQ(all[0]["slug"], "S1");
    }
}

TEST_F(StoriesTest, ListFiltersAndKeys) {
    // The key comes from slug, then story_slug, then the document's id, in upper case. These four
    // documents therefore make three stories: doc-a and doc-a2 are both A, and the document c has
    // only its id.
    putJson(storyPath(kCentre, "doc-a"),
            Json{{"slug", "a"}, {"language", " EN "}, {"level", " L2 "}});
    putJson(storyPath(kCentre, "doc-b"),
            Json{{"story_slug", "b"}, {"language", "af"}, {"level", "L2"}});
    putJson(storyPath(kTenant, "c"), Json{{"language", "En"}, {"level", "l2"}});
    putJson(storyPath(kTenant, "doc-a2"), Json{{"slug", "A"}, {"language", "EN"}, {"level", "L3"}});
    auto store = cloudStore();
    auto slugs = [](const std::vector<Json>& list) {
        std::vector<std::string> out;
        for (const Json& s : list)
            out.push_back(s["slug"].get<std::string>());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(slugs(run(store->loadCentreStoryOverrides(kCentre))), (V{"A", "B", "C"}));
    // Language is compared trimmed and without regard to case, so " en " matches both " EN " and
    // "En".
    EXPECT_EQ(slugs(run(store->loadCentreStoryOverrides(kCentre, QString(" en ")))), (V{"A", "C"}));
    // Level is trimmed but keeps its case, so " L2 " matches and the "l2" of story C does not.
    EXPECT_EQ(slugs(run(store->loadCentreStoryOverrides(kCentre, std::nullopt, QString("L2")))),
              (V{"A", "B"}));
    // A is found under L2 through doc-a and under L3 through doc-a2. Both can hold only if the
    // filters look at each copy before the copies are folded into one.
    EXPECT_EQ(slugs(run(store->loadCentreStoryOverrides(kCentre, QString("EN"), QString("L3")))),
              (V{"A"}));
    EXPECT_EQ(slugs(run(store->loadCentreStoryOverrides(kCentre, QString(""), QString(" ")))),
              (V{"A", "B", "C"}))
        << "empty filters filter nothing";
}

TEST_F(StoriesTest, ReviewEventsGoUnderEveryAliasAndOnceIntoTheQueue) {
    auto store = cloudStore();
    server.clearRequests();
    // The alias has a leading space, which must be gone from the paths and from franchise_id.
    run(store->saveStoryReviewEvent(Json{{"story_slug", "SEA"}, {"question_count", 3}},
                                    " " + kCentre));
    EXPECT_EQ(server.count("POST", "commit"), 3) << "two aliases and the queue";
    for (const QString& alias : {kCentre, kTenant}) {
        const auto doc = stored(franchisePath(alias, "story_review_events/SEA"));
        ASSERT_TRUE(doc);
        // Both copies name the alias the caller gave, even the one stored under kTenant.
        EXPECT_EQ((*doc)["franchise_id"], kCentre.toStdString());
        EXPECT_EQ((*doc)["question_count"], 3);
    }
    const auto queued = stored("tessaly_app/schema_v1/story_review_queue/SEA");
    ASSERT_TRUE(queued);
    EXPECT_TRUE((*queued)["updated_at"].is_string());

    // A later event of the same story merges into the same documents.
    run(store->saveStoryReviewEvent(Json{{"story_slug", "SEA"}, {"review_status", "done"}},
                                    kCentre));
    // The second event has no question_count, so the 3 can only come from the first one.
    EXPECT_EQ((*stored("tessaly_app/schema_v1/story_review_queue/SEA"))["question_count"], 3);

    // With neither id the time is the id.
    run(store->saveStoryReviewEvent(Json{{"event_id", nullptr}}, kCentre));
    // The new id depends on the clock and cannot be asked for by name, so the whole queue is read.
    const auto queue = run(documents->get(
        Query::all(DocumentRef::at("tessaly_app/schema_v1").collection("story_review_queue")),
        app::cloud::ReadSource::Server));
    ASSERT_EQ(queue.size(), 2);
    int numericIds = 0;
    for (const auto& d : queue.docs) {
        bool ok = false;
        d.id().toLongLong(&ok);
        // SEA does not parse as a number and adds 0, while the id made from the time adds 1.
        numericIds += ok;
    }
    EXPECT_EQ(numericIds, 1);
}

} // namespace
} // namespace tessaly::contract::test
