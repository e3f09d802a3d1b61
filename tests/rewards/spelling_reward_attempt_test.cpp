/*
 * Drives SpellingRewardAttempt against a real lesson journal in a temporary database, with asset
 * files, account scope and submission replaced by callbacks into one fixture. The fixture parses a
 * session document, saves it to the journal and builds attempts over that journal, so a second
 * attempt on the same session sees the answers the first one recorded. The tests cover how an
 * attempt picks its content, where ticket letters come from, and when recorded answers lead to a
 * submission.
 */
#include "app/core/async.h"
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <QCryptographicHash>
#include <QHash>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LessonRewardJournal;
using gamification::LessonRewardSession;
using gamification::RewardAccountSnapshot;
using gamification::SectionRewardFeedback;
using gamification::SpellingRewardAttempt;

namespace {

// Gives the hash as lower-case hex text. The session's assetSha256 and the keys of the earlier
// copies both come from here, so they can be matched as plain strings.
std::string digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The journal is built from the helper of tmp, so tmp must stay declared before it. Attempts hold
// callbacks that capture this object by pointer, so it has to outlive them and must not be moved.
struct Evidence {
    test::TempDatabase tmp;
    LessonRewardJournal journal{tmp.helper(), {}};
    QHash<QString, QByteArray> assets;
    // Answered afresh each time an attempt asks for the current account. It starts as the key the
    // sessions are saved under; assigning another key plays the part of an account change.
    QString scope = kKey;
    int submits = 0;

