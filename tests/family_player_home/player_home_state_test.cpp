/*
 * Runs a PlayerHomeController against a fake HTTP server and checks what it shows, what it stores
 * and when it asks the service again. The fixture feeds the controller through lambdas over its
 * own members, so a test can change the cache key or the outbox answer while a load is still
 * running. A cached home goes in through the shared preferences object and is read back through a
 * new one on the same ini file, so the checks see what reached the disk. The outbox retry and the
 * handed-over intent follow a load instead of being part of it, which is why many tests pump the
 * event loop after a load has ended.
 */
#include "app/api/session_links.h"
#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_player_home/child_lesson_preparation.h"
#include "app/features/family_player_home/player_home_state.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"
#include "plugins/memory_secure_storage.h"
#include "tests/family_client/family_client_fixture.h"

#include <QTemporaryDir>

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::pump;
using test::runTask;
using test::waitUntil;

// Both cache() and the fixture's cacheKey answer use this key. storedHome reads it too unless a
// test passes another, as the credential test does for maya.
const QString kHomeKey = QStringLiteral("player_home:tenant-a:kiran");
const QString kHomePath = QStringLiteral("/v1/player/home");

// A null lesson adds no homeLesson key at all, so homeNamed("Fresh") has three keys and a home
// with a lesson has four.
Json homeNamed(const char* name, Json lesson = nullptr) {
    Json home{{"playerId", "kiran"}, {"sourceKind", "student"}, {"displayName", name}};
    if (!lesson.is_null())
        home["homeLesson"] = std::move(lesson);
    return home;
}

QString nameOf(const std::optional<Json>& home) {
    return home ? json::toQString(json::member(*home, "displayName")) : QStringLiteral("<none>");
}

QString nameOf(const std::optional<PlayerHome>& home) {
    return home ? home->player.displayName : QStringLiteral("<none>");
}

// The key is taken by value so that the coroutine frame owns it; a reference could dangle after
// the calling lambda has returned. The outbox answer has the same type, so the submission lambdas
// use this helper too.
QCoro::Task<std::optional<QString>> keyAnswer(std::optional<QString> key) {
    co_return key;
}

// Holds what the controller normally gets from its caller. The lambdas made in homeOptions capture
// this fixture, so the tests keep their controllers as locals that end before it does.
class PlayerHomeState : public test::FamilyClientTest {
protected:
    QTemporaryDir folder;
    QString prefsFile;
    std::shared_ptr<Preferences> prefs;
    // Looked up on each cacheKey call and not copied into the options, so a test can switch the
    // credential between the request and its answer.
    std::optional<QString> key = kHomeKey;
    // Outbox state for an assignment id: nullopt when nothing is queued, otherwise "pending" or
    // "submitted" as the lesson tests answer. By default nothing is queued.
    std::function<QCoro::Task<std::optional<QString>>(QString)> submission = [](QString) {
        return keyAnswer(std::nullopt);
    };
    int drains = 0;

    void SetUp() override {
        test::FamilyClientTest::SetUp();
        // A new in-memory store for each test keeps a credential from reaching the next one; the
        // test that nulls cacheKey depends on the token store holding nothing.
        setDefaultSecureStorage(std::make_shared<plugins::MemorySecureStorage>());
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with preferences at a meaningless path.
        ASSERT_TRUE(folder.isValid());
        prefsFile = folder.filePath(QStringLiteral("prefs.ini"));
        prefs = makeSettingsPreferences(prefsFile);
        bearer = QStringLiteral("player.bearer.token");
    }

    // The ASSERT only returns from this helper: a failed write marks the test as failed but the
    // test goes on.
    void cache(const Json& home) {
        ASSERT_TRUE(runTask(prefs->setValue(kHomeKey, QString::fromUtf8(json::dump(home)))));
    }

    // The home stored on disk, read through a fresh preferences object.
    std::optional<Json> storedHome(const QString& under = kHomeKey) {
        // A controller that is already built keeps its own reference to the old object, so it
        // carries on with that one while the file is read through another.
        prefs.reset();
        auto reopened = makeSettingsPreferences(prefsFile);
        auto home = cachedPlayerHome(under, *reopened);
        prefs = reopened;
        return home;
    }

