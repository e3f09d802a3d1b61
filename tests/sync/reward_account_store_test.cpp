/*
 * Exercises the store that marks learners as needing a rewards upgrade, against a real temporary
 * database. Scope keys are tested first as pure text conversions, then marking is followed through
 * the tables it touches: the account cache, the sync queue, the arcade outbox and the table of
 * held operations. The last test plants held rows and cached accounts directly and asks which
 * tenants they block. Coroutine calls are driven to completion one at a time by runTask, so the
 * SQL assertions that follow see finished work.
 */
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_account_store.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using gamification::RewardAccountStore;

namespace {

// The order of the members matters: store is built from the address of tmp's helper and a callback
// that appends to changed, so both have to be constructed before it and destroyed after it.
struct Store {
    test::TempDatabase tmp;
    QStringList changed;
    RewardAccountStore store{RewardAccountStore::Dependencies{
        &tmp.helper(), [this](const QString& learner) { changed.append(learner); }}};

    // The tables must exist before a test inserts rows, so the database is opened and its schema
    // created here, in that order.
    Store() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
    }
    // Queues one XP operation for a learner. The scope is stored as a JSON string that itself
    // contains JSON: ["u1","t1"] becomes "[\"u1\",\"t1\"]" in the payload, and an empty scope
    // becomes a bare null. Both values go into a single arg() call, so a percent sign in the first
    // cannot be taken for the second placeholder.
    void xpRow(const QString& id, const QString& learner, const QString& scope,
               const QString& status = QStringLiteral("pending")) {
        tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                "payload_json, status, created_at, updated_at) VALUES (?, "
                                "'student', ?, 'XP_ADD', ?, ?, 1, 1)"),
                 {id, learner,
                  QStringLiteral(R"({"studentSlug":"%1","xp":5,"_syncScope":%2})")
                      .arg(learner, scope.isEmpty()
                                        ? QStringLiteral("null")
                                        : QString::fromUtf8(json::dump(Json(json::toStd(scope))))),
                  status});
    }
    QString statusOf(const QString& id) const {
        return tmp.value(QStringLiteral("SELECT status FROM sync_queue WHERE id = ?"), {id})
            .toString();
    }
    // Runs fn inside a read transaction and waits for it, so the references captured by the
    // caller's lambda outlive the call.
    bool read(std::function<bool(const db::ReadTx&)> fn) {
        return test::runTask(tmp.helper().read([&](db::ReadTx& tx) { return fn(tx); }));
    }
};

} // namespace

