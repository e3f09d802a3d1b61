/*
 * Checks how the rewards account store answers reads, accepts or refuses saves, and holds or moves
 * a learner's older XP and arcade rows, mostly against a temporary database. A test account starts
 * as a JSON document, becomes a verified snapshot, goes through _save and is then looked at with
 * plain SQL or through read. The Cache fixture carries the shared state: the database, the current
 * scope the store asks for, and the list of learners announced as changed. The last two tests
 * leave the store aside and check the change broadcast and the request path of a player.
 */
#include "app/api/api_errors.h"
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/reward_documents.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::RewardAccountSnapshot;
using gamification::RewardAccountState;
using gamification::RewardAccountStore;

namespace {

// The store keeps a pointer to tmp's helper and its callbacks capture this, so tmp stays declared
// before store and a Cache must not be copied or moved.
struct Cache {
    test::TempDatabase tmp;
    QStringList changed;
    // No value means nobody is signed in. The store asks for it through the callback below, so a
    // test can change it between a save and a read.
    std::optional<QString> scope = kKey;
    RewardAccountStore store{RewardAccountStore::Dependencies{
        &tmp.helper(), [this](const QString& learner) { changed.append(learner); },
        [this]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> now = scope;
            co_return now;
        }}};

    Cache() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
    }
    // The unchanged document is at revision 5. The change is applied before the checks of
    // fromJson, so a change that breaks a rule throws here and does not reach the store.
    static RewardAccountSnapshot account(const std::function<void(Json&)>& change = {}) {
        Json doc = test::rewardAccountDocument();
        if (change)
            change(doc);
        return RewardAccountSnapshot::fromJson(doc, QStringLiteral("ana"), QStringLiteral("t1"));
    }
    bool save(const RewardAccountSnapshot& s, const QString& key = kKey) {
        return test::runTask(store._save(QStringLiteral("ana"), key, s));
    }
    std::optional<RewardAccountState> read(std::optional<QString> key = std::nullopt,
                                           const QString& learner = QStringLiteral("ana")) {
        return test::runTask(store.read(learner, key));
    }
    // The scope key is itself JSON text, so it is dumped as a JSON string to escape its quotes.
    // Pasted in raw, the payload would hold an array instead of a string.
    void xpRow(const QString& id, const QString& scopeKey,
               const QString& status = QStringLiteral("pending")) {
        tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                "payload_json, status, created_at, updated_at) VALUES (?, "
                                "'student', 'ana', 'XP_ADD', ?, ?, 1, 1)"),
                 {id,
                  QStringLiteral(R"({"studentSlug":"ana","xp":5,"_syncScope":%1})")
                      .arg(QString::fromUtf8(json::dump(Json(json::toStd(scopeKey))))),
                  status});
    }
    void arcadeRow(const QString& id, const QString& owner) {
        tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_outbox (id, student_slug, owner_key, "
                                "remote_id, payload) VALUES (?, 'ana', ?, 'r', '{}')"),
                 {id, owner});
    }
    QString status(const QString& id) const {
        return tmp.value(QStringLiteral("SELECT status FROM sync_queue WHERE id = ?"), {id})
            .toString();
    }
    QString payload() const {
        return tmp.value(QStringLiteral("SELECT payload FROM rewards_account_cache")).toString();
    }
    int count(const char* table) const {
        return tmp.value(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
            .toInt();
    }
};

// A state as text: none, "snapshot", "unusable" (no snapshot, this scope) or "other scope".
std::string shown(const std::optional<RewardAccountState>& s) {
    if (!s)
        return "none";
    if (s->scopeMismatch)
        return "other scope";
    return s->snapshot ? "snapshot" : "unusable";
}

} // namespace

