/*
 * Checks how learning assignments are read and how commands are saved, posted and settled by the
 * controller. A command is written to the preferences before it goes out, and the saved copy is
 * removed only once the server has given a definite answer. While a copy remains, it blocks new
 * commands and is what the next send() repeats. The fixture joins a fake server to preferences
 * kept in a real file, so a restart can be played by opening that file again. The saved copy is
 * bound to account scope and path, and a session change ends the controller's work for good.
 */
#include "app/api/session_links.h"
#include "app/core/preferences.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::RecordedRequest;
using test::runTask;

// The controller gets this relative path, which is also part of the saved command's key. The
// client puts its base in front, so the fake server has to answer on kRoute.
const QString kPath = QStringLiteral("/family-naidoo/players/kiran-naidoo/learning/assignments-v1");
const QString kRoute = QStringLiteral("/v1/families") + kPath;

Json assignmentItem(const char* id, const char* status = "assigned") {
    return Json{{"id", id},
                {"title", "Word practice"},
                {"message", ""},
                {"centreName", "Riverside"},
                {"assignedBy", Json{{"name", "Ms Dube"}}},
                {"gameId", "word_rocket"},
                {"difficulty", 2},
                {"language", "en"},
                {"targetRounds", 3},
                {"completedRounds", 1},
                {"status", status}};
}

// The defaults describe a list with one open item and permission to assign; a test overrides only
// the part it is about.
Json assignmentList(bool canAssign = true, Json items = Json::array({assignmentItem("a-1")})) {
    return Json{{"version", "learning-assignments-v1"},
                {"items", std::move(items)},
                {"canAssign", canAssign},
                {"shared", true},
                {"hasMore", false},
                {"activities", Json::array({Json{{"gameId", "word_rocket"},
                                                 {"levels", Json::array({1, 2, 3})}}})}};
}

// Takes a new request id on each call, so two commands with the same title still differ in their
// text. Keep the returned command if its bytes are to be compared later.
LearningAssignmentCommand createCommand(const char* title = "Word practice") {
    LearningAssignmentCommand::Create f;
    f.title = QString::fromUtf8(title);
    f.gameId = QStringLiteral("word_rocket");
    f.difficulty = 2;
    f.targetRounds = 3;
    return LearningAssignmentCommand::create(newAssignmentRequestId(), f);
}

