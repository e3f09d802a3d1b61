#pragma once

#include "app/core/copy_tables.h"
#include "app/screens/support/copy_lookup.h"

#include <vector>

class QWidget;

namespace tessaly::screens {

// The sign-in screen's own texts ("auth"), in English and Afrikaans. The failure texts of a
// sign-in stay with AuthLoginFeedback.
const std::vector<ui::CopyRow>& authCopyRows();
void registerAuthCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup authCopy(const QWidget* context) {
    return support::CopyLookup(authCopyRows(), support::CopyLookup::afrikaansFor(context));
}

} // namespace tessaly::screens
