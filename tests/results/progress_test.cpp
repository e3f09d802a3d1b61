/*
 * Checks how learner progress and game documents are cleaned, stored and passed on to the cloud.
 * Two plain tests cover the pure parts, normalising a row and listing the changes between two JSON
 * documents. The fixture tests save through the database helper and compare the stored row, the
 * queued operations and the number of announcements. Whether a save queues anything depends on the
 * binding made before it and, in the later tests, on rewards account rows inserted by hand.
 */
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/row_errors.h"
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

class Progress : public ResultsFixture {};

// Only the keys named in expected are compared; whatever else the normalised row holds goes
// unchecked.
struct NormalizeCase {
    const char* name;
    QVariantMap row;
    QVariantMap expected;
};

TEST(ProgressRows, NormalisingKeepsXpConsistentAndCountersValid) {
    const auto S = [](const char* s) { return QVariant(QString::fromLatin1(s)); };
    // A total without parts is credited to lessons, but only when there is no game XP: 300 with 50
    // game XP keeps lesson 0. A total below its parts rises to their sum, so 10 with 40 and 20
    // becomes 60. Rank and level are at least 1, also when missing or not a number. Halves round
    // away from zero, and text counts only as a whole number, so "12.7" reads 0 while " 4 " reads
    // 4.
    const NormalizeCase cases[] = {
        {"total only becomes lesson XP",
         {{"xp_total", 300}, {"xp_game_total", 0}, {"xp_lesson_total", 0}},
         {{"xp_total", 300}, {"xp_lesson_total", 300}, {"xp_game_total", 0}}},
        {"game XP present keeps lesson 0",
         {{"xp_total", 300}, {"xp_game_total", 50}, {"xp_lesson_total", 0}},
         {{"xp_total", 300}, {"xp_lesson_total", 0}, {"xp_game_total", 50}}},
        {"total below the parts rises",
         {{"xp_total", 10}, {"xp_lesson_total", 40}, {"xp_game_total", 20}},
         {{"xp_total", 60}, {"xp_lesson_total", 40}, {"xp_game_total", 20}}},
        {"rank 0", {{"rank", 0}}, {{"rank", 1}, {"unlocked_level", 1}}},
        {"rank negative",
         {{"rank", -4}, {"unlocked_level", -1}},
         {{"rank", 1}, {"unlocked_level", 1}}},
        {"rank text",
         {{"rank", S("first")}, {"unlocked_level", S("3")}},
         {{"rank", 1}, {"unlocked_level", 3}}},
        {"half rounds up", {{"xp_today", 12.5}}, {{"xp_today", 13}}},
        {"negative half rounds down", {{"xp_today", -12.5}}, {{"xp_today", -13}}},
        {"real text reads 0",
         {{"xp_today", S("12.7")}, {"streak_days", S(" 4 ")}},
         {{"xp_today", 0}, {"streak_days", 4}}},
        {"other keys kept",
         {{"last_story_slug", S("s1")}, {"last_completed_date", S("2026-01-02")}},
         {{"last_story_slug", S("s1")}, {"last_completed_date", S("2026-01-02")}}},
    };
    for (const auto& c : cases) {
        const QVariantMap out = db::progress::normalize(c.row);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            // Texts are compared as texts; through toLongLong two different slugs would both read
            // 0 and pass as equal.
            if (it.value().typeId() == QMetaType::QString)
                EXPECT_EQ(out.value(it.key()).toString(), it.value().toString()) << c.name;
            else
                EXPECT_EQ(out.value(it.key()).toLongLong(), it.value().toLongLong())
                    << c.name << " " << it.key().toStdString();
        }
    }
}

struct ChangeCase {
    const char* previous;
    const char* next;
    const char* changes;
};

