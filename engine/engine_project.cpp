#include "engine/engine_project.h"

#include <QDir>

namespace tessaly::engine {

EngineProject EngineProject::fromDataFolder(const QString& dataFolder) {
    const QString base = QDir::cleanPath(QDir(dataFolder).absolutePath());
    EngineProject project;
    project.assetsPath = base + u'/' + QString::fromLatin1(kAssetFolderName);
    project.icuDataPath = base + QStringLiteral("/icudtl.dat");
    project.appLibraryPath = base + QStringLiteral("/app.so");
    return project;
}

} // namespace tessaly::engine
