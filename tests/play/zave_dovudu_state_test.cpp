/*
 * Checks the hub's logic without a screen: how it finds the learner, restores stored progress,
 * merges cloud settings and decides whether an opening resumes a lesson or begins a new one. Two
 * stores matter throughout: the progress registry, which stands for the memory of one run, and the
 * preferences, which survive a restart. A test therefore imitates a restart by replacing the
 * registry and keeping the preferences. A hub has to run initFromArgs before its settings and
 * progress mean anything, and tests that open several hubs mostly dispose one before starting the
 * next, because the fakes are shared.
 */
#include "app/core/utf8_text.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;

namespace {

// The figures are text, as the row delivers them. The spelling speed of 600 is what
// practiceSpellingMs falls back to in the tests below when nothing overrides it.
QVariantMap learner(QVariantMap extra = {}) {
    QVariantMap row{{s("slug"), s("amy")},
                    {s("name"), s("Amy Lee")},
                    {s("online_language"), s("English")},
                    {s("online_level"), s("2")},
                    {s("online_story"), s("the_cat")},
                    {s("online_spelling_speed"), s("600")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

class PlayHubStateTest : public test::ProcessStateFixture {
protected:
    std::shared_ptr<test::FakeHubGateway> gateway = std::make_shared<test::FakeHubGateway>();
    std::shared_ptr<test::FakeHubRewards> rewards = std::make_shared<test::FakeHubRewards>();
    std::shared_ptr<test::FakeHubHost> host = std::make_shared<test::FakeHubHost>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::shared_ptr<PlayProgressRegistry> progress = std::make_shared<PlayProgressRegistry>();

    // This only builds the hub and loads nothing. The 3 s is the time limit of the background
    // refresh, long enough that it plays no part unless a test sets its own.
    std::shared_ptr<ZaveDovuduState> make(ZaveDovuduOpening opening) {
        ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 3s};
        deps.completion = test::noCompletion();
        return std::make_shared<ZaveDovuduState>(std::move(opening), deps);
    }
    // Waits for the whole start-up, so the caller gets a hub whose learner, settings and progress
    // are settled or whose failure has been reported.
    std::shared_ptr<ZaveDovuduState> started(ZaveDovuduOpening opening) {
        auto hub = make(std::move(opening));
        test::runTask(hub->initFromArgs());
        return hub;
    }
    static ZaveDovuduOpening opening(QString slug = s("amy")) {
        ZaveDovuduOpening o;
        o.studentSlug = std::move(slug);
        return o;
    }
};

} // namespace

TEST_F(PlayHubStateTest, NoLearnerLeavesTheWaitingStateWithTheMissingDataNotice) {
    gateway->rows = {learner()};
    struct Case {
        const char* name;
        const char* slug;
        bool rowFails;
    };
    const Case cases[] = {{"no row for the slug", "nobody", false},
                          {"no slug", "", false},
                          {"the learner row cannot be stored", "amy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by the cases, so old notices are cleared. Otherwise the exact
        // comparison below would also count those of earlier cases.
        host->notices.clear();
        // Assigning null in the other cases matters as well: it clears a failure left by an
        // earlier one.
        gateway->saveFailure =
            c.rowFails ? std::make_exception_ptr(TessalyException(s("disk I/O error"))) : nullptr;
        auto hub = started(opening(s(c.slug)));
        EXPECT_FALSE(hub->loading());
        EXPECT_EQ(host->notices, QStringList{ZaveDovuduState::kStudentMissing});
        // In all three cases the learner stays an empty row and no presence is announced, even
        // when a matching row exists but could not be stored.
        EXPECT_EQ(hub->student(), db::LearnerRow());
        EXPECT_TRUE(gateway->presence.isEmpty());
    }
}

TEST_F(PlayHubStateTest, StartUpFindsTheLearnerFromArgumentsOverridesOrRows) {
    gateway->rows = {learner()};
    struct Case {
        const char* name;
        QVariant routeArguments;
        std::optional<QVariantMap> overrides;
        const char* expectedName;
    };
    // The three sources share the slug and differ in the name, so the name alone tells which one
    // was used. The stored row is present in each case, which shows that a map handed in wins over
    // it.
    const std::vector<Case> cases = {
        {"a stored row by slug", {}, std::nullopt, "Amy Lee"},
        {"the route's student map",
         QVariantMap{{s("student"), QVariantMap{{s("slug"), s("amy")}, {s("name"), s("Route")}}}},
         std::nullopt, "Route"},
        {"the overrides' student map",
         {},
         QVariantMap{{s("student"), QVariantMap{{s("slug"), s("amy")}, {s("name"), s("Over")}}}},
         "Over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaveDovuduOpening o = opening();
        o.routeArguments = c.routeArguments;
        o.lessonOverrides = c.overrides;
        auto hub = started(o);
        EXPECT_FALSE(hub->loading());
        EXPECT_EQ(db::LearnerRow::text(hub->student().name), s(c.expectedName));
        EXPECT_EQ(hub->resolvedStudentSlug(), s("amy"));
        // The hub is disposed before the next case starts one for the same learner on the same
        // fakes.
        hub->dispose();
    }
}

// Overrides go in before and after the stored progress is read, so they win over it.
TEST_F(PlayHubStateTest, OverridesWinOverRestoredProgressAndUnknownSectionsAreDropped) {
    gateway->rows = {learner({{s("online_lesson_sections"), s("[\"spelling\",\"nope\"]")}})};
    // The record must be stored under the scope the hub will work out for itself. That scope is
    // built from the known sections, so the unknown one is left out here too.
    const QString scope = playProgressScope(s("amy"), {}, QStringList{s("spelling")});
    PlayProgressState stored = PlayProgressState::initial(s("old"));
    // The two times differ so that they can be told apart later: 900 has to give way to the
    // override of 1200, while 777 has none and must come through.
    stored.practiceSpellingMs = 900;
    stored.perceptSpellingAdvMs = 777;
    test::runTask(
        prefs->setString(playProgressKey(scope), QString::fromUtf8(json::dump(stored.toJson()))));

    ZaveDovuduOpening o = opening();
    o.lessonOverrides = QVariantMap{{s("practiceSpellingMs"), 1200}};
    auto hub = started(o);
    EXPECT_EQ(hub->settings().practiceSpellingMs, 1200);
    EXPECT_EQ(hub->settings().perceptSpellingAdvMs, 777); // restored, no override for it
    EXPECT_EQ(hub->lessonSections(), QStringList{s("spelling")});
    // Spelling is slot 2 of the progress record, so the dropped section adds no slot that would
    // have to be finished.
    EXPECT_EQ(hub->requiredProgressIndices(), QList<int>{2});
}

// A stored flash time takes over the hub's only above 0; the record keeps what it holds.
TEST_F(PlayHubStateTest, RestoredFlashTimesCountOnlyAboveZero) {
    // This 450 is the row's own time for the second setting, as 600 is for the first. They are
    // what remains when the stored time does not count.
    gateway->rows = {learner({{s("online_percep_spelling_adv_speed"), s("450")}})};
    struct Case {
        const char* name;
        qint64 stored;
        qint64 practiceMs;
        qint64 sightWordsMs;
    };
    const Case cases[] = {{"0 stored", 0, 600, 450},
                          {"below 0 stored", -5, 600, 450},
                          {"a time stored", 900, 900, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an empty registry the hub has to read the record from the preferences and cannot
        // take the one from the case before.
        progress = std::make_shared<PlayProgressRegistry>();
        PlayProgressState stored = PlayProgressState::initial(s("old"));
        stored.practiceSpellingMs = c.stored;
        stored.perceptSpellingAdvMs = c.stored;
        // This learner's row has no list of sections, so the scope is the slug alone.
        test::runTask(prefs->setString(playProgressKey(s("amy")),
                                       QString::fromUtf8(json::dump(stored.toJson()))));
        auto hub = started(opening());
        EXPECT_EQ(hub->settings().practiceSpellingMs, c.practiceMs);
        EXPECT_EQ(hub->settings().perceptSpellingAdvMs, c.sightWordsMs);
        // The record still holds 0 or -5 here although the settings fell back to 600: the check
        // for above zero is made when the settings are filled, and the record is not corrected.
        EXPECT_EQ(hub->progressRead().practiceSpellingMs, c.stored);
        hub->dispose();
    }
}

TEST_F(PlayHubStateTest, AHomeLessonSkipsSelectedFilesAndTheCloudMerge) {
    gateway->rows = {learner()};
    // Level 9 is bait: it would show up in the settings if the merge ran, where the row's level 2
    // is expected.
    gateway->cloudSettings = QVariantMap{{s("online_level"), s("9")}};
    ZaveDovuduOpening o = opening();
    o.lessonOverrides = QVariantMap{{s("assignmentId"), s("task-7")}};
    auto hub = started(o);
    // The refresh is run to its end, so the counts of 0 below mean that the calls were skipped and
    // not that they were still to come.
    test::runTask(hub->refreshLaunchDataInBackground());
    EXPECT_EQ(gateway->calls.value(s("selectedFile")), 0);
    EXPECT_EQ(gateway->calls.value(s("loadStudentSettings")), 0);
    EXPECT_EQ(gateway->calls.value(s("narrationSettings")), 0);
    EXPECT_EQ(hub->settings().level, s("2"));
    EXPECT_FALSE(hub->settings().narrationEnabled);
    EXPECT_EQ(hub->settings().narrationLanguage, s("en-ZA"));
    // The assignment's id is part of the scope, which keeps this lesson's progress apart from the
    // learner's ordinary lesson.
    EXPECT_TRUE(hub->progressScope().endsWith(s(":home:task-7")));
}

// A merge whose answer arrives after the lesson moved on changes nothing.
TEST_F(PlayHubStateTest, ALateCloudMergeChangesNothing) {
    // Each case does something while the cloud's answer is on its way. The first does nothing and
    // has to apply the answer, which proves that the others fail to apply it for their own reason.
    struct Case {
        const char* name;
        std::function<void(ZaveDovuduState&, test::FakeHubGateway&)> meanwhile;
        bool applies;
    };
    const std::vector<Case> cases = {
        {"nothing happened", [](ZaveDovuduState&, test::FakeHubGateway&) {}, true},
        {"a section was done",
         [](ZaveDovuduState& hub, test::FakeHubGateway&) { hub.progressCtrl()->markDone(2); },
         false},
        {"the scope changed",
         [](ZaveDovuduState&, test::FakeHubGateway& g) { g.scopeKey = s("scope-b"); }, false},
        {"a newer merge started",
         [](ZaveDovuduState& hub, test::FakeHubGateway& g) {
             // The newer merge is given no settings, so it cannot bring in level 5 itself. If that
             // level appeared, it would have come from the older merge.
             g.cloudSettings.reset();
             test::runTask(hub.mergeFirestoreStudentSettings(s("amy")));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway = std::make_shared<test::FakeHubGateway>();
        progress = std::make_shared<PlayProgressRegistry>();
        prefs = makeMemoryPreferences();
        gateway->rows = {learner()};
        auto hub = started(opening());
        // The refresh begun at start-up is waited for before the cloud settings are filled in.
        // Otherwise it could fetch level 5 by itself and blur the result.
        test::runTask(hub->awaitOptionalLaunchRefresh());
        gateway->cloudSettings =
            QVariantMap{{s("online_level"), s("5")}, {s("online_language"), s("  ")}};
        // Plain pointers are captured because the gateway stores the callback: a shared pointer to
        // the gateway in it would form a cycle and keep the gateway alive.
        auto* g = gateway.get();
        auto* h = hub.get();
        gateway->onSettingsLoad = [g, h, &c] {
            // The answer is saved before the interruption and put back after it, since one case
            // empties it. The outer merge thus receives level 5 in every case, and just the hub's
            // own checks can turn it away.
            const auto answer = g->cloudSettings;
            c.meanwhile(*h, *g);
            g->cloudSettings = answer;
        };
        test::runTask(hub->mergeFirestoreStudentSettings(s("amy")));
        EXPECT_EQ(hub->settings().level, c.applies ? s("5") : s("2"));
        EXPECT_EQ(hub->settings().language, s("English")) << "blank text is not merged";
        hub->dispose();
    }
}

TEST_F(PlayHubStateTest, TheBackgroundRefreshGivesUpAfterItsTimeLimit) {
    gateway->rows = {learner()};
    gateway->cloudSettings = QVariantMap{{s("online_level"), s("5")}};
    gateway->settingsDelay = 400ms;
    // The limit of 100 ms is shorter than the gateway's 400 ms delay, so the merge is given up
    // while its answer is still outstanding.
    ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 100ms};
    deps.completion = test::noCompletion();
    auto hub = std::make_shared<ZaveDovuduState>(opening(), deps);
    test::runTask(hub->initFromArgs());
    test::runTask(hub->refreshLaunchDataInBackground());
    EXPECT_EQ(hub->settings().level, s("2"));
    EXPECT_TRUE(hub->settings().narrationEnabled); // the narration part still ran
    // 500 ms is longer than the delay of 400 ms, so the late answer arrives while the hub and the
    // fakes still exist.
    test::pump(500); // the late merge lands on a hub that already moved on
}

// The stored record is read before the opener's id is written: finished sections survive a
// restart even when the opener hands in a fresh session id.
TEST_F(PlayHubStateTest, FinishedSectionsSurviveARestartWithAFreshOpenerId) {
    gateway->rows = {learner()};
    ZaveDovuduOpening first = opening();
    first.sessionId = s("run-1");
    auto hub = started(first);
    EXPECT_EQ(hub->progressRead().sessionId, s("run-1"));
    hub->progressCtrl()->markDone(2);
    hub->progressCtrl()->markDone(4);
    // Saving is waited for, because the second hub gets its record from the preferences alone.
    test::runTask(hub->saveProgress());
    hub->dispose();

    progress = std::make_shared<PlayProgressRegistry>(); // a new run of the application
    ZaveDovuduOpening second = opening();
    second.sessionId = s("run-2");
    auto again = started(second);
    EXPECT_TRUE(again->progressRead().done.at(2));
    EXPECT_TRUE(again->progressRead().done.at(4));
    // The stored id stays with its finished sections, so the restored lesson goes on as the same
    // session and the opener's run-2 is ignored.
    EXPECT_EQ(again->progressRead().sessionId, s("run-1"));

    // Without a finished section the opener's id is taken.
    progress = std::make_shared<PlayProgressRegistry>();
    // Both places have to be emptied, the registry above and the stored record here, or the
    // finished sections would be restored again.
    test::runTask(prefs->remove(again->progressKey()));
    auto fresh = started(second);
    EXPECT_EQ(fresh->progressRead().sessionId, s("run-2"));
}

// A record kept after its lesson was submitted (the arcade's finish) is over: the next opening,
// in the same run or after a restart, is a new lesson with no section done.
TEST_F(PlayHubStateTest, ASubmittedRecordGivesTheNextOpeningANewSession) {
    gateway->rows = {learner()};
    struct Case {
        const char* name;
        bool restart;
        const char* openerId; // nullptr: none given
    };
    // In the first case the registry is kept, so the submitted record is met in memory. In the
    // other two it is met in the preferences. The last case has no id to take over, so the hub
    // must come up with one itself.
    const Case cases[] = {{"the same run, a fresh opener id", false, "run-2"},
                          {"after a restart, a fresh opener id", true, "run-2"},
                          {"after a restart, no opener id", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<PlayProgressRegistry>();
        prefs = makeMemoryPreferences();
        ZaveDovuduOpening first = opening();
        first.sessionId = s("run-1");
        auto hub = started(first);
        hub->progressCtrl()->markDone(2);
        // 900 differs from the row's 600, so it would betray itself below if anything of the
        // submitted record were carried over.
        hub->progressCtrl()->setPracticeSpellingMs(900);
        // The mark is set before saving, so that the stored copy counts as submitted as well.
        hub->progressCtrl()->markSubmitted();
        test::runTask(hub->saveProgress());
        hub->dispose();

        if (c.restart)
            progress = std::make_shared<PlayProgressRegistry>();
        ZaveDovuduOpening second = opening();
        if (c.openerId)
            second.sessionId = s(c.openerId);
        auto again = started(second);
        const PlayProgressState now = again->progressRead();
        EXPECT_EQ(now.done, QList<bool>(PlayProgressState::kSlots, false));
        EXPECT_FALSE(now.submitted);
        // This check also covers the case without an opener's id, where the new id cannot be
        // predicted and is just required to differ from the old one.
        EXPECT_NE(now.sessionId, s("run-1"));
        if (c.openerId) {
            EXPECT_EQ(now.sessionId, s(c.openerId));
        }
        EXPECT_EQ(again->settings().practiceSpellingMs, 600) << "the old lesson's choice went";
        // The new lesson is what the store holds now, so a further restart resumes it.
        const auto kept = json::parse(prefs->getString(again->progressKey())->toUtf8());
        // The parsed value is optional, so it is asserted before it is dereferenced.
        ASSERT_TRUE(kept.has_value());
        // The test does not save after the second start, so an equal record shows that the start
        // itself wrote the new lesson. The id none would be seen in the comparison if the stored
        // record had lacked its own.
        EXPECT_EQ(PlayProgressState::fromJson(*kept, s("none")), now);
        again->dispose();
    }
}

TEST_F(PlayHubStateTest, LifecycleAndDisposal) {
    gateway->rows = {learner()};
    auto hub = started(opening());
    hub->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(hub->appResumed());
    hub->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(hub->appResumed());
    // The host is told once for each change, in order: false on going inactive, then true on
    // coming back.
    EXPECT_EQ(host->audio, (QList<bool>{false, true}));
    // Disposal may be repeated: the second call does nothing more, and presence is given up once.
    hub->dispose();
    hub->dispose();
    EXPECT_EQ(gateway->calls.value(s("disposePresence")), 1);
    // Recovery of rewards ran once over the hub's whole life, and coming back to the foreground
    // did not start it again.
    EXPECT_EQ(rewards->calls.value(s("recover")), 1);
}
