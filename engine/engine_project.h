#pragma once

#include <QString>
#include <string>
#include <vector>

namespace tessaly::engine {

// Where the engine finds its files. All paths are absolute, so the working directory may move.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString appLibraryPath;
    std::vector<std::string> entrypointArguments; // UTF-8, without the program name

    static EngineProject fromDataFolder(const QString& dataFolder);
};

// The asset folder name inside the data folder.
inline constexpr const char* kAssetFolderName = "assets";

} // namespace tessaly::engine
