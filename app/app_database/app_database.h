#pragma once

#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_links.h"
#include "app/db_helper/table_module.h"

#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::app {

// Where the database's result writes send their rows for the cloud copy. The composition root
// makes it empty with the database's options and fills it once the cloud copies exist; while it
// is empty (or absent) each stored row is logged as staying local.
using ResultCloudCopy = std::shared_ptr<std::function<void(const QVariantMap& row)>>;

// The table modules of the application's database, in the order their ensure steps run.
db::TableModules applicationTableModules();
// The rewards engine and arcade cloud steps of the application's progress writes.
db::ProgressLinks applicationProgressLinks(ResultCloudCopy resultCopy = {});
// Both, for the application's file; the file path is left to the caller (empty: the usual one).
db::DBHelper::Options applicationDatabaseOptions(ResultCloudCopy resultCopy = {});

} // namespace tessaly::app