TEST(RewardAccountCache, ReadGivesOneOfFourStates) {
    struct Row {
        const char* name;
        std::function<void(Cache&)> setUp;
        std::optional<QString> key; // none: the current scope
        std::string state;
    };
    const std::vector<Row> rows = {
        {"nothing on the device", [](Cache&) {}, kKey, "none"},
        {"a verified account", [](Cache& c) { c.save(Cache::account()); }, kKey, "snapshot"},
        {"a verified account under the current scope", [](Cache& c) { c.save(Cache::account()); },
         std::nullopt, "snapshot"},
        {"nobody signed in",
         [](Cache& c) {
             c.save(Cache::account());
             c.scope.reset();
         },
         std::nullopt, "other scope"},
        {"an account only under another user's key",
         [](Cache& c) { c.save(Cache::account(), kOtherUser); }, kKey, "other scope"},
        {"a marker row", [](Cache& c) { test::runTask(c.store.markUpgradeRequired("ana", kKey)); },
         kKey, "unusable"},
        {"a marker row read under another key",
         [](Cache& c) { test::runTask(c.store.markUpgradeRequired("ana", kKey)); }, kOtherUser,
         "other scope"},
        {"a damaged row",
         [](Cache& c) {
             // The payload stays valid JSON but is no account any more. The row still belongs to
             // this scope, so the read says unusable, not none.
             c.save(Cache::account());
             c.tmp.exec(QStringLiteral("UPDATE rewards_account_cache SET payload = '{\"x\":1}'"));
         },
         kKey, "unusable"},
        {"a held XP row of the scope", [](Cache& c) { c.xpRow("h", kKey, "rewards_held"); }, kKey,
         "unusable"},
        {"a held XP row of another scope",
         [](Cache& c) { c.xpRow("h", kOtherUser, "rewards_held"); }, kKey, "other scope"},
        {"a pending XP row is no hold", [](Cache& c) { c.xpRow("p", kKey); }, kKey, "none"},
    };
    for (const Row& r : rows) {
        Cache c;
        r.setUp(c);
        EXPECT_EQ(shown(c.read(r.key)), r.state) << r.name;
        // isBlocked gets the learner alone and is true for every state but none: a good snapshot
        // blocks as much as a damaged row or one of another scope.
        EXPECT_EQ(test::runTask(c.store.isBlocked(QStringLiteral("ana"))), r.state != "none")
            << r.name;
    }
}

TEST(RewardAccountCache, ArcadeOnlyPlayersAreReadWithoutTheDatabase) {
    // A database that cannot open (its folder is a file): any look at a table fails the read.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    db::DBHelper::Options options;
    options.filePath = dir.filePath(QStringLiteral("blocker/tessaly.db"));
    db::DBHelper broken(std::move(options));
    RewardAccountStore store{RewardAccountStore::Dependencies{&broken, {}, {}}};
    for (const char* id : {"arcade_guest", "arcade_player:7"})
        EXPECT_FALSE(test::runTask(store.read(QString::fromLatin1(id), kKey))) << id;
    // The counterpart of the loop above: an ordinary learner does reach the broken database, which
    // proves that the two arcade ids did not.
    EXPECT_THROW(test::runTask(store.read(QStringLiteral("ana"), kKey)), std::exception);
    // The markers of this run answer when the file cannot be read.
    EXPECT_THROW(test::runTask(store.markUpgradeRequired(QStringLiteral("ana"), kKey)),
                 std::exception);
    // Marking threw because nothing could be written, yet it left a marker in memory, and a read
    // under the same key is answered from that instead of throwing like the one before.
    const auto marked = test::runTask(store.read(QStringLiteral("ana"), kKey));
    ASSERT_TRUE(marked);
    EXPECT_FALSE(marked->scopeMismatch);
}

