#include "app/features/gamification/reward_account_tables.h"

namespace tessaly::gamification {

namespace {

void ensureRewardAccountTables(const db::SchemaTx& tx) {
    tx.exec("CREATE TABLE IF NOT EXISTS rewards_account_cache (scope_key TEXT NOT NULL, "
            "tenant_id TEXT NOT NULL, student_slug TEXT NOT NULL, payload TEXT, "
            "PRIMARY KEY(scope_key, student_slug))");
    tx.exec("CREATE TABLE IF NOT EXISTS rewards_legacy_outbox (owner_key TEXT NOT NULL, "
            "student_slug TEXT NOT NULL, operation_id TEXT NOT NULL, payload TEXT NOT NULL, "
            "PRIMARY KEY(owner_key, student_slug, operation_id))");
}

} // namespace

const db::TableModule& rewardAccountTables() {
    static const db::TableModule module{
        "reward account",
        &ensureRewardAccountTables,
        {
            {"rewards_account_cache", "scope_key tenant_id student_slug payload"},
            {"rewards_legacy_outbox", "owner_key student_slug operation_id payload"},
        },
    };
    return module;
}

} // namespace tessaly::gamification
