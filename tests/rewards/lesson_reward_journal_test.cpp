/*
 * Drives the lesson journal on a temporary database, with no service involved. The first test
 * walks one journal through a long list of steps, so each step depends on the rows left by those
 * before it, and then reads the tables to see that refused calls left nothing behind. The others
 * cover a database whose game tables were not made beforehand, and the settling and listing of
 * pending claims for several learners and owners. Entries are found by owner, learner and session
 * id together.
 */
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LessonRewardJournal;

namespace {

const QString kLessonOwner = QStringLiteral(R"(["u1","t1","c1"])");

// Starts each test with session s1 already saved for one learner. The database is declared before
// the journal, which is built from it.
struct LessonJournal {
    test::TempDatabase tmp;
    // Collects the learner slugs that the journal passes to its callback, in call order.
    QStringList announced;
    LessonRewardJournal journal{tmp.helper(),
                                [this](const QString& slug) { announced.append(slug); }};
    Json session;

    LessonJournal() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureGameProgressTable());
        const Json manifest =
            test::lessonManifest({"eye_kinetics", "reading", "spelling", "ticket"});
        // The 5 sets the number of spelling and reading questions, so ids 0 to 4 are valid and 5
        // is refused. The ticket module has its own count, and id 6 is already outside it.
        session = test::serverLessonSession(manifest, "s1", 5);
        session["ownerScope"] = kLessonOwner.toStdString();
        run(journal.save(kLessonOwner, "ana", "s1", session));
    }
    template <class T> T run(QCoro::Task<T> task) { return test::runTask(std::move(task)); }
    // Turns a refusal into its message, with an empty string for success, so the step table can
    // compare both in one way. Only RewardStateError is caught; any other exception fails the
    // test.
    QString refusal(QCoro::Task<void> task) {
        try {
            test::runTask(std::move(task));
        } catch (const gamification::RewardStateError& e) {
            return e.message();
        }
        return {};
    }
    QCoro::Task<void> answer(int q, const QString& text,
                             const QString& module = QStringLiteral("spelling")) {
        return journal.answer(kLessonOwner, "ana", "s1", q, text, module);
    }
    // The table name is joined into the SQL text, so pass fixed names only.
    int count(const QString& table) const {
        return tmp.value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

} // namespace

