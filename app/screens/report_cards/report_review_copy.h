#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <vector>

namespace tessaly::report_cards {

// The texts of the report review dialog and the reading report editor ("report_review"), in
// English and Afrikaans. Failure texts that come from the report services are shown as given.
const std::vector<ui::CopyRow>& reportReviewCopyRows();
void registerReportReviewCopy(ui::CopyCatalog& catalog);
support::CopyLookup reportReviewCopy(bool afrikaans);

} // namespace tessaly::report_cards
