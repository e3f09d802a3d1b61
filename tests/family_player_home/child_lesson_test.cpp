/*
 * Drives the opening of a child's home lesson from the tap to the hub, mostly against in-process
 * fake servers. The first fixture loads a home, taps through the opener and counts requests,
 * scenes, pages and notices. The start answer is then parsed into a launch, whose reward account
 * must be cached by a preparation before a page may build the hub. The scope revision and the
 * signed-in scope are shared state that tests change in the middle of a request to see work
 * abandoned. The last part feeds the development back-end's answer into the same client parser, so
 * the two sides must agree on its shape.
 */
#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/family_player_home/child_lesson_opener.h"
#include "app/features/family_player_home/child_lesson_preparation.h"
#include "app/features/family_player_home/child_lesson_preparation_wire.h"
#include "app/features/family_player_home/player_home_state.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/screens/family_kid_mode/child_lesson_open.h"
#include "app/screens/family_kid_mode/child_lesson_page.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "plugins/memory_secure_storage.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_child_lesson.h"
#include "tools/dev_backend/dev_lesson_completion.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace tessaly::family {
namespace {

using gamification::RewardAccountStore;
using test::FakeResponse;
using test::pump;
using test::runTask;
using test::waitUntil;

namespace text = child_lesson_text;

// Used twice: the home controller gets it as its cache key, and the offline case writes a stored
// home under it. The two uses must stay equal, or the offline home would find no cached copy.
const QString kLessonHomeKey = QStringLiteral("player_home:tenant-a:kiran");
const QString kLessonHomePath = QStringLiteral("/v1/player/home");
const QString kStartPath = QStringLiteral("/v1/player/lesson/start");

// The argument replaces the whole lesson object and is not merged with the default, so a caller
// that passes only an id leaves "completed" out. Passing nullptr gives a JSON null, the form of a
// home without a lesson.
Json lessonHome(Json lesson = Json{{"assignmentId", "asg-7"}, {"completed", false}}) {
    return Json{{"playerId", "kiran"},
                {"arcadeId", "kiran"},
                {"sourceKind", "student"},
                {"centreId", "riverside"},
                {"capabilities", {{"homeLessons", true}}},
                {"homeLesson", std::move(lesson)}};
}

// The argument changes only the slug inside the payload, while studentId stays "kiran".
// lessonActivity("maya") is therefore an answer whose two names for the child disagree.
Json lessonActivity(const char* child = "kiran") {
    return Json{{"kind", "lesson"},
                {"studentId", "kiran"},
                {"assignmentId", "asg-7"},
                {"centreId", "riverside"},
                {"payload", {{"student", {{"slug", child}}}, {"level", 3}}}};
}

// There is no rewardAccount by default, so tests that need one add it to the returned object
// beside "activity".
Json startAnswer(Json activity = lessonActivity()) {
    return Json{{"activity", std::move(activity)}};
}

// The key is taken by value, so the coroutine frame owns its copy. Plain lambdas can return this
// task without being coroutines themselves, and nothing they captured has to outlive the call.
QCoro::Task<std::optional<QString>> lessonKeyAnswer(std::optional<QString> key) {
    co_return key;
}

// A Kid Mode home over the fake player service, with the lesson opener's hooks recorded.
class ChildLessonOpenTest : public test::FamilyClientTest {
protected:
    QTemporaryDir folder;
    std::shared_ptr<Preferences> prefs;
    // Looked up each time the outbox hook runs, so a test can change a state after the home was
    // loaded and the next tap sees it.
    QHash<QString, QString> submissions; // assignment id -> outbox state
    int scenesShown = 0;
    // Counts calls of the closure that showing a scene returns. Comparing it with scenesShown
    // catches both a scene left open and one closed twice.
    int scenesClosed = 0;
    int recentInvalidations = 0;
    QList<ChildLessonLaunch> pages;
    // Runs inside the page hook, before that hook's task ends, which lets a test look at the home
    // while the lesson page counts as open.
    std::function<void()> onPage;
    // Declared before the opener, which is built over *home, so at the end of a test the opener is
    // destroyed first.
    std::unique_ptr<PlayerHomeController> home;
    std::unique_ptr<ChildLessonOpener> opener;
    QStringList notices;

    void SetUp() override {
        test::FamilyClientTest::SetUp();
        setDefaultSecureStorage(std::make_shared<plugins::MemorySecureStorage>());
        ASSERT_TRUE(folder.isValid());
        prefs = makeSettingsPreferences(folder.filePath(QStringLiteral("prefs.ini")));
        bearer = QStringLiteral("player.bearer.token");
        // These are the answers of the plain successful case. A test that needs something else
        // registers the same method and path again, and that later answer is the one served.
        serveHome(lessonHome());
        server.on(QStringLiteral("POST"), kStartPath, FakeResponse::json(200, startAnswer()));
    }

    void serveHome(const Json& shown) {
        server.on(QStringLiteral("GET"), kLessonHomePath, FakeResponse::json(200, shown));
    }

    // An id that is not in the map gives nullopt, meaning no completion is known, which differs
    // from any stored state. The home and the opener both get this hook, so they cannot disagree
    // about a lesson.
    std::function<QCoro::Task<std::optional<QString>>(QString)> outbox() {
        return [this](QString id) {
            std::optional<QString> state;
            if (submissions.contains(id))
                state = submissions.value(id);
            return lessonKeyAnswer(state);
        };
    }

