#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The texts of the family pictures, the picture picker and the star celebration
// ("family_pictures"), keyed by their English text. The catalogue's labels and categories stay
// English in both languages.
const std::vector<ui::CopyRow>& familyPictureCopyRows();
void registerFamilyPictureCopy(ui::CopyCatalog& catalog);
// The Afrikaans text of a key when asked and present; otherwise the key unchanged.
QString familyPictureText(const QString& key, bool afrikaans);

} // namespace tessaly::family
