#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/store_catalogue.h"

namespace tessaly::arcade {

// The store's catalogue answer as the cloud service takes it: schema version 1, at most 500
// looks, each an object the store form reads, no id twice, and the discovery rules. Anything
// else throws ArcadeFormatError.
StoreCatalogue verifiedStoreCatalogue(const Json& answer);

} // namespace tessaly::arcade
