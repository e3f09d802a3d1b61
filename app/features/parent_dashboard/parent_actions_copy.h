#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::parent {

// The texts of the dashboard's child actions, its navigation and the account sheet
// ("parent_actions"): the key is the English text.
const std::vector<ui::CopyRow>& parentActionsCopyRows();
void registerParentActionsCopy(ui::CopyCatalog& catalog);
// The text of an English key; the key itself when the table lacks it.
QString parentActionsText(const QString& english, bool afrikaans);

} // namespace tessaly::parent