    // Takes `prefs` as it is now, but reaches key, submission and drains through `this`. Changing
    // `key` therefore affects a running controller, while the swap in storedHome affects only
    // controllers built afterwards.
    PlayerHomeOptions homeOptions(std::optional<ChildLearningIntent> intent = {}) {
        PlayerHomeOptions o;
        o.intent = std::move(intent);
        o.repository = options(QStringLiteral("/player"));
        o.cacheKey = [this] { return keyAnswer(key); };
        o.preferences = prefs;
        o.submission = [this](QString id) { return submission(std::move(id)); };
        o.drain = [this](int limit) -> QCoro::Task<void> {
            EXPECT_EQ(limit, 20);
            ++drains;
            co_return;
        };
        o.resumed = [] { return true; };
        return o;
    }

    // Requests to other paths are not counted, and clearRequests() starts the count from 0 again.
    int homeReads() const {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == kHomePath ? 1 : 0;
        return n;
    }
};

// No player credential on the device: the reconnect state at once, and nothing is sent.
// The home's cache and the lesson's reward accounts come from the caller: made without them,
// each refuses rather than read the run's own.
TEST(PlayerHomeWithoutItsStores, IsRefused) {
    // The exception comes out of the constructor, so a missing store shows up where the controller
    // is made and not at its first load.
    EXPECT_THROW(PlayerHomeController(PlayerHomeOptions{}), api::MissingLinksError);
    // Only the student id is filled in. The braces below build a temporary, so it is the
    // construction itself that has to throw.
    ChildLessonPreparationOptions lesson;
    lesson.studentId = QStringLiteral("kiran");
    EXPECT_THROW(ChildLessonPreparation{std::move(lesson)}, api::MissingLinksError);
}

