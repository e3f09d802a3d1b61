// The table modules of the application's database, in the order their ensure steps run.

#include "app/app_database/app_database.h"
#include "app/features/evaluation/store/evaluation_tables.h"
#include "app/features/gamification/arcade/arcade_cloud_tables.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/reward_account_tables.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/report_cards/report_card_tables.h"
#include "app/roster/roster_tables.h"
#include "app/sync/outbox_staging.h"

#include <memory>

namespace tessaly::app {

db::TableModules applicationTableModules() {
    return {
        gamification::rewardAccountTables(),
        gamification::roundRewardTables(),
        gamification::lessonRewardTables(),
        arcade::arcadeCloudTables(),
        // The arcade's journals, checkpoints and developmental progress.
        arcade::arcadeDocumentTables(),
        roster::rosterTables(),
        evaluation::evaluationTables(),
        report_cards::reportCardTables(),
    };
}

db::DBHelper::Options applicationDatabaseOptions(ResultCloudCopy resultCopy) {
    db::DBHelper::Options options;
    options.tables = applicationTableModules();
    options.links = applicationProgressLinks(std::move(resultCopy));
    // The database's own outbox rows follow the outbox's rules: its ids and its replacement of
    // older rows of the same learner and scope.
    auto staging = std::make_shared<sync::OutboxStaging>();
    options.stageOutboxRow = [staging](db::WriteTx& tx, const db::LearnerOutboxRow& row) {
        staging->stage(tx, sync::OutboxStaging::stampedRow(row.entityId, row.entityType, row.op,
                                                           row.payload, row.scope));
    };
    options.learnerChangeMark = &roster::markLearnerChange;
    return options;
}

} // namespace tessaly::app
