#pragma once

#include "app/db_helper/table_module.h"

namespace tessaly::gamification {

// The rewards engine's tables in tessaly.db: the reward account cache per scope and learner, and
// the hold of legacy arcade operations until they are sent.
const db::TableModule& rewardAccountTables();

} // namespace tessaly::gamification
