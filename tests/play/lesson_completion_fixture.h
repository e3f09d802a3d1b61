/*
 * Gives the lesson tests a hub that can be finished and the places to read the outcome from. SetUp
 * brings up the cloud server, the database with its learner and the links that the hub calls while
 * it finishes; hub() then opens a state on top of them. A test adds result rows, marks sections
 * done, calls finish() and reads the database, the recorded gateway calls, the cloud documents,
 * the host and the log. The links capture the fixture and mostly read its members when called, so
 * answers can be changed between steps, but rewardLimit is copied by hub() and has to be set
 * before it.
 */
#pragma once

// A play hub whose lesson is completed for real: the results, progress and home lessons in a
// temporary tessaly.db, the outbox sending to the fake gateway, the cloud copy on the local
// cloud server. The hub's own learner data, rewards and screens are the hub's fakes.

#include "app/cloud/firestore_document_store.h"
#include "app/core/log.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/process_state.h"
#include "tests/sync/outbox_fixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// Decodes as UTF-8, because expected texts contain characters such as "·".
inline QString q(const char* text) {
    return QString::fromUtf8(text);
}

class LessonCompletionFixture : public ProcessStateFixture {
public:
    void SetUp() override {
        ProcessStateFixture::SetUp();
        // The sink captures this object, so TearDown has to remove it before the fixture goes
        // away.
        setDebugLogSink([this](const QString& line) { log.append(line); });
        ASSERT_TRUE(server.listen());
        identity->uid = server.addAccount(q("staff@example.org"), q("pw-123456"));
        plugins::CloudConfig config;
        config.projectId = server.projectId();
        config.apiKey = server.apiKey();
        config.firestoreOrigin = QUrl(server.baseUrl());
        app::cloud::FirestoreOptions o;
        // Short times keep the tests with an unreachable server quick.
        o.requestTimeout = std::chrono::milliseconds(2000);
        o.transactionRetryDelay = std::chrono::milliseconds(5);
        store = std::make_shared<app::cloud::FirestoreDocumentStore>(config, identity, o);
        // The database must be open before the learner is inserted.
        runTask(db().open());
        // The same learner is given to the fake gateway by hub(). Slug, centre, level and story
        // have to agree in both places.
        outbox.tmp.exec(
            q("INSERT INTO students (slug, studentNumber, name, school_grade, learning_language, "
              "franchise_id, status, online_level, online_story) VALUES ('amy', "
              "'amy', 'Amy Lee', 'Grade 2', 'English', 'c1', 'active', '2', 'KITE')"));
        auto l = std::make_shared<play::LessonCompletionLinks>();
        // Plain pointers into the fixture; the links own neither the database nor the outbox
        // service.
        l->database = &db();
        l->outbox = outbox.service.get();
        l->documents = store;
        l->rewardsBlocked = [this](QString) -> QCoro::Task<bool> {
            // A learner with a reward account state earns through the scheme, and the ordinary
            // lesson award is blocked. Tests switch this by setting rewards->state.
            const bool blocked = rewards->state.has_value();
            co_return blocked;
        };
        l->lessonReward = [this](QString slug,
                                 QString sessionId) -> QCoro::Task<std::optional<QVariantMap>> {
            // Recorded before the hook and the delay, so a request counts even when its answer
            // comes too late.
            rewardAsks.append(slug + q(":") + sessionId);
            // Runs in the middle of a finish, after the request has been made, which lets a test
            // change the surroundings at that point.
            if (onReward)
                onReward();
            // Nothing of the fixture is used after the wait: a late answer may outlive it.
            std::optional<QVariantMap> copy = receipt;
            const auto delay = rewardDelay;
            if (delay.count() > 0) {
                auto wait = async::delay(delay);
                co_await std::move(wait);
            }
            co_return copy;
        };
        l->session = [this] { return session; };
        l->centreStories = [this](QString, QString,
                                  QString) -> QCoro::Task<QList<stories::CentreStoryMeta>> {
            if (centreStoriesFail)
                throw TessalyException(q("no story folder"));
            QList<stories::CentreStoryMeta> copy = centreStories;
            co_return copy;
        };
        l->assetKeys = [this]() -> QCoro::Task<QStringList> {
            QStringList copy = assetKeys;
            co_return copy;
        };
        // The member points to const links, so they are filled through l first and published here.
        links = l;
    }
    void TearDown() override {
        setDebugLogSink({});
        ProcessStateFixture::TearDown();
    }

    db::DBHelper& db() { return outbox.tmp.helper(); }