    // Builds the home, loads it once and makes the opener.
    void openHome() {
        // May run several times in one test, each time with a new home and a new opener. Counters,
        // pages and notices live in the fixture and carry over, so loops reset those they compare.
        PlayerHomeOptions o;
        o.repository = options(QStringLiteral("/player"));
        o.cacheKey = [] { return lessonKeyAnswer(kLessonHomeKey); };
        o.preferences = prefs;
        o.submission = outbox();
        // Draining does nothing, so the outbox states stay exactly as the test wrote them.
        o.drain = [](int) -> QCoro::Task<void> { co_return; };
        o.resumed = [] { return true; };
        home = std::make_unique<PlayerHomeController>(std::move(o));
        runTask(home->load(false));
        // The opener judges the lesson by the loaded home, so the first load has to succeed before
        // any tap means something.
        ASSERT_TRUE(home->home().has_value());

        ChildLessonOpenerHooks hooks;
        hooks.showLaunchScene = [this] {
            ++scenesShown;
            return std::function<void()>([this] { ++scenesClosed; });
        };
        // The launch comes by value and so lives in the coroutine frame. The task ends right after
        // onPage, which to the opener looks like a page that was opened and closed at once.
        hooks.openLessonPage = [this](ChildLessonLaunch launch) -> QCoro::Task<void> {
            pages.append(launch);
            if (onPage)
                onPage();
            co_return;
        };
        hooks.submission = outbox();
        hooks.invalidateRecent = [this] { ++recentInvalidations; };
        opener = std::make_unique<ChildLessonOpener>(*home, std::move(hooks));
        // Checks the display time of every notice in all tests that use this opener. The
        // connection has no context object, so it lasts until the opener is destroyed.
        QObject::connect(opener.get(), &ChildLessonOpener::noticeRequested,
                         [this](const QString& t, int ms) {
                             EXPECT_EQ(ms, 4000);
                             notices.append(t);
                         });
    }

