#pragma once

#include "app/core/json.h"
#include "app/features/family_school_records/school_record.h"

#include <optional>

// The records document on the wire: the checks of an answer and the bodies a command sends.
// Every check that fails throws FamilyFormatError.
namespace tessaly::family {

SchoolRecord schoolRecordFromJson(const Json& object);
// An answer of the list: version "school-records-v1", a list of records (one bad record rejects
// the whole answer), the cursor of the next page and whether this user may write.
SchoolRecordsPage schoolRecordsPageFromJson(const Json& answer);
SchoolMeasure schoolMeasureFromJson(const Json& measure);
// A number of the document (integer or real); none for anything else.
std::optional<SchoolNumber> schoolNumberFromJson(const Json& value);
// The descriptor when it has its four fields of the right types; none otherwise.
std::optional<SchoolAttachment> schoolAttachmentFromJson(const Json& descriptor);

Json schoolNumberJson(const SchoolNumber& number);
Json schoolMeasureJson(const SchoolMeasure& measure);
Json schoolAttachmentJson(const SchoolAttachment& attachment);
// In the editor's order: title, school, grade, period, date, curriculum, notes, stage, language,
// entries, attachment, replacesId.
Json schoolRecordBodyJson(const SchoolRecordBody& body);
// A stored body read back for showing it; missing texts read as empty.
SchoolRecordBody schoolRecordBodyFromJson(const Json& body);

} // namespace tessaly::family
