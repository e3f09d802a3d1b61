#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

namespace hub_text {
inline const QString kRefreshFailed =
    QStringLiteral("My Team could not refresh. Please try again.");
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen My Team.");
} // namespace hub_text

// The texts of the family hub and its link dialog ("family_hub"). The key is the English text.
const std::vector<ui::CopyRow>& familyHubCopyRows();
void registerFamilyHubCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of an English one when asked; a text the hub's table lacks is looked up in
// the family client's table (the client's failure texts), else it stays as it is.
QString familyHubText(const QString& english, bool afrikaans);

} // namespace tessaly::family
