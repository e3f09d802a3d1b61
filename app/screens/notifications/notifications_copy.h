#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::notifications {

// The activity inbox screen's texts, table "activity_inbox".
const std::vector<ui::CopyRow>& activityInboxCopyRows();
void registerActivityInboxCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup activityInboxCopy(bool afrikaans) {
    return support::CopyLookup(activityInboxCopyRows(), afrikaans);
}

} // namespace tessaly::notifications
