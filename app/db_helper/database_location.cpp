/*
 * The path is worked out afresh on each call; tessaly.db sits directly in the run's data folder.
 */
#include "app/db_helper/database_location.h"

#include "plugins/data_folder.h"

#include <QDir>

namespace tessaly::db {

QString databasesFolder() {
    return plugins::userDataFolder();
}

QString databaseFilePath() {
    return QDir(databasesFolder()).filePath(QStringLiteral("tessaly.db"));
}

} // namespace tessaly::db
