/*
 * Drives SchoolRecordsController against a fake server, with a real SchoolDraftStore on a
 * temporary folder, to pin down what is kept on the device, sent and shown. A save or archive is
 * written to preferences, with a file beside it in a folder, before it is posted, and stays there
 * until the server confirms it, so the tests compare disk, requests and controller state at chosen
 * moments. The fixture owns the folder, the preferences and the scope that the controller reads
 * through a callback. Server answers must be set up before the call that uses them: queued ones
 * are used up first, then the standing ones apply.
 */
#include "app/api/session_links.h"
#include "app/core/preferences.h"
#include "app/features/family_home/family_card_action_flow.h"
#include "app/features/family_school_records/school_draft_store.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/family_school_records/school_records_controller.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tessaly::family {
namespace {

using test::FakeHandler;
using test::FakeResponse;
using test::RecordedRequest;
using test::runTask;

// The controller is given kPath alone; the repository puts its root in front, so the fake server
// sees kRoute. The staff test shows the same path scheme under a different root.
const QString kPath = QStringLiteral("/family-naidoo/players/kiran-naidoo/school-records-v1");
const QString kRoute = QStringLiteral("/v1/families") + kPath;

// Builds the smallest record a list answer can hold and still be accepted. Records differ by id
// alone. The date needs its two-digit month: a later test breaks a page just by changing it to
// 2024-3-01.
Json record(const char* id) {
    return Json{{"version", "school-records-v1"},
                {"id", id},
                {"status", "saved"},
                {"stage", "school"},
                {"language", "en"},
                {"title", "Term 1"},
                {"date", "2024-03-01"},
                {"period", "Term 1"},
                {"school", "Greenfield"},
                {"grade", "4"},
                {"curriculum", "CAPS"},
                {"notes", ""},
                {"entries", Json::array()}};
}

// A null cursor marks the last page, while a string such as "c2" lets load(true) ask for more.
// canManage decides whether a parent who has loaded the list may still write.
Json page(std::initializer_list<const char*> ids, Json cursor = nullptr, bool canManage = true) {
    Json items = Json::array();
    for (const char* id : ids)
        items.push_back(record(id));
    return Json{{"version", "school-records-v1"},
                {"items", items},
                {"nextCursor", cursor},
                {"canManage", canManage}};
}

SchoolRecordBody body() {
    SchoolRecordBody b;
    b.title = QStringLiteral("Term 2");
    b.school = QStringLiteral("Greenfield");
    b.grade = QStringLiteral("4");
    b.period = QStringLiteral("Term 2");
    b.date = QStringLiteral("2024-06-28");
    b.curriculum = QStringLiteral("CAPS");
    b.stage = QStringLiteral("school");
    b.language = QStringLiteral("en");
    b.entries.append(SchoolEntry{QStringLiteral("English"),
                                 SchoolMeasure::percentage(SchoolNumber::real(72)), QString()});
    return b;
}

// Makes the same 4009 bytes on every call: a 9-byte PDF header line, then 4000 letters running a
// to z over and over (i = 26 gives 'a' again). Hashes and descriptors of separate calls can
// therefore be compared.
SchoolFile reportFile() {
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < 4000; ++i)
        bytes += char('a' + i % 26);
    return SchoolFile(QStringLiteral("term-2.pdf"), QStringLiteral("application/pdf"), bytes);
}

// A program's output for a command (sha256sum, stat), trimmed.
QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    p.write(input);
    // Closing the input tells a program that reads from it, such as sha256sum without arguments,
    // that the data has ended; otherwise it would wait until the ten seconds run out. A program
    // that cannot start gives an empty string, which fails the comparison in the test.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class SchoolRecordsControllerTest : public test::FamilyClientTest {
