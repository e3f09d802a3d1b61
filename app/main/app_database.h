#pragma once

#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_links.h"
#include "app/db_helper/table_module.h"

namespace tessaly::app {

// The table modules of the application's database, in the order their ensure steps run.
db::TableModules applicationTableModules();
// The rewards engine and arcade cloud steps of the application's progress writes.
db::ProgressLinks applicationProgressLinks();
// Both, for the application's file; the file path is left to the caller (empty: the usual one).
db::DBHelper::Options applicationDatabaseOptions();

} // namespace tessaly::app