    // Matches by path alone, whatever the method, and counts from the last clearRequests(). Tests
    // therefore either clear first or compare with an earlier count.
    int sent(const QString& path) const {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
};

// Two quick taps on the lesson card: one start request, one page, one scene shown and closed;
// after the page the calendar is marked stale and the home reloads with its cached copy.
TEST_F(ChildLessonOpenTest, ADoubleTapStartsOneLessonAndTheHomeReloadsAfterThePage) {
    auto slow = FakeResponse::json(200, startAnswer());
    // The delay keeps the first start unanswered while the second tap runs to its end. With a fast
    // answer the two taps might simply follow one another.
    slow.delayMs = 150;
    server.on(QStringLiteral("POST"), kStartPath, slow);
    openHome();
    // Read after openHome(), whose own load already asked for the home once. The later "+ 1" is
    // then the reload alone.
    const int readsBefore = sent(kLessonHomePath);
    bool busyDuringPage = false;
    onPage = [&] { busyDuringPage = home->busy(); };

    // A QCoro task runs at once up to its first suspension, so the home is already busy when this
    // call returns. That is what the second tap meets.
    auto first = opener->openLesson();
    EXPECT_TRUE(home->busy());
    auto second = opener->openLesson();
    // The second tap is awaited first: it must finish by itself, without waiting for or disturbing
    // the start still under way.
    runTask(std::move(second));
    runTask(std::move(first));

    EXPECT_EQ(sent(kStartPath), 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(busyDuringPage);
    EXPECT_FALSE(home->busy());
    EXPECT_EQ(scenesShown, 1);
    EXPECT_EQ(scenesClosed, 1);
    EXPECT_EQ(recentInvalidations, 1);
    EXPECT_EQ(sent(kLessonHomePath), readsBefore + 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    const auto& request = server.requests();
    // Compares the whole body, so an extra field fails as well as a missing one. The count of one
    // start above keeps this loop from passing by matching nothing.
    for (const auto& r : request) {
        if (r.path == kStartPath)
            EXPECT_EQ(json::parse(r.body).value_or(Json()), Json({{"assignmentId", "asg-7"}}));
    }
    EXPECT_EQ(pages.first().studentId(), QStringLiteral("kiran"));
    EXPECT_EQ(pages.first().revision(), SessionScopeChanges::revision());
}

// A lesson whose completion already sits in the outbox (queued or sent) is not started again:
// the home reloads and nothing else happens.
TEST_F(ChildLessonOpenTest, AQueuedCompletionReloadsTheHomeWithoutStarting) {
    for (const char* state : {"pending", "submitted"}) {
        SCOPED_TRACE(state);
        // The order matters: the map is empty while the home loads, so the home shows a playable
        // lesson, and the state is inserted only afterwards. The opener has to ask the outbox
        // itself at the tap, as the loaded home knows nothing of it yet.
        submissions.clear();
        openHome();
        submissions.insert(QStringLiteral("asg-7"), QString::fromLatin1(state));
        // Drops the request of the first load, so the single home request counted below is the
        // reload made by the tap.
        server.clearRequests();
        runTask(opener->openLesson(QStringLiteral("asg-7")));
        EXPECT_EQ(sent(kStartPath), 0);
        EXPECT_EQ(sent(kLessonHomePath), 1);
        EXPECT_TRUE(pages.isEmpty());
        EXPECT_EQ(scenesShown, 0);
        EXPECT_FALSE(home->busy());
        EXPECT_TRUE(notices.isEmpty());
        // The reloaded home carries the outbox state, so a second tap is refused at once.
        runTask(opener->openLesson());
        // One entry exactly: the first tap was silent and only the second one spoke. The list is
        // cleared afterwards because the next state goes through the same checks.
        EXPECT_EQ(notices, QStringList{text::kNothingToPlay});
        EXPECT_EQ(sent(kStartPath), 0);
        notices.clear();
    }
}

// What the home says before anything is sent, by its state and its lesson.
TEST_F(ChildLessonOpenTest, AHomeThatCannotPlayTheLessonSaysWhyAndSendsNothing) {
    struct Row {
        const char* name;
        Json home;
        bool offline;
        QString notice;
    };
    // Each case changes one thing in a home that is otherwise playable, so its notice can come
    // only from that change.
    Json noLessons = lessonHome();
    noLessons["capabilities"]["homeLessons"] = false;
    Json familyPlayer = lessonHome();
    familyPlayer["sourceKind"] = "home";
    // An id made of two spaces counts as no lesson, just like a null lesson. In the offline case
    // the lesson itself is playable, which shows that the connection state alone is enough to
    // refuse.
    const Row rows[] = {
        {"offline", lessonHome(), true, text::kOffline},
        {"no centre lessons", noLessons, false, text::kNotHere},
        {"a family player", familyPlayer, false, text::kNotHere},
        {"no lesson", lessonHome(nullptr), false, text::kNothingToPlay},
        {"a blank id", lessonHome(Json{{"assignmentId", "  "}}), false, text::kNothingToPlay},
        {"completed", lessonHome(Json{{"assignmentId", "asg-7"}, {"completed", true}}), false,
         text::kNothingToPlay},
        {"pending", lessonHome(Json{{"assignmentId", "asg-7"}, {"submissionPending", true}}), false,
         text::kNothingToPlay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serveHome(row.home);
        openHome();
        if (row.offline) {
            // The first load above succeeded, so going offline takes three steps: drop the
            // connection, write a home under the cache key, then load again. Without a stored copy
            // there would be no home to show offline. The next row's serveHome() replaces the
            // dropped answer.
            server.on(QStringLiteral("GET"), kLessonHomePath, FakeResponse::drop());
            ASSERT_TRUE(
                runTask(prefs->setValue(kLessonHomeKey, QString::fromUtf8(json::dump(row.home)))));
            runTask(home->load(true));
            ASSERT_TRUE(home->offline());
        }
        server.clearRequests();
        notices.clear();
        runTask(opener->openLesson());
        EXPECT_EQ(notices, QStringList{row.notice});
        EXPECT_EQ(sent(kStartPath), 0);
        // Not reset between rows, so zero here means that none of the homes so far showed a scene.
        // A refusal has to come before the scene, not after it.
        EXPECT_EQ(scenesShown, 0);
        EXPECT_FALSE(home->busy());
    }
}

// Refusals and foreign answers say the lesson is gone; anything else (a time-out, another
// status) says to connect and try again. The scene is closed on every path and nothing opens.
TEST_F(ChildLessonOpenTest, AFailedStartShowsItsTextAndClosesTheScene) {
    struct Row {
        const char* name;
        FakeResponse answer;
        QString notice;
    };
    // The child is named in two places and each is made wrong alone: here the payload slug is
    // "maya" under studentId "kiran", and the next one is the other way round. Checking just one
    // of the names would let one of these through.
    Json otherSlug = lessonActivity("maya");
    Json otherChild = lessonActivity();
    otherChild["studentId"] = "maya";
    Json notLesson = lessonActivity();
    notLesson["kind"] = "game";
    Json noCentre = lessonActivity();
    noCentre.erase("centreId");
    // Here the activity is valid and only the account beside it has the wrong type. The whole
    // answer is still refused; the lesson does not open without its account.
    Json badReward = startAnswer();
    badReward["rewardAccount"] = "cached";
    auto hung = FakeResponse::hang();
    const Row rows[] = {
        {"403", FakeResponse::json(403, {{"code", "FORBIDDEN"}}), text::kNoLongerAvailable},
        {"404", FakeResponse::json(404, {{"code", "NOT_FOUND"}}), text::kNoLongerAvailable},
        {"409", FakeResponse::json(409, {{"code", "CONFLICT"}}), text::kNoLongerAvailable},
        {"payload names another child", FakeResponse::json(200, startAnswer(otherSlug)),
         text::kNoLongerAvailable},
        {"activity of another child", FakeResponse::json(200, startAnswer(otherChild)),
         text::kNoLongerAvailable},
        {"not a lesson", FakeResponse::json(200, startAnswer(notLesson)), text::kNoLongerAvailable},
        {"no centre", FakeResponse::json(200, startAnswer(noCentre)), text::kNoLongerAvailable},
        {"reward account not an object", FakeResponse::json(200, badReward),
         text::kNoLongerAvailable},
        {"500", FakeResponse::json(500, Json::object()), text::kCouldNotOpen},
        {"no connection", FakeResponse::drop(), text::kCouldNotOpen},
        {"time-out", hung, text::kCouldNotOpen},
    };
    // The hung answer would otherwise hold the test for the full limit the opener asks for. The
    // shortened wait ends it after 300 ms, while the limit that was asked for is still recorded
    // and checked at the end.
    shortenedTo = std::chrono::milliseconds(300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset for each row because the checks below expect exactly one scene, shown and closed.
        scenesShown = scenesClosed = 0;
        notices.clear();
        server.on(QStringLiteral("POST"), kStartPath, row.answer);
        openHome();
        runTask(opener->openLesson());
        EXPECT_EQ(notices, QStringList{row.notice});
        EXPECT_EQ(scenesShown, 1);
        EXPECT_EQ(scenesClosed, 1);
        EXPECT_TRUE(pages.isEmpty());
        EXPECT_FALSE(home->busy());
        // Left running across the rows: the calendar is marked stale only after a page was opened,
        // so no failed start may raise it.
        EXPECT_EQ(recentInvalidations, 0);
    }
    // The 35-second limit of the start is the one asked for.
    EXPECT_TRUE(chosenTimeouts.contains(std::chrono::milliseconds(35000)));
}

// The child's scope changes, or a newer home load runs, while the start is in flight: nothing
// opens, no notice, the scene is closed and the home is free again.
TEST_F(ChildLessonOpenTest, AChangeDuringTheStartOpensNothing) {
    for (const bool bumpScope : {true, false}) {
        SCOPED_TRACE(bumpScope ? "scope changed" : "newer home load");
        scenesShown = scenesClosed = 0;
        notices.clear();
        openHome();
        // The handler runs when the request reaches the server, so the change falls after the
        // opener sent its start and before the answer arrives. Changing things before the tap
        // would test a different path.
        server.on(QStringLiteral("POST"), kStartPath, [&](const test::RecordedRequest&) {
            if (bumpScope)
                SessionScopeChanges::sessionChanged(true);
            else
                async::detach(QStringLiteral("test.reload"), home->load(false));
            // The answer itself is a good one, so only the change can keep the page shut. The 100
            // ms delay lets the detached reload get going before the start returns.
            auto answer = FakeResponse::json(200, startAnswer());
            answer.delayMs = 100;
            return answer;
        });
        runTask(opener->openLesson());
        // Waits a little longer so that a page or notice arriving late would still be caught by
        // the checks below.
        pump(50);
        EXPECT_TRUE(pages.isEmpty());
        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
        EXPECT_EQ(scenesShown, 1);
        EXPECT_EQ(scenesClosed, 1);
        EXPECT_FALSE(home->busy());
    }
}

// The checked answer and the lesson hub it opens.
TEST(ChildLessonLaunchTest, TheLaunchOpensTheHubInItsChildMode) {
    Json home = lessonActivity();
    // The revision is an arbitrary number here: the launch carries it along unchanged, and
    // comparing it with the current scope is left to others.
    const ChildLessonLaunch homeLesson(4, QStringLiteral("kiran"), startAnswer(home));
    play::ZaveDovuduOpening opening = homeLesson.hubOpening();
    EXPECT_EQ(homeLesson.revision(), 4);
    EXPECT_EQ(opening.studentSlug, QStringLiteral("kiran"));
    EXPECT_EQ(opening.franchiseId, QStringLiteral("riverside"));
    // Follows from the assignment id: with "asg-7" the hub opens as a home lesson, and without an
    // id, as in the loop below, it does not. The result map is wanted in both cases.
    EXPECT_TRUE(opening.isDoAtHome);
    EXPECT_EQ(opening.assignmentId, QStringLiteral("asg-7"));
    EXPECT_TRUE(opening.returnsResultMap);
    EXPECT_FALSE(opening.routeArguments.isValid());
    // The payload of the activity reaches the hub as its overrides, so the "level" of 3 in the
    // answer is the 3 read here.
    ASSERT_TRUE(opening.lessonOverrides);
    EXPECT_EQ(opening.lessonOverrides->value(QStringLiteral("level")).toInt(), 3);
    EXPECT_FALSE(homeLesson.rewardAccount());

    // A null id and a missing one must mean the same: a lesson without an assignment, which is
    // accepted and not an error.
    for (const bool asNull : {false, true}) {
        Json centre = lessonActivity();
        if (asNull)
            centre["assignmentId"] = nullptr;
        else
            centre.erase("assignmentId");
        Json answer = startAnswer(centre);
        // The account is handed on as it came. Whether its status allows play is decided by the
        // preparation, not by the launch.
        answer["rewardAccount"] = {{"status", "legacy"}};
        const ChildLessonLaunch launch(4, QStringLiteral("kiran"), answer);
        opening = launch.hubOpening();
        EXPECT_FALSE(opening.isDoAtHome);
        EXPECT_FALSE(opening.assignmentId);
        EXPECT_TRUE(opening.returnsResultMap);
        ASSERT_TRUE(launch.rewardAccount());
        EXPECT_EQ(*launch.rewardAccount(), Json({{"status", "legacy"}}));
    }

    struct Broken {
        const char* name;
        QString expected;
        Json answer;
        QString message;
    };
    // A number is refused even though a missing id is allowed: an id of the wrong type must not
    // pass for no id at all.
    Json numberedAssignment = lessonActivity();
    numberedAssignment["assignmentId"] = 7;
    Json payloadList = lessonActivity();
    payloadList["payload"] = Json::array();
    Json badReward = startAnswer();
    badReward["rewardAccount"] = Json::array();
    // The first row pairs a good answer with an empty expected child, so an unknown child matches
    // nobody. A bad account has its own message, apart from the one for all mismatches of the
    // activity.
    const Broken broken[] = {
        {"no expected child", QString(), startAnswer(), ChildLessonFormatError::kNotThisChild},
        {"no activity", QStringLiteral("kiran"), Json::object(),
         ChildLessonFormatError::kNotThisChild},
        {"numbered assignment", QStringLiteral("kiran"), startAnswer(numberedAssignment),
         ChildLessonFormatError::kNotThisChild},
        {"payload not an object", QStringLiteral("kiran"), startAnswer(payloadList),
         ChildLessonFormatError::kNotThisChild},
        {"reward account a list", QStringLiteral("kiran"), badReward,
         ChildLessonFormatError::kRewardStateUnavailable},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        // The constructor does the checking, so reaching the line after it means the answer was
        // accepted. An exception of another type is not caught here and fails the test too.
        try {
            ChildLessonLaunch(1, b.expected, b.answer);
            ADD_FAILURE() << "accepted";
        } catch (const ChildLessonFormatError& e) {
            EXPECT_EQ(e.message(), b.message);
        }
    }
}

// ---- the reward account preparation ---------------------------------------------------------

const QString kKiranScope = QStringLiteral(R"(["kiran-user","t1","c1"])");

// The account cache as the sqlite3 program reads it from the file: "slug|tenant|has account".
QString lessonCacheRows(const QString& file) {
    // A separate process sees what was really committed to the file, not what the store's own
    // connection might still hold. It needs the sqlite3 program on the path.
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file,
             QStringLiteral("SELECT student_slug, tenant_id, payload IS NOT NULL FROM "
                            "rewards_account_cache ORDER BY student_slug")});
    // A failed run returns its error text, which equals no expected row and so appears in the test
    // output. Without this, a missing program would look like an empty table, which some tests
    // expect.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError()) +
               QStringLiteral(">");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class ChildLessonPreparationTest : public test::ProcessStateFixture {
protected:
    // Sets a real account store on a temporary database against a fake rewards service. The
    // signed-in child can be switched under the store while the client goes on with its own scope
    // and token.
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    // The store asks for this on each check of the owner, so assigning it in the middle of a
    // request acts as another child signing in. An empty optional means nobody is signed in.
    std::optional<QString> syncScope = kKiranScope;
    QString bearer = test::FakeRewardsService::token("kiran-user", "t1", "c1");
    std::unique_ptr<RewardAccountStore> store;
    const QString readPath = QStringLiteral("/students/kiran/rewards");

    void SetUp() override {
        ProcessStateFixture::SetUp();
        // The order is needed: the database must be open before its tables can be made, and the
        // reward tables must exist before the store is used.
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureTablesExist());
        runTask(RewardAccountStore::ensureTables(tmp.helper()));
        store = std::make_unique<RewardAccountStore>(RewardAccountStore::Dependencies{
            &tmp.helper(), {}, [this]() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> scope = syncScope;
                co_return scope;
            }});
        // Gives the service an account to serve for this tenant and child; both names must match
        // the scope and token above.
        fake.server().addLearner("t1", "kiran");
    }

    // With an account the preparation has what the start answer would have carried; without one it
    // must ask the service. The revision is taken at this call, so a later scope change makes the
    // result stale.
    std::unique_ptr<ChildLessonPreparation> make(std::optional<Json> rewardAccount = {}) {
        ChildLessonPreparationOptions o;
        o.studentId = QStringLiteral("kiran");
        o.revision = SessionScopeChanges::revision();
        ChildLessonPreparationWire::keepRewardAccount(o, std::move(rewardAccount));
        o.accounts = store.get();
        // The client keeps the child's scope, so only the rewards owner check sees a switch.
        o.repository.scope = [] { return test::answerText(kKiranScope); };
        o.repository.token = [this] { return test::answerText(bearer); };
        o.repository.gate = std::make_shared<test::SilentGate>();
        o.repository.gatewayBaseUrl = [this]() -> QString {
            return fake.origin() + QStringLiteral("/v1");
        };
        return std::make_unique<ChildLessonPreparation>(std::move(o));
    }

    // Counts every request since the test began, so tests compare with a fixed total or with an
    // earlier count.
    int reads() const { return fake.requestsTo(readPath).size(); }

    // True only for a stored account that the signed-in scope may read. Since a scope mismatch
    // also gives false, the right owner has to be in place before asking.
    bool cachedAccount() {
        auto reading = store->read(QStringLiteral("kiran"), kKiranScope);
        const auto state = runTask(std::move(reading));
        return state && state->snapshot && !state->scopeMismatch;
    }
};

// Without an account in the start answer the child's rewards document is read once, verified,
// stored for the owner and read back; with one, nothing is asked. Either way the hub may open.
TEST_F(ChildLessonPreparationTest, TheAccountComesFromTheServiceOnlyWhenTheAnswerLacksIt) {
    auto fromService = make();
    // Notes the state at each change signal. Only the first and last entries are compared, so
    // further signals in between are allowed.
    QStringList seen;
    QObject::connect(fromService.get(), &ChildLessonPreparation::changed, [&] {
        seen.append(fromService->ready()       ? QStringLiteral("ready")
                    : fromService->preparing() ? QStringLiteral("preparing")
                                               : QStringLiteral("idle"));
    });
    runTask(fromService->prepare());
    EXPECT_TRUE(fromService->ready());
    EXPECT_FALSE(fromService->preparing());
    EXPECT_EQ(seen.first(), QStringLiteral("preparing"));
    EXPECT_EQ(seen.last(), QStringLiteral("ready"));
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(fake.requestsTo(readPath).first().method, QStringLiteral("GET"));
    EXPECT_EQ(lessonCacheRows(tmp.path()), QStringLiteral("kiran|t1|1"));
    // A ready preparation does not run again.
    runTask(fromService->prepare());
    EXPECT_EQ(reads(), 1);

    // A fresh device, and the start answer carries the account: no request at all.
    tmp.exec(QStringLiteral("DELETE FROM rewards_account_cache"));
    // Taken straight from the service object and not over HTTP, so it adds nothing to the count of
    // reads. The cache was emptied just before, which means the row found afterwards can come only
    // from this document.
    const Json document = fake.server().account("t1", "kiran");
    auto fromAnswer = make(document);
    runTask(fromAnswer->prepare());
    EXPECT_TRUE(fromAnswer->ready());
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(lessonCacheRows(tmp.path()), QStringLiteral("kiran|t1|1"));

    // The account is cached now: a later lesson reads nothing either.
    auto cached = make();
    runTask(cached->prepare());
    EXPECT_TRUE(cached->ready());
    EXPECT_EQ(reads(), 1);
}

// A learner not yet on server rewards plays without an account, and nothing is stored; once
// the device knows the learner under the new scheme, the same answer fails the preparation.
TEST_F(ChildLessonPreparationTest, ALegacyLearnerOpensOnlyWithNothingCached) {
    // Names the child it was asked for. The next case shows why: the same status given for "maya"
    // does not let "kiran" play.
    const Json legacy{{"status", "legacy"}, {"requestedStudentId", "kiran"}};
    auto fresh = make(legacy);
    runTask(fresh->prepare());
    EXPECT_TRUE(fresh->ready());
    EXPECT_EQ(lessonCacheRows(tmp.path()), QString());
    EXPECT_EQ(reads(), 0);

    auto other = make(Json{{"status", "legacy"}, {"requestedStudentId", "maya"}});
    runTask(other->prepare());
    EXPECT_FALSE(other->ready());

    // Leaves a row for the child without an account, which the program prints as "kiran|t1|0":
    // child, tenant, no payload. That row alone turns the answer accepted above into a failure,
    // and the failed run does not change it.
    runTask(store->markUpgradeRequired(QStringLiteral("kiran"), kKiranScope));
    auto fenced = make(legacy);
    runTask(fenced->prepare());
    EXPECT_FALSE(fenced->ready());
    EXPECT_FALSE(fenced->preparing());
    EXPECT_TRUE(fenced->current()) << "a failed run offers the retry";
    EXPECT_EQ(lessonCacheRows(tmp.path()), QStringLiteral("kiran|t1|0"));
}

// The signed-in child changes while the account is read: nothing is stored and the page never
// gets to the hub. A new rewards owner fails the run; a scope bump makes it stale for good.
TEST_F(ChildLessonPreparationTest, AnOwnerSwitchDuringTheReadStoresNothing) {
    struct Row {
        const char* name;
        bool bumpScope;
    };
    // The scope bump comes last because it moves the shared revision, while the first row expects
    // that to be still zero.
    for (const Row row : {Row{"another rewards owner", false}, Row{"scope changed", true}}) {
        SCOPED_TRACE(row.name);
        syncScope = kKiranScope;
        auto p = make();
        fake.http().on(QStringLiteral("GET"), test::FakeRewardsService::path(readPath),
                       [&](const test::RecordedRequest&) {
                           if (row.bumpScope)
                               SessionScopeChanges::sessionChanged(true);
                           else
                               syncScope = QStringLiteral(R"(["maya-user","t1","c1"])");
                           // The document served is the right one for the child, so only the
                           // switch made just before can keep it from being stored.
                           return FakeResponse::json(200, fake.server().account("t1", "kiran"));
                       });
        // Starts the run without a task to await, so the test waits for the preparing state to end
        // instead.
        p->start();
        ASSERT_TRUE(waitUntil([&] { return !p->preparing(); }));
        pump(50);
        EXPECT_FALSE(p->ready());
        EXPECT_EQ(p->stale(), row.bumpScope);
        // In the first row this is "not bumped and revision 0", so the page is current and may be
        // retried. In the second row it is false, and the page stays stale.
        EXPECT_EQ(p->current(), !row.bumpScope && SessionScopeChanges::revision() == 0);
        // Put back before looking, because with the other owner still signed in the read would be
        // a mismatch and give false even if an account had been stored.
        syncScope = kKiranScope;
        EXPECT_FALSE(cachedAccount());
        EXPECT_EQ(lessonCacheRows(tmp.path()), QString());
        // Stale is final: a retry does nothing.
        if (row.bumpScope) {
            const int before = reads();
            runTask(p->prepare());
            EXPECT_EQ(reads(), before);
            EXPECT_FALSE(p->ready());
        }
    }
}

// No signed-in learner scope at all: the run fails before any request.
TEST_F(ChildLessonPreparationTest, WithoutASignedInChildNothingIsAsked) {
    // The token is still valid, so what stops the run before its first request is the missing
    // scope alone.
    syncScope.reset();
    auto p = make();
    runTask(p->prepare());
    EXPECT_FALSE(p->ready());
    EXPECT_FALSE(p->preparing());
    EXPECT_EQ(reads(), 0);
    // Other inputs than the page was opened with: stale.
    p->setInputs(QStringLiteral("maya"), SessionScopeChanges::revision());
    EXPECT_TRUE(p->stale());
}

// Every text of the launch has its Afrikaans row.
TEST(ChildLessonCopyTest, EveryTextHasBothLanguages) {
    // The English text is itself the key, so a lookup without a translation would return the key
    // and fail the second check. The list is written by hand: a new text is covered only once it
    // is added here.
    for (const QString& key :
         {text::kOffline, text::kNotHere, text::kNothingToPlay, text::kNoLongerAvailable,
          text::kCouldNotOpen, text::kPageTitle, text::kNotReady, text::kStale, text::kTryAgain,
          text::kBack, text::kPlayerChanged, text::kReopen}) {
        EXPECT_EQ(childLessonText(key, false), key);
        EXPECT_NE(childLessonText(key, true), key) << key.toStdString();
    }
}

// ---- the preparation page ----------------------------------------------------------------------

class ChildLessonPageTest : public ChildLessonPreparationTest {
protected:
    int hubsBuilt = 0;

