#pragma once

#include "app/core/json.h"
#include "app/features/family_school_records/school_report_draft.h"

#include <QByteArray>
#include <QList>

// What the report-reading program gives back, read in two steps: its whole output as the answer
// object, then the answer's rows. Each step throws FamilyFormatError for what it refuses.
namespace tessaly::family {

// Strict UTF-8 without a byte-order mark, holding one JSON object.
Json schoolReportAnswer(const QByteArray& output);
// Version 1, at most 1500 rows on pages 1 to 12, 2000 characters a row and 120000 in all,
// confidences within 0 and 1.
QList<ReportTextRow> schoolReportRows(const Json& answer);

} // namespace tessaly::family
