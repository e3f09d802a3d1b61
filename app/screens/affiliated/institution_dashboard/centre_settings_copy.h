#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::institution {

// The texts of the centre badge, its settings sheet, the log out and the notifications'
// routing on the centre dashboard, table "centre_settings". Keys begin "settings." or "inbox.".
const std::vector<ui::CopyRow>& centreSettingsCopyRows();
void registerCentreSettingsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup centreSettingsCopy(bool afrikaans) {
    return support::CopyLookup(centreSettingsCopyRows(), afrikaans);
}

} // namespace tessaly::institution
