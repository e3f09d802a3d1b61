#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::parent {

// The texts of the parent's family home, the reading-centre card and the start sheet
// ("parent_home"): the key is the English text.
const std::vector<ui::CopyRow>& parentHomeCopyRows();
void registerParentHomeCopy(ui::CopyCatalog& catalog);
// The text of an English key; the key itself when the table lacks it.
QString parentHomeText(const QString& english, bool afrikaans);

} // namespace tessaly::parent