protected:
    // These three members depend on their order. Members are initialised as declared, and
    // prefsFile needs the folder, while prefs needs prefsFile.
    QTemporaryDir folder;
    QString prefsFile = folder.filePath(QStringLiteral("prefs.ini"));
    std::shared_ptr<Preferences> prefs = makeSettingsPreferences(prefsFile);

    // Each call makes a new store over the same preferences and data folder, so two stores see the
    // same drafts. The store gets a plain pointer, so a test that swaps prefs must do it before
    // making the controller that is to use the new ones.
    std::shared_ptr<SchoolDraftStore> store() {
        return std::make_shared<SchoolDraftStore>(prefs.get(),
                                                  folder.filePath(QStringLiteral("data")));
    }

    // Builds a controller as a parent or as staff, which also selects the repository root.
    // Controllers made one after another share drafts through the device alone, which is how a
    // restart is imitated.
    std::unique_ptr<SchoolRecordsController> controller(bool parent = true,
                                                        const QString& path = kPath) {
        SchoolRecordsController::Options o;
        o.client = std::make_shared<FamilyRepository>(
            options(parent ? QStringLiteral("/families") : QStringLiteral("/app/arcade")));
        o.path = path;
        o.parent = parent;
        o.drafts = store();
        // Captures the fixture, not the scope's present value, so a test that assigns a new scope
        // changes what an already built controller is told.
        o.scope = [this] { return test::answerText(scope); };
        return std::make_unique<SchoolRecordsController>(std::move(o));
    }

    // Follows the fixture's current scope. Once a test assigns another scope, key(), draftFolder()
    // and stored() all point at a different draft.
    QString key() const { return SchoolRecordsController::draftKeyFor(*scope, kPath); }
    QString draftFolder() const {
        return folder.filePath(QStringLiteral("data/school-upload-v1/") + key());
    }
    // Looks at the preference alone; the attachment folder is a separate trace and is checked
    // through draftFolder().
    bool stored() const { return prefs->containsKey(QStringLiteral("school_draft_v1_") + key()); }

    void listAnswers(Json answer = page({"r-1"})) {
        server.on(QStringLiteral("GET"), kRoute, FakeResponse::json(200, answer));
    }

    // Answers every save with its own requestId and the status given.
    void commandAnswers(const char* status) {
        // The id must echo the requestId, because an answer carrying another id is refused as
        // kInvalid and leaves the command stored.
        server.on(QStringLiteral("POST"), kRoute, [status](const RecordedRequest& r) {
            return FakeResponse::json(200, Json{{"id", r.json()["requestId"]}, {"status", status}});
        });
    }
};

// Made without the preferences their drafts live in, the store and the controller refuse rather
// than keep a child's report in the run's own.
TEST(SchoolDraftsWithoutTheirStore, AreRefused) {
    EXPECT_THROW(SchoolDraftStore(nullptr, QStringLiteral("/tmp")), api::MissingLinksError);
    EXPECT_THROW(SchoolRecordsController(SchoolRecordsController::Options{}),
                 api::MissingLinksError);
}

