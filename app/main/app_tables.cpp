// The table modules of the application's database, in the order their ensure steps run.

#include "app/arcade/arcade_cloud_tables.h"
#include "app/features/gamification/reward_account_tables.h"
#include "app/main/app_database.h"
#include "app/roster/roster_tables.h"

namespace tessaly::app {

db::TableModules applicationTableModules() {
    return {
        gamification::rewardAccountTables(),
        arcade::arcadeCloudTables(),
        roster::rosterTables(),
    };
}

db::DBHelper::Options applicationDatabaseOptions() {
    db::DBHelper::Options options;
    options.tables = applicationTableModules();
    options.links = applicationProgressLinks();
    return options;
}

} // namespace tessaly::app
