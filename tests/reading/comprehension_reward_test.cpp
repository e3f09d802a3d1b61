/*
 * Drives the comprehension screen with a reward attempt over a real journal and checks that the
 * first round alone decides the result. The fixture builds an issued session for five questions,
 * saves it to the journal, and then makes an attempt whose owner, asset and submit callbacks are
 * answered from memory. The tests press keys, wait for the completion dialog and read the map the
 * screen closes with. A last group of cases changes one part of the assessment and expects a
 * message in place of the questions.
 */
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "tests/reading/reading_screens_fixture.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/section_arguments.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;
using gamification::LessonRewardJournal;
using gamification::LessonRewardSession;
using gamification::SectionRewardFeedback;
using gamification::SpellingRewardAttempt;

namespace {

// The session is saved under this key and the attempt's owner callback returns it too, so both
// uses have to stay the same string.
const QString kOwner = QStringLiteral(R"(["u1","t1","c1"])");
// The right letters are A, B, C, D, A. The last question lists B before A, so a choice made by
// position instead of by letter would change the score.
const QByteArray kFive = "1) Who ran?\nA) Tom\nB) Sam\n@A\n"
                         "2) Where?\nA) Home\nB) School\n@B\n"
                         "3) When?\nA) Now\nB) Later\nC) Never\n@C\n"
                         "4) Why?\nA) Fun\nB) Food\nC) Fear\nD) Fame\n@D\n"
                         "5) How?\nB) Slowly\nA) Fast\n@A\n";
// Has to equal the path the screen derives from the story KITE and level 3 passed in openWith,
// because the asset callback looks the bytes up by exact key.
const QString kAsset = QStringLiteral("assets/LEVEL3/KITE.BGP");

// A reward lesson whose reading module was issued for the five questions above, over the real
// journal; the hub's section save is a counter.
struct Rewarded : ReadingScreens {
    std::unique_ptr<LessonRewardJournal> journal;
    QHash<QString, QByteArray> assets{{kAsset, kFive}};
    int submits = 0;

