#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of the encouragement page on both sides ("family_engagement"). The key is the
// English text; "{name}" stands for the child's name.
const std::vector<ui::CopyRow>& familyEngagementCopyRows();
void registerFamilyEngagementCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of an English one when asked and present (this table, then the family
// client's, whose texts a failure carries), else the English text.
QString familyEngagementText(const QString& english, bool afrikaans);

} // namespace tessaly::family
