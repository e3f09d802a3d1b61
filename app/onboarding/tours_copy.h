#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::onboarding {

// The texts of the coach marks, tours, onboarding and guides, table "tours".
const std::vector<ui::CopyRow>& toursCopyRows();
void registerToursCopy(ui::CopyCatalog& catalog);

using ToursCopy = support::CopyLookup;

inline ToursCopy toursCopy(bool afrikaans = false) {
    return ToursCopy(toursCopyRows(), afrikaans);
}
inline ToursCopy toursCopy(const QWidget* context) {
    return ToursCopy(toursCopyRows(), support::CopyLookup::afrikaansFor(context));
}

} // namespace tessaly::onboarding
