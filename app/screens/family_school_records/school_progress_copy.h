#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of the school progress screen, its report page and the record editor
// ("school_progress"); the key is the English text.
const std::vector<ui::CopyRow>& schoolProgressCopyRows();
void registerSchoolProgressCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of an English one when asked and present (this table, then the family
// table), else the English text.
QString schoolProgressText(const QString& english, bool afrikaans);

} // namespace tessaly::family
