/*
 * Checks the parts that lesson rewards are built from: failures turned into learner texts, stored
 * receipts added into totals, feedback that celebrates once, and a session the device prepares
 * from lesson assets, with its estimate. The preparation tests write assets into a temporary
 * bundle, build a manifest, run the factory to completion and read the resulting document. Files
 * must be in the bundle before prepare is called, because the factory reads them while it runs.
 * Digests and content hashes are compared with sha256sum and python3, so both programs must be on
 * the path.
 */
#include "app/core/async.h"
#include "app/core/canonical_json.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/db_helper/database_error.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace tessaly;
using arcade::ArcadeCloudException;
using gamification::LessonFinishStage;
using gamification::LessonRewardSession;
using gamification::LessonRewardTotals;
using gamification::LocalLessonRewardFactory;
using gamification::PendingLessonEstimate;
using gamification::RewardAccountSnapshot;
using gamification::SectionRewardFeedback;

namespace {

// std::make_exception_ptr stores the object under its static type E, so pass the concrete class.
// Through a base reference the object would be sliced and a handler for the derived type would no
// longer match.
template <class E> std::exception_ptr error(E e) {
    return std::make_exception_ptr(std::move(e));
}

// The message is the same for each refusal here, so a differing expected text can only come from
// the status and the code. Both are optional: a refusal may carry a status without a code, or
// neither.
ArcadeCloudException service(std::optional<int> status, std::optional<QString> code) {
    return ArcadeCloudException(QStringLiteral("refused"), status, std::move(code));
}

// Feeds input to the program, waits for it to end and returns its standard output without the
// trailing newline. Exit status and standard error are not looked at; a program that cannot be
// started yields an empty string, which then shows up as a mismatch in the caller's comparison.
QString run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    // A child that reads standard input to its end, as json.load does, would keep waiting without
    // this close until waitForFinished gave up.
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The content hash as an outside program computes it over the canonical text.
QString pythonContentHash(const Json& record) {
    return run(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys,hashlib; r=json.load(sys.stdin); "
                               "print(hashlib.sha256(json.dumps(r, sort_keys=True, "
                               "separators=(',',':'), ensure_ascii=False).encode()).hexdigest())")},
               json::dump(record));
}

} // namespace

TEST(LessonRewardFailures, StartAndClaimTexts) {
    const QString generic = QStringLiteral(
        "The reward session could not be verified. Your saved progress has not been reset. "
        "Please contact support if retrying fails.");
    http::HttpRequest request;
    // A known code wins over the status: REWARDS_NOT_ENABLED and SOMETHING_ELSE both arrive with
    // 403, but the second is not recognised and gets the text for 403. 502 gives the server text,
    // while 499 and a missing status end at the generic one. A cancelled request reads as a
    // connection failure, not as a timeout.
    const std::vector<std::pair<std::exception_ptr, QString>> cases = {
        {error(StepTimeoutException("arcade request")),
         "The rewards server took too long to respond (REWARDS_TIMEOUT)."},
        {error(arcade::ArcadeCloudNetworkError("down")),
         "Could not connect to the rewards server (REWARDS_CONNECTION)."},
        {error(http::HttpError(http::FailureKind::Cancel, "aborted", request)),
         "Could not connect to the rewards server (REWARDS_CONNECTION)."},
        {error(gamification::RewardFormatError(LessonRewardSession::kUnverified)), generic},
        {error(service(403, "REWARDS_NOT_ENABLED")),
         "Lesson rewards are not enabled for this learner. (REWARDS_NOT_ENABLED)"},
        {error(service(410, "REWARDS_SESSION_EXPIRED")),
         "This reward session has expired. (REWARDS_SESSION_EXPIRED)"},
        {error(service(409, "REWARDS_CONTENT_UNAVAILABLE")),
         "This lesson includes content not approved for rewards yet. "
         "(REWARDS_CONTENT_UNAVAILABLE)"},
        {error(service(401, std::nullopt)),
         "Sign in again to reconnect rewards (REWARDS_SIGN_IN_REQUIRED)."},
        {error(service(403, "SOMETHING_ELSE")),
         "This account could not access the learner’s rewards (REWARDS_ACCESS_DENIED)."},
        {error(service(502, "UNKNOWN")),
         "The rewards server is temporarily unavailable (REWARDS_SERVER_UNAVAILABLE)."},
        {error(service(499, "UNKNOWN")), generic},
        {error(service(std::nullopt, std::nullopt)), generic},
    };
    for (const auto& [e, text] : cases)
        EXPECT_EQ(gamification::lessonStartFailure(e), text);
}