    // The learner "amy" doing reading and spelling at level 2 on the story KITE.
    std::shared_ptr<play::ZaveDovuduState>
    hub(QVariantMap extra = {}, std::function<void(play::ZaveDovuduOpening&)> tweak = {}) {
        // The defaults for the learner's row. Entries of extra replace those with the same key,
        // and an invalid value blanks one out, as the test without a centre does with
        // franchise_id.
        QVariantMap row{{q("slug"), q("amy")},
                        {q("name"), q("Amy Lee")},
                        {q("online_language"), q("English")},
                        {q("online_level"), q("2")},
                        {q("online_story"), q("KITE")},
                        {q("franchise_id"), q("c1")},
                        {q("online_lesson_sections"), q("[\"reading\",\"spelling\"]")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            row.insert(it.key(), it.value());
        // Replaces the earlier rows, so a second hub in the same test sees just its own learner
        // data.
        gateway->rows = {row};
        play::ZaveDovuduOpening o;
        o.studentSlug = q("amy");
        o.sessionId = q("s1");
        // Comes after the defaults, so a test can also clear the learner or choose another
        // session.
        if (tweak)
            tweak(o);
        play::ZaveDovuduState::Deps deps{gateway, rewards, host, prefs, progress, 3s};
        deps.completion = links;
        // Copied into the hub here, unlike the clock below, which is read through the fixture each
        // time.
        deps.lessonRewardLimit = rewardLimit;
        deps.now = [this] { return clock; };
        auto state = std::make_shared<play::ZaveDovuduState>(std::move(o), deps);
        // Runs the opening to its end, so the hub has its learner and progress when it is
        // returned.
        runTask(state->initFromArgs());
        return state;
    }
    // Ticks the sections in the progress only. It stores no result, so a test that needs scores
    // calls addResult as well.
    static void done(const std::shared_ptr<play::ZaveDovuduState>& hub,
                     std::initializer_list<play::LessonSection> sections) {
        for (const play::LessonSection section : sections)
            hub->progressCtrl()->markDone(play::lessonSectionProgressIndex(section));
    }
    void addResult(const QString& type, int total, int correct, QVariantMap extra = {},
                   const QString& session = q("s1"),
                   const QString& taken = q("2026-12-16T10:00:00")) {
        // The score is a percentage, 4 of 5 giving 80. A total of 0 gives 0 and avoids the
        // division.
        QVariantMap row{
            {q("student_slug"), q("amy")},   {q("type"), type},
            {q("story"), q("KITE")},         {q("total_questions"), total},
            {q("correct_answers"), correct}, {q("score"), total ? 100.0 * correct / total : 0},
            {q("date_taken"), taken},        {q("session_id"), session}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            row.insert(it.key(), it.value());
        runTask(db().insertResult(row));
    }
    void finish(const std::shared_ptr<play::ZaveDovuduState>& hub, bool arcade = false) {
        runTask(hub->finish(arcade));
    }
    // Takes the route pattern with its placeholders, such as {slug}, and not the filled-in path.
    QList<FakeGateway::Call> callsTo(const char* route) const {
        return outbox.gateway.callsTo(q(route));
    }
    // The column name goes into the SQL as it stands, so pass a literal name.
    QVariant progressValue(const char* column) const {
        return outbox.tmp.value(q("SELECT ") + q(column) +
                                q(" FROM student_progress WHERE student_slug = 'amy'"));
    }
    // The default condition "1" holds for each row. Sorting by id makes an index into the list
    // dependable.
    QList<QVariantMap> results(const char* where = "1") const {
        return outbox.tmp.rows(q("SELECT * FROM results WHERE student_slug = 'amy' AND ") +
                               q(where) + q(" ORDER BY id"));
    }
    // Looks for part of a line, in all that was logged since the start or since a test cleared the
    // log.
    bool logged(const QString& part) const {
        return std::any_of(log.cbegin(), log.cend(),
                           [&part](const QString& line) { return line.contains(part); });
    }
    // Reads from the server itself, so a local copy cannot hide a write that did not arrive. The
    // server has to be reachable.
    app::cloud::DocumentSnapshot cloudDoc(const QString& path) {
        return runTask(
            store->get(app::cloud::DocumentRef::at(path), app::cloud::ReadSource::Server));
    }
    static AppSession staffSession() {
        AppSession::Fields f;
        f.userId = q("staff-1");
        f.role = UserRole::institutionStaff;
        f.activeTenantId = q("t1");
        f.centreId = q("c1");
        f.isAuthenticated = true;
        return AppSession(f);
    }
    static gamification::RewardAccountState account() {
        return gamification::RewardAccountState{gamification::RewardAccountSnapshot::fromJson(
                                                    rewardAccountDocument(), q("ana"), q("t1")),
                                                false};
    }

    SendingOutbox outbox;
    tessaly::cloud::CloudServer server;
    // Built from server and so declared after it, since members are initialised in the order of
    // their declaration.
    std::shared_ptr<app::cloud::test::ServerIdentity> identity =
        std::make_shared<app::cloud::test::ServerIdentity>(server);
    std::shared_ptr<app::cloud::FirestoreDocumentStore> store;
    std::shared_ptr<FakeHubGateway> gateway = std::make_shared<FakeHubGateway>();
    std::shared_ptr<FakeHubRewards> rewards = std::make_shared<FakeHubRewards>();
    std::shared_ptr<FakeHubHost> host = std::make_shared<FakeHubHost>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // Holds the progress in memory. Replacing it while keeping prefs is how a test plays a
    // restart.
    std::shared_ptr<play::PlayProgressRegistry> progress =
        std::make_shared<play::PlayProgressRegistry>();
    std::shared_ptr<const play::LessonCompletionLinks> links;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
    std::chrono::milliseconds rewardLimit{8000};
    std::chrono::milliseconds rewardDelay{0};
    // Empty means that the reward request is answered without a receipt.
    std::optional<QVariantMap> receipt;
    std::function<void()> onReward;
    // One "slug:session" entry per request.
    QStringList rewardAsks;
    std::optional<AppSession> session = staffSession();
    QList<stories::CentreStoryMeta> centreStories;
    bool centreStoriesFail = false;
    QStringList assetKeys;
    QStringList log;
};

} // namespace tessaly::test
