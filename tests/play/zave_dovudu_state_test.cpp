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

QString t(const char* text) {
    return QString::fromUtf8(text);
}

QVariantMap learner(QVariantMap extra = {}) {
    QVariantMap row{{t("slug"), t("amy")},
                    {t("name"), t("Amy Lee")},
                    {t("online_language"), t("English")},
                    {t("online_level"), t("2")},
                    {t("online_story"), t("the_cat")},
                    {t("online_spelling_speed"), t("600")}};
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

    std::shared_ptr<ZaveDovuduState> make(ZaveDovuduOpening opening) {
        ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 3s};
        deps.completion = test::noCompletion();
        return std::make_shared<ZaveDovuduState>(std::move(opening), deps);
    }
    std::shared_ptr<ZaveDovuduState> started(ZaveDovuduOpening opening) {
        auto hub = make(std::move(opening));
        test::runTask(hub->initFromArgs());
        return hub;
    }
    static ZaveDovuduOpening opening(QString slug = t("amy")) {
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
        host->notices.clear();
        gateway->saveFailure =
            c.rowFails ? std::make_exception_ptr(TessalyException(t("disk I/O error"))) : nullptr;
        auto hub = started(opening(t(c.slug)));
        EXPECT_FALSE(hub->loading());
        EXPECT_EQ(host->notices, QStringList{ZaveDovuduState::kStudentMissing});
        EXPECT_TRUE(hub->student().isEmpty());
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
    const std::vector<Case> cases = {
        {"a stored row by slug", {}, std::nullopt, "Amy Lee"},
        {"the route's student map",
         QVariantMap{{t("student"), QVariantMap{{t("slug"), t("amy")}, {t("name"), t("Route")}}}},
         std::nullopt, "Route"},
        {"the overrides' student map",
         {},
         QVariantMap{{t("student"), QVariantMap{{t("slug"), t("amy")}, {t("name"), t("Over")}}}},
         "Over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaveDovuduOpening o = opening();
        o.routeArguments = c.routeArguments;
        o.lessonOverrides = c.overrides;
        auto hub = started(o);
        EXPECT_FALSE(hub->loading());
        EXPECT_EQ(hub->student().value(t("name")).toString(), t(c.expectedName));
        EXPECT_EQ(hub->resolvedStudentSlug(), t("amy"));
        hub->dispose();
    }
}

// Overrides go in before and after the stored progress is read, so they win over it.
TEST_F(PlayHubStateTest, OverridesWinOverRestoredProgressAndUnknownSectionsAreDropped) {
    gateway->rows = {learner({{t("online_lesson_sections"), t("[\"spelling\",\"nope\"]")}})};
    const QString scope = playProgressScope(t("amy"), {}, QStringList{t("spelling")});
    PlayProgressState stored = PlayProgressState::initial(t("old"));
    stored.practiceSpellingMs = 900;
    stored.perceptSpellingAdvMs = 777;
    test::runTask(
        prefs->setString(playProgressKey(scope), QString::fromUtf8(json::dump(stored.toJson()))));

    ZaveDovuduOpening o = opening();
    o.lessonOverrides = QVariantMap{{t("practiceSpellingMs"), 1200}};
    auto hub = started(o);
    EXPECT_EQ(hub->settings().practiceSpellingMs, 1200);
    EXPECT_EQ(hub->settings().perceptSpellingAdvMs, 777); // restored, no override for it
    EXPECT_EQ(hub->lessonSections(), QStringList{t("spelling")});
    EXPECT_EQ(hub->requiredProgressIndices(), QList<int>{2});
}

// A stored flash time takes over the hub's only above 0; the record keeps what it holds.
TEST_F(PlayHubStateTest, RestoredFlashTimesCountOnlyAboveZero) {
    gateway->rows = {learner({{t("online_percep_spelling_adv_speed"), t("450")}})};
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
        progress = std::make_shared<PlayProgressRegistry>();
        PlayProgressState stored = PlayProgressState::initial(t("old"));
        stored.practiceSpellingMs = c.stored;
        stored.perceptSpellingAdvMs = c.stored;
        test::runTask(prefs->setString(playProgressKey(t("amy")),
                                       QString::fromUtf8(json::dump(stored.toJson()))));
        auto hub = started(opening());
        EXPECT_EQ(hub->settings().practiceSpellingMs, c.practiceMs);
        EXPECT_EQ(hub->settings().perceptSpellingAdvMs, c.sightWordsMs);
        EXPECT_EQ(hub->progressRead().practiceSpellingMs, c.stored);
        hub->dispose();
    }
}

TEST_F(PlayHubStateTest, AHomeLessonSkipsSelectedFilesAndTheCloudMerge) {
    gateway->rows = {learner()};
    gateway->cloudSettings = QVariantMap{{t("online_level"), t("9")}};
    ZaveDovuduOpening o = opening();
    o.lessonOverrides = QVariantMap{{t("assignmentId"), t("task-7")}};
    auto hub = started(o);
    test::runTask(hub->refreshLaunchDataInBackground());
    EXPECT_EQ(gateway->calls.value(t("selectedFile")), 0);
    EXPECT_EQ(gateway->calls.value(t("loadStudentSettings")), 0);
    EXPECT_EQ(gateway->calls.value(t("narrationSettings")), 0);
    EXPECT_EQ(hub->settings().level, t("2"));
    EXPECT_FALSE(hub->settings().narrationEnabled);
    EXPECT_EQ(hub->settings().narrationLanguage, t("en-ZA"));
    EXPECT_TRUE(hub->progressScope().endsWith(t(":home:task-7")));
}

