#pragma once

#include <QString>

namespace tessaly::school_records {

// Where staff screens read a learner's school records: "/students/<slug>/school-records-v1",
// the slug percent-encoded.
QString schoolStaffPath(const QString& slug);

} // namespace tessaly::school_records