// The POST handler inspects the disk while the request is still unanswered. That proves the order:
// command and file are already stored when the server first hears of them, not merely at the end.
TEST_F(SchoolRecordsControllerTest, ASaveKeepsCommandAndFileOnTheDeviceBeforeSendingThem) {
    listAnswers();
    const SchoolFile file = reportFile();
    const QString fileSum = QString::fromLatin1(
        QCryptographicHash::hash(file.bytes(), QCryptographicHash::Sha256).toHex());
    QString seenKey, seenFileSum, folderMode, fileMode, prefsAtPost;
    server.on(QStringLiteral("POST"), kRoute, [&](const RecordedRequest& r) {
        // What a restart now would find on disk.
        prefsAtPost = makeSettingsPreferences(prefsFile)
                          ->getString(QStringLiteral("school_draft_v1_") + key())
                          .value_or(QString());
        const QString bin = draftFolder() + QStringLiteral("/attachment.bin");
        // sha256sum prints the hash, then the file name; the first space-separated section is the
        // hash alone.
        seenFileSum = run(QStringLiteral("sha256sum"), {bin}).section(u' ', 0, 0);
        folderMode = run(QStringLiteral("stat"),
                         {QStringLiteral("-c"), QStringLiteral("%a"), draftFolder()});
        fileMode = run(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), bin});
        return FakeResponse::json(200,
                                  Json{{"id", r.json()["requestId"]}, {"status", "pending-file"}});
    });
    QByteArray uploaded;
    std::optional<QString> uploadType;
    // The upload goes to an address holding the requestId, which is not known until save() has
    // made the command, so a fallback catches it instead of a fixed route.
    server.fallback([&](const RecordedRequest& r) {
        if (r.method != QLatin1String("PUT"))
            return FakeResponse::json(404, Json::object());
        uploaded = r.body;
        uploadType = r.header(QStringLiteral("Content-Type"));
        // The path ends in the id and then "file", so the section second from the end is the id to
        // echo.
        const QString id = r.path.section(u'/', -2, -2);
        return FakeResponse::json(200, Json{{"id", id.toStdString()}, {"status", "saved"}});
    });

    // Ties the literal used throughout the tests to the function that builds such paths, so that a
    // change to one alone is noticed.
    EXPECT_EQ(
        familySchoolRecordsPath(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo")),
        kPath);
    auto c = controller();
    EXPECT_TRUE(runTask(c->save(body(), file)));

    // The key is the SHA-256 of the compact JSON text of [scope, path].
    const QByteArray pair = QByteArray(R"([")") + scope->toUtf8().replace("\"", "\\\"") + R"(",")" +
                            kPath.toUtf8() + R"("])";
    // The hash comes from an outside program, fed the text through its input, so it does not share
    // code with draftKeyFor. The scope is itself JSON text, so its own quotes have to be escaped
    // inside the pair: ["parent-2" becomes [\"parent-2\".
    EXPECT_EQ(run(QStringLiteral("sha256sum"), {}, pair).section(u' ', 0, 0), key());
    EXPECT_EQ(c->draftKey(), key());
    const auto command = SchoolCommand::fromText(prefsAtPost.toUtf8());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind(), QStringLiteral("save"));
    ASSERT_TRUE(command->attachment());
    EXPECT_EQ(*command->attachment(), file.descriptor());
    EXPECT_EQ(seenFileSum, fileSum);
    // Folder and file are open to their owner alone: 700 lets the owner enter and change the
    // folder, 600 lets the owner read and write the file.
    EXPECT_EQ(folderMode, QStringLiteral("700"));
    EXPECT_EQ(fileMode, QStringLiteral("600"));

    const QList<RecordedRequest> puts =
        server.requestsTo(kRoute + u'/' + command->requestId() + QStringLiteral("/file"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(uploaded, file.bytes());
    EXPECT_EQ(uploadType, QStringLiteral("application/pdf"));
    // Confirmed: nothing is left on the device, and the list came again.
    EXPECT_FALSE(stored());
    EXPECT_FALSE(QFileInfo::exists(draftFolder()));
    EXPECT_FALSE(c->draft());
    EXPECT_FALSE(c->errorCode());
    // No load() was called here, so the single list request comes from the save itself after its
    // confirmation.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kRoute), 1);
    EXPECT_EQ(c->records().size(), 1);
}

TEST_F(SchoolRecordsControllerTest, ALostAnswerKeepsTheCommandAndARestartSendsItUnchanged) {
    // The back-end takes the first save, but its answer never arrives.
    server.queue(QStringLiteral("POST"), kRoute, FakeResponse::hang());
    // The first POST is never answered, so the wait is cut to 300 ms for the first controller and
    // put back before the restart.
    shortenedTo = std::chrono::milliseconds(300);
    // Meant for the load after the restart. The first controller never lists: it does not load,
    // and its failed save asks for no refresh, so this 503 is still queued by then.
    server.queue(QStringLiteral("GET"), kRoute, FakeResponse::json(503, Json::object()));
    listAnswers();
    commandAnswers("pending-file");
    server.fallback([](const RecordedRequest& r) {
        return FakeResponse::json(
            200, Json{{"id", r.path.section(u'/', -2, -2).toStdString()}, {"status", "saved"}});
    });
    {
        auto c = controller();
        EXPECT_FALSE(runTask(c->save(body(), reportFile())));
        EXPECT_EQ(c->errorCode(), school_error::kConnection);
        ASSERT_TRUE(c->draft());
        EXPECT_TRUE(stored());
        // One command at a time: while one is pending, no new draft may be started.
        EXPECT_FALSE(c->canDraft());
    }
    shortenedTo.reset();
    // With no list request sent so far, the last request on this route is the POST. Its raw bytes
    // are kept, so that even a changed field order would show up later.
    const QByteArray firstBody = server.requestsTo(kRoute).last().body;

    // A restart: new preferences over the same file, a new client and controller.
    prefs = makeSettingsPreferences(prefsFile);
    auto c = controller();
    runTask(c->load());
    // The list failed, yet the pending command is there to retry or discard.
    EXPECT_EQ(c->errorCode(), school_error::kConnection);
    ASSERT_TRUE(c->draft());
    // Equal text means the requestId is the old one too; a command built afresh would carry a
    // different one.
    EXPECT_EQ(c->draft()->text(), firstBody);
    EXPECT_TRUE(runTask(c->retry()));
    // List requests go to the same route, so they are filtered out before the two sends are
    // compared.
    const QList<RecordedRequest> posts = [&] {
        QList<RecordedRequest> out;
        for (const auto& r : server.requestsTo(kRoute))
            if (r.method == QLatin1String("POST"))
                out.append(r);
        return out;
    }();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[1].body, firstBody);
    EXPECT_FALSE(stored());
    // The earlier load failed, so this record can only come from the refresh that follows the
    // successful retry.
    EXPECT_EQ(c->records().size(), 1);
}