// A centre that is blank or absent is written as null, so both spellings lead to the same key.
// Otherwise one account could be stored under two keys.
TEST(RewardScopeKeys, KeysFromPartsAndFromSyncScopes) {
    const QString withNull = QStringLiteral(R"(["u1","t1",null])");
    EXPECT_EQ(RewardAccountStore::scopeKeyFor(QStringLiteral("u1"), QStringLiteral("t1"),
                                              QStringLiteral("  ")),
              withNull);
    EXPECT_EQ(
        RewardAccountStore::scopeKeyFor(QStringLiteral("u1"), QStringLiteral("t1"), std::nullopt),
        withNull);

    // Scopes are parsed leniently but the resulting key has one spelling. Spaces between elements
    // vanish, a missing or empty third element becomes null, and a fourth is ignored. Spaces
    // inside a value are kept, as " u1" shows. A blank tenant, a number as the centre, a single
    // element, an object or broken JSON gives no key at all.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {QStringLiteral(R"(["u1", "t1"])"), withNull},
        {QStringLiteral(R"(["u1","t1","c1","extra"])"), kKey},
        {QStringLiteral(R"([" u1","t1",""])"), QStringLiteral(R"([" u1","t1",null])")},
        {QStringLiteral(R"(["u1"," ",null])"), std::nullopt},
        {QStringLiteral(R"(["u1","t1",7])"), std::nullopt},
        {QStringLiteral(R"(["u1"])"), std::nullopt},
        {QStringLiteral(R"({"u":"u1"})"), std::nullopt},
        {QStringLiteral("not json"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [scope, key] : cases)
        EXPECT_EQ(RewardAccountStore::scopeKeyFromSyncScope(scope), key)
            << scope.value_or(QStringLiteral("<none>")).toStdString();
}

// Marking takes a finished key and does not normalise it. The first key differs from the canonical
// text just by its spaces and is refused, although scopeKeyFromSyncScope accepts such spacing.
// Blank learners and the arcade's guest and player identities are refused even with a good key.
TEST(RewardAccountStore, MarkingRefusesKeysAndLearnersThatCannotHaveAnAccount) {
    Store s;
    const std::vector<std::pair<QString, QString>> refused = {
        {QStringLiteral("ana"), QStringLiteral(R"(["u1", "t1", null])")}, // not canonical
        {QStringLiteral("ana"), QStringLiteral(R"(["u1"," ",null])")},
        {QStringLiteral(""), kKey},
        {QStringLiteral("arcade_guest"), kKey},
        {QStringLiteral("arcade_player:7"), kKey},
    };
    for (const auto& [learner, key] : refused) {
        try {
            test::runTask(s.store.markUpgradeRequired(learner, key));
            // Reached only when the call did not throw, which is itself the failure.
            ADD_FAILURE() << "accepted " << learner.toStdString() << " " << key.toStdString();
        } catch (const gamification::RewardScopeError& e) {
            EXPECT_EQ(e.message(), RewardAccountStore::kScopeRequired);
        }
    }
    // A refusal must come before anything is written, so the cache is still empty after five
    // attempts.
    EXPECT_EQ(s.tmp.value(QStringLiteral("SELECT COUNT(*) FROM rewards_account_cache")).toInt(), 0);
}

// The rows differ from the matching one in a single respect each, which shows what selects a row:
// learner, user and tenant have to match, while the centre does not. Pending and failed rows are
// held, but one already done keeps its status.
TEST(RewardAccountStore, MarkingWritesTheMarkerAndHoldsTheLearnersLegacyRowsTogether) {
    Store s;
    s.xpRow(QStringLiteral("same"), QStringLiteral("ana"), kKey);
    s.xpRow(QStringLiteral("otherCentre"), QStringLiteral("ana"),
            QStringLiteral(R"(["u1","t1","c9"])"), QStringLiteral("failed"));
    s.xpRow(QStringLiteral("otherTenant"), QStringLiteral("ana"),
            QStringLiteral(R"(["u1","t2","c1"])"));
    s.xpRow(QStringLiteral("otherUser"), QStringLiteral("ana"),
            QStringLiteral(R"(["u2","t1","c1"])"));
    s.xpRow(QStringLiteral("otherLearner"), QStringLiteral("ben"), kKey);
    s.xpRow(QStringLiteral("unscoped"), QStringLiteral("ana"), QString());
    s.xpRow(QStringLiteral("sent"), QStringLiteral("ana"), kKey, QStringLiteral("done"));
    // Of these three just op1 belongs to both the learner and the tenant of the key. op2 has
    // another tenant and op3 another learner.
    s.tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_outbox (id, student_slug, owner_key, "
                              "remote_id, payload) VALUES ('op1', 'ana', 'tenant:t1', 'r', '{}'), "
                              "('op2', 'ana', 'tenant:t2', 'r', '{}'), ('op3', 'ben', "
                              "'tenant:t1', 'r', '{}')"));

    test::runTask(s.store.markUpgradeRequired(QStringLiteral("ana"), kKey));

    const auto cache = s.tmp.rows(QStringLiteral("SELECT * FROM rewards_account_cache"));
    ASSERT_EQ(cache.size(), 1);
    EXPECT_EQ(cache[0].value(QStringLiteral("scope_key")).toString(), kKey);
    EXPECT_EQ(cache[0].value(QStringLiteral("tenant_id")).toString(), u"t1");
    // A marker is a cache row without a payload, which is what tells it apart from a cached
    // account.
    EXPECT_TRUE(cache[0].value(QStringLiteral("payload")).isNull());
    EXPECT_EQ(s.store.upgradeMarkers(QStringLiteral("ana")), QSet<QString>{kKey});
    // The listener hears of the learner once for the whole marking, not once per moved row.
    EXPECT_EQ(s.changed, QStringList{QStringLiteral("ana")});

    for (const char* id : {"same", "otherCentre"}) {
        EXPECT_EQ(s.statusOf(QString::fromLatin1(id)), u"rewards_held") << id;
        EXPECT_EQ(s.tmp
                      .value(QStringLiteral("SELECT last_error FROM sync_queue WHERE id = ?"),
                             {QString::fromLatin1(id)})
                      .toString(),
                  u"REWARDS_UPGRADE_REQUIRED");
    }
    for (const char* id : {"otherTenant", "otherUser", "otherLearner", "unscoped"})
        EXPECT_EQ(s.statusOf(QString::fromLatin1(id)), u"pending") << id;
    EXPECT_EQ(s.statusOf(QStringLiteral("sent")), u"done");

    // The held operation has been moved rather than copied: op2 and op3 remain here and op1 is
    // found in the legacy table below.
    EXPECT_EQ(s.tmp.rows(QStringLiteral("SELECT id FROM arcade_cloud_outbox ORDER BY id")).size(),
              2);
    const auto held = s.tmp.rows(QStringLiteral("SELECT * FROM rewards_legacy_outbox"));
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].value(QStringLiteral("operation_id")).toString(), u"op1");
    EXPECT_EQ(held[0].value(QStringLiteral("owner_key")).toString(), u"tenant:t1");

    // A cached account stays as it is; a second marking finds nothing more to move.
    s.tmp.exec(QStringLiteral("UPDATE rewards_account_cache SET payload = '{\"a\":1}'"));
    test::runTask(s.store.markUpgradeRequired(QStringLiteral("ana"), kKey));
    EXPECT_EQ(s.tmp.value(QStringLiteral("SELECT payload FROM rewards_account_cache")).toString(),
              u"{\"a\":1}");
    EXPECT_EQ(s.tmp.value(QStringLiteral("SELECT COUNT(*) FROM rewards_legacy_outbox")).toInt(), 1);
    // Still one entry from the first marking, so a call that changes nothing does not notify.
    EXPECT_EQ(s.changed.size(), 1);
}

