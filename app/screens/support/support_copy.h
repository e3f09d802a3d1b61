#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::support {

// The assistant's own texts (launcher and help popup), table "support".
const std::vector<ui::CopyRow>& supportCopyRows();
void registerSupportCopy(ui::CopyCatalog& catalog);

inline CopyLookup supportCopy(const QWidget* context) {
    return CopyLookup(supportCopyRows(), CopyLookup::afrikaansFor(context));
}

} // namespace tessaly::support
