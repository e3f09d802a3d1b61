/*
 * Percent-encoding keeps the slug a single path segment: a slash in it becomes "%2F".
 */
#include "app/features/school_records/school_paths.h"

#include <QUrl>

namespace tessaly::school_records {

QString schoolStaffPath(const QString& slug) {
    return QStringLiteral("/students/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)) +
           QStringLiteral("/school-records-v1");
}

} // namespace tessaly::school_records