    Evidence() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureGameProgressTable());
    }
    // A session issued for the given bytes of each module's asset.
    LessonRewardSession session(const Json& manifest, const QHash<QString, QByteArray>& issued,
                                bool local = false, const std::string& id = "s1") {
        // The issued table holds two entries per module: "spelling" gives the bytes to hash and
        // "spelling:count" the question count as text. A module left out gets the hash of no bytes
        // and a count of 0.
        Json doc = test::serverLessonSession(manifest, id);
        for (auto it = doc["assessments"].begin(); it != doc["assessments"].end(); ++it) {
            const QString module = QString::fromStdString(it.key());
            (*it)["assetSha256"] = digest(issued.value(module));
            (*it)["questionCount"] = issued.value(module + ":count").toInt();
        }
        // A device-prepared session carries its own answer keys, one "x" per question, so a count
        // of 10 gives ten of them. The counts must already be set above, because the keys are
        // sized from them.
        if (local) {
            doc["localPreparation"] = "lesson-offline-v1";
            doc["unavailableAssessments"] = Json::array();
            doc["localAnswerKeys"] = Json::object();
            for (auto it = doc["assessments"].begin(); it != doc["assessments"].end(); ++it)
                doc["localAnswerKeys"][it.key()] =
                    Json(std::vector<std::string>((*it)["questionCount"].get<int>(), "x"));
        }
        const auto account =
            RewardAccountSnapshot::fromJson(test::rewardAccountDocument(), "ana", "t1");
        LessonRewardSession s = LessonRewardSession::parse(doc, account, std::nullopt, manifest,
                                                           kKey, QString::fromStdString(id));
        // Saved under the same key, student and id that the session was parsed with, so the
        // attempt's journal already holds the session when answers arrive.
        test::runTask(journal.save(kKey, "ana", QString::fromStdString(id), s.toJson()));
        return s;
    }
    std::unique_ptr<SpellingRewardAttempt> attempt(const LessonRewardSession& s,
                                                   const QString& module) {
        return std::make_unique<SpellingRewardAttempt>(
            journal,
            [this](QString) -> QCoro::Task<SectionRewardFeedback> {
                // Counted before the wait, so a submission that has merely begun is seen too. The
                // wait keeps it in flight long enough for a second caller to arrive.
                ++submits;
                co_await async::delay(std::chrono::milliseconds(20));
                co_return SectionRewardFeedback(QStringLiteral("Section saved"));
            },
            s, "ana",
            [this]() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> key = scope;
                co_return key;
            },
            [this](QString key) -> QCoro::Task<std::optional<QByteArray>> {
                // A path not in the table yields no value, which stays distinct from a file that
                // exists but is empty.
                const auto it = assets.constFind(key);
                const std::optional<QByteArray> bytes =
                    it == assets.constEnd() ? std::nullopt : std::optional(*it);
                co_return bytes;
            },
            module);
    }
    // Returns the message of a TessalyException, or an empty string when the task succeeds. Other
    // exceptions pass through and fail the test.
    template <class T> QString failure(QCoro::Task<T> task) {
        try {
            test::runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST(SpellingRewardAttempt, LoadsOnlyTheIssuedContent) {
    Evidence e;
    const QByteArray issuedList = "red\nblue\ngreen";
    const QByteArray issuedBgp = "1) Which?\na) one\nb) two\n@B\n";
    const auto s =
        e.session(test::lessonManifest({"spelling", "reading"}), {{"spelling", issuedList},
                                                                  {"spelling:count", "3"},
                                                                  {"reading", issuedBgp},
                                                                  {"reading:count", "1"}});
    // The list changed after the session was issued: its earlier copy is used.
    e.assets["assets/LEVEL3/KITE.SPL"] = "red\nblue\ngreen\nsun";
    e.assets["assets/LEVEL3/KITE.BGP"] = "1) Which?\na) one\nb) three\n@B\n";
    const QString changed = SpellingRewardAttempt::kAssetChanged;
    // No earlier copies are registered yet, so the fourth word is enough to refuse the list. The
    // temporary attempt lives until the whole expression ends, which is after its task has
    // finished.
    EXPECT_EQ(e.failure(e.attempt(s, "spelling")->loadWords()), changed);
    // Earlier copies are filed by asset path, then by digest, with the bytes in base64. The issued
    // digest therefore leads straight to the three-word list.
    const Json legacy{
        {"format", "spelling-legacy-assets-v1"},
        {"assets",
         {{"assets/LEVEL3/KITE.SPL", {{digest(issuedList), issuedList.toBase64().toStdString()}}},
          {"assets/LEVEL3/KITE.BGP", {{digest(issuedBgp), issuedBgp.toBase64().toStdString()}}}}}};
    e.assets[SpellingRewardAttempt::kLegacyAssets] = json::dump(legacy);
    EXPECT_EQ(test::runTask(e.attempt(s, "spelling")->loadWords()),
              (QStringList{"red", "blue", "green"}));
    // A comprehension file never uses the earlier copies.
    EXPECT_EQ(e.failure(e.attempt(s, "reading")->loadText()), changed);
    // Unreadable earlier copies end in the same message as missing ones, not in a JSON error.
    e.assets[SpellingRewardAttempt::kLegacyAssets] = "{not json";
    EXPECT_EQ(e.failure(e.attempt(s, "spelling")->loadWords()), changed);
}

TEST(SpellingRewardAttempt, TicketLettersFollowTheSession) {
    Evidence e;
    const QByteArray groups = "satpin\nmerdhc\ngobluk\nfwyvjz\nqxaemo\n";
    e.assets["assets/ticket/GROUPS.CKT"] = groups;
    // The file has five lines, so group 6 has no line of its own and its letters must come from
    // the session.
    const Json six = test::lessonManifest({"ticket"}, "KITE", QStringLiteral("6"));
    // Issued on the device with its drawn letters: exactly those.
    Json doc = test::serverLessonSession(six, "s1");
    doc["assessments"]["ticket"]["assetSha256"] = digest(groups);
    doc["assessments"]["ticket"]["ticketLetters"] = Json::array({"q", "s", "m", "o", "z", "b"});
    doc["localPreparation"] = "lesson-offline-v1";
    doc["unavailableAssessments"] = Json::array();
    doc["localAnswerKeys"] = {{"ticket", Json::array({"q", "s", "m", "o", "z", "b"})}};
    const auto account =
        RewardAccountSnapshot::fromJson(test::rewardAccountDocument(), "ana", "t1");
    // Parsed directly and not saved to the journal, since this attempt just loads its words. The
    // expected order is that of ticketLetters, not the order in the file.
    const auto local = LessonRewardSession::parse(doc, account, std::nullopt, six, kKey, "s1");
    EXPECT_EQ(test::runTask(e.attempt(local, "ticket")->loadWords()),
              (QStringList{"q", "s", "m", "o", "z", "b"}));
    // The same letters under a server session cannot be played.
    const auto server = e.session(six, {{"ticket", groups}, {"ticket:count", "6"}}, false, "s2");
    EXPECT_EQ(e.failure(e.attempt(server, "ticket")->loadWords()),
              SpellingRewardAttempt::kInvalidGroup);
    // Group 2 reads its line.
    const auto two = e.session(test::lessonManifest({"ticket"}, "KITE", QStringLiteral("2")),
                               {{"ticket", groups}, {"ticket:count", "6"}}, false, "s3");
    EXPECT_EQ(test::runTask(e.attempt(two, "ticket")->loadWords()),
              (QStringList{"m", "e", "r", "d", "h", "c"}));
}

TEST(SpellingRewardAttempt, SubmitsOnceWhenEveryAnswerIsJournalled) {
    Evidence e;
    // Fifteen words with repeats: a device-prepared session counts the first ten distinct.
    const QByteArray list = "a1\nb1\na1\nc1\nd1\ne1\nf1\ng1\nh1\ni1\nj1\nk1\nl1\nm1\nn1";
    e.assets["assets/LEVEL3/KITE.SPL"] = list;
    const auto s = e.session(test::lessonManifest({"spelling"}),
                             {{"spelling", list}, {"spelling:count", "10"}}, true);
    auto attempt = e.attempt(s, "spelling");
    // The second a1 is skipped, leaving a1, b1, c1 and so on up to j1 as the ten; k1 to n1 fall
    // beyond the count.
    EXPECT_EQ(test::runTask(attempt->loadWords()).size(), 10);
    // Indexes 0 to 8 make nine of ten answers, one short of a submission.
    for (int i = 0; i < 9; ++i)
        test::runTask(attempt->record(i, QStringLiteral("w%1").arg(i)));
    EXPECT_EQ(e.submits, 0);
    // The last answer and a restore race for the submission: it runs once.
    auto last = attempt->record(9, QStringLiteral("w9"));
    // QCoro tasks start running when called, so both are under way before either is waited for.
    // Awaiting the first before creating the second would remove the race.
    auto racing = attempt->restore();
    test::runTask(std::move(last));
    EXPECT_EQ(test::runTask(std::move(racing)).size(), 10);
    EXPECT_EQ(e.submits, 1);
    EXPECT_TRUE(attempt->submitted());
    EXPECT_EQ(attempt->feedback()->message(), u"Section saved");
    // Asking again on an attempt that has already submitted adds no call.
    test::runTask(attempt->submitOriginal());
    EXPECT_EQ(e.submits, 1);
    // Reopened, 10 of 10 restored: submitted at once.
    EXPECT_EQ(test::runTask(e.attempt(s, "spelling")->restore()).size(), 10);
    // The single submission holds per attempt object: a new one finds ten journalled answers,
    // submits for itself and takes the count from 1 to 2.
    EXPECT_EQ(e.submits, 2);

    // An account change mid-lesson: the next answer journals nothing.
    Evidence other;
    other.assets["assets/LEVEL3/KITE.SPL"] = list;
    const auto s2 = other.session(test::lessonManifest({"spelling"}),
                                  {{"spelling", list}, {"spelling:count", "10"}}, true);
    auto a2 = other.attempt(s2, "spelling");
    test::runTask(a2->record(0, "w0"));
    // One answer of ten is restored without a submission, so restoring alone does not trigger one.
    EXPECT_EQ(test::runTask(a2->restore()).size(), 1);
    EXPECT_EQ(other.submits, 0);
    other.scope = QStringLiteral(R"(["u2","t1","c1"])");
    EXPECT_EQ(other.failure(a2->record(1, "w1")), u"Your account changed.");
    // The remaining row is answer 0 from before the switch; the refused answer 1 left nothing
    // behind.
    EXPECT_EQ(other.tmp.value("SELECT COUNT(*) FROM rewards_lesson_answers").toInt(), 1);
}
