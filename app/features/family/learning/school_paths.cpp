/*
 * Builds a student's school records path, percent-encoding the slug so that "a/b" stays one
 * segment, "a%2Fb".
 */
#include "app/features/family/learning/school_paths.h"

#include <QUrl>

namespace tessaly::family {

QString schoolStaffPath(const QString& slug) {
    return QStringLiteral("/students/") + QString::fromUtf8(QUrl::toPercentEncoding(slug)) +
           QStringLiteral("/school-records-v1");
}

} // namespace tessaly::family