TEST(LessonRewardFailures, CompletionTextsAtEveryStage) {
    using S = LessonFinishStage;
    const std::vector<std::pair<S, QString>> stages = {
        {S::progress, "PROGRESS"}, {S::account, "ACCOUNT"}, {S::rewards, "REWARDS"},
        {S::results, "RESULTS"},   {S::sync, "SYNC"},       {S::summary, "SUMMARY"}};
    // Entry i belongs to stages[i], so both lists must keep the same order and length, and the
    // loop bound of six has to follow them.
    const QStringList phrases = {
        "saving progress", "checking the learner account", "checking reward evidence",
        "saving results",  "queuing the result for sync",  "opening the result summary"};
    for (int i = 0; i < 6; ++i) {
        const auto [stage, name] = stages[std::size_t(i)];
        // A timeout and a storage failure keep one sentence for the six stages; just the code's
        // suffix changes, for example LESSON_TIMEOUT_SYNC.
        EXPECT_EQ(gamification::lessonFinishFailure(error(StepTimeoutException("x")), stage),
                  "Lesson submission timed out. Keep this lesson and retry when connected. "
                  "(LESSON_TIMEOUT_" +
                      name + ")");
        EXPECT_EQ(
            gamification::lessonFinishFailure(error(db::DatabaseException("disk I/O")), stage),
            "The device could not save lesson data. Keep the app data and contact "
            "support. (LESSON_STORAGE_" +
                name + ")");
        // This message has no code of its own, so the text falls back to the stage: its phrase
        // goes into the sentence and its name into the code, as in LESSON_FINISH_ACCOUNT.
        EXPECT_EQ(gamification::lessonFinishFailure(
                      error(gamification::RewardStateError("Original answers cannot be changed.")),
                      stage),
                  "Lesson submission stopped while " + phrases[i] +
                      ". Keep the app data and give support this code: LESSON_FINISH_" + name +
                      ".");
    }
    EXPECT_EQ(gamification::lessonFinishStageText(S::sync), u"LessonFinishStage.sync");
    // These messages are matched by their wording and get a code without the stage name. Rewording
    // one where it is thrown would lose its code. Two different messages share
    // LESSON_REWARD_SESSION_MISSING.
    const std::vector<std::pair<QString, QString>> states = {
        {"Complete every original assessment before claiming rewards.",
         "LESSON_REWARD_EVIDENCE_MISSING"},
        {"Your account changed.", "LESSON_ACCOUNT_CHANGED"},
        {"The reward lesson has not been saved.", "LESSON_REWARD_SESSION_MISSING"},
        {"Missing reward session.", "LESSON_REWARD_SESSION_MISSING"},
        {"The completed activities changed.", "LESSON_REWARD_CONFLICT"},
    };
    for (const auto& [message, code] : states)
        EXPECT_TRUE(gamification::lessonFinishFailure(
                        error(gamification::RewardStateError(message)), S::results)
                        .endsWith("(" + code + ")"))
            << message.toStdString();
}

