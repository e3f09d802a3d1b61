#include "plugins/data_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace tessaly::plugins {

QString userDataFolder() {
    const QString overridden = qEnvironmentVariable("TESSALY_DATA_DIR").trimmed();
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
#ifdef Q_OS_WIN
    return QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("databases")));
#else
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Tessaly"));
#endif
}

} // namespace tessaly::plugins