// Preferences that refuse writes or removals when told to.
class AssignmentRefusingPreferences : public Preferences {
public:
    explicit AssignmentRefusingPreferences(std::shared_ptr<Preferences> inner)
        : inner_(std::move(inner)) {}
    bool refuseWrites = false;
    bool refuseRemovals = false;
    std::optional<QVariant> value(const QString& key) const override { return inner_->value(key); }
    QStringList keys() const override { return inner_->keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        // Answers false without touching the inner store. The lambda captures nothing, which
        // matters because the closure itself ends with this statement while the returned task may
        // live longer.
        if (refuseWrites)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return inner_->setValue(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override {
        // Refused apart from writes, so a test can let a command be saved and then keep it from
        // being cleared.
        if (refuseRemovals)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return inner_->remove(std::move(key));
    }

private:
    std::shared_ptr<Preferences> inner_;
};

class LearningAssignmentControllerTest : public test::FamilyClientTest {
protected:
    // The order of these members counts: the file name is taken from the folder, and the
    // preferences are opened on that file name.
    QTemporaryDir folder;
    QString prefsFile = folder.filePath(QStringLiteral("prefs.ini"));
    std::shared_ptr<AssignmentRefusingPreferences> prefs =
        std::make_shared<AssignmentRefusingPreferences>(makeSettingsPreferences(prefsFile));

    std::unique_ptr<LearningAssignmentController> controller(const QString& path = kPath) {
        LearningAssignmentController::Options o;
        o.client = std::make_shared<FamilyRepository>(options());
        o.path = path;
        // A plain pointer: the preferences must outlive the controller. A test that replaces prefs
        // has to let go of the old controller first.
        o.preferences = prefs.get();
        // Reads the fixture's scope when called, so changing that member before making another
        // controller gives the new one another account.
        o.scope = [this] { return test::answerText(scope); };
        return std::make_unique<LearningAssignmentController>(std::move(o));
    }

    // Follows the current scope but stays with kPath. After a test changes the scope, it names a
    // different slot, and it never names that of a controller on another path.
    QString key() const { return LearningAssignmentController::pendingKeyFor(*scope, kPath); }
    std::optional<QString> stored() const { return prefs->getString(key()); }

    void listAnswers(Json answer = assignmentList()) {
        server.on(QStringLiteral("GET"), kRoute, FakeResponse::json(200, std::move(answer)));
    }
    void commandAnswers(FakeResponse response) {
        server.on(QStringLiteral("POST"), kRoute, std::move(response));
    }
    // The list is read on the same route, so GET requests have to be left out. Order of arrival is
    // kept, which lets a test compare the first attempt with the repeat.
    QList<QByteArray> postedBodies() const {
        QList<QByteArray> out;
        for (const auto& r : server.requestsTo(kRoute))
            if (r.method == QLatin1String("POST"))
                out.append(r.body);
        return out;
    }
};

// Without the preferences its waiting command is kept in, the controller refuses to be made.
TEST(LearningAssignmentControllerWithoutPreferences, IsRefused) {
    LearningAssignmentController::Options o;
    o.path = kPath;
    EXPECT_THROW(LearningAssignmentController{std::move(o)}, api::MissingLinksError);
}

TEST_F(LearningAssignmentControllerTest, TheCommandIsOnTheDeviceUnderItsScopeKeyBeforeItIsPosted) {
    listAnswers();
    QString atPost;
    server.on(QStringLiteral("POST"), kRoute, [&](const RecordedRequest&) {
        // What a restart now would find on disk.
        atPost = makeSettingsPreferences(prefsFile)->getString(key()).value_or(QString());
        return FakeResponse::json(200, Json::object());
    });
    auto c = controller();
    runTask(c->load());
    const auto command = createCommand();
    EXPECT_TRUE(runTask(c->send(command)));

    // Works the key out a second time with a separate tool, so an error in the controller's own
    // hashing cannot confirm itself.
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"));
    // The hashed text is a JSON array of scope and path. The scope may itself be JSON, as in
    // ["parent-2","tenant-a","centre-a"], so its quotes are escaped to keep it one string within
    // the array.
    sum.write((QStringLiteral("[\"") + QString(*scope).replace(u'"', QStringLiteral("\\\"")) +
               QStringLiteral("\",\"") + kPath + QStringLiteral("\"]"))
                  .toUtf8());
    // Ends the input; until then sha256sum keeps waiting for more and prints nothing.
    sum.closeWriteChannel();
    sum.waitForFinished(10000);
    // The tool prints the digest, spaces and a file mark; the part before the first space is the
    // digest alone.
    const QString digest = QString::fromLatin1(sum.readAllStandardOutput()).section(u' ', 0, 0);
    EXPECT_EQ(key(), QStringLiteral("learning_assignment_pending_v1_") + digest);
    EXPECT_EQ(*c->pendingKey(), key());
    // Equal bytes here mean that the complete command was on disk when the server handled the
    // POST. A version saved afterwards would leave this empty.
    EXPECT_EQ(atPost.toUtf8(), command.text());
    // Once accepted, the command has been posted a single time and its copy is gone from both the
    // preferences and the controller.
    ASSERT_EQ(postedBodies().size(), 1);
    EXPECT_EQ(postedBodies().first(), command.text());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(c->pending());
    EXPECT_FALSE(c->error());
}

// Compares whole texts, not parsed values, because a saved command is sent again byte for byte. It
// also pins that title and message are trimmed and that the due time is written in UTC with
// milliseconds.
TEST_F(LearningAssignmentControllerTest, ACommandKeysItsFieldsInTheDocumentsOrder) {
    LearningAssignmentCommand::Create f;
    f.title = QStringLiteral("  Rockets ");
    f.message = QStringLiteral(" Try it ");
    f.gameId = QStringLiteral("word_rocket");
    f.difficulty = 2;
    f.language = QStringLiteral("af");
    f.targetRounds = 3;
    f.dueAt = QDateTime(QDate(2026, 3, 31), QTime(21, 59), Qt::UTC);
    EXPECT_EQ(
        LearningAssignmentCommand::create(QStringLiteral("r-1"), f).text(),
        QByteArray(R"({"version":"learning-assignments-v1","kind":"create","requestId":"r-1",)"
                   R"("title":"Rockets","message":"Try it","gameId":"word_rocket",)"
                   R"("difficulty":2,"language":"af","targetRounds":3,)"
                   R"("dueAt":"2026-03-31T21:59:00.000Z"})"));
    // A command without a due time still carries the field, as null; it is not left out.
    f.dueAt.reset();
    EXPECT_TRUE(LearningAssignmentCommand::create(QStringLiteral("r-1"), f)
                    .text()
                    .endsWith(R"("dueAt":null})"));
    EXPECT_EQ(
        LearningAssignmentCommand::cancel(QStringLiteral("r-2"), QStringLiteral("a-1")).text(),
        QByteArray(R"({"version":"learning-assignments-v1","kind":"cancel",)"
                   R"("requestId":"r-2","assignmentId":"a-1"})"));
}

// Each answer to the POST of a new command, and what stays on the device after it.
TEST_F(LearningAssignmentControllerTest, EachAnswerToACommandKeepsOrSettlesTheSavedCopy) {
    struct Case {
        const char* name;
        FakeResponse answer;
        bool accepted;
        bool kept;
        QString error;
    };
    // 200 with an object settles the command as accepted, while 400 and 409 settle it as refused.
    // After the other answers the outcome counts as unknown and the copy stays. That includes 401,
    // 403, 408 and 429, so a 4xx status alone does not settle a command, and neither does a 200
    // whose body is an array.
    const QList<Case> cases = {
        {"accepted", FakeResponse::json(200, Json::object()), true, false, QString()},
        {"server error", FakeResponse::json(500, Json::object()), false, true,
         assignment_text::kNotConfirmed},
        {"time-out", FakeResponse::hang(), false, true, assignment_text::kNotConfirmed},
        {"dropped", FakeResponse::drop(), false, true, assignment_text::kNotConfirmed},
        {"conflict", FakeResponse::json(409, Json{{"code", "ASSIGNMENT_COMPLETED"}}), false, false,
         assignment_text::kRefused},
        {"bad request", FakeResponse::json(400, Json::object()), false, false,
         assignment_text::kRefused},
        {"signed out", FakeResponse::json(401, Json::object()), false, true,
         assignment_text::kNotConfirmed},
        {"no access", FakeResponse::json(403, Json::object()), false, true,
         assignment_text::kNotConfirmed},
        {"request time-out", FakeResponse::json(408, Json::object()), false, true,
         assignment_text::kNotConfirmed},
        {"rate", FakeResponse::json(429, Json::object()), false, true,
         assignment_text::kNotConfirmed},
        {"answer not an object", FakeResponse::text(200, "[]"), false, true,
         assignment_text::kNotConfirmed},
    };
    // Shortens the client's time limit so that the answer that hangs ends soon.
    shortenedTo = std::chrono::milliseconds(300);
    listAnswers();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears what the case before may have kept. Otherwise the new controller would find that
        // command waiting and send it in place of this case's own.
        runTask(prefs->remove(key()));
        server.on(QStringLiteral("POST"), kRoute, k.answer);
        auto c = controller();
        runTask(c->load());
        const auto command =
            LearningAssignmentCommand::cancel(newAssignmentRequestId(), QStringLiteral("a-1"));
        EXPECT_EQ(runTask(c->send(command)), k.accepted);
        EXPECT_EQ(stored().has_value(), k.kept);
        EXPECT_EQ(c->pending().has_value(), k.kept);
        if (k.kept)
            EXPECT_EQ(stored()->toUtf8(), command.text());
        EXPECT_EQ(c->error().value_or(QString()), k.error);
        EXPECT_FALSE(c->busy());
        // A kept command blocks new ones; a settled command, even a refused one, frees the
        // controller again.
        EXPECT_EQ(c->canAssign(), !k.kept);
    }
}

TEST_F(LearningAssignmentControllerTest, ARestartSendsTheSavedCommandAgainByteForByte) {
    listAnswers();
    commandAnswers(FakeResponse::json(500, Json::object()));
    const auto first = createCommand("First");
    {
        auto c = controller();
        runTask(c->load());
        EXPECT_FALSE(runTask(c->send(first)));
    }
    // A new run: fresh preferences over the same file.
    prefs = std::make_shared<AssignmentRefusingPreferences>(makeSettingsPreferences(prefsFile));
    commandAnswers(FakeResponse::json(200, Json::object()));
    auto c = controller();
    runTask(c->load());
    // load() alone brings the saved command back from the file, but does not send it: the second
    // POST comes from send().
    ASSERT_TRUE(c->pending());
    EXPECT_EQ(c->pending()->text(), first.text());
    EXPECT_FALSE(c->canAssign());
    // The saved one goes, the new one is ignored.
    EXPECT_TRUE(runTask(c->send(createCommand("Second"))));
    const auto bodies = postedBodies();
    // Two bodies: the attempt answered with 500 and its repeat, both with the same request id
    // because the text is unchanged.
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0], first.text());
    EXPECT_EQ(bodies[1], first.text());
    EXPECT_FALSE(stored());
}

