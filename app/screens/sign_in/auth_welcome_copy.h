#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::screens {

// The texts of the sign-in frame and the account choice, table "auth.welcome".
const std::vector<ui::CopyRow>& authWelcomeCopyRows();
void registerAuthWelcomeCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup authWelcomeCopy(const QWidget* context) {
    return support::CopyLookup(authWelcomeCopyRows(), support::CopyLookup::afrikaansFor(context));
}

} // namespace tessaly::screens