    // Counts each build, so the tests can tell a hub that was reused from one built again. The
    // widget is returned without a parent, for the caller to place.
    ChildLessonHubBuilder hubBuilder() {
        return [this]() -> QWidget* {
            ++hubsBuilt;
            auto* hub = new QLabel(QStringLiteral("the lesson hub"));
            hub->setObjectName(QStringLiteral("fakeHub"));
            return hub;
        };
    }

    // The same wiring as make(), but the page creates the preparation itself and therefore needs
    // the options. No reward account is kept in them, so these pages have to go to the cache or
    // the service.
    ChildLessonPreparationOptions pageOptions() {
        ChildLessonPreparationOptions o;
        o.studentId = QStringLiteral("kiran");
        o.revision = SessionScopeChanges::revision();
        o.accounts = store.get();
        o.repository.scope = [] { return test::answerText(kKiranScope); };
        o.repository.token = [this] { return test::answerText(bearer); };
        o.repository.gate = std::make_shared<test::SilentGate>();
        o.repository.gatewayBaseUrl = [this]() -> QString {
            return fake.origin() + QStringLiteral("/v1");
        };
        return o;
    }
};

// The rocket while the account is read, then the hub in its place, built once.
TEST_F(ChildLessonPageTest, TheRocketGivesWayToTheHubOnceTheAccountIsCached) {
    // Without the delay the account could arrive before the rocket was ever seen.
    fake.delayAnswers(200);
    auto* page = new ChildLessonPreparationPage(pageOptions(), hubBuilder());
    test::WidgetHarness h(page);
    ASSERT_TRUE(waitUntil([&] { return page->rocket() && page->rocket()->isVisible(); }));
    auto* rocket = qobject_cast<KidRocketLaunch*>(page->rocket());
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(hubsBuilt, 0);
    ASSERT_TRUE(waitUntil([&] { return page->hub() != nullptr; }));
    // Lets pending events run, so the hub is really shown and the rocket gone when they are
    // checked.
    pump(20);
    EXPECT_TRUE(page->hub()->isVisible());
    EXPECT_EQ(page->rocket(), nullptr);
    EXPECT_EQ(hubsBuilt, 1);
    EXPECT_EQ(reads(), 1);
}

// Not prepared: the retry page, announced; "Try again" prepares anew and reaches the hub. A
// scope change instead leaves only the stale text and "Back", and never builds the hub.
TEST_F(ChildLessonPageTest, TheRetryPageRetriesAndAScopeChangeEndsOnTheStaleText) {
    // With nobody signed in the preparation fails before it sends anything, which is a quick way
    // to the retry page.
    syncScope.reset();
    auto* page = new ChildLessonPreparationPage(pageOptions(), hubBuilder());
    test::WidgetHarness h(page);
    ASSERT_TRUE(waitUntil([&] { return page->retryButton()->isVisible(); }));
    EXPECT_EQ(page->status()->text(), text::kNotReady);
    EXPECT_EQ(page->status()->accessibleName(), text::kNotReady);
    EXPECT_TRUE(h.visibleText().contains(text::kPageTitle));
    EXPECT_TRUE(h.visibleText().contains(text::kCentreName));
    EXPECT_TRUE(page->backButton()->isVisible());

    // The retry works only because the cause was removed first; the same page then goes from its
    // retry state to the hub.
    syncScope = kKiranScope;
    EXPECT_TRUE(h.click(QStringLiteral("childLessonRetry")));
    ASSERT_TRUE(waitUntil([&] { return page->hub() != nullptr; }));
    EXPECT_EQ(hubsBuilt, 1);

    // Another page, and the child's scope changes while it prepares.
    fake.delayAnswers(200);
    // The first page left the account in the cache. Without this the second one would be ready at
    // once, with no time in which to change the scope.
    tmp.exec(QStringLiteral("DELETE FROM rewards_account_cache"));
    auto* second = new ChildLessonPreparationPage(pageOptions(), hubBuilder());
    test::WidgetHarness h2(second);
    ASSERT_TRUE(waitUntil([&] { return second->preparation().preparing(); }));
    SessionScopeChanges::sessionChanged(true);
    // Twice the answer's delay, so the account arrives after the scope changed and the page must
    // ignore it.
    pump(400);
    EXPECT_EQ(second->status()->text(), text::kStale);
    EXPECT_FALSE(second->retryButton()->isVisible());
    EXPECT_TRUE(second->backButton()->isVisible());
    EXPECT_EQ(second->hub(), nullptr);
    // Still the one hub of the first page; the stale page added none.
    EXPECT_EQ(hubsBuilt, 1);
}

// The lesson page shows the preparation only under the scope it was opened in, in the
// language it opens in.
TEST_F(ChildLessonPageTest, TheLessonPageGuardsItsScopeInItsLanguage) {
    // Keeps the preparation on its retry page, so the hub cannot appear before the scope changes
    // further down.
    syncScope.reset();
    Json answer = startAnswer();
    answer["activity"]["studentId"] = "kiran";
    answer["activity"]["payload"]["student"]["slug"] = "kiran";
    const ChildLessonLaunch launch(SessionScopeChanges::revision(), QStringLiteral("kiran"),
                                   answer);
    // The language is passed in when the page is made, and both texts checked below must come out
    // in it, including the one shown after the scope change.
    auto* page = new ChildLessonLaunchPage(launch, store.get(), hubBuilder(), QStringLiteral("af"));
    test::WidgetHarness h(page);
    EXPECT_TRUE(page->showsPreparation());
    ASSERT_TRUE(waitUntil([&] { return page->preparationPage()->retryButton()->isVisible(); }));
    EXPECT_TRUE(h.visibleText().contains(childLessonText(text::kPageTitle, true)))
        << h.visibleText().toStdString();
    SessionScopeChanges::sessionChanged(true);
    pump(20);
    EXPECT_FALSE(page->showsPreparation());
    EXPECT_TRUE(h.visibleText().contains(childLessonText(text::kPlayerChanged, true)));
    EXPECT_EQ(hubsBuilt, 0);
}

// ---- the home's way in, with the real scene and navigator ------------------------------------

// The launch scene covers the window while the start is asked, and the lesson page is pushed
// once it answers; closing the page reloads the home. A refusal leaves a translated notice,
// no page and no scene.
TEST_F(ChildLessonOpenTest, TheHomeOpensTheLessonPageUnderTheLaunchScene) {
    auto slow = FakeResponse::json(200, startAnswer());
    // Leaves enough time to see the scene before the start answers and the lesson page takes over.
    slow.delayMs = 300;
    server.on(QStringLiteral("POST"), kStartPath, slow);
    openHome();
    ui::ScreenRegistry screens;
    registerChildLessonScreens(screens);
    // The lesson page takes its reward accounts from its screen, here over a database of its own.
    test::TempDatabase tmp;
    runTask(tmp.helper().open());
    // Nobody is signed in for this store, so the lesson page opens but cannot prepare its account.
    // That is enough here, as only the push and the pop matter.
    RewardAccountStore accounts(RewardAccountStore::Dependencies{
        &tmp.helper(), {}, []() -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        }});
    ui::ScreenServices services;
    // The services hold plain pointers, so the account store is declared before them and before
    // the harness and outlives both.
    services.put(family::kFamilyDeviceServices,
                 std::make_shared<const family::FamilyDeviceServices>(
                     family::FamilyDeviceServices{nullptr, &accounts}));
    ui::ScreenContext context;
    context.services = &services;
    // Only named screens are resolved, through the registry, and the name has to be registered
    // since the result of find() is used directly.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                                   [&](const QString& name, const QVariantMap& options) {
                                       return (*screens.find(name))(context, options);
                                   });
    test::WidgetHarness h(nav);
    // Becomes null by itself if the navigator deletes the page, so the host is not given a
    // dangling pointer.
    QPointer<QWidget> homePage;
    nav->push(
        [&] {
            homePage = new QWidget;
            return homePage.data();
        },
        QStringLiteral("PlayerModeScreen"));
    ASSERT_TRUE(homePage);

    // Builds a new host for each opening and returns the running task, so the caller can look at
    // the window before awaiting it. Its notice hook drops the display time and keeps the text.
    const auto runOpen = [&](std::optional<QString> id) {
        ChildLessonHost host;
        host.page = homePage;
        host.home = home.get();
        host.notice = [this](const QString& t, int) { notices.append(t); };
        host.submission = outbox();
        return openChildLesson(std::move(host), std::move(id));
    };
    // Searched anew at each call, because the scene comes and goes; null and hidden both count as
    // no scene in the checks below.
    const auto scene = [&] {
        return nav->window()->findChild<QWidget*>(QStringLiteral("kid-mission-launch"));
    };
    auto opening = runOpen(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return scene() && scene()->isVisible(); }));
    EXPECT_TRUE(home->busy());
    // Two pages are the home and the lesson above it. Waiting for the depth covers the delayed
    // start without depending on its exact time.
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 2; }));
    EXPECT_EQ(nav->routeNames().last(), QStringLiteral("ChildLessonLaunch"));
    auto* page = qobject_cast<ChildLessonLaunchPage*>(nav->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->launch().assignmentId(), QStringLiteral("asg-7"));
    pump(20);
    EXPECT_FALSE(scene() && scene()->isVisible());
    // Read while the lesson page is open, so the one request more after closing it is the reload
    // and nothing earlier.
    const int reads = sent(kLessonHomePath);
    EXPECT_TRUE(home->busy()) << "busy while the lesson page is open";
    // Closing the page is what lets the opening task go on, so it must come before the task is
    // awaited; otherwise the wait could not end.
    nav->pop();
    runTask(std::move(opening));
    EXPECT_FALSE(home->busy());
    EXPECT_EQ(sent(kLessonHomePath), reads + 1);

    server.on(QStringLiteral("POST"), kStartPath, FakeResponse::json(404, {{"code", "GONE"}}));
    runTask(runOpen(QStringLiteral("asg-7")));
    EXPECT_EQ(notices, QStringList{text::kNoLongerAvailable});
    // Back to the home alone: the first page was popped and the refused start pushed none.
    EXPECT_EQ(nav->depth(), 1);
    pump(20);
    EXPECT_FALSE(scene() && scene()->isVisible());
    EXPECT_FALSE(home->busy());
}

