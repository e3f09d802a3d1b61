#pragma once

#include "app/db_helper/table_module.h"

namespace tessaly::gamification {

// The rewards engine's tables in tessaly.db: the reward account cache per scope and learner, and
// the hold of legacy arcade operations until they are sent, and the store command journal.
const db::TableModule& rewardAccountTables();

inline constexpr const char* kRewardsAccountCacheSchema =
    "CREATE TABLE IF NOT EXISTS rewards_account_cache (scope_key TEXT NOT NULL, "
    "tenant_id TEXT NOT NULL, student_slug TEXT NOT NULL, payload TEXT, "
    "PRIMARY KEY(scope_key, student_slug))";
inline constexpr const char* kRewardsLegacyOutboxSchema =
    "CREATE TABLE IF NOT EXISTS rewards_legacy_outbox (owner_key TEXT NOT NULL, "
    "student_slug TEXT NOT NULL, operation_id TEXT NOT NULL, payload TEXT NOT NULL, "
    "PRIMARY KEY(owner_key, student_slug, operation_id))";
inline constexpr const char* kRewardsCommandJournalSchema =
    "CREATE TABLE IF NOT EXISTS rewards_command_journal (owner_key TEXT NOT NULL, "
    "event_id TEXT NOT NULL, student_slug TEXT NOT NULL, command_json TEXT NOT NULL, "
    "response_json TEXT, status TEXT NOT NULL, error_code TEXT, "
    "PRIMARY KEY(owner_key, event_id))";
// An owner has at most one open command, even against a write from elsewhere.
inline constexpr const char* kRewardsOnePendingCommandIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS rewards_one_pending_command ON "
    "rewards_command_journal(owner_key) WHERE status IN ('pending', 'received')";

} // namespace tessaly::gamification