TEST_F(SchoolRecordsControllerTest, CommandAnswersDecideBetweenDoneKeptAndBlocked) {
    // One server answer and what must follow from it: sent is the result of save(), code the error
    // left behind (none on success), and blocked whether the controller shuts itself off.
    struct Case {
        const char* name;
        FakeHandler answer; // for the POST
        bool withFile;
        bool sent;
        std::optional<QString> code;
        bool blocked;
    };
    const auto ok = [](const char* status) {
        return [status](const RecordedRequest& r) {
            return FakeResponse::json(200, Json{{"id", r.json()["requestId"]}, {"status", status}});
        };
    };
    const auto status = [](int s, Json b = Json::object()) {
        return [s, b](const RecordedRequest&) { return FakeResponse::json(s, b); };
    };
    // The status does not have to match the command: "archived" settles a save, and "saved"
    // settles one with a file without an upload. With 401, 403 and 410 access is gone and the
    // controller blocks; the other failures leave the draft on offer for a retry.
    const Case cases[] = {
        {"archived for a save", ok("archived"), false, true, std::nullopt, false},
        {"pending-file without a file", ok("pending-file"), false, true, std::nullopt, false},
        {"saved with a file", ok("saved"), true, true, std::nullopt, false},
        {"another id",
         [](const RecordedRequest&) {
             return FakeResponse::json(200, Json{{"id", "someone-else"}, {"status", "saved"}});
         },
         false, false, school_error::kInvalid, false},
        {"unknown status", ok("queued"), false, false, school_error::kInvalid, false},
        {"409", status(409), false, false, school_error::kConflict, false},
        {"401", status(401), false, false, school_error::kAccess, true},
        {"403", status(403), false, false, school_error::kAccess, true},
        {"410", status(410), false, false, school_error::kAccess, true},
        {"route missing", status(404, Json{{"code", "API_ROUTE_UNAVAILABLE"}}), false, false,
         school_error::kService, false},
        {"500", status(500), false, false, school_error::kConnection, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        listAnswers();
        server.on(QStringLiteral("POST"), kRoute, c.answer);
        // The local variable hides the fixture's method of the same name, even in its own
        // initialiser, hence this->.
        auto controller = this->controller();
        runTask(controller->load());
        ASSERT_TRUE(controller->loaded());
        const bool sent = c.withFile ? runTask(controller->save(body(), reportFile()))
                                     : runTask(controller->save(body()));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(controller->errorCode(), c.code);
        EXPECT_EQ(controller->blocked(), c.blocked);
        // Whatever was not confirmed stays on the device, also when access was lost.
        EXPECT_EQ(stored(), !c.sent);
        // After a 401, for example, stored() is true but draft() is empty: the command survives on
        // the device without being shown.
        EXPECT_EQ(controller->draft().has_value(), !c.sent && !c.blocked);
        if (c.blocked) {
            EXPECT_TRUE(controller->records().isEmpty());
            EXPECT_FALSE(runTask(controller->retry()));
        }
        // All rounds use the same key, so a command left by a failed case would be picked up by
        // the next controller as its pending draft.
        runTask(store()->clear(key()));
    }
}

// The POST is accepted and asks for the file, but the upload's answer names another id. The draft
// is released by a confirmed upload, not by the POST, so command and file must both remain.
TEST_F(SchoolRecordsControllerTest, AnUploadAnswerMustConfirmTheRequest) {
    listAnswers();
    commandAnswers("pending-file");
    server.fallback([](const RecordedRequest&) {
        return FakeResponse::json(200, Json{{"id", "other"}, {"status", "saved"}});
    });
    auto c = controller();
    EXPECT_FALSE(runTask(c->save(body(), reportFile())));
    EXPECT_EQ(c->errorCode(), school_error::kInvalid);
    EXPECT_TRUE(stored());
    EXPECT_TRUE(c->draft());
}

TEST_F(SchoolRecordsControllerTest, AChangedStoredFileIsNotSent) {
    listAnswers();
    // Fails the first attempt so that the file stays on disk to be altered. The retry would be
    // answered normally, so what stops it must be the controller's own check.
    server.queue(QStringLiteral("POST"), kRoute, FakeResponse::json(503, Json::object()));
    commandAnswers("pending-file");
    auto c = controller();
    EXPECT_FALSE(runTask(c->save(body(), reportFile())));
    QFile bin(draftFolder() + QStringLiteral("/attachment.bin"));
    ASSERT_TRUE(bin.open(QIODevice::Append));
    // One extra byte is enough for the stored file to no longer match the descriptor in the
    // command.
    bin.write("!");
    bin.close();
    EXPECT_FALSE(runTask(c->retry()));
    EXPECT_EQ(c->errorCode(), school_error::kInvalid);
    // The one POST is the first attempt; the retry stopped before sending even the command.
    EXPECT_EQ(server.count(QStringLiteral("POST"), kRoute), 1);
    EXPECT_TRUE(c->draft());
}

TEST_F(SchoolRecordsControllerTest, AScopeChangeDuringARequestDropsEverythingAndTheLateAnswerToo) {
    listAnswers();
    server.on(QStringLiteral("POST"), kRoute, [](const RecordedRequest& r) {
        // Announces the change while the save is waiting, and the answer is then held back 100 ms,
        // so a valid confirmation arrives after the controller has dropped its state.
        SessionScopeChanges::sessionChanged(true);
        FakeResponse answer =
            FakeResponse::json(200, Json{{"id", r.json()["requestId"]}, {"status", "saved"}});
        answer.delayMs = 100;
        return answer;
    });
    auto c = controller();
    runTask(c->load());
    int changes = 0;
    QObject::connect(c.get(), &SchoolRecordsController::changed, [&] { ++changes; });
    EXPECT_FALSE(runTask(c->save(body())));
    EXPECT_EQ(c->errorCode(), school_error::kAccount);
    EXPECT_TRUE(c->blocked());
    EXPECT_TRUE(c->records().isEmpty());
    EXPECT_FALSE(c->draft());
    EXPECT_FALSE(c->current());
    // The late answer cleared nothing: the command waits for this account's next visit.
    EXPECT_TRUE(stored());
    const int seen = changes;
    // Waits past the 100 ms delay, so the late answer has had its chance to raise another change.
    test::pump(200);
    EXPECT_EQ(changes, seen);
    // A blocked controller does not load again: the count stays at the one list request made
    // before the save.
    runTask(c->load());
    EXPECT_EQ(server.count(QStringLiteral("GET"), kRoute), 1);
    EXPECT_FALSE(runTask(c->save(body())));
}

TEST_F(SchoolRecordsControllerTest, DiscardRemovesThePreferenceAndTheWholeFolderOnce) {
    listAnswers();
    server.on(QStringLiteral("POST"), kRoute, FakeResponse::json(503, Json::object()));
    auto c = controller();
    EXPECT_FALSE(runTask(c->save(body(), reportFile())));
    ASSERT_TRUE(QFileInfo::exists(draftFolder() + QStringLiteral("/attachment.bin")));
    runTask(c->discardDraft());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(QFileInfo::exists(draftFolder()));
    EXPECT_FALSE(c->draft());
    EXPECT_TRUE(c->canDraft());
    // Counting starts after the first discard. The second finds nothing to remove and must not
    // signal a change.
    int changes = 0;
    QObject::connect(c.get(), &SchoolRecordsController::changed, [&] { ++changes; });
    runTask(c->discardDraft());
    EXPECT_EQ(changes, 0);
}

// Preferences that can be told to refuse every write.
class RefusingPreferences : public Preferences {
public:
    std::shared_ptr<Preferences> inner = makeMemoryPreferences();
    bool refuse = false;

    std::optional<QVariant> value(const QString& key) const override { return inner->value(key); }
    QStringList keys() const override { return inner->keys(); }
    // Key and value are taken by value, so the coroutine owns them for as long as it runs.
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        if (refuse)
            co_return false;
        auto setting = inner->setValue(std::move(key), std::move(value));
        co_return co_await std::move(setting);
    }
    QCoro::Task<bool> remove(QString key) override {
        if (refuse)
            co_return false;
        auto removing = inner->remove(std::move(key));
        co_return co_await std::move(removing);
    }
};

