#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <vector>

namespace tessaly::report_cards {

// The texts of the centre report library, its preview page and the batch status controls
// ("report_library"), in English and Afrikaans. Error texts of the services are shown as given.
const std::vector<ui::CopyRow>& reportLibraryCopyRows();
void registerReportLibraryCopy(ui::CopyCatalog& catalog);
support::CopyLookup reportLibraryCopy(bool afrikaans);

} // namespace tessaly::report_cards
