/*
 * Builds the three reward tables and the journal's index, and hands that step to the database
 * layer as one module with each table's column list.
 */
#include "app/features/gamification/reward_account_tables.h"

namespace tessaly::gamification {

namespace {

void ensureRewardAccountTables(const db::SchemaTx& tx) {
    tx.exec(kRewardsAccountCacheSchema);
    tx.exec(kRewardsLegacyOutboxSchema);
    tx.exec(kRewardsCommandJournalSchema);
    // The index is built on the journal table, so the table must be created first.
    tx.exec(kRewardsOnePendingCommandIndex);
}

} // namespace

const db::TableModule& rewardAccountTables() {
    static const db::TableModule module{
        "reward account",
        &ensureRewardAccountTables,
        {
            {"rewards_account_cache", "scope_key tenant_id student_slug payload"},
            {"rewards_legacy_outbox", "owner_key student_slug operation_id payload"},
            {"rewards_command_journal",
             "owner_key event_id student_slug command_json response_json status error_code"},
        },
    };
    return module;
}

} // namespace tessaly::gamification
