#pragma once

#include <QString>

namespace tessaly::plugins {

// The run's data folder: the database, the back-end configuration file and the caches live
// there. TESSALY_DATA_DIR, when set, moves it (tests, the development run, side-by-side runs).
// Otherwise on Windows it lies below the working directory, which the host sets to the install
// root, so every user and release of one installation shares it; on Linux an install root is not
// writable by users, so it lies in the user's data folder.
QString userDataFolder();

} // namespace tessaly::plugins