// A merge whose answer arrives after the lesson moved on changes nothing.
TEST_F(PlayHubStateTest, ALateCloudMergeChangesNothing) {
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
         [](ZaveDovuduState&, test::FakeHubGateway& g) { g.scopeKey = t("scope-b"); }, false},
        {"a newer merge started",
         [](ZaveDovuduState& hub, test::FakeHubGateway& g) {
             g.cloudSettings.reset();
             test::runTask(hub.mergeFirestoreStudentSettings(t("amy")));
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
        test::runTask(hub->awaitOptionalLaunchRefresh());
        gateway->cloudSettings =
            QVariantMap{{t("online_level"), t("5")}, {t("online_language"), t("  ")}};
        auto* g = gateway.get();
        auto* h = hub.get();
        gateway->onSettingsLoad = [g, h, &c] {
            const auto answer = g->cloudSettings;
            c.meanwhile(*h, *g);
            g->cloudSettings = answer;
        };
        test::runTask(hub->mergeFirestoreStudentSettings(t("amy")));
        EXPECT_EQ(hub->settings().level, c.applies ? t("5") : t("2"));
        EXPECT_EQ(hub->settings().language, t("English")) << "blank text is not merged";
        hub->dispose();
    }
}

TEST_F(PlayHubStateTest, TheBackgroundRefreshGivesUpAfterItsTimeLimit) {
    gateway->rows = {learner()};
    gateway->cloudSettings = QVariantMap{{t("online_level"), t("5")}};
    gateway->settingsDelay = 400ms;
    ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 100ms};
    deps.completion = test::noCompletion();
    auto hub = std::make_shared<ZaveDovuduState>(opening(), deps);
    test::runTask(hub->initFromArgs());
    test::runTask(hub->refreshLaunchDataInBackground());
    EXPECT_EQ(hub->settings().level, t("2"));
    EXPECT_TRUE(hub->settings().narrationEnabled); // the narration part still ran
    test::pump(500); // the late merge lands on a hub that already moved on
}

// The stored record is read before the opener's id is written: finished sections survive a
// restart even when the opener hands in a fresh session id.
TEST_F(PlayHubStateTest, FinishedSectionsSurviveARestartWithAFreshOpenerId) {
    gateway->rows = {learner()};
    ZaveDovuduOpening first = opening();
    first.sessionId = t("run-1");
    auto hub = started(first);
    EXPECT_EQ(hub->progressRead().sessionId, t("run-1"));
    hub->progressCtrl()->markDone(2);
    hub->progressCtrl()->markDone(4);
    test::runTask(hub->saveProgress());
    hub->dispose();

    progress = std::make_shared<PlayProgressRegistry>(); // a new run of the application
    ZaveDovuduOpening second = opening();
    second.sessionId = t("run-2");
    auto again = started(second);
    EXPECT_TRUE(again->progressRead().done.at(2));
    EXPECT_TRUE(again->progressRead().done.at(4));
    EXPECT_EQ(again->progressRead().sessionId, t("run-1"));

    // Without a finished section the opener's id is taken.
    progress = std::make_shared<PlayProgressRegistry>();
    test::runTask(prefs->remove(again->progressKey()));
    auto fresh = started(second);
    EXPECT_EQ(fresh->progressRead().sessionId, t("run-2"));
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
    const Case cases[] = {{"the same run, a fresh opener id", false, "run-2"},
                          {"after a restart, a fresh opener id", true, "run-2"},
                          {"after a restart, no opener id", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<PlayProgressRegistry>();
        prefs = makeMemoryPreferences();
        ZaveDovuduOpening first = opening();
        first.sessionId = t("run-1");
        auto hub = started(first);
        hub->progressCtrl()->markDone(2);
        hub->progressCtrl()->setPracticeSpellingMs(900);
        hub->progressCtrl()->markSubmitted();
        test::runTask(hub->saveProgress());
        hub->dispose();

        if (c.restart)
            progress = std::make_shared<PlayProgressRegistry>();
        ZaveDovuduOpening second = opening();
        if (c.openerId)
            second.sessionId = t(c.openerId);
        auto again = started(second);
        const PlayProgressState now = again->progressRead();
        EXPECT_EQ(now.done, QList<bool>(PlayProgressState::kSlots, false));
        EXPECT_FALSE(now.submitted);
        EXPECT_NE(now.sessionId, t("run-1"));
        if (c.openerId) {
            EXPECT_EQ(now.sessionId, t(c.openerId));
        }
        EXPECT_EQ(again->settings().practiceSpellingMs, 600) << "the old lesson's choice went";
        // The new lesson is what the store holds now, so a further restart resumes it.
        const auto kept = json::parse(prefs->getString(again->progressKey())->toUtf8());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(PlayProgressState::fromJson(*kept, t("none")), now);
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
    EXPECT_EQ(host->audio, (QList<bool>{false, true}));
    hub->dispose();
    hub->dispose();
    EXPECT_EQ(gateway->calls.value(t("disposePresence")), 1);
    EXPECT_EQ(rewards->calls.value(t("recover")), 1);
}
