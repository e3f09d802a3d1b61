#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::family {

// The Kid Mode home's own texts ("player_home"): its faces, its child pages and the arcade
// launch. The key is the English text.
const std::vector<ui::CopyRow>& playerHomeCopyRows();
void registerPlayerHomeCopy(ui::CopyCatalog& catalog);
// The text of a key: this table's, else the family table's, else the key itself.
QString playerHomeText(const QString& english, bool afrikaans);

} // namespace tessaly::family