// Starts from an empty database, where nothing is blocked, and then adds the two things that block
// a tenant: held XP rows and cached accounts.
TEST(RewardAccountStore, HeldXpAndCachedAccountsBlockTheirTenantOnly) {
    Store s;
    const QString ana = QStringLiteral("ana");
    EXPECT_FALSE(s.read([&](const db::ReadTx& tx) {
        return RewardAccountStore::hasHeldXpMarker(tx, ana) ||
               RewardAccountStore::isTenantBlocked(tx, ana, QStringLiteral("tenant:t1"));
    }));

    s.xpRow(QStringLiteral("h1"), ana, kKey, QStringLiteral("rewards_held"));
    s.xpRow(QStringLiteral("h2"), QStringLiteral("ben"), QString(), QStringLiteral("rewards_held"));
    // A payload that is not JSON must neither break the lookup nor hide the valid row h1 of the
    // same learner.
    s.tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                              "payload_json, status, created_at, updated_at) VALUES ('bad', "
                              "'student', 'ana', 'XP_ADD', 'not json', 'rewards_held', 1, 1)"));
    // This learner has a cached account and no held XP, so a block on t3 can come from the cache
    // alone.
    s.tmp.exec(QStringLiteral("INSERT INTO rewards_account_cache VALUES ('[\"u1\",\"t3\",null]', "
                              "'t3', 'cara', '{}')"));

    // Without a tenant a held row of any valid scope counts; with one, the tenant in the row's
    // scope has to match. Here h1 answers for t1 but not for t2.
    EXPECT_TRUE(s.read([&](const db::ReadTx& tx) {
        return RewardAccountStore::hasHeldXpMarker(tx, ana) &&
               RewardAccountStore::hasHeldXpMarker(tx, ana, QStringLiteral("t1")) &&
               !RewardAccountStore::hasHeldXpMarker(tx, ana, QStringLiteral("t2")) &&
               // A held row without a valid scope is no marker.
               !RewardAccountStore::hasHeldXpMarker(tx, QStringLiteral("ben"));
    }));
    // The owner key must carry the "tenant:" prefix. A bare "t1" and "owner:t3" do not block, even
    // though the tenants they end in are blocked.
    EXPECT_TRUE(s.read([&](const db::ReadTx& tx) {
        return RewardAccountStore::isTenantBlocked(tx, ana, QStringLiteral("tenant:t1")) &&
               !RewardAccountStore::isTenantBlocked(tx, ana, QStringLiteral("tenant:t2")) &&
               !RewardAccountStore::isTenantBlocked(tx, ana, QStringLiteral("t1")) &&
               RewardAccountStore::isTenantBlocked(tx, QStringLiteral("cara"),
                                                   QStringLiteral("tenant:t3")) &&
               !RewardAccountStore::isTenantBlocked(tx, QStringLiteral("cara"),
                                                    QStringLiteral("owner:t3"));
    }));

    // Holding the same operation twice is harmless and the first payload wins, so a repeat cannot
    // overwrite what was saved: the row keeps v 1 although v 2 came later.
    auto hold = s.tmp.helper().write([](db::WriteTx& tx) {
        RewardAccountStore::holdArcadeOperation(tx, QStringLiteral("op"),
                                                QStringLiteral("tenant:t1"),
                                                QStringLiteral("{\"v\":1}"), QStringLiteral("ana"));
        RewardAccountStore::holdArcadeOperation(tx, QStringLiteral("op"),
                                                QStringLiteral("tenant:t1"),
                                                QStringLiteral("{\"v\":2}"), QStringLiteral("ana"));
    });
    test::runTask(std::move(hold));
    EXPECT_EQ(s.tmp.value(QStringLiteral("SELECT payload FROM rewards_legacy_outbox")).toString(),
              u"{\"v\":1}");
}