TEST(ProgressRows, ChangeListsDescendIntoObjectsExceptWholeValues) {
    // Objects are compared key by key, down to the deepest change. The exceptions are checkpoint,
    // last_result and each entry below checkpoints, which are sent whole. "previous" appears only
    // when the key existed, so a stored null gives a previous of null and an absent key gives
    // none. Where an object takes the place of a plain value, as with 5 and {"b":1}, its keys are
    // listed as new. Key order makes no difference.
    const ChangeCase cases[] = {
        {R"({"a":1,"b":{"c":2}})", R"({"a":1,"b":{"c":3,"d":4}})",
         R"([{"path":["b","c"],"value":3,"previous":2},{"path":["b","d"],"value":4}])"},
        {R"({"checkpoint":{"x":1}})", R"({"checkpoint":{"x":2}})",
         R"([{"path":["checkpoint"],"value":{"x":2},"previous":{"x":1}}])"},
        {R"({"checkpoints":{"l1":{"s":1}}})", R"({"checkpoints":{"l1":{"s":2}}})",
         R"([{"path":["checkpoints","l1"],"value":{"s":2},"previous":{"s":1}}])"},
        {R"({"last_result":{"x":1}})", R"({"last_result":{"x":1,"y":2}})",
         R"([{"path":["last_result"],"value":{"x":1,"y":2},"previous":{"x":1}}])"},
        {R"({"a":1})", R"({})", R"([{"path":["a"],"remove":true,"previous":1}])"},
        {R"({"a":null})", R"({})", R"([{"path":["a"],"remove":true,"previous":null}])"},
        {R"({})", R"({"a":null})", R"([{"path":["a"],"value":null}])"},
        {R"({"a":5})", R"({"a":{"b":1}})", R"([{"path":["a","b"],"value":1}])"},
        {R"({"a":[1,2],"b":"x"})", R"({"b":"x","a":[1,2]})", R"([])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::arcadeProgressChanges(j(c.previous), j(c.next)), j(c.changes))
            << c.previous << " -> " << c.next;
}

TEST_F(Progress, SavesMergeNeverLowerXpAndQueueLessonXpOfBoundLearners) {
    bind(QStringLiteral("ana"));
    runTask(db().saveStudentProgress(
        {{"student_slug", "ana"}, {"xp_total", 200}, {"xp_lesson_total", 80}, {"streak_days", 3}}));
    ASSERT_EQ(outbox("ana").size(), 1);
    // A lower total is ignored while a streak may fall back to 0, so the protection covers XP and
    // not every counter. The map leaves out the lesson XP, which therefore stays at 80.
    runTask(
        db().saveStudentProgress({{"student_slug", "ana"}, {"xp_total", 5}, {"streak_days", 0}}));
    auto row = progressRow(QStringLiteral("ana"));
    EXPECT_EQ(row.value("xp_total").toInt(), 200);
    EXPECT_EQ(row.value("streak_days").toInt(), 0);
    EXPECT_EQ(outbox("ana").size(), 1) << "nothing new for lesson XP unchanged";

    runTask(db().saveStudentProgress({{"student_slug", "ana"}, {"xp_lesson_total", 120}}));
    runTask(db().saveStudentProgress({{"student_slug", "ana"}, {"xp_lesson_total", 120}}));
    const auto queued = outbox("ana");
    // One operation came from the first save and one from the rise to 120; repeating 120 added
    // none.
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued.last()["type"], "lessonSummary");
    // The operation carries the new lesson total, not the 40 XP gained since the last one.
    EXPECT_EQ(queued.last()["lessonXp"], 120);
    EXPECT_TRUE(queued.last()["id"].is_string());
    EXPECT_EQ(queued.last().begin().key(), "id") << "the id comes first";
    EXPECT_EQ(progressRow(QStringLiteral("ana")).value("xp_lesson_total").toInt(), 120);
    // Each of the four saves is announced, including the two that queued nothing.
    EXPECT_EQ(announced(), 4);
    EXPECT_EQ(local->size(), 4);

    // An unbound learner is stored and announced but queues nothing.
    runTask(db().saveStudentProgress({{"student_slug", "ben"}, {"xp_lesson_total", 30}}));
    EXPECT_TRUE(outbox("ben").isEmpty());
    // Only lesson XP was saved, and the total was raised to match it.
    EXPECT_EQ(progressRow(QStringLiteral("ben")).value("xp_total").toInt(), 30);
}

TEST_F(Progress, BadSavesAreRefusedBeforeAnyWrite) {
    struct Case {
        QVariantMap map;
        const char* message;
    };
    // A missing slug and a blank one are told apart by their messages. The last case matters
    // because SQL can bind values but not column names: a key would become part of the statement
    // text, so one that is not a known column has to be refused.
    const Case cases[] = {
        {{{"xp_total", 5}}, "student_slug required in progress payload"},
        {{{"student_slug", "   "}, {"xp_total", 5}}, "student_slug required"},
        {{{"student_slug", "ana"}, {"xp_total) VALUES (1); --", 5}},
         "not a progress column: xp_total) VALUES (1); --"},
    };
    for (const auto& c : cases) {
        // The exception is caught by hand because its message is compared too. If nothing is
        // thrown, ADD_FAILURE reports the case; another exception type leaves the loop and fails
        // the test.
        try {
            runTask(db().saveStudentProgress(c.map));
            ADD_FAILURE() << c.message;
        } catch (const db::RowArgumentException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // Even the refused maps that name a learner must leave no row behind.
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM student_progress").toInt(), 0);
    EXPECT_EQ(announced(), 0);
}

TEST_F(Progress, GetOrCreateAnswersTheNormalisedRowWithoutRewritingIt) {
    tmp.exec("INSERT INTO student_progress (student_slug, xp_total, rank) VALUES ('ana', 300, 0)");
    // The caller gets the normalised values, 300 lesson XP and rank 1, while the stored rank stays
    // 0. Reading must not count as a save.
    const QVariantMap row = runTask(db().getOrCreateStudentProgress(QStringLiteral("ana")));
    EXPECT_EQ(row.value("xp_lesson_total").toInt(), 300);
    EXPECT_EQ(row.value("rank").toInt(), 1);
    EXPECT_EQ(progressRow("ana").value("rank").toInt(), 0);
    // An unknown learner gets a row with valid starting values, so the level is 1 and not 0.
    const QVariantMap fresh = runTask(db().getOrCreateStudentProgress(QStringLiteral("new")));
    EXPECT_EQ(fresh.value("unlocked_level").toInt(), 1);
    EXPECT_EQ(progressRow("new").value("xp_total").toInt(), 0);
}

TEST_F(Progress, GameDocumentsAreReplacedWholeAndTheirChangesQueued) {
    bind(QStringLiteral("ana"));
    // Stored text that is not JSON reads as an empty object, so the first update below starts from
    // nothing instead of failing.
    tmp.exec("INSERT INTO arcade_game_progress VALUES ('ana', 'hangman', 'not json')");
    EXPECT_EQ(runTask(db().getGameProgress("ana", "hangman")), Json::object());

    // Gives back a callback that receives the stored document and returns the complete next one.
    // It copies the document first because the result replaces the stored one; keys left out would
    // be lost.
    auto setLevel = [](int level) {
        return [level](const Json& doc) {
            Json next = doc;
            next["level"] = level;
            next["checkpoint"] = {{"at", level}};
            return next;
        };
    };
    runTask(db().updateGameProgress("ana", "hangman", setLevel(2)));
    runTask(db().updateGameProgress("ana", "hangman", setLevel(2)));
    EXPECT_EQ(runTask(db().getGameProgress("ana", "hangman")),
              j(R"({"level":2,"checkpoint":{"at":2}})"));
    const auto queued = outbox("ana");
    ASSERT_EQ(queued.size(), 1) << "an unchanged document queues nothing";
    EXPECT_EQ(queued[0]["type"], "progress");
    EXPECT_EQ(queued[0]["gameId"], "hangman");
    // There are no previous values, since the unreadable document counted as empty. The checkpoint
    // goes as one value, as in the change list test above.
    EXPECT_EQ(queued[0]["changes"],
              j(R"([{"path":["level"],"value":2},{"path":["checkpoint"],"value":{"at":2}}])"));
    // The second update queued nothing but is still announced.
    EXPECT_EQ(announced(), 2);
}

TEST_F(Progress, LegacyCosmeticsArePausedForLearnersOfTheRewardsAccount) {
    tmp.exec("INSERT INTO arcade_game_progress VALUES ('ana', 'arcade_cosmetics', '{\"hat\":1}')");
    // This row alone marks ana as a learner of the rewards account. The learner is bound only
    // afterwards, and the refusal does not depend on her having a queued operation.
    tmp.exec("INSERT INTO rewards_account_cache (scope_key, tenant_id, student_slug) VALUES "
             "('k', 't1', 'ana')");
    bind(QStringLiteral("ana"));
    // The new document ignores the old one, so a hat of 2 showing up later would prove that the
    // write went through.
    auto wear = [](const Json&) { return j(R"({"hat":2})"); };
    try {
        runTask(db().updateGameProgress("ana", "arcade_cosmetics", wear));
        ADD_FAILURE() << "refused";
    } catch (const db::RowStateException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("This learner uses the new rewards account. Legacy "
                                              "cosmetic changes are paused."));
    }
    // The refusal has to come before the write: the old hat is still there, and nothing was
    // announced.
    EXPECT_EQ(runTask(db().getGameProgress("ana", "arcade_cosmetics")), j(R"({"hat":1})"));
    EXPECT_EQ(announced(), 0);

    // XP held back for the rewards account pauses them too.
    tmp.exec("INSERT INTO arcade_game_progress VALUES ('cara', 'arcade_cosmetics', '{}')");
    // Cara has no account row; the held XP_ADD entry is what pauses her cosmetics. The scope is
    // JSON text inside a JSON string, which explains the doubled escaping; decoded it reads
    // ["u1","t1",null].
    tmp.exec("INSERT INTO sync_queue (id, entity_type, entity_id, op, payload_json, status, "
             "created_at, updated_at) VALUES ('h1', 'student', 'cara', 'XP_ADD', "
             "'{\"studentSlug\":\"cara\",\"_syncScope\":\"[\\\"u1\\\",\\\"t1\\\",null]\"}', "
             "'rewards_held', 1, 1)");
    EXPECT_THROW(runTask(db().updateGameProgress("cara", "arcade_cosmetics", wear)),
                 db::RowStateException);
    EXPECT_EQ(runTask(db().getGameProgress("cara", "arcade_cosmetics")), Json::object());

    // Another learner may change them, and cosmetics never go to the arcade cloud.
    bind(QStringLiteral("ben"));
    // Ben is bound, so an ordinary game document would have been queued here. The empty outbox
    // below therefore comes from the cosmetics id.
    runTask(db().updateGameProgress("ben", "arcade_cosmetics", wear));
    EXPECT_EQ(runTask(db().getGameProgress("ben", "arcade_cosmetics")), j(R"({"hat":2})"));
    EXPECT_TRUE(outbox("ben").isEmpty());
}

TEST_F(Progress, ABlockedTenantsOperationsAreHeldInsteadOfQueued) {
    // The owner key names the same tenant as the account row inserted next. Together they send the
    // operation to the holding table instead of the cloud outbox.
    bind(QStringLiteral("ana"), QStringLiteral("tenant:t1"));
    tmp.exec("INSERT INTO rewards_account_cache (scope_key, tenant_id, student_slug) VALUES "
             "('k', 't1', 'ana')");
    // The save itself goes through without an exception; only the destination of its operation
    // differs.
    runTask(db().saveStudentProgress({{"student_slug", "ana"}, {"xp_lesson_total", 10}}));
    EXPECT_TRUE(outbox("ana").isEmpty());
    const auto held = tmp.rows("SELECT owner_key, operation_id, payload FROM rewards_legacy_outbox "
                               "WHERE student_slug = 'ana'");
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].value("owner_key").toString(), "tenant:t1");
    const Json payload = *json::parse(held[0].value("payload").toByteArray());
    // The operation id is stored twice, in its own column and inside the payload, and the two must
    // agree.
    EXPECT_EQ(payload["id"], json::toStd(held[0].value("operation_id").toString()));
    EXPECT_EQ(payload["lessonXp"], 10);
}

} // namespace