TEST(RewardAccountCache, SavesFollowTheRevisionRules) {
    const auto revision = [](int r) { return [r](Json& d) { d["revision"] = r; }; };
    struct Row {
        const char* name;
        std::function<void(Json&)> next;
        // saved is what _save returns, failure the message it throws (empty for none), announced
        // whether the change callback ran.
        bool saved;
        QString failure;
        bool announced;
    };
    // A save can succeed without news: the same text at revision 5 returns true but leaves the
    // payload alone and announces nothing. At an equal revision new store items are taken, while
    // other account figures are refused.
    const std::vector<Row> rows = {
        {"older", revision(4), false, {}, false},
        {"same text", revision(5), true, {}, false},
        {"newer", revision(6), true, {}, true},
        {"same revision, other balance",
         [](Json& d) {
             // Both figures move together, 5001 earned minus 2000 spent being 3001, so the
             // document passes its own checks and the refusal comes from the comparison with the
             // stored account.
             d["account"]["earnedRazurUnits"] = 5001;
             d["account"]["balanceRazurUnits"] = 3001;
         },
         false, RewardAccountStore::kChangedWithoutRevision, false},
        {"same revision, other store items",
         [](Json& d) { d["storeItems"][0]["name"] = "New"; },
         true,
         {},
         true},
        {"another migration",
         [](Json& d) {
             // Revision 9 is well above the stored 5, so the changed identity alone causes the
             // refusal, here and in the next row.
             d["revision"] = 9;
             d["account"]["migrationId"] = test::hex64('9');
         },
         false, RewardAccountStore::kIdentityChanged, false},
        {"another account id",
         [](Json& d) {
             d["revision"] = 9;
             d["accountId"] = test::hex64('8');
         },
         false, RewardAccountStore::kIdentityChanged, false},
    };
    for (const Row& r : rows) {
        Cache c;
        c.save(Cache::account());
        const QString before = c.payload();
        // The first save announced itself too. The list is emptied and the two legacy rows are
        // added only now, so what follows is the work of the second save alone.
        c.changed.clear();
        c.xpRow(QStringLiteral("x"), kKey);
        c.arcadeRow(QStringLiteral("op"), QStringLiteral("tenant:t1"));
        QString failure;
        bool saved = false;
        try {
            saved = c.save(Cache::account(r.next));
        } catch (const TessalyException& e) {
            failure = e.message();
        }
        EXPECT_EQ(saved, r.saved) << r.name;
        EXPECT_EQ(failure, r.failure) << r.name;
        EXPECT_EQ(c.changed.isEmpty(), !r.announced) << r.name;
        EXPECT_EQ(c.payload() != before, r.announced) << r.name;
        // Refused or older: no hold either.
        EXPECT_EQ(c.status(QStringLiteral("x")),
                  r.saved ? QStringLiteral("rewards_held") : QStringLiteral("pending"))
            << r.name;
        // A save that returns true moves the arcade row out even when it repeats the stored text.
        EXPECT_EQ(c.count("arcade_cloud_outbox"), r.saved ? 0 : 1) << r.name;
    }
}

TEST(RewardAccountCache, ASaveHoldsTheLearnersLegacyRowsOfItsUserAndTenant) {
    Cache c;
    c.xpRow(QStringLiteral("sameCentre"), kKey);
    // Centre c9 and status failed: the hold looks at user and tenant, not at the centre, and takes
    // failed rows as well as pending ones.
    c.xpRow(QStringLiteral("otherCentre"), QStringLiteral(R"(["u1","t1","c9"])"),
            QStringLiteral("failed"));
    c.xpRow(QStringLiteral("otherTenant"), QStringLiteral(R"(["u1","t2","c1"])"));
    c.arcadeRow(QStringLiteral("mine"), QStringLiteral("tenant:t1"));
    c.arcadeRow(QStringLiteral("theirs"), QStringLiteral("tenant:t2"));
    EXPECT_TRUE(c.save(Cache::account()));
    EXPECT_EQ(c.status(QStringLiteral("sameCentre")), u"rewards_held");
    EXPECT_EQ(c.status(QStringLiteral("otherCentre")), u"rewards_held");
    EXPECT_EQ(c.status(QStringLiteral("otherTenant")), u"pending");
    // One arcade row is left, the one owned by tenant:t2. The other was moved to
    // rewards_legacy_outbox, where its id is the operation_id.
    EXPECT_EQ(c.tmp.value(QStringLiteral("SELECT id FROM arcade_cloud_outbox")).toString(),
              u"theirs");
    EXPECT_EQ(
        c.tmp.value(QStringLiteral("SELECT operation_id FROM rewards_legacy_outbox")).toString(),
        u"mine");
    EXPECT_EQ(c.changed, QStringList{QStringLiteral("ana")});
    EXPECT_TRUE(c.save(Cache::account([](Json& d) { d["revision"] = 6; })));
    EXPECT_EQ(c.count("rewards_legacy_outbox"), 1);
    EXPECT_EQ(c.count("arcade_cloud_outbox"), 1);
}

TEST(RewardAccountCache, SavesRefuseForeignScopesAndLearners) {
    Cache c;
    const auto snapshot = Cache::account();
    // The snapshot belongs to ana in tenant t1. The first key has blanks after its commas and does
    // not count as a scope, so a key must be in the compact form. The last key is well formed,
    // null centre included, and fails for its tenant t2.
    const std::vector<std::tuple<QString, QString, QString>> refused = {
        {QStringLiteral("ana"), QStringLiteral(R"(["u1", "t1", "c1"])"),
         RewardAccountStore::kScopeRequired},
        {QStringLiteral("arcade_guest"), kKey, RewardAccountStore::kScopeRequired},
        {QStringLiteral("ben"), kKey, RewardAccountStore::kOtherLearner},
        {QStringLiteral("ana"), QStringLiteral(R"(["u1","t2",null])"),
         RewardAccountStore::kOtherLearner},
    };
    for (const auto& [learner, key, failure] : refused) {
        try {
            test::runTask(c.store._save(learner, key, snapshot));
            ADD_FAILURE() << "saved " << learner.toStdString() << key.toStdString();
        } catch (const TessalyException& e) {
            EXPECT_EQ(e.message(), failure);
        }
    }
    EXPECT_EQ(c.count("rewards_account_cache"), 0);
}