TEST_F(PlayerHomeState, WithoutACredentialItDisconnectsAndSendsNothing) {
    PlayerHomeOptions o = homeOptions();
    o.cacheKey = nullptr; // the real key of the token store, which holds nothing
    // A copy lies on disk under the usual key, so the empty home() below shows that a missing
    // credential hides the saved home as well.
    cache(homeNamed("Cached"));
    PlayerHomeController home(std::move(o));
    int changes = 0;
    QObject::connect(&home, &PlayerHomeController::changed, [&] { ++changes; });
    runTask(home.load());
    EXPECT_TRUE(home.disconnected());
    EXPECT_FALSE(home.loading());
    EXPECT_FALSE(home.home().has_value());
    EXPECT_GE(changes, 1);
    // Disconnected is final for this controller: neither another load nor a refresh may send
    // anything, and the pump gives a stray request time to reach the server.
    runTask(home.load());
    home.refreshLesson();
    pump(20);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The cached copy is shown marked offline while the service is asked; offline it stays; online
// the answer replaces it, clears offline and lands in the preferences file.
TEST_F(PlayerHomeState, TheCachedHomeShowsOfflineThenTheServiceAnswerReplacesIt) {
    cache(homeNamed("Cached"));
    // The connection is dropped instead of answered with an error status, so this load ends
    // without any answer.
    server.on(QStringLiteral("GET"), kHomePath, FakeResponse::drop());
    PlayerHomeController home(homeOptions());
    // Records name and offline flag at each signal, so the order of the states can be checked and
    // not just the last one.
    QStringList seen;
    QObject::connect(&home, &PlayerHomeController::changed, [&] {
        seen.append(nameOf(home.home()) +
                    (home.offline() ? QStringLiteral(" offline") : QStringLiteral(" online")));
    });
    // Already true before load() is called, and false afterwards even though the request failed.
    EXPECT_TRUE(home.loading());
    runTask(home.load());
    EXPECT_FALSE(home.loading());
    EXPECT_TRUE(home.offline());
    EXPECT_EQ(nameOf(home.home()), QStringLiteral("Cached"));
    // Showing the cached copy is revision 1. The second load puts the same copy up again without a
    // new revision, and the fresh answer then makes it 2.
    EXPECT_EQ(home.homeRevision(), 1);
    EXPECT_EQ(seen.first(), QStringLiteral("Cached offline"));
    EXPECT_EQ(nameOf(storedHome()), QStringLiteral("Cached"));

    server.clearRequests();
    auto answer = FakeResponse::json(200, homeNamed("Fresh"));
    // Keeps the answer back long enough for the cached copy to be on show first.
    answer.delayMs = 50;
    server.on(QStringLiteral("GET"), kHomePath, answer);
    seen.clear();
    runTask(home.load());
    EXPECT_EQ(seen.first(), QStringLiteral("Cached offline"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Fresh online")));
    EXPECT_FALSE(home.offline());
    EXPECT_EQ(nameOf(home.home()), QStringLiteral("Fresh"));
    EXPECT_EQ(home.homeRevision(), 2);
    EXPECT_EQ(nameOf(storedHome()), QStringLiteral("Fresh"));

    // A background load shows no cached copy first.
    seen.clear();
    runTask(home.load(false));
    EXPECT_FALSE(seen.contains(QStringLiteral("Cached offline")));
    // Counted from clearRequests() above: one foreground load and one background load.
    EXPECT_EQ(homeReads(), 2);
}

// Refresh pressed while an earlier read is slow: only the later answer is shown and stored.
TEST_F(PlayerHomeState, OfTwoOverlappingLoadsOnlyTheLaterApplies) {
    int reads = 0;
    server.on(QStringLiteral("GET"), kHomePath, [&](const test::RecordedRequest&) {
        ++reads;
        auto answer = FakeResponse::json(200, homeNamed(reads == 1 ? "Old" : "New"));
        // The first read answers after 300 ms and the second at once, so the older answer arrives
        // last. Applied in order of arrival, Old would overwrite New.
        answer.delayMs = reads == 1 ? 300 : 0;
        return answer;
    });
    PlayerHomeController home(homeOptions());
    int revisions = 0;
    QObject::connect(&home, &PlayerHomeController::homeRevisionChanged, [&] { ++revisions; });
    auto first = home.load(false);
    // The second load waits until the server has seen the first request, otherwise the numbered
    // answers might not match the order of the loads.
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    auto second = home.load(true);
    runTask(std::move(second));
    // The overtaken task still has to finish. Awaiting it and pumping gives the Old answer time to
    // do harm before the checks.
    runTask(std::move(first));
    pump(50);
    EXPECT_EQ(nameOf(home.home()), QStringLiteral("New"));
    EXPECT_FALSE(home.offline());
    // Two answers but one revision: Old never became the home shown.
    EXPECT_EQ(revisions, 1);
    EXPECT_EQ(nameOf(storedHome()), QStringLiteral("New"));
}

// The credential or the signed-in scope changes while the home is read: the answer is neither
// stored nor shown.
TEST_F(PlayerHomeState, AChangeDuringTheReadStoresAndShowsNothing) {
    struct Row {
        const char* name;
        bool bumpScope;
    };
    for (const Row row : {Row{"another credential", false}, Row{"scope changed", true}}) {
        SCOPED_TRACE(row.name);
        // The first row leaves maya's key behind, so the second has to start from Kiran's again.
        key = kHomeKey;
        server.clearRequests();
        // The change is made inside the server's handler, so it falls after the request has gone
        // out and before the answer is read.
        server.on(QStringLiteral("GET"), kHomePath, [&](const test::RecordedRequest&) {
            if (row.bumpScope)
                SessionScopeChanges::sessionChanged(true);
            else
                key = QStringLiteral("player_home:tenant-a:maya");
            return FakeResponse::json(200, homeNamed("Answer"));
        });
        PlayerHomeController home(homeOptions());
        home.start();
        ASSERT_TRUE(waitUntil([&] { return !home.loading(); }));
        pump(50);
        EXPECT_FALSE(home.home().has_value());
        // Only the scope change disconnects. With another credential the answer is dropped, but
        // the controller is not marked as disconnected.
        EXPECT_EQ(home.disconnected(), row.bumpScope);
        // Checked under both keys: the answer may land neither under the key that asked nor under
        // the one in force when it came back.
        EXPECT_FALSE(storedHome().has_value());
        EXPECT_FALSE(storedHome(QStringLiteral("player_home:tenant-a:maya")).has_value());
        EXPECT_EQ(homeReads(), 1);
        if (row.bumpScope) {
            // Final: later loads and refreshes ask nothing.
            runTask(home.load());
            home.refreshLesson();
            pump(20);
            EXPECT_EQ(homeReads(), 1);
        }
    }
}

// The outbox state of the home lesson laid over the home shown and stored.
TEST_F(PlayerHomeState, TheHomeLessonCarriesItsOutboxState) {
    enum class Outbox { nothing, queued, sent, failing };
    struct Row {
        const char* name;
        Json lesson;
        Outbox outbox;
        Json expected;
    };
    const Json open{{"assignmentId", "A1"}, {"available", true}, {"isNew", true}};
    // Lessons are compared whole, so an extra field fails as well. A failing outbox gives
    // `unavailable` and no guess about completion. The last two rows are queued and still stay
    // unchanged: one is already completed, and the other's id is the number 42, not text.
    const Row rows[] = {
        {"queued",
         open,
         Outbox::queued,
         {{"assignmentId", "A1"},
          {"available", false},
          {"isNew", false},
          {"completed", false},
          {"submissionPending", true}}},
        {"sent",
         open,
         Outbox::sent,
         {{"assignmentId", "A1"},
          {"available", false},
          {"isNew", false},
          {"completed", true},
          {"submissionPending", false}}},
        {"outbox failing",
         open,
         Outbox::failing,
         {{"assignmentId", "A1"}, {"available", false}, {"isNew", false}, {"unavailable", true}}},
        {"nothing queued", open, Outbox::nothing, open},
        {"completed true",
         {{"assignmentId", "A1"}, {"completed", true}},
         Outbox::queued,
         {{"assignmentId", "A1"}, {"completed", true}}},
        {"no text id",
         {{"assignmentId", 42}, {"available", true}},
         Outbox::queued,
         {{"assignmentId", 42}, {"available", true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        // The captures belong to this iteration. So does the controller, and the lambda is
        // replaced in the next round, so nothing calls it once they are gone.
        submission = [&row, &asked](QString id) -> QCoro::Task<std::optional<QString>> {
            ++asked;
            EXPECT_EQ(id, QStringLiteral("A1"));
            switch (row.outbox) {
            case Outbox::queued:
                co_return QStringLiteral("pending");
            case Outbox::sent:
                co_return QStringLiteral("submitted");
            case Outbox::failing:
                // Leaves through the task, and the load must still succeed with the lesson marked
                // unavailable.
                throw std::runtime_error("database is locked");
            default:
                co_return std::nullopt;
            }
        };
        server.on(QStringLiteral("GET"), kHomePath,
                  FakeResponse::json(200, homeNamed("Kiran", row.lesson)));
        PlayerHomeController home(homeOptions());
        runTask(home.load(false));
        ASSERT_TRUE(home.home().has_value());
        // The same lesson is expected in the home shown and, below, in the JSON on disk, so a
        // later offline start has the outbox state too.
        EXPECT_EQ(home.home()->lessonCard.homeLesson.value_or(Json()), row.expected);
        const auto stored = storedHome();
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(json::member(*stored, "homeLesson"), row.expected);
        pump(20); // the retry that follows the load
    }
}

// A queued completion is pushed out after the load; once the outbox says it was sent, the home
// is read again and shows the lesson completed.
TEST_F(PlayerHomeState, TheRetryReloadsOnceTheCompletionWasSent) {
    bool sent = false;
    submission = [&sent](QString) {
        return keyAnswer(sent ? QStringLiteral("submitted") : QStringLiteral("pending"));
    };
    server.on(QStringLiteral("GET"), kHomePath,
              FakeResponse::json(200, homeNamed("Kiran", {{"assignmentId", "A1"}})));
    PlayerHomeOptions o = homeOptions();
    // The drain itself flips `sent`, as if the queued completion had gone out. From then on the
    // outbox lookup answers "submitted", which is what makes the home be read a second time.
    o.drain = [&](int limit) -> QCoro::Task<void> {
        EXPECT_EQ(limit, 20);
        ++drains;
        sent = true;
        co_return;
    };
    PlayerHomeController home(std::move(o));
    runTask(home.load());
    ASSERT_TRUE(home.home()->lesson.has_value());
    EXPECT_TRUE(home.home()->lesson->submissionPending);
    ASSERT_TRUE(waitUntil([&] { return homeReads() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return home.home()->lesson && home.home()->lesson->completed; }));
    pump(50);
    // The reload must not start another round: after 50 ms more there is still one drain and two
    // reads.
    EXPECT_EQ(drains, 1);
    EXPECT_EQ(homeReads(), 2);
}

// The handed-over intent opens once per home, however many loads run; a load that starts
// before its turn drops it.
TEST_F(PlayerHomeState, TheIntentOpensOnceAndANewerLoadDropsIt) {
    server.on(QStringLiteral("GET"), kHomePath, FakeResponse::json(200, homeNamed("Kiran")));
    ChildLearningIntent lesson;
    lesson.assignmentId = QStringLiteral("A1");
    {
        PlayerHomeController home(homeOptions(lesson));
        QList<ChildLearningIntent> opened;
        QObject::connect(&home, &PlayerHomeController::intentDue,
                         [&](const ChildLearningIntent& i) { opened.append(i); });
        // One foreground load and two background ones. The pump after each lets intentDue arrive,
        // since it comes in a later turn of the event loop.
        for (int load = 0; load < 3; ++load) {
            runTask(home.load(load == 0));
            pump(20);
        }
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first(), lesson);
    }
    {
        PlayerHomeController home(homeOptions(lesson));
        int opened = 0;
        QObject::connect(&home, &PlayerHomeController::intentDue, [&] { ++opened; });
        bool once = false;
        QObject::connect(&home, &PlayerHomeController::homeRevisionChanged, [&] {
            // Only the first revision starts a reload. The reload changes the revision too and
            // runs this slot again, which would otherwise go on without end.
            if (std::exchange(once, true))
                return;
            // Started from within the first load's own signal, so it is newer than the load whose
            // intent is still waiting, and that intent is dropped.
            async::detach(QStringLiteral("test.reload"), home.load(false));
        });
        runTask(home.load());
        // Nothing here holds the detached reload's task, so its end is recognised by the second
        // revision.
        ASSERT_TRUE(waitUntil([&] { return home.homeRevision() == 2; }));
        // A later load that runs undisturbed does not bring the dropped intent back.
        runTask(home.load());
        pump(20);
        EXPECT_EQ(opened, 0);
    }
}

// What each intent hands to the launches, and the notice for one that cannot be opened.
TEST_F(PlayerHomeState, AnIntentThatCannotBeOpenedShowsTheNotice) {
    server.on(QStringLiteral("GET"), kHomePath, FakeResponse::json(200, homeNamed("Kiran")));
    ChildLearningIntent game;
    game.target = ChildLearningDestination::game;
    game.gameId = QStringLiteral("word-hop");
    game.difficulty = 2;
    game.language = QStringLiteral("af");
    // Differs from the game intent only in its language, so nothing else can cause the refusal.
    ChildLearningIntent noLanguage = game;
    noLanguage.language.reset();
    ChildLearningIntent arcade;
    arcade.target = ChildLearningDestination::arcade;
    struct Row {
        const char* name;
        ChildLearningIntent intent;
        bool opens;
    };
    for (const Row& row :
         {Row{"game", game, true}, Row{"game without a language", noLanguage, false},
          Row{"arcade", arcade, true}}) {
        SCOPED_TRACE(row.name);
        PlayerHomeController home(homeOptions(row.intent));
        int opened = 0;
        QStringList notices;
        QObject::connect(&home, &PlayerHomeController::intentDue, [&] { ++opened; });
        QObject::connect(&home, &PlayerHomeController::noticeRequested,
                         [&](const QString& text, int ms) {
                             EXPECT_EQ(ms, 4000);
                             notices.append(text);
                         });
        runTask(home.load());
        pump(20);
        // An intent ends either in intentDue or in the notice; both are checked for each row so
        // that one can't come along with the other.
        EXPECT_EQ(opened, row.opens ? 1 : 0);
        EXPECT_EQ(notices,
                  row.opens ? QStringList() : QStringList{intent_text::kActivityUnavailable});
    }
    // The arcade destination has no tab of its own name and lands on "games".
    EXPECT_EQ(arcadeTabFor(ChildLearningDestination::arcade), QStringLiteral("games"));
    EXPECT_EQ(arcadeTabFor(ChildLearningDestination::pack), QStringLiteral("packs"));
    EXPECT_EQ(arcadeTabFor(ChildLearningDestination::check), QStringLiteral("checks"));
    EXPECT_EQ(arcadeTabFor(ChildLearningDestination::store), QStringLiteral("store"));
}

// A background refresh runs only while the home is idle, in front and the top page, and never
// two at once.
TEST_F(PlayerHomeState, ABackgroundRefreshRunsOnlyWhenIdleInFrontAndOnTop) {
    struct Row {
        const char* name;
        bool onTop;
        bool resumed;
        bool busy;
        int reads;
    };
    // Only the first row meets every condition. Each of the others breaks exactly one, so a
    // missing check would show as one read where 0 is expected.
    const Row rows[] = {
        {"idle on top", true, true, false, 1},
        {"under another page", false, true, false, 0},
        {"paused", true, false, false, 0},
        {"a lesson opening", true, true, true, 0},
    };
    auto slow = FakeResponse::json(200, homeNamed("Kiran"));
    // Slow enough that the first refresh is still running when the second is asked for.
    slow.delayMs = 100;
    server.on(QStringLiteral("GET"), kHomePath, slow);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool resumed = row.resumed;
        PlayerHomeOptions o = homeOptions();
        o.resumed = [&resumed] { return resumed; };
        PlayerHomeController home(std::move(o));
        home.refreshLesson(); // still loading: nothing
        runTask(home.load());
        // Drops the read of the load itself, so only the refreshes are counted.
        server.clearRequests();
        home.setOnTop(row.onTop);
        home.setBusy(row.busy);
        home.refreshLesson();
        home.refreshLesson(); // one refresh at a time
        // Read before the event loop turns again, so the flag has to be set within refreshLesson()
        // itself.
        EXPECT_EQ(home.refreshing(), row.reads > 0);
        // Outlasts the 100 ms answer with room for a second read, had one slipped through.
        pump(250);
        EXPECT_FALSE(home.refreshing());
        EXPECT_EQ(homeReads(), row.reads);
    }
}

// Whether the phone is locked in Kid Mode is read once at start, for the way back to the parent.
TEST_F(PlayerHomeState, StartReadsTheKidModeLockOnce) {
    server.on(QStringLiteral("GET"), kHomePath, FakeResponse::json(200, homeNamed("Kiran")));
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        int reads = 0;
        PlayerHomeOptions o = homeOptions();
        o.kidModeLocked = [&reads, locked]() -> QCoro::Task<bool> {
            ++reads;
            co_return locked;
        };
        PlayerHomeController home(std::move(o));
        // False until the lock has been read, whichever way the answer will go.
        EXPECT_FALSE(home.kidModeLocked());
        home.start();
        // The second start must change nothing, which is why one read is expected below.
        home.start();
        ASSERT_TRUE(waitUntil([&] { return !home.loading(); }));
        EXPECT_EQ(home.kidModeLocked(), locked);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(nameOf(home.home()), QStringLiteral("Kiran"));
    }
}

} // namespace
} // namespace tessaly::family
