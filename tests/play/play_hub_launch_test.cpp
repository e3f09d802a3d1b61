/*
 * Opens lesson sections through ZaveDovuduState with a fake gateway, rewards service and host,
 * then reads from those fakes what the launch did. The fixture's hub() builds a state and runs its
 * start-up to the end. startStep() takes a progress index and runs the launch, which may end in a
 * pushed route, a notice or an offer. Afterwards the tests look at the host's record, the progress
 * bits and the rows saved in the gateway. The later tests cover reward preparation, the switch to
 * practice, and the text shown after a section is saved.
 */
#include "app/core/utf8_text.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;
using gamification::LessonRewardSession;
using gamification::RewardAccountSnapshot;
using gamification::RewardAccountState;

namespace {

// The earn capability is switched off in the JSON before parsing, so the snapshot reads it as it
// would read a server document. The closing false is the flag that the "account of another scope"
// case below sets to true with no snapshot.
RewardAccountState account(bool canEarn = true) {
    Json doc = test::rewardAccountDocument();
    if (!canEarn)
        doc["capabilities"]["earn"] = false;
    return RewardAccountState{RewardAccountSnapshot::fromJson(doc, s("ana"), s("t1")), false};
}

// Parses a session against an earning account and the manifest given here, so the session is
// consistent in itself. Whether it fits the lesson depends on the caller: handing back the hub's
// own manifest gives a match, while a manifest with only "reading" gives a session the hub
// refuses.
LessonRewardSession sessionFor(const Json& manifest, const QString& owner = s("scope-a")) {
    const Json doc = test::serverLessonSession(manifest);
    return LessonRewardSession::parse(doc, *account().snapshot, std::nullopt, manifest, owner,
                                      s("s1"));
}

// Tests replace these shared pointers before they call hub(). The state receives copies of the
// pointers, so a fake swapped in later doesn't reach a hub that already exists.
class PlayHubLaunchTest : public test::ProcessStateFixture {
protected:
    std::shared_ptr<test::FakeHubGateway> gateway = std::make_shared<test::FakeHubGateway>();
    std::shared_ptr<test::FakeHubRewards> rewards = std::make_shared<test::FakeHubRewards>();
    std::shared_ptr<test::FakeHubHost> host = std::make_shared<test::FakeHubHost>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::shared_ptr<PlayProgressRegistry> progress = std::make_shared<PlayProgressRegistry>();

    // Starts from a level 3 English lesson on the story KITE. Entries in row change the learner's
    // stored columns, and overrides go in as launch overrides, so a test can set the same value at
    // either level. The returned hub has finished its start-up.
    std::shared_ptr<ZaveDovuduState> hub(QVariantMap overrides = {}, QVariantMap row = {}) {
        QVariantMap learner{{s("slug"), s("amy")},
                            {s("online_language"), s("English")},
                            {s("online_level"), s("3")},
                            {s("online_story"), s("KITE")},
                            {s("online_spelling_speed"), s("600")},
                            {s("online_percep_reading_speed"), s("0")},
                            {s("online_ticket_selected"), true}};
        // insert() replaces an existing key, so a case that passes online_language "Afrikaans"
        // overwrites the "English" above.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            learner.insert(it.key(), it.value());
        gateway->rows = {learner};
        ZaveDovuduOpening o;
        o.studentSlug = s("amy");
        o.sessionId = s("sess-1");
        // With nothing to override, the field stays unset instead of holding an empty map.
        if (!overrides.isEmpty())
            o.lessonOverrides = overrides;
        ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 3s};
        deps.completion = test::noCompletion();
        auto h = std::make_shared<ZaveDovuduState>(o, deps);
        // Both tasks must end before the test presses anything: the first loads the lesson, the
        // second waits for the optional refresh. Otherwise a late refresh could change the
        // settings in the middle of a launch.
        test::runTask(h->initFromArgs());
        test::runTask(h->awaitOptionalLaunchRefresh());
        return h;
    }
};

} // namespace

