#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::support {

// The parent's problem report page, table "problem_report".
const std::vector<ui::CopyRow>& problemReportCopyRows();
void registerProblemReportCopy(ui::CopyCatalog& catalog);

inline CopyLookup problemReportCopy(bool afrikaans) {
    return CopyLookup(problemReportCopyRows(), afrikaans);
}

} // namespace tessaly::support