TEST(LessonRewardJournal, KeepsOriginalAnswersImmutableAndInOrder) {
    LessonJournal j;
    struct Step {
        const char* name;
        std::function<QCoro::Task<void>(LessonJournal&)> run;
        QString refusal;
    };
    // Two steps capture this by reference, so it has to live until the loop over the steps is
    // done.
    const QString long4096(4096, QLatin1Char('x'));
    // The order is part of the test. After question 0 the next id must be 1, so 2 is a gap. The
    // 4096-character answer then takes id 1, and the longer text fails at id 2 for its length, not
    // its place. An empty refusal means the step must succeed, and repeating a call with equal
    // data counts as success.
    const std::vector<Step> steps = {
        {"question 0", [](LessonJournal& j) { return j.answer(0, "kite"); }, {}},
        {"question 0 again, same answer", [](LessonJournal& j) { return j.answer(0, "kite"); }, {}},
        {"question 0 changed", [](LessonJournal& j) { return j.answer(0, "kit"); },
         LessonRewardJournal::kAnswerChanged},
        {"a gap", [](LessonJournal& j) { return j.answer(2, "red"); },
         LessonRewardJournal::kOutOfOrder},
        {"4096 characters", [&](LessonJournal& j) { return j.answer(1, long4096); }, {}},
        {"4097 characters",
         [&](LessonJournal& j) { return j.answer(2, long4096 + QLatin1Char('x')); },
         LessonRewardJournal::kInvalidAnswer},
        {"question id at the count", [](LessonJournal& j) { return j.answer(5, "x"); },
         LessonRewardJournal::kInvalidAnswer},
        {"ticket question id at the count",
         [](LessonJournal& j) { return j.answer(6, "a", QStringLiteral("ticket")); },
         LessonRewardJournal::kInvalidAnswer},
        {"a module without an assessment",
         [](LessonJournal& j) { return j.answer(0, "x", QStringLiteral("eye_kinetics")); },
         LessonRewardJournal::kInvalidAnswer},
        {"ticket question 0 in its own table",
         [](LessonJournal& j) { return j.answer(0, "s", QStringLiteral("ticket")); },
         {}},
        {"another session",
         [](LessonJournal& j) {
             // Session s9 was never saved, so there is nothing to attach an answer to.
             return j.journal.answer(kLessonOwner, "ana", "s9", 0, "x", "spelling");
         },
         LessonRewardJournal::kMissingSession},
        {"four choices for five questions",
         [](LessonJournal& j) {
             // A round is taken whole, with one choice per question; four for five questions is
             // refused and nothing is kept.
             return j.journal.readingRound(kLessonOwner, "ana", "s1", {"A", "B", "C", "D"});
         },
         LessonRewardJournal::kInvalidChoices},
        {"a choice E",
         [](LessonJournal& j) {
             return j.journal.readingRound(kLessonOwner, "ana", "s1", {"A", "B", "C", "D", "E"});
         },
         LessonRewardJournal::kInvalidChoices},
        {"a reading round",
         [](LessonJournal& j) {
             // An empty choice is valid and keeps its place: the answers read back below have it
             // in second position.
             return j.journal.readingRound(kLessonOwner, "ana", "s1", {"A", "", "C", "D", "B"});
         },
         {}},
        {"the same round again",
         [](LessonJournal& j) {
             return j.journal.readingRound(kLessonOwner, "ana", "s1", {"A", "", "C", "D", "B"});
         },
         {}},
        {"another round",
         [](LessonJournal& j) {
             // Differs from the stored round only in the second choice, from empty to A. Filling a
             // blank counts as a change and is refused.
             return j.journal.readingRound(kLessonOwner, "ana", "s1", {"A", "A", "C", "D", "B"});
         },
         LessonRewardJournal::kChoicesChanged},
        {"section with unfinished answers",
         [](LessonJournal& j) {
             // Spelling has two of its five answers at this point, so the section cannot be
             // claimed yet.
             return j.journal.completeSection(kLessonOwner, "ana", "s1", "spelling");
         },
         LessonRewardJournal::kEvidenceMissing},
        {"section not in the manifest",
         [](LessonJournal& j) {
             return j.journal.completeSection(kLessonOwner, "ana", "s1", "writing");
         },
         LessonRewardJournal::kMissingSection},
        {"a section without assessment",
         [](LessonJournal& j) {
             // This module has no assessment, so no answers are asked for.
             return j.journal.completeSection(kLessonOwner, "ana", "s1", "eye_kinetics");
         },
         {}},
        {"the same section again",
         [](LessonJournal& j) {
             // Succeeds without adding a row; the count of sections below is still 1.
             return j.journal.completeSection(kLessonOwner, "ana", "s1", "eye_kinetics");
         },
         {}},
        {"settle before completion changes nothing",
         [](LessonJournal& j) { return j.journal.settle(kLessonOwner, "ana", "s1"); },
         {}},
        {"whole lesson in another order",
         [](LessonJournal& j) {
             // A claim for the whole lesson is accepted although spelling and ticket are
             // unfinished, unlike the claim for the spelling section above. The modules are stored
             // sorted, whatever order they come in.
             return j.journal.complete(kLessonOwner, "ana", "s1",
                                       {"ticket", "spelling", "reading", "eye_kinetics"});
         },
         {}},
        {"the same claim again, sorted",
         [](LessonJournal& j) {
             // Matches the stored claim because both are compared without regard to the order
             // given.
             return j.journal.complete(kLessonOwner, "ana", "s1",
                                       {"eye_kinetics", "reading", "spelling", "ticket"});
         },
         {}},
        {"one module more",
         [](LessonJournal& j) {
             // The claim already stands, so the extra module is refused as a changed completion,
             // even though writing is not in the manifest either.
             return j.journal.complete(
                 kLessonOwner, "ana", "s1",
                 {"eye_kinetics", "reading", "spelling", "ticket", "writing"});
         },
         LessonRewardJournal::kCompletionChanged},
        {"an answer after the claim", [](LessonJournal& j) { return j.answer(2, "red"); },
         LessonRewardJournal::kOutOfOrder},
        {"a saved session may not change",
         [](LessonJournal& j) {
             // Works on a copy, since j.session is needed unchanged for the next step and for the
             // comparison with the stored text.
             Json changed = j.session;
             changed["expiresAtMs"] = 3000;
             return j.journal.save(kLessonOwner, "ana", "s1", changed);
         },
         LessonRewardJournal::kSessionChanged},
        {"the same session again",
         [](LessonJournal& j) { return j.journal.save(kLessonOwner, "ana", "s1", j.session); },
         {}},
    };
    // A failed step does not stop the loop, but later steps build on its rows, so look at the
    // first failure reported.
    for (const Step& s : steps)
        EXPECT_EQ(j.refusal(s.run(j)), s.refusal) << s.name;

    EXPECT_EQ(j.run(j.journal.answers(kLessonOwner, "ana", "s1", "spelling")),
              (QStringList{"kite", QString(4096, 'x')}));
    EXPECT_EQ(j.run(j.journal.answers(kLessonOwner, "ana", "s1", "reading")),
              (QStringList{"A", "", "C", "D", "B"}));
    // Questions 0 and 1 of spelling. Question 2 was next in order but came after the lesson was
    // claimed, so it was refused.
    EXPECT_EQ(j.count("rewards_lesson_answers"), 2);
    // Five reading choices and one ticket answer; these modules share a table apart from spelling.
    EXPECT_EQ(j.count("rewards_lesson_module_answers"), 6);
    EXPECT_EQ(j.count("rewards_lesson_sections"), 1);
    EXPECT_EQ(j.tmp.value("SELECT completion FROM rewards_lesson_journal").toString(),
              R"(["eye_kinetics","reading","spelling","ticket"])");
    // Still open: the early settle found no claim to settle, and the claim made after it did not
    // inherit anything.
    EXPECT_EQ(j.tmp.value("SELECT settled FROM rewards_lesson_journal").toInt(), 0);
    // The stored text is still the first one, byte for byte, so the refused change left no trace.
    EXPECT_EQ(j.tmp.value("SELECT session FROM rewards_lesson_journal").toString().toUtf8(),
              json::dump(j.session));
    // Two announcements for the whole run, far fewer than the calls that succeeded. Refused and
    // repeated calls must not add to them.
    EXPECT_EQ(j.announced, (QStringList{"ana", "ana"}));

    // A gap in what is on disk is refused when read.
    j.tmp.exec("DELETE FROM rewards_lesson_answers WHERE question_id = 0");
    try {
        j.run(j.journal.answers(kLessonOwner, "ana", "s1", "spelling"));
        // Reached only when the read did not throw.
        ADD_FAILURE() << "a gap was read";
    } catch (const gamification::RewardStateError& e) {
        EXPECT_EQ(e.message(), LessonRewardJournal::kIncomplete);
    }
}

