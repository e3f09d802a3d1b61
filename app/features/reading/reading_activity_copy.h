#pragma once

#include "app/features/support/copy_lookup.h"

namespace tessaly::reading {

// Texts the lesson activities share in both languages, table "readingActivities".
const std::vector<ui::CopyRow>& readingActivityCopyRows();
void registerReadingActivityCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup readingActivityCopy(bool afrikaans) {
    return support::CopyLookup(readingActivityCopyRows(), afrikaans);
}

} // namespace tessaly::reading
