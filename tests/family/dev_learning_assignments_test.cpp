// The development back-end's centre-assigned practice: Kiran's seeded list for staff, the family
// and the child, and staff creating and cancelling once per request.
#include "app/core/preferences.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_learning/practice_workspace.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_learning_assignments.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

namespace tessaly::family {
namespace {

using devbackend::DevAccount;
using devbackend::DevBackend;
using devbackend::DevLearningAssignments;
using test::runTask;

// Makes one HTTP call and waits for it, so a test can read from top to bottom. The back-end runs
// in this same process, hence the wait must keep events running; a plain blocking wait would also
// stop the server from answering.
Json assignCall(const QByteArray& method, const QString& url, const Json& body = nullptr,
                const QString& bearer = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // A null body is sent as no bytes at all, not as the JSON word null.
    const QByteArray bytes = body.is_null() ? QByteArray() : json::dump(body);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after five seconds if no answer comes. The loop is the timer's context object,
    // so the timer is dropped when the loop goes out of scope.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // An answer that is not JSON becomes a null value; the caller's later checks then fail instead
    // of this helper.
    const auto parsed = json::parse(reply->readAll());
    reply->deleteLater();
    return parsed.value_or(Json());
}

DevAccount assignAccount(const DevBackend& b, const QString& kind, int nth = 0) {
    // The count goes down only on accounts of the wanted kind, because && skips nth-- for the
    // others. With nth = 1 the first match compares 1 and leaves 0, and the second match is
    // returned. If there are too few, the result is an empty account.
    for (const DevAccount& a : b.accounts())
        if (a.kind == kind && nth-- == 0)
            return a;
    return {};
}

// Signs in with two calls in a fixed order: the cloud sign-in yields an idToken, and the app
// session accepts that as bearer and gives the token used by the family routes.
QString assignFamilyJwt(const DevBackend& backend) {
    const DevAccount family = assignAccount(backend, QStringLiteral("family"));
    const Json cloud = assignCall(
        "POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
        Json{{"email", family.email.toStdString()},
             {"password", family.password.toStdString()},
             {"returnSecureToken", true}});
    const Json session =
        assignCall("POST", backend.origin() + "/v1/app/session", Json{{"accountType", "parent"}},
                   json::toQString(json::member(cloud, "idToken")));
    return json::toQString(json::member(session, "tessalyJwt"));
}

// 0 is Riverside, Kiran's centre; 1 is Hillcrest.
QString assignStaffJwt(const DevBackend& backend, int nth) {
    // Staff take another road than parents: they log in at the legacy address, and the token from
    // there is exchanged for the app's own. The email goes along in both calls.
    const DevAccount staff = assignAccount(backend, QStringLiteral("centre staff"), nth);
    const Json login = assignCall(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Json exchanged = assignCall(
        "POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
        Json{{"sanctumToken", json::member(login, "token")}, {"email", staff.email.toStdString()}});
    return json::toQString(json::member(exchanged, "tessalyJwt"));
}

// Runs the real controllers against a back-end that listens in this process, so requests, routes
// and stored data are tested together.
class DevLearningAssignmentsWalk : public test::FamilyClientTest {
protected:
    // Declared before the back-end so that it is destroyed after it; the folder then exists for as
    // long as the back-end may use it.
    QTemporaryDir dir;
    std::unique_ptr<DevBackend> backend;
    // Held by the fixture because the controllers receive a bare pointer and do not own it.
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();

    void SetUp() override {
        backend = std::make_unique<DevBackend>(devbackend::DevBackendOptions{dir.path()});
        ASSERT_TRUE(backend->listen());
    }

    std::unique_ptr<LearningAssignmentController>
    controller(const QString& basePath, const QString& token, const QString& path) {
        // There is one bearer for the whole fixture, and building a controller replaces it. Finish
        // the calls of one user before building the controller of the next.
        bearer = token;
        FamilyRepositoryOptions ro = options(basePath);
        // Asks for the address when it is needed, and captures the fixture, so the repository must
        // not outlive the test.
        ro.gatewayBaseUrl = [this]() -> QString {
            return backend->origin() + QStringLiteral("/v1");
        };
        LearningAssignmentController::Options o;
        o.client = std::make_shared<FamilyRepository>(ro);
        o.path = path;
        o.preferences = prefs.get();
        o.scope = [this] { return test::answerText(scope); };
        return std::make_unique<LearningAssignmentController>(std::move(o));
    }
};

// Follows one assignment from creation to cancellation and then looks at the same child as parent
// and as staff of another centre.
TEST_F(DevLearningAssignmentsWalk, StaffAssignAndCancelWhatTheFamilySees) {
    const QString staffPath = assignmentsStaffPath(QStringLiteral("kiran-naidoo"));
    auto staff = controller(QStringLiteral("/app/arcade"), assignStaffJwt(*backend, 0), staffPath);
    runTask(staff->load());
    ASSERT_FALSE(staff->error()) << staff->error()->toStdString();
    // The seed holds two assignments, the open one first and the completed one second; the indexes
    // below build on this order.
    ASSERT_EQ(staff->document()->items.size(), 2);
    EXPECT_TRUE(staff->document()->items[0].open());
    EXPECT_TRUE(staff->document()->items[1].completed());
    EXPECT_TRUE(staff->canAssign());
    EXPECT_FALSE(staff->document()->activities.isEmpty());

    LearningAssignmentCommand::Create f;
    f.title = QStringLiteral("Rockets again");
    f.gameId = QStringLiteral("word_rocket");
    f.difficulty = 2;
    f.targetRounds = 3;
    f.dueAt = assignmentDueAt(QDate::currentDate().addDays(7));
    // The command carries a fresh request id, by which the back-end can tell a repeat from a new
    // assignment.
    EXPECT_TRUE(
        runTask(staff->send(LearningAssignmentCommand::create(newAssignmentRequestId(), f))));
    // After reloading, the new assignment stands first and moves the completed one from index 1 to
    // index 2.
    runTask(staff->load());
    ASSERT_EQ(staff->document()->items.size(), 3);
    EXPECT_EQ(staff->document()->items[0].title, QStringLiteral("Rockets again"));

    // The completed one cannot be cancelled: the refusal settles the command.
    const QString completed = staff->document()->items[2].id;
    EXPECT_FALSE(runTask(
        staff->send(LearningAssignmentCommand::cancel(newAssignmentRequestId(), completed))));
    EXPECT_EQ(staff->error(), assignment_text::kRefused);
    // A refused command must not stay pending, or the cancellation that follows would be held up
    // by it.
    EXPECT_FALSE(staff->pending());
    // Removes the assignment created above, still first in the list.
    EXPECT_TRUE(runTask(staff->send(LearningAssignmentCommand::cancel(
        newAssignmentRequestId(), staff->document()->items[0].id))));

    auto parent = controller(
        QStringLiteral("/families"), assignFamilyJwt(*backend),
        assignmentsFamilyPath(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo")));
    runTask(parent->load());
    ASSERT_FALSE(parent->error()) << parent->error()->toStdString();
    // Back to the two seeded ones: the parent sees neither the cancelled assignment nor a right to
    // assign.
    EXPECT_EQ(parent->document()->items.size(), 2);
    EXPECT_FALSE(parent->canAssign());

    // Another centre's staff do not see Kiran.
    auto other = controller(QStringLiteral("/app/arcade"), assignStaffJwt(*backend, 1), staffPath);
    // The path is the same as for Kiran's own staff and only the token differs, so the refusal
    // comes from the centre and not from the address.
    runTask(other->load());
    EXPECT_EQ(other->error(), assignment_text::kNotAllowed);
}

// Takes the place of the confirmation dialog and agrees at once, whatever the number of picks or
// Raviz.
QCoro::Task<bool> walkConfirmed(int, int) {
    co_return true;
}

// The parent's practice workspace for Kiran: a practice pick joins the stored plan and a
// word-rocket pick with Raviz becomes a Zovu mission.
TEST_F(DevLearningAssignmentsWalk, ThePracticeWorkspaceSavesThePlanAndSendsAMission) {
    bearer = assignFamilyJwt(*backend);
    FamilyRepositoryOptions ro = options(QStringLiteral("/families"));
    ro.gatewayBaseUrl = [this]() -> QString { return backend->origin() + QStringLiteral("/v1"); };
    PracticeWorkspaceInputs in;
    in.repository = std::make_shared<FamilyRepository>(ro);
    in.familyId = QStringLiteral("family-naidoo");
    in.playerId = QStringLiteral("kiran-naidoo");
    in.playerName = QStringLiteral("Kiran");
    PracticeWorkspaceHooks hooks;
    hooks.confirm = [](int picks, int raviz) { return walkConfirmed(picks, raviz); };
    PracticeWorkspaceState state(std::move(in), std::move(hooks));
    state.start();
    // Loading finishes through the event loop, so the state must be waited for before its picks
    // are read.
    ASSERT_TRUE(test::waitUntil([&] { return !state.loading(); }));
    ASSERT_FALSE(state.error()) << state.error()->toStdString();
    ASSERT_EQ(state.picks().size(), 1) << "seeded from Kiran's stored plan";
    EXPECT_EQ(state.picks()[0].band, 2);
    EXPECT_EQ(state.allowanceText(), QStringLiteral("40"));
    state.pickGame(QStringLiteral("space_radar"));
    // Marking the pick as a Zovu mission with 5 Raviz takes it out of ordinary practice; it is
    // sent as a mission and does not end up in the saved plan.
    state.setZovu(QStringLiteral("word_rocket"), true);
    state.setStars(QStringLiteral("word_rocket"), 5);
    state.send();
    // Waits for either outcome, so a failed send shows its message at once instead of running into
    // the time limit.
    ASSERT_TRUE(test::waitUntil([&] { return state.sent() || state.error(); }));
    ASSERT_FALSE(state.error()) << state.error()->toStdString();
    EXPECT_EQ(state.notice(), QStringLiteral("Plan sent. 1 Zovu mission confirmed."));
    // Reads the plan back over plain HTTP with the parent's token, which proves that the back-end
    // stored it and not just that the workspace shows it.
    const Json results = assignCall(
        "GET",
        backend->origin() + "/v1/families/family-naidoo/players/kiran-naidoo/learning/results",
        Json(), *bearer);
    // One entry remains: space_radar with band 1 and English, values the test never set. Word
    // Rocket is absent because it went out as the mission.
    EXPECT_EQ(json::member(results, "focusPlan"),
              Json::array({Json{{"gameId", "space_radar"}, {"band", 1}, {"language", "en"}}}));
}

// Calls the handler directly, with no network. The last argument of handle says whether the caller
// may assign: true for staff, false for family and child.
TEST(DevLearningAssignments, ARepeatedRequestGetsItsFirstAnswerAndRoundsCount) {
    DevLearningAssignments d;
    // Turns a path into a target, or into nothing if the path is not an assignments route; it has
    // to be checked before it is dereferenced.
    const auto staff = DevLearningAssignments::target(
        QStringLiteral("/v1/app/arcade/students/kiran-naidoo/learning/assignments-v1"));
    ASSERT_TRUE(staff);
    const QString kiran = QStringLiteral("kiran-naidoo");
    const DevLearningAssignments::Json create{{"version", "learning-assignments-v1"},
                                              {"kind", "create"},
                                              {"requestId", "0b6f3c4e-1111-4a2b-9c3d-123456789abc"},
                                              {"title", "Radar"},
                                              {"message", ""},
                                              {"gameId", "space_radar"},
                                              {"difficulty", 1},
                                              {"language", "en"},
                                              {"targetRounds", 2},
                                              {"dueAt", nullptr}};
    const auto first = d.handle(QStringLiteral("POST"), *staff, kiran, create, true);
    ASSERT_EQ(first.status, 200);
    // The same requestId gets the stored first answer. The count below confirms it: two seeded
    // assignments plus one new make 3, not 4.
    EXPECT_EQ(d.handle(QStringLiteral("POST"), *staff, kiran, create, true).body, first.body);
    EXPECT_EQ(d.handle(QStringLiteral("GET"), *staff, kiran, nullptr, true).body["items"].size(),
              3u);
    // The family reads but never writes.
    EXPECT_EQ(d.handle(QStringLiteral("POST"), *staff, kiran, create, false).status, 403);

    // Needs a requestId of its own, or the stored answer for the first one could come back before
    // the faulty value is looked at.
    auto bad = create;
    bad["requestId"] = "0b6f3c4e-2222-4a2b-9c3d-123456789abc";
    // One round above what is accepted; the request is refused with 400 and adds nothing.
    bad["targetRounds"] = 21;
    EXPECT_EQ(d.handle(QStringLiteral("POST"), *staff, kiran, bad, true).status, 400);

    // One minute ahead, so that the rounds surely lie after the assignment was created.
    const QString later = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
    // Three rounds are reported, but the middle one has difficulty 2 while the assignment asks for
    // 1. Two therefore count, which meets targetRounds = 2 and completes the assignment.
    d.countRound(kiran, QStringLiteral("space_radar"), 1, QStringLiteral("en"), later);
    d.countRound(kiran, QStringLiteral("space_radar"), 2, QStringLiteral("en"), later);
    d.countRound(kiran, QStringLiteral("space_radar"), 1, QStringLiteral("en"), later);
    // The child's path names no student; which child is meant comes from the player id passed to
    // handle.
    const auto child =
        DevLearningAssignments::target(QStringLiteral("/v1/player/learning/assignments-v1"));
    ASSERT_TRUE(child);
    const auto read = d.handle(QStringLiteral("GET"), *child, kiran, nullptr, false).body;
    EXPECT_EQ(read["items"][0]["completedRounds"], 2);
    EXPECT_EQ(read["items"][0]["status"], "completed");
    EXPECT_EQ(read["canAssign"], false);
    // The id is made by the back-end, so it is taken from the answer to build the path of the
    // results.
    const QString id = QString::fromStdString(read["items"][0]["id"].get<std::string>());
    const auto results = DevLearningAssignments::target(
        QStringLiteral("/v1/player/learning/assignments-v1/") + id + QStringLiteral("/results"));
    ASSERT_TRUE(results);
    // Reading results needs no right to assign, so the child gets them with the flag set to false.
    EXPECT_EQ(d.handle(QStringLiteral("GET"), *results, kiran, nullptr, false).status, 200);
}

} // namespace
} // namespace tessaly::family
