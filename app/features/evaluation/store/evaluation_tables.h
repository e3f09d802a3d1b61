#pragma once

#include "app/db_helper/table_module.h"

namespace tessaly::db {
class WriteTx;
} // namespace tessaly::db

namespace tessaly::evaluation {

// The evaluations saved on the device and the journey page each was left on. There is no schema
// version for them: the ensure step is the migration, and it only adds what is missing.
const db::TableModule& evaluationTables();

// The same ensure step inside a write of the store (a file opened without the module list).
void ensureEvaluationTables(const db::WriteTx& tx);

} // namespace tessaly::evaluation
