// The table modules of the application's database, in the order their ensure steps run.

#include "app/arcade/arcade_cloud_tables.h"
#include "app/db_helper/table_module.h"
#include "app/features/gamification/reward_account_tables.h"

namespace tessaly::db {

TableModules applicationTableModules() {
    return {
        gamification::rewardAccountTables(),
        arcade::arcadeCloudTables(),
    };
}

} // namespace tessaly::db
