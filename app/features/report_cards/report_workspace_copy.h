#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::report_cards {

// The texts of the report workspace and its page ("report_workspace"), in English and
// Afrikaans; the workspace's own status lines read them too. Failure texts of the report
// services are shown as given.
const std::vector<ui::CopyRow>& reportWorkspaceCopyRows();
void registerReportWorkspaceCopy(ui::CopyCatalog& catalog);
// The text of a key; the key itself when the table lacks it.
QString reportWorkspaceText(const char* key, bool afrikaans);

} // namespace tessaly::report_cards
