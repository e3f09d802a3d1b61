#pragma once

#include "app/db_helper/table_module.h"

namespace tessaly::gamification {

// The rewards engine's tables in tessaly.db: the reward account cache per scope and learner, and
// the hold of legacy arcade operations until they are sent.
const db::TableModule& rewardAccountTables();

inline constexpr const char* kRewardsAccountCacheSchema =
    "CREATE TABLE IF NOT EXISTS rewards_account_cache (scope_key TEXT NOT NULL, "
    "tenant_id TEXT NOT NULL, student_slug TEXT NOT NULL, payload TEXT, "
    "PRIMARY KEY(scope_key, student_slug))";
inline constexpr const char* kRewardsLegacyOutboxSchema =
    "CREATE TABLE IF NOT EXISTS rewards_legacy_outbox (owner_key TEXT NOT NULL, "
    "student_slug TEXT NOT NULL, operation_id TEXT NOT NULL, payload TEXT NOT NULL, "
    "PRIMARY KEY(owner_key, student_slug, operation_id))";

} // namespace tessaly::gamification