TEST_F(SchoolRecordsControllerTest, ADeviceThatRefusesToKeepADraftSendsNothing) {
    listAnswers();
    server.on(QStringLiteral("POST"), kRoute, FakeResponse::json(503, Json::object()));
    auto refusing = std::make_shared<RefusingPreferences>();
    // Has to come before controller(), whose store takes its pointer from prefs at that moment.
    prefs = refusing;
    auto c = controller();
    refusing->refuse = true;
    EXPECT_FALSE(runTask(c->save(body(), reportFile())));
    EXPECT_EQ(c->errorCode(), school_error::kConnection);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kRoute), 0);
    EXPECT_FALSE(c->draft());
    // The file is not left behind when the command cannot be stored: the two are kept together or
    // not at all.
    EXPECT_FALSE(QFileInfo::exists(draftFolder()));

    // A draft the device will not let go of stays, and stays offered.
    refusing->refuse = false;
    EXPECT_FALSE(runTask(c->save(body(), reportFile())));
    ASSERT_TRUE(c->draft());
    refusing->refuse = true;
    runTask(c->discardDraft());
    EXPECT_EQ(c->errorCode(), school_error::kConnection);
    EXPECT_TRUE(c->draft());
    EXPECT_TRUE(stored());
}

TEST_F(SchoolRecordsControllerTest, PagesAppendAndAFailedContinuationKeepsTheFirst) {
    // The three answers are used in order: two records with cursor "c2", a failure, then the last
    // record with no cursor.
    server.queue(QStringLiteral("GET"), kRoute,
                 FakeResponse::json(200, page({"r-1", "r-2"}, "c2")));
    server.queue(QStringLiteral("GET"), kRoute, FakeResponse::json(500, Json::object()));
    server.queue(QStringLiteral("GET"), kRoute, FakeResponse::json(200, page({"r-3"})));
    auto c = controller();
    runTask(c->load());
    EXPECT_EQ(c->nextCursor(), QStringLiteral("c2"));
    // Passing true continues from the cursor. The failure leaves both records and cursor alone, so
    // the same call can simply be repeated, and both continuations ask for what comes after "c2".
    runTask(c->load(true));
    EXPECT_EQ(c->records().size(), 2);
    EXPECT_EQ(c->errorCode(), school_error::kConnection);
    runTask(c->load(true));
    ASSERT_EQ(c->records().size(), 3);
    EXPECT_EQ(c->records()[2].id, QStringLiteral("r-3"));
    EXPECT_FALSE(c->nextCursor());
    EXPECT_EQ(server.requests()[1].query.queryItemValue(QStringLiteral("after")),
              QStringLiteral("c2"));
    EXPECT_EQ(server.requests()[2].query.queryItemValue(QStringLiteral("after")),
              QStringLiteral("c2"));
}

