/*
 * Joins the fixed parts of the records path around a slug encoded as one segment.
 */
#include "app/features/family_school_records/school_paths.h"

#include "app/api/path_segment.h"

namespace tessaly::family {

QString schoolStaffPath(const QString& slug) {
    return QStringLiteral("/students/") + api::pathSegment(slug) +
           QStringLiteral("/school-records-v1");
}

} // namespace tessaly::family
