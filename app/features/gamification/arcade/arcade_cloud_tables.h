#pragma once

#include "app/db_helper/table_module.h"

namespace tessaly::arcade {

// The arcade cloud's tables in tessaly.db: which remote record each learner is bound to, and the
// outbox of changes for it. Runs after the reward account tables.
const db::TableModule& arcadeCloudTables();

} // namespace tessaly::arcade