    void SetUp() override {
        ReadingScreens::SetUp();
        tessaly::test::runTask(db.helper().ensureGameProgressTable());
        journal = std::make_unique<LessonRewardJournal>(db.helper(), nullptr);
    }
    void TearDown() override {
        // The harness goes first because its screens can still hold an attempt built on *journal.
        // The journal goes before the base teardown because it was made from the base's database
        // helper.
        harness.reset();
        journal.reset();
        ReadingScreens::TearDown();
    }
    // Builds the server document, overrides its reading assessment, parses it and saves the parsed
    // form under the same id. Tests that need several sessions pass different ids.
    LessonRewardSession session(int questionCount, const std::string& id = "s1") {
        const Json manifest = tessaly::test::lessonManifest({"reading"});
        Json doc = tessaly::test::serverLessonSession(manifest, id);
        // The digest is taken from kFive and not from the assets map, so a test that replaces the
        // map entry gets bytes that no longer match the issued session.
        doc["assessments"]["reading"]["assetSha256"] =
            QCryptographicHash::hash(kFive, QCryptographicHash::Sha256).toHex().toStdString();
        doc["assessments"]["reading"]["questionCount"] = questionCount;
        const auto account = gamification::RewardAccountSnapshot::fromJson(
            tessaly::test::rewardAccountDocument(), "ana", "t1");
        LessonRewardSession s = LessonRewardSession::parse(doc, account, std::nullopt, manifest,
                                                           kOwner, QString::fromStdString(id));
        tessaly::test::runTask(
            journal->save(kOwner, "ana", QString::fromStdString(id), s.toJson()));
        return s;
    }
    // The callbacks capture the fixture by pointer, so an attempt must not be used after the test
    // has ended. Each call makes a new attempt, even for the same session.
    std::shared_ptr<SpellingRewardAttempt> attempt(const LessonRewardSession& s) {
        return std::make_shared<SpellingRewardAttempt>(
            *journal,
            [this](QString) -> QCoro::Task<SectionRewardFeedback> {
                ++submits;
                co_return SectionRewardFeedback(QStringLiteral("Section saved"));
            },
            s, "ana",
            []() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> key = kOwner;
                co_return key;
            },
            [this](QString key) -> QCoro::Task<std::optional<QByteArray>> {
                // An unknown path gives nullopt, which keeps a missing asset apart from one that
                // exists with no bytes.
                const auto it = assets.constFind(key);
                const std::optional<QByteArray> bytes =
                    it == assets.constEnd() ? std::nullopt : std::optional(*it);
                co_return bytes;
            },
            QStringLiteral("reading"));
    }
    ComprehensionScreen* openWith(std::shared_ptr<SpellingRewardAttempt> a,
                                  QVariantMap extra = {}) {
        QVariantMap args{{s("story"), s("KITE")},
                         {s("level"), s("3")},
                         {s("student_slug"), s("ana")},
                         {s("session_id"), s("s1")},
                         tessaly::test::rewardAttemptEntry(a)};
        // Inserting into the map replaces an existing key, so extra can override a default as well
        // as add an argument such as bgpPath.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            args.insert(it.key(), it.value());
        auto* screen = open<ComprehensionScreen>(s("/comprehension"), args);
        // Loading ends in either questions or a verification message, and waiting for both lets
        // the mismatch cases use this helper. EXPECT is used because ASSERT cannot return from a
        // function that has a result.
        EXPECT_TRUE(tessaly::test::waitUntil([screen] {
            return !screen->answers().state().questions.isEmpty() ||
                   screen->verificationMessage().has_value();
        }));
        return screen;
    }
    void answer(ComprehensionScreen* screen, const QString& letters) {
        for (QChar c : letters) {
            // Qt numbers its letter keys in alphabetical order, so C is Key_A + 2. The letters
            // passed in must be upper case.
            key(screen, Qt::Key_A + (c.unicode() - u'A'));
            key(screen, Qt::Key_Return);
        }
    }
    ComprehensionDialog* dialog(ComprehensionScreen* screen) {
        EXPECT_TRUE(tessaly::test::waitUntil([screen] { return screen->completionDialog(); }));
        return screen->completionDialog();
    }
};

} // namespace

// The reading screen opens the comprehension with the attempt it was given, and with none when
// it was given none.
TEST_F(Rewarded, TheReadingHandsItsAttemptOnToTheComprehension) {
    const auto given = attempt(session(5));
    const auto rewarded = ReadingArguments::read(
        {{s("story"), s("kite.txt")}, tessaly::test::rewardAttemptEntry(given)});
    // Compares the pointers, so the comprehension must receive the very attempt that was given and
    // not a second one over the same session.
    EXPECT_EQ(gamification::rewardAttemptArgument(
                  reading::comprehensionArguments(rewarded, s("ana"), std::nullopt)),
              given);
    const auto plain = ReadingArguments::read({{s("story"), s("kite.txt")}});
    EXPECT_FALSE(reading::comprehensionArguments(plain, s("ana"), std::nullopt)
                     .contains(QString::fromLatin1(gamification::kRewardAttemptArgument.name)));
}