// ---- the development back-end's side ----------------------------------------------------------

class DevChildLessonTest : public ::testing::Test {
protected:
    using DevJson = devbackend::DevChildLesson::Json;
    // Calls the development back-end's lesson handler directly, without HTTP. The completions and
    // the rewards service are members and so keep their state from one call to the next, while the
    // context is rebuilt each time.
    devbackend::DevChildLesson lessons;
    devbackend::LessonCompletions completions;
    rewards::RewardsServer rewardsService;
    QStringList completed;
    const DevJson claims{{"role", "player"},
                         {"playerId", "kiran-naidoo"},
                         {"tenantId", "tenant-r"},
                         {"centreId", "riverside"}};
    // Not const, unlike the claims: the test edits it between calls to turn the same request into
    // a different refusal.
    DevJson home{{"playerId", "kiran-naidoo"},
                 {"sourceKind", "student"},
                 {"centreId", "riverside"},
                 {"homeLesson", {{"assignmentId", "home-lesson-1"}, {"completed", false}}}};

    // Tenant and child are the ones in the claims, so the start finds an account to put into its
    // answer.
    void SetUp() override { rewardsService.addLearner("tenant-r", "kiran-naidoo"); }

    devbackend::DevChildLesson::Answer call(const QString& method, const QString& path,
                                            const DevJson& body = DevJson::object()) {
        devbackend::DevChildLesson::Context c;
        c.completions = &completions;
        c.rewards = &rewardsService;
        // Knows exactly one child in one centre and gives nullopt for every other pair.
        c.learner = [](const QString& centre, const QString& slug) -> std::optional<DevJson> {
            if (centre != QStringLiteral("riverside") || slug != QStringLiteral("kiran-naidoo"))
                return std::nullopt;
            return DevJson{{"student_slug", "kiran-naidoo"}, {"name", "Kiran"}};
        };
        c.settings = [](const QString&, const QString&) { return DevJson{{"level", 4}}; };
        c.lessonCompleted = [this](const QString& id) { completed.append(id); };
        return lessons.handle(method, path, body, home, claims, c);
    }
};