// A recovery pass right after start-up comes before anything has used the game tables.
TEST(LessonRewardJournal, WorksOnADatabaseWhoseGameTablesAreNotMadeYet) {
    test::TempDatabase tmp;
    test::runTask(tmp.helper().open());
    LessonRewardJournal journal{tmp.helper(), [](const QString&) {}};
    // The first call after opening, with no step that makes the game tables. It must give an empty
    // list instead of failing, and save and read must work afterwards.
    EXPECT_TRUE(test::runTask(journal.pendingStudents(kLessonOwner)).isEmpty());
    const Json session = test::serverLessonSession(test::lessonManifest({"reading"}), "s1", 5);
    test::runTask(journal.save(kLessonOwner, "ana", "s1", session));
    EXPECT_EQ(*test::runTask(journal.read(kLessonOwner, "ana", "s1")), session);
}

TEST(LessonRewardJournal, SettlesAndListsWhatIsPending) {
    LessonJournal j;
    j.run(j.journal.save(kLessonOwner, "ben", "s2", j.session));
    // The same session under another owner, used to show that owners do not see each other's
    // lessons.
    j.run(j.journal.save(QStringLiteral(R"(["u2","t1",null])"), "cat", "s3", j.session));
    j.run(j.journal.completeSection(kLessonOwner, "ana", "s1", "eye_kinetics"));
    // One learner now has only a section claim, the other both a lesson and a section claim, so
    // the list below has to merge two sources.
    j.run(j.journal.complete(kLessonOwner, "ben", "s2",
                             {"eye_kinetics", "reading", "spelling", "ticket"}));
    j.run(j.journal.completeSection(kLessonOwner, "ben", "s2", "eye_kinetics"));
    // LessonJournal learners first, then section learners, each once.
    EXPECT_EQ(j.run(j.journal.pendingStudents(kLessonOwner)), (QStringList{"ben", "ana"}));
    // One entry, although this learner has both a lesson claim and a section claim open in s2.
    EXPECT_EQ(j.run(j.journal.pending(kLessonOwner, "ben")).size(), 1);

    const Json receipt{{"xpAwarded", 1}, {"rudovIzuzoveDaded", 2500}};
    j.run(j.journal.settleSection(kLessonOwner, "ana", "s1", "eye_kinetics", receipt));
    // The final true declines instead of settling: the rows end at -1, as checked below. A
    // declined claim leaves the pending list just as a settled one does.
    j.run(j.journal.settle(kLessonOwner, "ben", "s2", true));
    j.run(j.journal.settleSection(kLessonOwner, "ben", "s2", "eye_kinetics", std::nullopt, true));
    EXPECT_TRUE(j.run(j.journal.pendingStudents(kLessonOwner)).isEmpty());
    const auto rows = j.run(j.journal.sectionRows(kLessonOwner, "ana", QStringLiteral("s1")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("settled").toInt(), 1);
    // The receipt is kept as its JSON text, so it can be compared byte for byte.
    EXPECT_EQ(rows[0].value("receipt").toString().toUtf8(), json::dump(receipt));
    EXPECT_EQ(j.tmp.value("SELECT settled FROM rewards_lesson_journal WHERE slug = 'ben'").toInt(),
              -1);
    EXPECT_EQ(j.tmp.value("SELECT settled FROM rewards_lesson_sections WHERE slug = 'ben'").toInt(),
              -1);
    // Learner and session id match a saved row, but the owner does not, so nothing is found. The
    // same lookup with the right owner follows.
    EXPECT_TRUE(j.run(j.journal.read(kLessonOwner, "cat", "s3")) == std::nullopt);
    EXPECT_EQ(*j.run(j.journal.read(QStringLiteral(R"(["u2","t1",null])"), "cat", "s3")),
              j.session);
    EXPECT_EQ(j.tmp.integrityCheck(), u"ok");
}