TEST(RewardAccountCache, AFailureInsideTheSaveChangesNothing) {
    Cache c;
    c.save(Cache::account());
    // The trigger runs for each updated row, so the failure needs this row: with no pending XP the
    // hold would update nothing and the save would go through.
    c.xpRow(QStringLiteral("x"), kKey);
    c.arcadeRow(QStringLiteral("op"), QStringLiteral("tenant:t1"));
    const QString before = c.payload();
    c.changed.clear();
    // The last step of the write, the XP hold, fails.
    c.tmp.exec(QStringLiteral("CREATE TRIGGER fail_hold BEFORE UPDATE ON sync_queue BEGIN "
                              "SELECT RAISE(ABORT, 'forced'); END"));
    // RAISE(ABORT) undoes only the statement that failed. The checks below hold only if the
    // earlier steps, the new payload and the moved arcade row, are rolled back with it.
    EXPECT_THROW(c.save(Cache::account([](Json& d) { d["revision"] = 6; })), std::exception);
    EXPECT_EQ(c.payload(), before);
    EXPECT_EQ(c.status(QStringLiteral("x")), u"pending");
    EXPECT_EQ(c.count("arcade_cloud_outbox"), 1);
    EXPECT_EQ(c.count("rewards_legacy_outbox"), 0);
    // The callback must wait for the commit, or listeners would reload for a change that was
    // undone.
    EXPECT_TRUE(c.changed.isEmpty());
}

TEST(ProgressChanges, CloudChangesReachOnlyTheWholeStream) {
    auto& changes = gamification::ProgressChanges::instance();
    QStringList all;
    QStringList local;
    // Declared after the two lists, so it is destroyed first and takes the connections with it.
    // The broadcaster outlives the test, and a later signal would otherwise write to lists that
    // are gone.
    QObject context;
    QObject::connect(&changes, &gamification::ProgressChanges::changed, &context,
                     [&all](const QString& slug) { all.append(slug); });
    QObject::connect(&changes, &gamification::ProgressChanges::localChanged, &context,
                     [&local](const QString& slug) { local.append(slug); });
    // The true marks a change that came from the cloud. It is sent before the local one, so once
    // the local one has arrived the cloud one has had its turn, and its absence from the local
    // list means something.
    changes.notify(QStringLiteral("cloud"), true);
    changes.notify(QStringLiteral("here"));
    EXPECT_TRUE(test::waitUntil([&] { return all.contains(QStringLiteral("here")); }));
    EXPECT_TRUE(all.contains(QStringLiteral("cloud")));
    EXPECT_TRUE(local.contains(QStringLiteral("here")));
    EXPECT_FALSE(local.contains(QStringLiteral("cloud")));
}

TEST(RewardPlayerPath, EncodesTheIdAsOneComponent) {
    const QString home = QStringLiteral("home_") + QString(64, QLatin1Char('a'));
    EXPECT_EQ(gamification::rewardPlayerPath(home), QStringLiteral("/home-players-v1/") + home);
    // Letters, digits and -_.!~*'() stay as they are, while the other characters here become the
    // percent form of their UTF-8 bytes: é is the two bytes C3 A9. An unescaped slash, question
    // mark or hash would change where the request goes.
    const std::vector<std::pair<QString, QString>> centre = {
        {QStringLiteral("ana smith"), QStringLiteral("/students/ana%20smith")},
        {QStringLiteral("a/b?c#d%e"), QStringLiteral("/students/a%2Fb%3Fc%23d%25e")},
        {QStringLiteral("x-_.!~*'()y"), QStringLiteral("/students/x-_.!~*'()y")},
        {QStringLiteral("é+&="), QStringLiteral("/students/%C3%A9%2B%26%3D")},
    };
    for (const auto& [id, path] : centre)
        EXPECT_EQ(gamification::rewardPlayerPath(id), path) << id.toStdString();
    // Ids that name no segment, or the one above, make no request.
    for (const QString id : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_THROW(gamification::rewardPlayerPath(id), api::InvalidRequestException)
            << id.toStdString();
}