// Each launcher, key by key: the route it opens, what it hands over and which answers count.
TEST_F(PlayHubLaunchTest, LaunchersHandOverTheirSettingsAndReadTheAnswer) {
    // The same map is the answer for several sections. Perceptual reading and the ticket accept it
    // as completion; perceptual spelling, sight words and eye kinetics don't, since they want a
    // plain true.
    const QVariant mapDone = QVariantMap{{s("completed"), true}};
    struct Case {
        const char* name;
        LessonSection section;
        QVariant answer;
        const char* route;
        // Expected for both the progress bit and the "complete" cue, which must agree.
        bool completed;
        std::function<void(const QVariantMap&)> check;
        // Extra learner columns for this case; left empty, the fixture's row applies unchanged.
        QVariantMap row = {};
    };
    const std::vector<Case> cases = {
        {"perceptual reading at speed 0 times by hand", LessonSection::perceptReading, mapDone,
         "/perceptReading", true,
         [](const QVariantMap& a) {
             // The fixture stores speed "0", and it arrives as 0. The next case stores "90" and
             // gets 1, so this argument is not the stored speed itself.
             EXPECT_EQ(a.value(s("ms")).toInt(), 0);
             EXPECT_EQ(a.value(s("mode")), s("full"));
             // The row names no perceptual reading story, so the default ML51 is used for the
             // story and the title, not the lesson's KITE.
             EXPECT_EQ(a.value(s("story")), s("ML51"));
             EXPECT_EQ(a.value(s("title")), s("ML51"));
             EXPECT_EQ(a.value(s("session_id")), s("sess-1"));
             EXPECT_TRUE(gamification::sectionCompletionArgument(a));
         }},
        {"perceptual reading at a positive speed",
         LessonSection::perceptReading,
         true,
         "/perceptReading",
         true,
         [](const QVariantMap& a) { EXPECT_EQ(a.value(s("ms")).toInt(), 1); },
         {{s("online_percep_reading_speed"), s("90")}}},
        {"perceptual spelling needs exactly true", LessonSection::perceptSpelling, mapDone,
         "/perceptSpelling", false,
         [](const QVariantMap& a) {
             EXPECT_EQ(a.value(s("story")), s("DA1"));
             // No perceptual spelling speed is stored, so the ordinary spelling speed of 600
             // stands in for it.
             EXPECT_EQ(a.value(s("spellingMs")).toLongLong(), 600);
             EXPECT_FALSE(a.contains(s(gamification::kRewardAttemptArgument.name)));
         }},
        {"spelling", LessonSection::spelling,
         QVariantMap{{s("completed"), true}, {s("section"), s("spelling")}}, "/spelling", true,
         [](const QVariantMap& a) {
             EXPECT_EQ(a.value(s("spellingMs")).toLongLong(), 600);
             // The row holds no reading speed, which leaves the default of 200.
             EXPECT_EQ(a.value(s("readingWpm")).toLongLong(), 200);
             EXPECT_TRUE(a.contains(s("splPath")));
             EXPECT_EQ(a.value(s("student_slug")), s("amy"));
             EXPECT_TRUE(gamification::sectionCompletionArgument(a));
         }},
        {"ticket gets the lesson's language", LessonSection::ticket, mapDone, "/ticket", true,
         [](const QVariantMap& a) {
             EXPECT_EQ(a.value(s("language")), s("English"));
             EXPECT_EQ(a.value(s("group")), s("1"));
             // Group 1 and 2000 ms are defaults too; the row only marks the ticket as selected.
             EXPECT_EQ(a.value(s("ticketMs")).toLongLong(), 2000);
             EXPECT_EQ(a.value(s("mode")), s("words"));
         }},
        {"an Afrikaans lesson's ticket",
         LessonSection::ticket,
         mapDone,
         "/ticket",
         true,
         [](const QVariantMap& a) { EXPECT_EQ(a.value(s("language")), s("Afrikaans")); },
         {{s("online_language"), s("Afrikaans")}}},
        {"reading hands the mode three times", LessonSection::reading, false, "/reading", false,
         [](const QVariantMap& a) {
             // The mode goes out under three keys with one value, so dropping or changing one of
             // them fails here, and the streamed key tells which.
             for (const char* key : {"mode", "readingMode", "reading_mode"})
                 EXPECT_EQ(a.value(s(key)), s("full")) << key;
             EXPECT_TRUE(a.contains(s("txtPath")));
             EXPECT_TRUE(a.contains(s("bgpPath")));
         }},
        {"sight words need exactly true", LessonSection::kito, mapDone, "/perceptSpellingAdvanced",
         false,
         [](const QVariantMap& a) {
             // DE2 and 333 are the choice the host returns in the loop below. They replace the
             // default file and the row's speed of 600.
             EXPECT_EQ(a.value(s("story")), s("DE2"));
             EXPECT_EQ(a.value(s("spellingMs")).toLongLong(), 333);
             EXPECT_FALSE(a.contains(s(gamification::kSectionCompletedArgument.name)));
         }},
        {"eye kinetics needs exactly true", LessonSection::eyes, mapDone, "eye_kinetics", false,
         [](const QVariantMap& a) {
             EXPECT_EQ(a.value(s("student_slug")), s("amy"));
             EXPECT_EQ(a.value(s("story")), s("KITE"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Progress, preferences and host are new for each case, so a section finished in one case
        // can't look done in the next and the first push belongs to this launch.
        progress = std::make_shared<PlayProgressRegistry>();
        prefs = makeMemoryPreferences();
        host = std::make_shared<test::FakeHubHost>();
        host->answer = c.answer;
        // Set for every case, though only the sight-words case expects these values in its
        // arguments.
        host->sightWords = test::FakeHubHost::SightWordsChoice{s("DE2"), 333};
        auto h = hub({}, c.row);
        const int index = lessonSectionProgressIndex(c.section);
        test::runTask(h->startStep(index));
        // Must stop the test when it fails, because first() on an empty list is not allowed.
        ASSERT_EQ(host->pushes.size(), 1);
        EXPECT_EQ(host->pushes.first().first, s(c.route));
        c.check(host->pushes.first().second);
        EXPECT_EQ(h->progressRead().done.at(index), c.completed);
        // The launch lock has to be released whether or not the answer counted, or no other
        // section could be opened.
        EXPECT_FALSE(h->launching());
        // Compares in both directions: the cue must sound for a completed section and must stay
        // away for an unfinished one.
        EXPECT_EQ(host->cues.contains(s("complete")), c.completed);
        // The spelling answer is a map that names its section, and the hub keeps it for the later
        // review under that name.
        if (c.section == LessonSection::spelling)
            EXPECT_TRUE(h->sectionReviewDetails().contains(s("spelling")));
        h->dispose();
    }
}

TEST_F(PlayHubLaunchTest, PracticeSpellingClampsItsDialogAndNeverPassesASession) {
    // The stored speed is held between 10 and 2500 before the dialog shows it: 5 becomes 10 and
    // 4000 becomes 2500.
    for (const auto& [stored, shown] : {std::pair{5, 10}, std::pair{4000, 2500}}) {
        SCOPED_TRACE(stored);
        progress = std::make_shared<PlayProgressRegistry>();
        host = std::make_shared<test::FakeHubHost>();
        // The learner's reply in the dialog. A host without this value stands for a cancelled
        // dialog, as at the end of this test.
        host->practice = 700;
        auto h = hub({{s("practiceSpellingMs"), stored}});
        test::runTask(h->startStep(lessonSectionProgressIndex(LessonSection::practice)));
        EXPECT_EQ(host->practiceAskedAt, shown);
        ASSERT_EQ(host->pushes.size(), 1);
        const QVariantMap a = host->pushes.first().second;
        EXPECT_FALSE(a.contains(s("student_slug")));
        EXPECT_FALSE(a.contains(s(gamification::kRewardAttemptArgument.name)));
        // The key must be present and its value null. Both checks are needed, because value() on a
        // missing key gives a null QVariant as well.
        EXPECT_TRUE(a.contains(s("session_id")));
        EXPECT_TRUE(a.value(s("session_id")).isNull());
        EXPECT_TRUE(a.value(s("practice")).toBool());
        EXPECT_EQ(a.value(s("spellingMs")).toLongLong(), 700);
        // The reply of 700 replaces the stored speed, so it is both sent to the route and
        // remembered in the progress.
        EXPECT_EQ(h->progressRead().practiceSpellingMs, 700);
        EXPECT_TRUE(h->progressRead().done.at(6));
        h->dispose();
    }
    // Cancelled: nothing opens.
    host = std::make_shared<test::FakeHubHost>();
    auto h = hub();
    // Index 6 is the practice section, the one lessonSectionProgressIndex() gave above.
    test::runTask(h->startStep(6));
    EXPECT_TRUE(host->pushes.isEmpty());
}

TEST_F(PlayHubLaunchTest, TwoQuickPressesOpenOneActivity) {
    // Keeps the first route open long enough for the second press to arrive during the launch.
    host->routeDelay = 50ms;
    auto h = hub();
    // The task is started but not awaited. launching() is already true on the next line, so the
    // lock is taken before the first suspension; taken any later, the second press could slip
    // through.
    auto first = h->startStep(2);
    EXPECT_TRUE(h->launching());
    // The second press runs to its end while the first task is still held, and opens nothing. Only
    // then is the first one finished.
    test::runTask(h->startStep(4));
    test::runTask(std::move(first));
    ASSERT_EQ(host->pushes.size(), 1);
    EXPECT_EQ(host->pushes.first().first, s("/spelling"));
}

TEST_F(PlayHubLaunchTest, AFailedRouteCountsAsNotCompletedWithItsNotice) {
    // A route that can't be opened ends in a notice. The section stays undone and the launch lock
    // is released, so the learner can try again.
    host->routeFails = true;
    auto h = hub();
    test::runTask(h->startStep(4));
    EXPECT_EQ(host->notices, QStringList{s("Reading screen not found.")});
    EXPECT_FALSE(h->progressRead().done.at(4));
    EXPECT_FALSE(h->launching());
}

TEST_F(PlayHubLaunchTest, TheWritingPromptWritesOneRowPerSession) {
    // The path is built from the row: level 3 gives LEVEL3 and the story gives KITE.SPL. The
    // newline at the end of the text must not add an empty fourth word.
    gateway->files.insert(s("assets/LEVEL3/KITE.SPL"), s("kite\nstring\nwind\n"));
    auto h = hub();
    // The prompt is finished twice in one session. The host receives a result both times, but only
    // the first one is written to the gateway.
    for (int i = 0; i < 2; ++i)
        test::runTask(h->startStep(3));
    EXPECT_EQ(host->writingWords, (QStringList{s("kite"), s("string"), s("wind")}));
    ASSERT_EQ(gateway->results.size(), 1);
    const QVariantMap row = gateway->results.first().second;
    EXPECT_EQ(row.value(s("type")), s("write_words_done"));
    EXPECT_EQ(row.value(s("session_id")), s("sess-1"));
    EXPECT_EQ(row.value(s("score")).toDouble(), 1.0);
    EXPECT_EQ(host->writingResults, 2);
    EXPECT_TRUE(h->progressRead().done.at(3));

    // "Open Spelling" opens the spelling route and leaves the writing undone.
    progress = std::make_shared<PlayProgressRegistry>();
    // The first half marked writing as done, so progress and preferences start afresh; otherwise
    // the last check would see the old bit.
    prefs = makeMemoryPreferences();
    host = std::make_shared<test::FakeHubHost>();
    host->writing = PlayHubHost::WritingChoice::OpenSpelling;
    auto other = hub();
    test::runTask(other->startStep(3));
    ASSERT_EQ(host->pushes.size(), 1);
    EXPECT_EQ(host->pushes.first().first, s("/spelling"));
    EXPECT_FALSE(other->progressRead().done.at(3));
}

TEST_F(PlayHubLaunchTest, SpellingWordsFallBackFromTheFileToTheAssetInLowerCase) {
    // Only the lower-case extension exists. The resolved path still ends in .SPL, and the words
    // are found because loading goes on to the .spl name when the first one is missing.
    gateway->files.insert(s("assets/LEVEL3/KITE.spl"), s("one\ntwo\n"));
    auto h = hub();
    EXPECT_EQ(h->resolveSpellingAssetPath(), s("assets/LEVEL3/KITE.SPL"));
    EXPECT_EQ(test::runTask(h->loadSpellingWords()), (QStringList{s("one"), s("two")}));
    // The language picks the folder word, so Afrikaans at level 3 gives VLAK3. The extension in
    // the story name is not doubled, and the name is put in upper case: the_cat.spl becomes
    // THE_CAT.SPL.
    auto af = hub({{s("language"), s("Afrikaans")}, {s("story"), s("the_cat.spl")}});
    EXPECT_EQ(af->resolveSpellingAssetPath(), s("assets/VLAK3/THE_CAT.SPL"));
    // A story name that climbs out of the assets folder gives an empty list instead of an error.
    auto sneaky = hub({{s("story"), s("../../secret")}});
    EXPECT_TRUE(test::runTask(sneaky->loadSpellingWords()).isEmpty());
}

// The branches of the reward preparation, with what the learner is told.
TEST_F(PlayHubLaunchTest, RewardPreparationBranches) {
    struct Case {
        const char* name;
        std::function<void(test::FakeHubRewards&, test::FakeHubGateway&)> setUp;
        // A null notice or offer means that none may appear at all, since the loop compares the
        // whole list.
        bool opens;
        const char* notice;
        const char* offer;
    };
    // Builds a set-up step with an earning account, so the launch gets as far as preparing a
    // session and fails there. The inner lambda holds its own copy of the exception pointer,
    // because it is called after fail() has returned.
    const auto fail = [](std::exception_ptr e) {
        return [e](test::FakeHubRewards& r, test::FakeHubGateway&) {
            r.state = account();
            r.prepareFailure = e;
        };
    };
    // The two cloud failures share status 409, so only the code separates them: unapproved content
    // leads to an offer, changed settings to a notice asking for another tap.
    const std::vector<Case> cases = {
        {"no rewards account: plays without rewards",
         [](test::FakeHubRewards&, test::FakeHubGateway&) {}, true, nullptr, nullptr},
        {"an account of another scope",
         [](test::FakeHubRewards& r, test::FakeHubGateway&) {
             r.state = RewardAccountState{std::nullopt, true};
         },
         false, "Refresh this learner’s rewards account before continuing.", nullptr},
        {"an account still loading",
         [](test::FakeHubRewards& r, test::FakeHubGateway&) { r.state = RewardAccountState{}; },
         false, nullptr,
         "Your rewards account is still loading. Refresh it, then tap the activity again."},
        {"earning paused",
         [](test::FakeHubRewards& r, test::FakeHubGateway&) { r.state = account(false); }, false,
         nullptr, "Reward earning is currently paused."},
        {"progress began before a session",
         [](test::FakeHubRewards& r, test::FakeHubGateway&) { r.state = account(); }, true, nullptr,
         nullptr},
        {"a session for another manifest",
         [](test::FakeHubRewards& r, test::FakeHubGateway&) {
             r.state = account();
             // The session names only the reading section, which is not the manifest the hub asked
             // for, so it is refused and the activity stays closed.
             r.onPrepare = [](const Json&) {
                 return sessionFor(test::lessonManifest({s("reading")}));
             };
         },
         false,
         "The reward session could not be verified. Your saved progress has not been reset. "
         "Please contact support if retrying fails.",
         nullptr},
        {"content not approved",
         fail(std::make_exception_ptr(
             arcade::ArcadeCloudException(s("no"), 409, s("REWARDS_CONTENT_UNAVAILABLE")))),
         false, nullptr,
         "This lesson includes content not approved for rewards yet "
         "(REWARDS_CONTENT_UNAVAILABLE)."},
        {"settings still syncing",
         fail(std::make_exception_ptr(
             arcade::ArcadeCloudException(s("no"), 409, s("REWARDS_ASSIGNMENT_CHANGED")))),
         false, "Your lesson settings are still syncing. Tap the activity again to retry.",
         nullptr},
        {"a time-out", fail(std::make_exception_ptr(StepTimeoutException(s("rewards")))), false,
         nullptr, "Rewards could not connect. Tap the activity again to retry."},
        {"the account changed meanwhile",
         [](test::FakeHubRewards& r, test::FakeHubGateway& g) {
             r.state = account();
             // The inner lambda runs later, during the launch. The pointer stays valid because the
             // fixture owns the gateway until the next case replaces it.
             auto* gw = &g;
             r.onPrepare = [gw](const Json&) -> std::optional<LessonRewardSession> {
                 // The scope changes before the exception is thrown. The learner must then hear
                 // about the changed account and not about the failure, which belongs to the
                 // earlier account.
                 gw->scopeKey = s("scope-b");
                 throw TessalyException(s("late"));
             };
         },
         false, "Your account changed. Reopen this learner’s lesson.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway is replaced too, since the last case changes its scope key.
        gateway = std::make_shared<test::FakeHubGateway>();
        rewards = std::make_shared<test::FakeHubRewards>();
        host = std::make_shared<test::FakeHubHost>();
        progress = std::make_shared<PlayProgressRegistry>();
        prefs = makeMemoryPreferences();
        c.setUp(*rewards, *gateway);
        auto h = hub();
        test::runTask(h->startStep(4));
        EXPECT_EQ(host->pushes.size(), c.opens ? 1 : 0);
        EXPECT_EQ(host->notices, c.notice ? QStringList{s(c.notice)} : QStringList());
        EXPECT_EQ(host->offers, c.offer ? QStringList{s(c.offer)} : QStringList());
        // This case shows neither a notice nor an offer; the reason can only be read from
        // rewardNotice().
        if (QString(c.name).startsWith(s("progress began")))
            EXPECT_EQ(h->rewardNotice(), ZaveDovuduState::kPracticeBeforeSession);
        h->dispose();
    }
}

TEST_F(PlayHubLaunchTest, ThePracticeActionIsGuarded) {
    rewards->state = account(false);
    auto h = hub();
    test::runTask(h->startStep(4));
    // The paused account makes the launch end in an offer, and the host keeps the action behind
    // it. Calling an empty std::function would throw, hence the assertion.
    ASSERT_TRUE(host->lastOffer);
    gateway->scopeKey = s("scope-b"); // the account changed since the offer
    host->lastOffer();
    // The action hands back no task to wait for, so the event loop is given time to run whatever
    // it started.
    test::pump(20);
    EXPECT_FALSE(h->practiceOnly());

    // The same action works once the scope is back. The scope is compared when the action is
    // pressed, so a refused press doesn't use up the offer.
    gateway->scopeKey = s("scope-a");
    host->lastOffer();
    test::pump(20);
    EXPECT_TRUE(h->practiceOnly());
    EXPECT_EQ(h->rewardNotice(), ZaveDovuduState::kPracticeSelected);
    EXPECT_EQ(host->notices.last(), s("Practice selected. Tap your activity to start."));
    // The account is still paused, but with practice chosen the launch no longer stops at the
    // offer. This is the first route pushed in the test.
    test::runTask(h->startStep(4));
    EXPECT_EQ(host->pushes.size(), 1);
    const auto feedback = test::runTask(h->saveSectionReward(s("reading")));
    EXPECT_EQ(feedback.message(), s("Section saved · Practice only; rewards unavailable."));
}

TEST_F(PlayHubLaunchTest, ARandomTicketGroupIsSentAsSixAndTwoSavesMakeOneClaim) {
    rewards->state = account();
    rewards->onPrepare = [](const Json& manifest) { return sessionFor(manifest); };
    // The claim takes longer than the two saves below, so both answers are given while it is still
    // pending.
    rewards->claimDelay = 60ms;
    // The manifest carries a group number, so "Random" has to be turned into "6" before it is
    // sent.
    auto h = hub({{s("ticketGroup"), s("Random")}});
    EXPECT_TRUE(test::runTask(h->prepareLessonReward()));
    ASSERT_TRUE(rewards->manifestSeen);
    EXPECT_EQ((*rewards->manifestSeen)["ticketGroup"], "6");
    ASSERT_TRUE(h->rewardSession());

    const auto first = test::runTask(h->saveSectionReward(s("writing")));
    // Repeating the save while the claim is under way returns the same feedback and starts no
    // second claim.
    const auto second = test::runTask(h->saveSectionReward(s("writing")));
    EXPECT_TRUE(first.sameAs(second));
    EXPECT_TRUE(first.isPending());
    EXPECT_TRUE(first.celebrate());
    EXPECT_EQ(first.message(), s("Saved on this device · Syncs automatically"));
    EXPECT_EQ(first.pendingXp(), 40);
    // No launch ran here; the save alone sets the writing bit at index 3.
    EXPECT_TRUE(h->progressRead().done.at(3));
    // Waits well past the 60 ms delay, so a second claim would have been counted by now.
    test::pump(150);
    EXPECT_EQ(rewards->calls.value(s("claim")), 1);

    // A section declined earlier says so without a claim.
    rewards->rows = {{{s("module"), s("writing")}, {s("settled"), -1}}};
    // The same hub gave a pending answer for this section before. The declined row now decides the
    // message, so the earlier feedback is not simply repeated.
    const auto declined = test::runTask(h->saveSectionReward(s("writing")));
    EXPECT_EQ(declined.message(), s("Section saved · Rewards unavailable for this session."));
}

TEST_F(PlayHubLaunchTest, ReceiptLines) {
    struct Case {
        Json receipt;
        const char* line;
    };
    // The Razur amount arrives in thousandths and is shown without trailing zeros: 1500 gives 1.5,
    // 250 gives 0.25 and 2000 gives 2. A zero award is still printed as +0, and a known reason
    // adds one more part at the end.
    const Case cases[] = {
        {Json{{"xpAwarded", 25}, {"rudovIzuzoveDaded", 1500}},
         "Section completed · Original result saved · +25 XP · +1.5 Razur"},
        {Json{{"xpAwarded", 10}, {"rudovIzuzoveDaded", 0}},
         "Section completed · Original result saved · +10 XP · +0 Razur"},
        {Json{{"xpAwarded", 5}, {"rudovIzuzoveDaded", 250}, {"reason", "capped"}},
         "Section completed · Original result saved · +5 XP · +0.25 Razur · Razur limit reached"},
        {Json{{"xpAwarded", 5},
              {"rudovIzuzoveDaded", 2000},
              {"reason", "content_already_rewarded_today"}},
         "Section completed · Original result saved · +5 XP · +2 Razur · Already rewarded today"},
    };
    for (const Case& c : cases) {
        const auto f = ZaveDovuduState::sectionReceiptStatus(c.receipt, true);
        EXPECT_EQ(f.message(), s(c.line));
        EXPECT_EQ(f.xpAwarded(), c.receipt["xpAwarded"].get<qint64>());
        // Every receipt here must carry a flight to celebrate, even the one that awards no Razur.
        EXPECT_TRUE(f.flight()->celebrate);
    }
}
