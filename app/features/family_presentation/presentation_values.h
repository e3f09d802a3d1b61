#pragma once

#include "app/core/json.h"

#include <QString>

namespace tessaly::family {

// A loosely typed value as text: strings as they are, numbers and booleans in their JSON form,
// null (absent) as the empty text, lists and maps as their JSON text.
QString presentationValueText(const Json& value);

// The text at `key` when it is text, trimmed; the empty text for any other value.
QString presentationTrimmedText(const Json& map, const char* key);

} // namespace tessaly::family
