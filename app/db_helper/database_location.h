#pragma once

#include <QString>

namespace tessaly::db {

// The folder that holds tessaly.db: the run's data folder (plugins::userDataFolder).
QString databasesFolder();

// databasesFolder() joined with "tessaly.db".
QString databaseFilePath();

} // namespace tessaly::db