TEST_F(Rewarded, TheFirstRoundIsJournalledAndItsScoreIsTheResult) {
    auto* screen = openWith(attempt(session(5)));
    // Against A, B, C, D, A this gets the first three right and the last two wrong, which gives 3
    // of 5, or 60 percent.
    answer(screen, s("ABCAB"));
    ComprehensionDialog* d = dialog(screen);
    EXPECT_EQ(screen->recordedAnswers(), (QStringList{"A", "B", "C", "A", "B"}));
    EXPECT_EQ(submits, 1);
    auto* panel = d->findChild<play::LessonResultPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->rewardLine().isEmpty());
    key(d, Qt::Key_1);
    // Keys are swallowed while a submission runs, so the practice answers must wait until the new
    // round is ready.
    ASSERT_TRUE(tessaly::test::waitUntil(
        [screen] { return screen->answers().state().practiceRound && !screen->submitting(); }));
    // Practice repeats questions 4 and 5, where D is right and B is wrong. Without an attempt the
    // result would be 1 of 2; here it stays 3 of 5 and nothing is submitted a second time.
    answer(screen, s("DB"));
    key(dialog(screen), Qt::Key_2);
    const QVariantMap result = closedWith().toMap();
    EXPECT_EQ(result.value(s("correctCount")), 3);
    EXPECT_EQ(result.value(s("totalQuestions")), 5);
    EXPECT_DOUBLE_EQ(result.value(s("scorePct")).toDouble(), 60.0);
    EXPECT_EQ(result.value(s("redoCompleted")), true);
    EXPECT_EQ(submits, 1);
}

TEST_F(Rewarded, JournalledAnswersAreSubmittedAtOnceAndCannotChange) {
    const LessonRewardSession s1 = session(5);
    // The recording attempt is a temporary that lasts until runTask returns. The screen below gets
    // a new one, so the answers it shows must have come through the journal.
    tessaly::test::runTask(attempt(s1)->recordReadingRound({"A", "A", "", "D", "A"}));
    auto* screen = openWith(attempt(s1));
    ComprehensionDialog* d = dialog(screen);
    // The map is keyed from zero, so 3 is the fourth question. The third was recorded as an empty
    // answer and must appear as no selection at all.
    EXPECT_EQ(screen->answers().state().selectedAnswers.value(3), s("D"));
    EXPECT_FALSE(screen->answers().state().selectedAnswers.contains(2));
    // Questions 1, 4 and 5 were right, and the first round's dialog reviews the right ones.
    EXPECT_EQ(d->findChildren<QFrame*>(s("reviewTile")).size(), 3);
    // Practising does not reopen the first round.
    key(d, Qt::Key_1);
    ASSERT_TRUE(tessaly::test::waitUntil(
        [screen] { return screen->answers().state().practiceRound && !screen->submitting(); }));
    EXPECT_EQ(screen->answers().state().questions.size(), 2);
    // Both practice answers are right, yet the result below must remain at the 3 from the
    // journalled round.
    answer(screen, s("BC"));
    key(dialog(screen), Qt::Key_2);
    const QVariantMap result = closedWith().toMap();
    EXPECT_EQ(result.value(s("correctCount")), 3);
    EXPECT_EQ(rows(s("comprehension")).size(), 1);
}

TEST_F(Rewarded, AnAssessmentThatDiffersShowsOnlyTheVerificationMessage) {
    struct Case {
        const char* name;
        int questionCount;
        QVariantMap extra;
        QByteArray asset;
    };
    int n = 0;
    // The first case names a different file, the second keeps the bytes but expects four questions
    // where there are five, and the third appends text so that the digest changes.
    const Case cases[] = {
        {"another file than the issued one", 5, {{s("bgpPath"), s("/elsewhere/KITE.BGP")}}, kFive},
        {"a changed question count", 4, {}, kFive},
        {"a changed asset", 5, {}, kFive + "6) Extra?\nA) x\n@A\n"},
    };
    for (const Case& c : cases) {
        assets[kAsset] = c.asset;
        // The counter gives the sessions the ids v1, v2 and v3, so no case reuses the journal
        // entry of the one before.
        auto* screen =
            openWith(attempt(session(c.questionCount, "v" + std::to_string(++n))), c.extra);
        ASSERT_TRUE(screen->verificationMessage()) << c.name;
        EXPECT_TRUE(harness->visibleText().contains(
            s("This comprehension assessment could not be verified. Return to the lesson and "
              "refresh.")))
            << c.name;
        // This is the title of the ordinary English page, so its absence shows that the message
        // replaces the page and is not merely added to it.
        EXPECT_FALSE(harness->visibleText().contains(s("Story detective"))) << c.name;
        nav->pop();
    }
}
