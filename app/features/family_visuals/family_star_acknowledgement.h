#pragma once

#include "app/core/json.h"

#include <optional>

namespace tessaly::family {

// The Raviz to celebrate for the last family command and the back-end's answer to it, or none:
// only a first, fresh approval of a verified or approved mission with 1 to 1000 stars counts, so
// a replayed or already-confirmed answer never celebrates twice. Missing or mistyped keys give
// none.
std::optional<int> acknowledgedFamilyStars(const Json& command, const Json& answer);

} // namespace tessaly::family
