#pragma once

#include <QString>

namespace tessaly::db {

// The folder that holds tessaly.db. TESSALY_DATA_DIR, when set, moves it (tests, side-by-side
// runs). Otherwise on Windows it lies below the working directory, which the host sets to the
// install root, so every user and release of one installation shares it; on Linux an install
// root is not writable by users, so it lies in the user's data folder.
QString databasesFolder();

// databasesFolder() joined with "tessaly.db".
QString databaseFilePath();

} // namespace tessaly::db