TEST_F(LearningAssignmentControllerTest, TheDeviceRefusingTheCommandKeepsItOffTheWire) {
    listAnswers();
    commandAnswers(FakeResponse::json(200, Json::object()));
    auto c = controller();
    runTask(c->load());

    // Saving comes before posting, so a failed write ends the send with nothing on the wire and
    // nothing left waiting.
    prefs->refuseWrites = true;
    EXPECT_FALSE(runTask(c->send(createCommand())));
    EXPECT_TRUE(postedBodies().isEmpty());
    EXPECT_FALSE(c->pending());
    EXPECT_EQ(c->error(), assignment_text::kNotConfirmed);

    // Accepted, but the saved copy cannot be removed: not confirmed, and it stays.
    prefs->refuseWrites = false;
    prefs->refuseRemovals = true;
    const auto command = createCommand();
    EXPECT_FALSE(runTask(c->send(command)));
    // The count of one also shows that the refused attempt above sent nothing. The server did
    // accept this command, yet send() reports false, and the unchanged copy stays ready to be
    // repeated.
    EXPECT_EQ(postedBodies().size(), 1);
    EXPECT_EQ(stored()->toUtf8(), command.text());
    EXPECT_EQ(c->pending(), command);
    EXPECT_EQ(c->error(), assignment_text::kNotConfirmed);
}

