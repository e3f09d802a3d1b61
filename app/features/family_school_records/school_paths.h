#pragma once

#include <QString>

namespace tessaly::family {

// The records path of a learner's school records as centre staff read them (with the family API
// client on "/app/arcade"): "/students/<slug>/school-records-v1", the slug one encoded path
// segment. An empty, "." or ".." slug is refused with api::InvalidRequestException.
QString schoolStaffPath(const QString& slug);

} // namespace tessaly::family
