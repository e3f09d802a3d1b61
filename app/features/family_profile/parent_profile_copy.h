#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of the parent profile page ("parent_profile"): the key is the English text.
const std::vector<ui::CopyRow>& parentProfileCopyRows();
void registerParentProfileCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of an English one when asked and present, else the English text.
QString parentProfileText(const QString& english, bool afrikaans);

} // namespace tessaly::family