TEST_F(LearningAssignmentControllerTest, AnUnreadableSavedCommandIsRemovedAndTheListLoads) {
    listAnswers();
    // The first text is not JSON, while the other two are valid JSON but not objects. They are
    // treated alike: a leftover that cannot be sent must not block new commands.
    for (const char* text : {"not json", "[1,2]", "\"text\""}) {
        SCOPED_TRACE(text);
        runTask(prefs->setString(key(), QString::fromUtf8(text)));
        auto c = controller();
        runTask(c->load());
        EXPECT_FALSE(stored());
        EXPECT_FALSE(c->pending());
        // Dropping the copy is silent; the user gets the list and no error.
        EXPECT_FALSE(c->error());
        ASSERT_TRUE(c->document());
        EXPECT_EQ(c->document()->items.size(), 1);
    }
}

TEST_F(LearningAssignmentControllerTest, EachReadAnswerLoadsOrFailsWithItsText) {
    struct Case {
        const char* name;
        FakeResponse answer;
        bool loaded;
        bool blocked;
        bool route;
        QString error;
    };
    Json wrongVersion = assignmentList();
    wrongVersion["version"] = "learning-assignments-v2";
    Json itemsNotList = assignmentList();
    itemsNotList["items"] = Json::object();
    // Two entries that are not objects and one real item. The bad entries are passed over one by
    // one, whereas a wrong type for the whole list fails the read.
    Json mixed = assignmentList(true, Json::array({1, "x", assignmentItem("a-2", "completed")}));
    // Three kinds of failure are told apart: 401 and 403 block the controller, a 404 with the
    // route code marks the route as unavailable, and the rest fail as plain read errors.
    const QList<Case> cases = {
        {"empty list", FakeResponse::json(200, assignmentList(true, Json::array())), true, false,
         false, QString()},
        {"non-objects skipped", FakeResponse::json(200, mixed), true, false, false, QString()},
        {"wrong version", FakeResponse::json(200, wrongVersion), false, false, false,
         assignment_text::kReadFailed},
        {"items not a list", FakeResponse::json(200, itemsNotList), false, false, false,
         assignment_text::kReadFailed},
        {"signed out", FakeResponse::json(401, Json::object()), false, true, false,
         assignment_text::kNotAllowed},
        {"no access", FakeResponse::json(403, Json::object()), false, true, false,
         assignment_text::kNotAllowed},
        {"route missing", FakeResponse::json(404, Json{{"code", "API_ROUTE_UNAVAILABLE"}}), false,
         false, true, assignment_text::kRouteMissing},
        {"server error", FakeResponse::json(500, Json::object()), false, false, false,
         assignment_text::kReadFailed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.on(QStringLiteral("GET"), kRoute, k.answer);
        // A new controller for each case, so that a block or a document from the one before cannot
        // carry over.
        auto c = controller();
        runTask(c->load());
        EXPECT_EQ(c->document().has_value(), k.loaded);
        EXPECT_EQ(c->blocked(), k.blocked);
        EXPECT_EQ(c->routeUnavailable(), k.route);
        EXPECT_EQ(c->error().value_or(QString()), k.error);
        EXPECT_EQ(c->canAssign(), k.loaded);
        // A blocked controller turns the command down before it reaches the server, which the
        // empty list of posted bodies confirms after the loop.
        if (k.blocked)
            EXPECT_FALSE(runTask(c->send(createCommand())));
    }
    EXPECT_TRUE(postedBodies().isEmpty());

    server.on(QStringLiteral("GET"), kRoute, FakeResponse::json(200, mixed));
    auto c = controller();
    runTask(c->load());
    // Of the three entries only the object is left, with its nested name and its level read out.
    ASSERT_EQ(c->document()->items.size(), 1);
    const auto& item = c->document()->items.first();
    EXPECT_TRUE(item.completed());
    EXPECT_EQ(item.assignedBy, QStringLiteral("Ms Dube"));
    EXPECT_EQ(item.difficulty, 2);

    // Not assignable by the document: nothing is sent.
    server.on(QStringLiteral("GET"), kRoute, FakeResponse::json(200, assignmentList(false)));
    // The same controller reads again, so the new document's refusal replaces the permission it
    // had a moment ago.
    runTask(c->load());
    EXPECT_FALSE(c->canAssign());
    EXPECT_FALSE(runTask(c->send(createCommand())));
    EXPECT_TRUE(postedBodies().isEmpty());
}

// The 500 leaves a copy behind under one key. A second controller with the same scope and path
// finds it; changing either the path or the account must hide it.
TEST_F(LearningAssignmentControllerTest, ASavedCommandBelongsToOneScopeAndPath) {
    listAnswers();
    server.on(QStringLiteral("GET"),
              QStringLiteral("/v1/families/family-naidoo/players/thandi/learning/assignments-v1"),
              FakeResponse::json(200, assignmentList()));
    commandAnswers(FakeResponse::json(500, Json::object()));
    const auto command = createCommand();
    auto first = controller();
    runTask(first->load());
    EXPECT_FALSE(runTask(first->send(command)));

    auto second = controller();
    runTask(second->load());
    EXPECT_EQ(second->pending(), command);

    auto otherPath =
        controller(QStringLiteral("/family-naidoo/players/thandi/learning/assignments-v1"));
    runTask(otherPath->load());
    EXPECT_FALSE(otherPath->pending());
    // The other player's assignments stay usable: a waiting command blocks only its own path.
    EXPECT_TRUE(otherPath->canAssign());

    // The controllers made earlier are not the subject any more; the next one reads this scope and
    // so looks under another key.
    scope = QStringLiteral(R"(["parent-2","tenant-a","centre-a"])");
    auto otherAccount = controller();
    runTask(otherAccount->load());
    EXPECT_FALSE(otherAccount->pending());
}

TEST_F(LearningAssignmentControllerTest, AfterTheScopeMovesOnNothingRunsAgain) {
    listAnswers();
    commandAnswers(FakeResponse::json(200, Json::object()));
    auto c = controller();
    runTask(c->load());
    int notified = 0;
    QObject::connect(c.get(), &LearningAssignmentController::changed, [&] { ++notified; });
    SessionScopeChanges::sessionChanged(true);
    // At least one, because the number of signals for a change is not part of the contract.
    EXPECT_GE(notified, 1);
    EXPECT_FALSE(c->current());
    EXPECT_FALSE(c->document());
    EXPECT_EQ(c->error(), assignment_text::kAccountChanged);
    // Forgets the first load, so that the empty list below proves that neither load() nor send()
    // reached the server after the change.
    server.clearRequests();
    runTask(c->load());
    EXPECT_FALSE(runTask(c->send(createCommand())));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(c->canAssign());
}

TEST_F(LearningAssignmentControllerTest, InstalledAssignmentsArePlayableGamesAtOfferedLevels) {
    struct Case {
        const char* game;
        std::optional<int> level;
        const char* language;
        bool installed;
    };
    // Game, level and language must fit together. Level 2 exists for word_rocket but not for
    // story_detective, which has 3; "de" is refused where "en" and "af" pass. A missing level, an
    // unknown game and the reading check are refused too.
    const QList<Case> cases = {
        {"word_rocket", 2, "en", true},     {"word_rocket", 2, "af", true},
        {"word_rocket", 2, "de", false},    {"word_rocket", std::nullopt, "en", false},
        {"word_rocket", 99, "en", false},   {"story_detective", 2, "en", false},
        {"story_detective", 3, "en", true}, {"quick_reading_check", 1, "en", false},
        {"no_such_game", 1, "en", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.game);
        EXPECT_EQ(
            installedAssignment(QString::fromUtf8(k.game), k.level, QString::fromUtf8(k.language)),
            k.installed);
    }
}

} // namespace
} // namespace tessaly::family