// The start names the child in its activity and payload and carries its reward account, which
// the client's own checks accept; the child's own reward and completion calls go through, and
// another learner's are refused.
TEST_F(DevChildLessonTest, TheStartAnswerIsTheChildsLessonWithItsRewardAccount) {
    const auto started = call(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"),
                              {{"assignmentId", "home-lesson-1"}});
    ASSERT_EQ(started.status, 200) << started.body.dump();
    // The client's parser serves as the check: if the back-end's answer lost a field the client
    // requires, this constructor would throw and the test would fail.
    const ChildLessonLaunch launch(1, QStringLiteral("kiran-naidoo"), started.body);
    EXPECT_EQ(launch.centreId(), QStringLiteral("riverside"));
    EXPECT_EQ(launch.assignmentId(), QStringLiteral("home-lesson-1"));
    ASSERT_TRUE(launch.rewardAccount());
    EXPECT_EQ(*launch.rewardAccount(), rewardsService.account("tenant-r", "kiran-naidoo"));
    EXPECT_EQ(launch.activity()["payload"]["lessonSettingsSnapshot"], DevJson({{"level", 4}}));

    struct Refused {
        const char* name;
        DevJson body;
        int status;
    };
    // A well-formed id of some other lesson is not found (404), while a missing id or one with a
    // slash is a bad request (400).
    for (const Refused& r : {Refused{"another lesson", {{"assignmentId", "other"}}, 404},
                             Refused{"no id", DevJson::object(), 400},
                             Refused{"id with a slash", {{"assignmentId", "a/b"}}, 400}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(
            call(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"), r.body).status,
            r.status);
    }
    // The changes add up. The completed lesson gives 409; with the source kind changed as well it
    // is still completed, yet the answer becomes 403, so the kind of player is judged before the
    // state of the lesson.
    home["homeLesson"]["completed"] = true;
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"),
                   {{"assignmentId", "home-lesson-1"}})
                  .status,
              409);
    home["sourceKind"] = "personal";
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"),
                   {{"assignmentId", "home-lesson-1"}})
                  .status,
              403);

    // The home is still completed and of the wrong kind here, and the child's own rewards are
    // served all the same: this route goes by the child in the path, not by the home.
    const auto own =
        call(QStringLiteral("GET"), QStringLiteral("/v1/app/arcade/students/kiran-naidoo/rewards"));
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(
        call(QStringLiteral("GET"), QStringLiteral("/v1/app/arcade/students/maya/rewards")).status,
        403);
    // The result must name the child of the claims. Only then does the completion hook receive the
    // assignment id taken from the path.
    const auto done = call(QStringLiteral("POST"),
                           QStringLiteral("/v1/app/catchup-assignments/home-lesson-1/completed"),
                           {{"result", {{"studentSlug", "kiran-naidoo"}}}});
    EXPECT_EQ(done.status, 200);
    EXPECT_EQ(completed, QStringList{QStringLiteral("home-lesson-1")});
    // Another learner's completion is answered as not found, unlike another learner's rewards
    // above, which are forbidden.
    EXPECT_EQ(call(QStringLiteral("POST"),
                   QStringLiteral("/v1/app/catchup-assignments/x/completed"),
                   {{"result", {{"studentSlug", "maya-naidoo"}}}})
                  .status,
              404);
    // Only a player credential reaches these routes; the start is always the player service's.
    EXPECT_FALSE(devbackend::DevChildLesson::handles(
        QStringLiteral("GET"), QStringLiteral("/v1/app/arcade/students/kiran-naidoo/rewards"),
        DevJson{{"role", "parent"}}));
    // Holds even with no claims at all, whereas the rewards route above is not handled for a
    // parent.
    EXPECT_TRUE(devbackend::DevChildLesson::handles(
        QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"), std::nullopt));
}

} // namespace
} // namespace tessaly::family
