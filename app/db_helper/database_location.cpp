#include "app/db_helper/database_location.h"

#include <QDir>
#include <QStandardPaths>

namespace tessaly::db {

QString databasesFolder() {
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

QString databaseFilePath() {
    return QDir(databasesFolder()).filePath(QStringLiteral("tessaly.db"));
}

} // namespace tessaly::db