TEST_F(SchoolRecordsControllerTest, ABadListAnswerIsInvalidAndKeepsWhatWasShown) {
    Json bad = page({"r-2"});
    // A month of one digit is enough to refuse the whole page. The first page carries a cursor so
    // that this one is requested as a continuation.
    bad["items"][0]["date"] = "2024-3-01";
    server.queue(QStringLiteral("GET"), kRoute, FakeResponse::json(200, page({"r-1"}, "c2")));
    server.queue(QStringLiteral("GET"), kRoute, FakeResponse::json(200, bad));
    auto c = controller();
    runTask(c->load());
    runTask(c->load(true));
    EXPECT_EQ(c->errorCode(), school_error::kInvalid);
    ASSERT_EQ(c->records().size(), 1);
    EXPECT_EQ(c->records()[0].id, QStringLiteral("r-1"));
}

TEST_F(SchoolRecordsControllerTest, WritingNeedsAParentAndOnceLoadedTheRightToManage) {
    // A command stored under the staff view's own key: staff never read it.
    const QString staffPath = schoolStaffPath(QStringLiteral("kiran-naidoo"));
    const QString staffKey = SchoolRecordsController::draftKeyFor(*scope, staffPath);
    // Planted straight through the store, since a staff controller would refuse to create it. It
    // must be neither shown nor removed by the staff controller.
    runTask(store()->write(staffKey, SchoolCommand::archive(QStringLiteral("r-1")), std::nullopt));
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/app/arcade") + staffPath,
              FakeResponse::json(200, page({"r-1"}, nullptr, false)));
    auto staff = controller(false, staffPath);
    EXPECT_FALSE(staff->canDraft());
    runTask(staff->load());
    EXPECT_TRUE(staff->loaded());
    EXPECT_FALSE(staff->draft());
    EXPECT_FALSE(runTask(staff->save(body())));
    EXPECT_FALSE(runTask(staff->archive(QStringLiteral("r-1"))));
    EXPECT_TRUE(store()->read(staffKey));

    // A parent may stage before the first list answer; afterwards only with canManage.
    auto parent = controller();
    EXPECT_TRUE(parent->canDraft());
    // Until a list answer says otherwise a parent may write; this one says canManage is false, and
    // save and archive then fail without a request.
    listAnswers(page({"r-1"}, nullptr, false));
    runTask(parent->load());
    EXPECT_FALSE(parent->canDraft());
    EXPECT_FALSE(runTask(parent->save(body())));
    EXPECT_FALSE(runTask(parent->archive(QStringLiteral("r-1"))));
    EXPECT_EQ(server.count(QStringLiteral("POST"), kRoute), 0);
    EXPECT_FALSE(stored());

    // The same controller regains the right from a later list answer, so the refusal lasts no
    // longer than the answer that caused it.
    listAnswers(page({"r-1"}));
    server.on(QStringLiteral("POST"), kRoute, [](const RecordedRequest& r) {
        // An archive is confirmed under the id of the record, where a save is confirmed under its
        // requestId.
        return FakeResponse::json(200, Json{{"id", r.json()["recordId"]}, {"status", "archived"}});
    });
    runTask(parent->load());
    EXPECT_TRUE(runTask(parent->archive(QStringLiteral("r-1"))));
    // Index 2 is the archive: the parent's two loads are 0 and 1, the refused writes sent nothing,
    // and the staff request went to another route.
    const Json sent = server.requestsTo(kRoute).at(2).json();
    EXPECT_EQ(sent["kind"], "archive");
    EXPECT_EQ(sent["recordId"], "r-1");
}

TEST_F(SchoolRecordsControllerTest, AChangedScopeFailsTheCheckAsAccountChanged) {
    listAnswers();
    auto c = controller();
    runTask(c->load());
    // No change is announced here; the controller finds out by asking for the scope when it saves.
    // It ends in kAccess and sends nothing, where an announced change during a request ends in
    // kAccount.
    scope = QStringLiteral(R"(["parent-2","tenant-a","centre-a"])");
    EXPECT_FALSE(runTask(c->save(body())));
    EXPECT_EQ(c->errorCode(), school_error::kAccess);
    EXPECT_TRUE(c->blocked());
    EXPECT_EQ(server.count(QStringLiteral("POST"), kRoute), 0);
}

} // namespace
} // namespace tessaly::family
