/*
 * Holds the shared lesson texts in one static table, built at the first call and alive until exit,
 * so the address given to the catalog stays valid.
 */
#include "app/features/reading/reading_activity_copy.h"

namespace tessaly::reading {

const std::vector<ui::CopyRow>& readingActivityCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"questionsNotLoaded", "The questions could not be loaded.",
         "Die vrae kon nie gelaai word nie."},
    };
    return rows;
}

void registerReadingActivityCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("readingActivities"), &readingActivityCopyRows()});
}

} // namespace tessaly::reading