TEST(LessonRewardTotals, AddsSettledReceipts) {
    // A null receipt becomes a null QVariant, which is how a row without a stored receipt looks to
    // fromRows.
    auto row = [](int settled, const char* receipt) {
        return db::SqlRow{
            {"settled", settled},
            {"receipt", receipt ? QVariant(QString::fromLatin1(receipt)) : QVariant()}};
    };
    // The two settled rows add up to 7 + 17 = 24 XP and 5000 + 12500 = 17500 units. The row with
    // settled 0 raises the third figure to 1. The row with -1 carries a receipt of 99 and 99, yet
    // neither number reaches the sums.
    const LessonRewardTotals t = LessonRewardTotals::fromRows(
        {row(1, R"({"xpAwarded":7,"rudovIzuzoveDaded":5000})"),
         row(1, R"({"xpAwarded":17,"rudovIzuzoveDaded":12500})"), row(0, nullptr),
         row(-1, R"({"xpAwarded":99,"rudovIzuzoveDaded":99})")});
    EXPECT_EQ(t, (LessonRewardTotals{24, 17500, 1, 0, 0}));
    EXPECT_EQ(t.razurLabel(), u"17.5");
    // A label is the unit count divided by 1000 with trailing zeros dropped: 4833 reads 4.833, 250
    // reads 0.25, and 2000 reads 2 without a decimal point.
    const std::vector<std::pair<qint64, QString>> labels = {
        {1500, "1.5"}, {2000, "2"}, {250, "0.25"}, {10, "0.01"}, {0, "0"}, {4833, "4.833"}};
    for (const auto& [units, text] : labels)
        EXPECT_EQ(gamification::razurText(units), text);
}

TEST(SectionRewardFeedback, CelebratesOncePerFlight) {
    EXPECT_FALSE(SectionRewardFeedback(QStringLiteral("Section saved")).showsBurst());
    EXPECT_FALSE(SectionRewardFeedback(QStringLiteral("x")).takeFlight());
    // Asking for a celebration is not enough: with 0 XP and 0 units there is nothing to celebrate,
    // so no flight is due either.
    const auto nothing = SectionRewardFeedback::earned(QString(), 0, 0, true);
    EXPECT_FALSE(nothing.showsBurst());
    EXPECT_FALSE(nothing.takeFlight());
    EXPECT_FALSE(SectionRewardFeedback::pending("x", 0, 0, true).showsBurst());
    // The reverse case: 3 XP are pending, but the celebration flag is off.
    EXPECT_FALSE(SectionRewardFeedback::pending("x", 3, 0, false).showsBurst());

    // Played on the estimate, then confirmed: the confirmed one shares the cleared flight.
    auto confirm = []() -> QCoro::Task<SectionRewardFeedback> {
        // The delay keeps the confirmation outstanding while the checks on the estimate run. The
        // lambda captures nothing, so the suspended coroutine does not depend on the closure
        // object.
        co_await async::delay(std::chrono::milliseconds(20));
        co_return SectionRewardFeedback::earned("confirmed", 4, 5000, false);
    };
    const auto estimate =
        SectionRewardFeedback::pending("Saved on this device", 3, 4700, true, confirm());
    EXPECT_TRUE(estimate.showsBurst());
    // takeFlight claims the celebration: the first caller gets true and later ones false. It works
    // on a const object because the claim lives in state shared between feedback values, not in
    // the value itself.
    EXPECT_TRUE(estimate.takeFlight());
    EXPECT_FALSE(estimate.takeFlight());
    // next() completes when the confirmation arrives; from then on latest() on the old estimate
    // leads to the confirmed value as well.
    const SectionRewardFeedback confirmed = test::runTask(estimate.next());
    EXPECT_TRUE(estimate.latest()->sameAs(confirmed));
    EXPECT_EQ(confirmed.xpAwarded(), 4);
    EXPECT_EQ(confirmed.flight(), estimate.flight());
    // The confirmed value was built with its celebration flag off, so this true is carried over
    // from the estimate. The burst stays visible although the flight has been taken, which keeps
    // the two questions separate.
    EXPECT_TRUE(confirmed.showsBurst());
    EXPECT_FALSE(confirmed.takeFlight());

    // Confirmed before the burst looked: the confirmed one inherits the due celebration.
    const auto early = SectionRewardFeedback::pending("x", 3, 4700, true, confirm());
    const SectionRewardFeedback arrived = test::runTask(early.next());
    // Nobody took the flight on the estimate, so the confirmed value may take it. Once it has, the
    // estimate gets false, so the same reward is not celebrated twice.
    EXPECT_TRUE(arrived.takeFlight());
    EXPECT_FALSE(early.takeFlight());

    // A failed confirmation leaves an equal estimate on the same flight.
    auto fail = []() -> QCoro::Task<SectionRewardFeedback> {
        co_await async::delay(std::chrono::milliseconds(5));
        // Being thrown inside the coroutine, the exception is held by the task and does not escape
        // from the call to fail() below.
        throw TessalyException(QStringLiteral("offline"));
    };
    const auto kept = SectionRewardFeedback::pending("x", 3, 4700, true, fail());
    EXPECT_TRUE(kept.takeFlight());
    // next() returns a value here instead of rethrowing: the pending amounts survive, and the
    // flight taken before the failure stays taken.
    const SectionRewardFeedback stays = test::runTask(kept.next());
    EXPECT_TRUE(stays.isPending());
    EXPECT_EQ(stays.pendingRazurUnits(), 4700);
    EXPECT_EQ(stays.flight(), kept.flight());
    EXPECT_FALSE(stays.takeFlight());
}

