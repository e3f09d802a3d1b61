#pragma once

#include "app/db_helper/table_module.h"

#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::db {
class DBHelper;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::report_cards {

class SectionStore;

// The report card cache in tessaly.db: one row per section key (a value that is no list keeps
// its JSON there), and one row per element of a list section, kept in order by position and
// found by the compact JSON of its "id", so one change among thousands touches one row.
const db::TableModule& reportCardTables();
void ensureReportCardTables(const db::WriteTx& tx);

// The sections in the database. On its first use in a run it moves the sections earlier
// versions kept in the preferences store (none: nothing to move): a section not yet in the
// table is written there, and the preferences keys are removed only once that has committed.
// A removal that fails leaves them to be moved again, which keeps the sections already here.
std::shared_ptr<SectionStore> databaseSections(db::DBHelper& database,
                                               Preferences* movedFrom = nullptr);

} // namespace tessaly::report_cards
