#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of a child's devices page, the pairing and reconnect pages and the account-changed
// notice ("family_devices"). The key is the English text; "{name}" stands for a name.
const std::vector<ui::CopyRow>& familyDevicesCopyRows();
void registerFamilyDevicesCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of an English one when asked and present, else the English text.
QString familyDevicesText(const QString& english, bool afrikaans);

} // namespace tessaly::family