namespace {

// A throwaway asset folder for one test. QTemporaryDir deletes it with its contents when the
// Bundle goes out of scope, so it must outlive each prepare call that reads from it.
struct Bundle {
    QTemporaryDir dir;
    // Creates the folders of the key first, because QFile does not create them. WriteOnly
    // truncates, so a second put under the same key replaces the file, and the local QFile flushes
    // and closes on return, before a reader can open it.
    void put(const QString& key, const QByteArray& bytes) {
        QDir(dir.path()).mkpath(QFileInfo(key).path());
        QFile f(QDir(dir.path()).filePath(key));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

// The standard account document with its policy fingerprint replaced, still read for the same user
// and tenant arguments.
RewardAccountSnapshot policyAccount(const std::string& fingerprint) {
    Json doc = test::rewardAccountDocument();
    doc["policy"]["fingerprint"] = fingerprint;
    return RewardAccountSnapshot::fromJson(doc, "ana", "t1");
}

// Runs the factory over a folder and returns the session it prepared, without an assignment and
// under the fixed id local-1. The clock is a lambda returning the given time, so issue and expiry
// can be checked exactly. runTask finishes the coroutine before returning, so the local factory
// outlives it.
LessonRewardSession prepare(const QString& folder, const Json& manifest,
                            QDateTime now = QDateTime::currentDateTimeUtc()) {
    const LocalLessonRewardFactory factory(gamification::bundleAssetReader(folder),
                                           QRandomGenerator::system(), [now] { return now; });
    return test::runTask(
        factory.prepare(policyAccount(test::hex64('d')), std::nullopt, manifest, kKey, "local-1"));
}

} // namespace

TEST(LocalLessonRewardFactory, PreparesFromTheAssetsItReads) {
    Bundle b;
    // Red and red count as one word, and sun occurs twice. The tenth distinct word is dog, on the
    // eleventh line, so tree, fish and bird are left out of the key.
    const QByteArray words = "Red\nblue\nred\ngreen\nsun\nmoon\nstar\nkite\nhen\ncat\ndog\nsun\n"
                             "tree\nfish\nbird";
    b.put("assets/LEVEL3/KITE.SPL", words);
    // The line @B gives the right choice, and the options a and b come out as the upper-case keys
    // A and B.
    b.put("assets/LEVEL3/KITE.BGP", "1) What colour is the kite?\na) red\nb) blue\n@B\n");
    // One group of six letters per line. Line three has a capital B, which shows that the letters
    // are lower-cased on reading.
    b.put("assets/ticket/GROUPS.CKT", "satpin\nmerdhc\ngoBluk\nfwyvjz\nqxaemo\n");
    b.put("assets/PERSEP/Pspelling/DA1.SPL", "die\nen\n");
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

    const LessonRewardSession s = prepare(
        b.dir.path(),
        test::lessonManifest({"spelling", "reading", "ticket", "perceptual_spelling", "writing"},
                             "KITE", QStringLiteral("3")),
        now);
    const Json& d = s.document();
    EXPECT_TRUE(s.isLocallyPrepared());
    EXPECT_EQ(d["issuedAtMs"], 1700000000123LL);
    // 86400000 ms is 24 × 60 × 60 × 1000, a validity of one day counted from the injected clock.
    // The module writing has no questions, so it does not turn up in the unavailable list below.
    EXPECT_EQ(d["expiresAtMs"].get<qint64>() - d["issuedAtMs"].get<qint64>(), 86400000);
    EXPECT_EQ(d["unavailableAssessments"], Json::array());
    // Fifteen words with two repeats: the first ten distinct.
    EXPECT_EQ(d["localAnswerKeys"]["spelling"], Json::array({"Red", "blue", "green", "sun", "moon",
                                                             "star", "kite", "hen", "cat", "dog"}));
    EXPECT_EQ(d["localAnswerKeys"]["ticket"], Json::array({"g", "o", "b", "l", "u", "k"}));
    // A group from the file is identified by its path and the #group-3 suffix, so its letters are
    // left out of the assessment and appear just in the answer key.
    EXPECT_FALSE(d["assessments"]["ticket"].contains("ticketLetters"));
    EXPECT_EQ(d["assessments"]["ticket"]["assetPath"], "assets/ticket/GROUPS.CKT#group-3");
    EXPECT_EQ(d["localAnswerKeys"]["reading"], Json::array({"B"}));

    // Digests as sha256sum gives them; content hashes as Python gives them.
    const Json& spelling = d["assessments"]["spelling"];
    // sha256sum prints the digest, spaces and the file name; the first field is the digest.
    EXPECT_EQ(spelling["assetSha256"],
              run("sha256sum", {QDir(b.dir.path()).filePath("assets/LEVEL3/KITE.SPL")})
                  .section(' ', 0, 0)
                  .toStdString());
    // For spelling, each word is both prompt and answer. The questions are rebuilt from the answer
    // key in its order, so a key that differed from the hashed content would change the digest.
    Json questions = Json::array();
    for (const Json& w : d["localAnswerKeys"]["spelling"])
        questions.push_back(Json{{"kind", "word"}, {"prompt", w}, {"answer", w}});
    EXPECT_EQ(spelling["contentHash"],
              pythonContentHash(Json{{"format", "lesson-assessment-content-v1"},
                                     {"assetPath", "assets/LEVEL3/KITE.SPL"},
                                     {"assetSha256", spelling["assetSha256"]},
                                     {"questions", questions}})
                  .toStdString());
    // The prompt keeps its number, and the options are an object keyed by letter, not a list. The
    // record hashed here must match these shapes exactly, since one extra space would give another
    // digest.
    const Json reading{{"format", "lesson-assessment-content-v1"},
                       {"assetPath", "assets/LEVEL3/KITE.BGP"},
                       {"assetSha256", d["assessments"]["reading"]["assetSha256"]},
                       {"questions", Json::array({Json{{"kind", "choice"},
                                                       {"prompt", "1) What colour is the kite?"},
                                                       {"options", {{"A", "red"}, {"B", "blue"}}},
                                                       {"answer", "B"}}})}};
    EXPECT_EQ(d["assessments"]["reading"]["contentHash"], pythonContentHash(reading).toStdString());

    // Ticket group 6: six distinct letters of the whole file, drawn afresh each time.
    const Json six = test::lessonManifest({"ticket"}, "KITE", QStringLiteral("6"));
    const Json first = prepare(b.dir.path(), six).document()["assessments"]["ticket"];
    std::set<std::string> draws;
    // The set of letters proves that the six are distinct, while dump() keeps their order, so two
    // draws of the same letters in another order count as different. The check asks just for more
    // than one result, because single draws may coincide.
    for (int i = 0; i < 6; ++i) {
        const Json letters =
            prepare(b.dir.path(), six).document()["assessments"]["ticket"]["ticketLetters"];
        EXPECT_EQ(std::set<Json>(letters.begin(), letters.end()).size(), 6u);
        draws.insert(letters.dump());
    }
    EXPECT_GT(draws.size(), 1u);
    EXPECT_EQ(first["questionCount"], 6);

    // What cannot be built stays unavailable; the other modules are still assessed.
    struct Case {
        QStringList sections;
        QString story;
        std::optional<QString> group;
        Json unavailable;
    };
    // No asset exists for HEN, so both modules fail, and the list names them in normalised order,
    // not in the order asked. Ticket groups 0 and 7 lie just outside 1 to 6. Eye kinetics and
    // writing have no questions to build, so they are not reported as unavailable.
    const std::vector<Case> cases = {
        {{"spelling", "reading"}, "HEN", std::nullopt, Json::array({"reading", "spelling"})},
        {{"ticket", "reading"}, "KITE", QStringLiteral("0"), Json::array({"ticket"})},
        {{"ticket"}, "KITE", QStringLiteral("7"), Json::array({"ticket"})},
        {{"eye_kinetics", "writing"}, "KITE", std::nullopt, Json::array()},
    };
    for (const Case& c : cases) {
        const Json doc =
            prepare(b.dir.path(), test::lessonManifest(c.sections, c.story, c.group)).document();
        EXPECT_EQ(doc["unavailableAssessments"], c.unavailable)
            << c.sections.join(',').toStdString();
    }
    // A line of five letters makes the ticket unavailable; the rewrite below tries six letters
    // with s repeated. A group needs six letters, all different.
    b.put("assets/ticket/GROUPS.CKT", "satpi\nmerdhc\ngobluk\nfwyvjz\nqxaemo\n");
    EXPECT_EQ(prepare(b.dir.path(), test::lessonManifest({"ticket"}))
                  .document()["unavailableAssessments"],
              Json::array({"ticket"}));
    b.put("assets/ticket/GROUPS.CKT", "satpis\nmerdhc\ngobluk\nfwyvjz\nqxaemo\n");
    EXPECT_EQ(prepare(b.dir.path(), test::lessonManifest({"ticket"}))
                  .document()["unavailableAssessments"],
              Json::array({"ticket"}));
    // A story name cannot lead the reader out of the assets.
    b.put("secret.SPL", "a\nb\n");
    // From a level folder, ../../secret leads to the file just written at the bundle's root.
    // Because that file exists, the refusal cannot be put down to a missing asset.
    EXPECT_EQ(prepare(b.dir.path(), test::lessonManifest({"spelling"}, "../../secret"))
                  .document()["unavailableAssessments"],
              Json::array({"spelling"}));
}

TEST(LocalLessonRewardFactory, PreparesEveryShippedLesson) {
    // Uses the data folder beside the test binary, so the assets must have been put there before
    // this test runs.
    const QString bundle = test::binDir() + QStringLiteral("/data");
    const QStringList all = {"eye_kinetics",
                             "perceptual_reading",
                             "writing",
                             "practice_spelling",
                             "spelling",
                             "perceptual_spelling",
                             "perceptual_spelling_adv",
                             "reading",
                             "ticket"};
    int lessons = 0;
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Afrikaans")})
        for (int level = 1; level <= 14; ++level) {
            const QString folder =
                (language == "English" ? "assets/LEVEL" : "assets/VLAK") + QString::number(level);
            // Each spelling list names one story; dropping the four characters of .SPL gives the
            // story name for the manifest. A folder that does not exist gives an empty list and
            // adds no lessons.
            for (const QString& file : QDir(bundle + "/" + folder).entryList({"*.SPL"})) {
                const Json manifest = gamification::lessonRewardManifest(
                    language, level, "ML53", QStringLiteral("DE2"), QStringLiteral("DA3"), all,
                    file.chopped(4), QStringLiteral("4"));
                const Json doc = prepare(bundle, manifest).document();
                EXPECT_EQ(doc["unavailableAssessments"], Json::array())
                    << folder.toStdString() << "/" << file.toStdString();
                ++lessons;
            }
        }
    // Without this bound the test would pass with no lesson checked at all if the folders were
    // missing. Two languages with 14 levels make 28 folders, so the total must reach at least one
    // lesson per folder on average.
    EXPECT_GE(lessons, 28 * 1);
}

TEST(LocalLessonRewardFactory, EstimatesAtThePolicysRates) {
    const QString policy = gamification::lessonRewardPolicyFingerprint();
    // Builds just the fields an estimate needs here: the policy fingerprint, the answer key w0, w1
    // and so on for one module, and the mark of local preparation when asked for.
    auto session = [&](const QString& module, int n, const QString& fingerprint, bool local) {
        Json keys = Json::array();
        for (int i = 0; i < n; ++i)
            keys.push_back("w" + std::to_string(i));
        Json doc{{"policyFingerprint", fingerprint.toStdString()},
                 {"localAnswerKeys", {{module.toStdString(), keys}}}};
        if (local)
            doc["localPreparation"] = "lesson-offline-v1";
        return doc;
    };
    // The first answers are right and the rest are wrong. A right one is written as W0 with spaces
    // around it against the key w0, so it counts only if case and outer spaces are ignored.
    auto answers = [](int n, int correct) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << (i < correct ? QStringLiteral(" W%1 ").arg(i) : QStringLiteral("wrong"));
        return list;
    };
    struct Case {
        QString module;
        int n;
        int correct;
        PendingLessonEstimate expected;
        QString fingerprint;
        bool local = true;
        int given = -1; // answers journalled, when not n
    };
    // The reading rows fit 5 XP plus up to 7, and 10000 units plus up to 2500, both scaled by the
    // share correct: 7 of 10 gives 9.9, expected as 10, and 11750. For spelling, 5 of 6 gives
    // 4833.3, expected as 4833. The zero rows are a session not prepared locally, another policy,
    // nine answers for ten questions and an unknown module.
    const std::vector<Case> cases = {
        {"reading", 10, 10, {12, 12500}, policy},
        {"reading", 10, 7, {10, 11750}, policy},
        {"reading", 10, 0, {5, 10000}, policy},
        {"spelling", 10, 7, {4, 4700}, policy},
        {"spelling", 6, 5, {4, 4833}, policy},
        {"eye_kinetics", 0, 0, {1, 2500}, policy},
        {"writing", 0, 0, {2, 5000}, policy},
        {"reading", 10, 10, {0, 0}, policy, false},
        {"reading", 10, 10, {0, 0}, QString::fromStdString(test::hex64('9'))},
        {"reading", 10, 9, {0, 0}, policy, true, 9},
        {"painting", 0, 0, {0, 0}, policy},
    };
    for (const Case& c : cases) {
        QStringList given = answers(c.n, c.correct);
        // Cuts the journal short after the answers were made, so nine correct answers meet a key
        // of ten.
        if (c.given >= 0)
            given = given.mid(0, c.given);
        EXPECT_EQ(gamification::estimatePendingLessonData(
                      session(c.module, c.n, c.fingerprint, c.local), c.module, given),
                  c.expected)
            << c.module.toStdString() << " " << c.correct << "/" << c.n;
    }
}
